#include "pci_listing.h"

#include <cstdio>

namespace kesta::testing {

std::string pci_record(const PciRecord &r)
{
    char a[32];
    std::snprintf(a, sizeof a, "0000:%02x:%02x.%x", r.bus, r.dev, r.fn);
    const std::string vmk = r.vmkName.empty() ? "vmx" + std::to_string(r.bus) : r.vmkName;
    char buf[2048];
    std::snprintf(buf, sizeof buf,
                  "%s\n   Address: %s\n   Segment: 0x0000\n   Bus: 0x%02x\n   Slot: 0x%02x\n"
                  "   Function: 0x%x\n   VMkernel Name: %s\n   Vendor Name: V\n"
                  "   Device Name: %s\n   Configured Owner: VMkernel\n   Current Owner: VMkernel\n"
                  "   Vendor ID: 0x%04x\n   Device ID: 0x%04x\n   SubVendor ID: 0x%04x\n"
                  "   SubDevice ID: 0x%04x\n   Device Class: 0x%04x\n   Device Class Name: X\n"
                  "   Programming Interface: 0x00\n   Revision ID: 0x0a\n   Interrupt Line: 0x0b\n"
                  "   IRQ: %d\n   Interrupt Vector: 0x3b\n   PCI Pin: 0x01\n   Spawned Bus: 0x00\n"
                  "   Flags: 0x3219\n   Module ID: 4001\n   Module Name: drv\n   Chassis: 0\n"
                  "   Physical Slot: %d\n   Slot Description:%s%s\n   Passthru Capable: true\n"
                  "   Parent Device: PCI 0:0:1:0\n   Dependent Device: PCI 0:1:0:0\n"
                  "   Reset Method: Function reset\n   FPT Sharable: true\n\n",
                  a, a, r.bus, r.dev, r.fn, vmk.c_str(), r.devName.c_str(), r.ven, r.did, r.sv, r.sd,
                  r.cls, r.irq, r.physSlot, r.slotDescr.empty() ? "" : " ", r.slotDescr.c_str());
    return buf;
}

}  // namespace kesta::testing
