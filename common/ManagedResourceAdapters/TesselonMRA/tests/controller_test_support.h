// Shared by the tests of the controller object: controllers of the default
// fixture host (A through its device node, B through the native driver) or
// of scenarios built in place, handed out the way the library entry does it
// (registered with the event monitor, which gives them one pending event,
// then refreshed once).
//
// The monitor's controller list stays empty: the controllers under test are
// refreshed by the tests alone, also once the monitor runs threads that
// refresh the controllers of its list.
#pragma once

#include "TesselonController.h"
#include "TesselonEventMonitor.h"
#include "mra_test_support.h"

#include "KraCliStandin.h"
#include "fixture_host.h"
#include "vmkmgmt_standin.h"
#include "zksim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace controller_test {

inline constexpr uint8_t kLunA[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
inline constexpr uint8_t kLunB[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x01};
inline constexpr char kNodeA[] = "/dev/qvdzk0";
inline constexpr char kNodeB[] = "/dev/nqvzk1";

// The data a controller starts from: its instance and address.
inline TesselonControllerData startData(const char *node, const uint8_t (&lun)[8], int slot, int type,
                                        unsigned long instance = 0)
{
    TesselonControllerAddress address;
    address.set_device_node(node);
    address.set_lunaddress(lun);
    address.set_slot(slot);
    address.set_type(type);
    TesselonControllerData data;
    data.setInstanceID(instance, address);
    return data;
}

inline TesselonControllerData startA() { return startData(kNodeA, kLunA, 0, TESSELON_ADDRESS_DEVICE_NODE); }
inline TesselonControllerData startB() { return startData(kNodeB, kLunB, 1, TESSELON_ADDRESS_NATIVE, 1); }

class ControllerTest : public ::testing::Test {
protected:
    explicit ControllerTest(const char *host = "default") : host_(host)
    {
        zksim::reset();
        vmkmgmt_standin::reset();
        kracli_standin::reset();
        zksim::current_scenario();  // the simulator creates the device nodes on its first read
    }
    ~ControllerTest() override
    {
        zksim::reset();
        vmkmgmt_standin::reset();
        kracli_standin::reset();
    }

    // Registered, then refreshed once; the result of that refresh in
    // `first`.
    std::unique_ptr<TesselonController> handOut(const TesselonControllerData &start, int *first = nullptr)
    {
        monitor_.addController(start.get_controller_address());
        auto controller = std::make_unique<TesselonController>(logger_);
        int result = controller->updateAll(&monitor_, start);
        if (first)
            *first = result;
        return controller;
    }

    // A refresh from the controller's current data, as the monitor's own
    // refreshes do.
    int refresh(TesselonController &controller) { return controller.updateAll(&monitor_, controller.getZKData()); }

    kesta::testing::FixtureHost host_;
    Logger logger_{"test"};
    std::vector<TesselonController *> listed_;
    TesselonEventMonitor monitor_{logger_, &listed_};
};

// The counters, counts first and consumed twins after, in the order
// data, disk vector, array vector, possible significant change.
struct Counters {
    uint32_t data, disks, arrays, significant;
    uint32_t consumedData, consumedDisks, consumedArrays, consumedSignificant;
    bool operator==(const Counters &) const = default;
};

inline Counters counters(const TesselonController &c)
{
    return {c.getControllerDataCount(),
            c.getDiskVectorCount(),
            c.getZCUArrayVectorCount(),
            c.getPossibleSignificantDiskVectorChangeCount(),
            c.getConsumedControllerDataCount(),
            c.getConsumedDiskVectorCount(),
            c.getConsumedZCUArrayVectorCount(),
            c.getConsumedPossibleSignificantDiskVectorChangeCount()};
}

inline std::ostream &operator<<(std::ostream &os, const Counters &c)
{
    return os << "{data " << c.data << ", disks " << c.disks << ", arrays " << c.arrays << ", significant "
              << c.significant << " / consumed " << c.consumedData << ", " << c.consumedDisks << ", "
              << c.consumedArrays << ", " << c.consumedSignificant << "}";
}

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

}  // namespace controller_test
