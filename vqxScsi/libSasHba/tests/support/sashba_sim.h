// Test support: the simulated SAS HBAs (tools/sashbasim) serving a
// topology description under the current KESTA_ROOT for the lifetime of
// the object, and a test fixture that builds the SAS list against them.
#pragma once

#include "sashba.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kesta::testing {

class SasHbaSim {
public:
    // Writes the description to the root's /fixture/sas/topology and starts
    // the simulator on it; waits until its devices are served.
    SasHbaSim(const FixtureHost &host, const std::string &topology);
    ~SasHbaSim();
    SasHbaSim(const SasHbaSim &) = delete;
    SasHbaSim &operator=(const SasHbaSim &) = delete;

    // Replaces the description (the simulator reads it for every command).
    void rewrite(const std::string &topology) const;
    // The log so far: "open ...", "cmd ...", "close ..." lines.
    std::vector<std::string> log() const;
    // The log's command lines that contain `text`.
    std::vector<std::string> commands(const std::string &text = "") const;

private:
    void stop();

    const FixtureHost &host_;
    pid_t pid_ = -1;
    std::string log_;
};

// Pieces of topology descriptions.
namespace sas_topology {

// Board identifiers of a few HBA models.
inline constexpr const char *kBoardModel3 = "0x3228103C";
inline constexpr const char *kBoardModel5 = "0x3229103C";
inline constexpr const char *kBoardModel7 = "0x322D103C";
inline constexpr const char *kBoardModel10 = "0x00421590";
inline constexpr const char *kBoardGeneric = "0x12345678";

// "hba mpt2ctl 0" with the address 500605b000000100, that board and the
// connector name "1I" for phys 0 to 7, then `lines`.
std::string hba_block(const char *board, const std::string &lines);
// A disk of vendor "ACME", product "DISK-X600", revision "HPD3" and the
// serial number " SN <address> "; `flags` after the address (" sata",
// " ssd"), then `lines`.
std::string disk(const std::string &address, const std::string &lines = "", const char *flags = "");

}  // namespace sas_topology

// A fresh process's library state and a SAS list head; the list is freed
// and the state reset after each case.
class SasListTest : public ::testing::Test {
protected:
    SasListTest();
    ~SasListTest() override;

    // Starts the simulator on `topology` and builds the list for `hosts`
    // positions.
    LONG create(const std::string &topology, int hosts);
    // One refresh pass.
    void pass() { UpdateSasData(&head_); }
    // Back to a fresh process, the simulator stopped: for the next case of
    // a table.
    void restart();
    // The HBA node at list position n (null past the end).
    PSAS_LL_HBA hba(int n = 0) const;
    // The first HBA's drive with that SAS address (16 hexadecimal digits,
    // either case), its logical drive with that number, its box with that
    // SAS address; null when there is none.
    PSAS_LL_PHYDRV drive(const std::string &address) const;
    PSAS_LL_LOGDRV logical_drive(ULONG number) const;
    PSAS_LL_BOX box(const std::string &address) const;
    // The count of the first HBA's drives.
    int drive_count() const;

    FixtureHost host_{"default"};
    std::unique_ptr<SasHbaSim> sim_;
    SAS_LL_HEAD head_{};
};

}  // namespace kesta::testing
