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
    // The HBA node at list position n (null past the end).
    PSAS_LL_HBA hba(int n = 0) const;

    FixtureHost host_{"default"};
    std::unique_ptr<SasHbaSim> sim_;
    SAS_LL_HEAD head_{};
};

}  // namespace kesta::testing
