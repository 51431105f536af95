// Stand-in for the maker's PCI inventory class: the host's PCI functions,
// read once at construction from the fixture file
// "/fixture/pcimri/functions" (under KESTA_ROOT), one function a line of
// blank-separated key=value fields, "name=" taking the rest of the line:
//
//   bus=0x04 dev=0 func=1 vendor=0x8086 device=0x1572 nic=vmnic5 slot=4 name=Slot 4 Port 2
//
// "slot" is the answer of the slot query (a number, or "fail" for a failing
// query); "sk" is the answer of the multi-partition query as
// "enclosure,blade,rootComplex,rootPort,slot" (or "fail"). A function
// without them fails that query. Unreadable lines are logged and skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Logger.h"

struct PCIMRIDevice {
    int bus = 0;
    int device = 0;
    int function = 0;
    unsigned int vendorId = 0;
    unsigned int deviceId = 0;
    std::string nicName;  // the NIC the function carries; empty when none
    std::string name;     // the second name the inventory keeps
};

class PCIMRI {
public:
    explicit PCIMRI(Logger &logger);
    ~PCIMRI();
    PCIMRI(PCIMRI const &) = delete;
    PCIMRI &operator=(PCIMRI const &) = delete;

    // The host's PCI functions; callers read the list directly.
    std::vector<PCIMRIDevice> pciDevices;

    // 0 with `slot` set when the function is known and its slot answered.
    int getPCIDeviceSlotNum(int bus, int device, int function, int &slot);
    // The same on the multi-partition platform, with the blade's place.
    int getPCIDeviceSlotInfoforSK(int bus, int device, int function, int &enclosure, int &blade,
                                  int &rootComplex, int &rootPort, int &slot);

private:
    struct SlotAnswer {
        bool slotKnown = false;
        int slot = 0;
        bool skKnown = false;
        int sk[5] = {};  // enclosure, blade, root complex, root port, slot
    };
    SlotAnswer const *find(int bus, int device, int function) const;
    static bool parseLine(std::string_view line, PCIMRIDevice &dev, SlotAnswer &answer);

    std::vector<SlotAnswer> answers_;  // parallel to pciDevices
    Logger logger_;
};
