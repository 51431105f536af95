// Test support: records of "localcli hardware pci list" in the host's
// line order, for tests that build their own PCI listings.
#pragma once

#include <string>

namespace kesta::testing {

struct PciRecord {
    int bus, dev, fn;
    int ven, did, sv, sd, cls;
    int physSlot = 255;
    std::string slotDescr;
    std::string devName = "Some Device";
    int irq = 11;
    std::string vmkName;  // the kernel's name; empty: "vmx<bus>"
};

std::string pci_record(const PciRecord &r);

}  // namespace kesta::testing
