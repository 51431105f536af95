// Shared by the tests that refresh private-data pages on the controller
// simulator: a fixture root, the two ways a page reaches its controller
// (the device node opened read-write, or a native-driver handle and a
// slot), and small scenarios built in place.
#pragma once

#include "TesselonControllerPrivateData.h"
#include "mra_test_support.h"

#include "fixture_host.h"
#include "kesta_paths.h"
#include "qvbmic.h"
#include "vmkmgmt_standin.h"
#include "zksim.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace page_test {

enum class Via { Node, Native };

inline const char *viaName(Via via) { return via == Via::Node ? "node" : "native"; }

// One controller's transport for the lifetime of a test: its device node
// stays open and its native handle stays alive, as during one refresh.
class Link {
public:
    Link(Via via, std::string node, const uint8_t (&lun)[8], int slot) : via_(via), node_(std::move(node)), slot_(slot)
    {
        std::copy(lun, lun + 8, lun_);
    }
    ~Link() { close(); }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // Opens the node (the scenario in force has created it) or the handle.
    void open()
    {
        close();
        zksim::current_scenario();
        if (via_ == Via::Node) {
            fd_ = ::open64(kesta::path(node_).c_str(), O_RDWR);
            ASSERT_GE(fd_, 0) << node_;
        } else {
            handle_ = init_nqvzk();
            ASSERT_NE(handle_, nullptr);
        }
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (handle_)
            vmk_MgmtUserDestroy(handle_);
        handle_ = nullptr;
    }

    // What the controller does before and during a refresh of `page`.
    int refresh(TesselonControllerPrivateData &page, bool rescan, const TesselonControllerPrivateData *other)
    {
        if (via_ == Via::Node) {
            page.set_controller_lunaddrbytes(lun_);
            return page.update_controller(node_.c_str(), fd_, rescan, other);
        }
        page.set_controller_slot(slot_);
        return page.update_controller(handle_, rescan, other);
    }

    Via via() const { return via_; }
    int fd() const { return fd_; }
    vmk_MgmtUserHandle handle() const { return handle_; }

private:
    Via via_;
    std::string node_;
    uint8_t lun_[8];
    int slot_;
    int fd_ = -1;
    vmk_MgmtUserHandle handle_ = nullptr;
};

inline constexpr uint8_t kLunC[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x09};
inline constexpr int kSlotC = 4;
inline constexpr char kNodeC[] = "/dev/qvdzk9";

// Controller "C" of a scenario built in place: drive 0 and 1, logical drive
// 0 (RAID 1 on them), box 0; reached by `via`.
inline zksim::Scenario smallScenario(Via via)
{
    zksim::Scenario s;
    zksim::Controller &c = s.controller("C", via == Via::Node ? zksim::Driver::SoftwareRaid : zksim::Driver::Native);
    c.node = kNodeC;
    std::copy(kLunC, kLunC + 8, c.lun);
    c.slot = kSlotC;
    c.identify.board_id.set(0x7A24103C);
    c.pd(0);
    c.pd(1);
    c.members(c.ld(0), zksim::Raid::Raid1, {0, 1}, {});
    c.box(0);
    return s;
}

inline zksim::Controller &controllerC(zksim::Scenario &s) { return *s.find("C"); }

// A fresh simulator and vmkmgmt stand-in under an empty fixture root.
class SimulatorTest : public ::testing::Test {
protected:
    SimulatorTest()
    {
        zksim::reset();
        vmkmgmt_standin::reset();
    }
    ~SimulatorTest() override
    {
        link_.reset();
        zksim::reset();
        vmkmgmt_standin::reset();
    }

    // Installs the scenario and opens C's link over `via`.
    Link &install(const zksim::Scenario &s, Via via)
    {
        zksim::install(s);
        link_ = std::make_unique<Link>(via, kNodeC, kLunC, kSlotC);
        link_->open();
        zksim::clear_log();
        return *link_;
    }

    kesta::testing::FixtureHost host_{""};
    std::unique_ptr<Link> link_;
};

}  // namespace page_test
