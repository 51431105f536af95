// Stand-in for the maker's PCI inventory class: the host's PCI functions,
// read once at construction from the fixture file
// "/fixture/pcimri/functions" (under KESTA_ROOT), one function a line, "#"
// starting a comment, numbers decimal or "0x" hexadecimal:
//
//   function <bus> <device> <function> <vendor id> <device id> <nic|-> <name>
//            [slot <n>|fail] [sk <enclosure> <blade> <root complex> <root port> <slot>|fail]
//
//   function 0x04 0 1 0x8086 0x1572 vmnic5 "Slot 4 Port 2" slot 4
//
// "-" stands for a function that carries no NIC. "slot" is the answer of the
// slot query, "sk" that of the multi-partition query; a function without
// one, or with "fail", fails that query. Lines not understood are logged
// and skipped.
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
