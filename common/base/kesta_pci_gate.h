// The supported-server test's scan of the host's PCI listing ("localcli
// hardware pci list"): does it hold the management processor's function,
// named by four id lines in a row?
#pragma once

#include <string_view>

namespace kesta {

struct PciFunctionIds {
    unsigned vendor, device, subvendor, subdevice;
};

enum class PciListingScan {
    found,            // the four lines matched
    other_subvendor,  // the vendor and device matched, the subsystem vendor
                      // was another (the scan stopped there)
    absent,           // the listing ended without either
};

// Scans `listing` line by line, each line read as fgets reads into 1024
// bytes (a longer line comes in pieces of 1023 characters). A line holding
// "Vendor ID:" that parses with "   Vendor ID: 0x%x" to the vendor starts a
// match; the next three lines must hold and parse to the device, the
// subsystem vendor and the subsystem device ("Device ID:", "SubVendor ID:",
// "SubDevice ID:", each with its "   <label> 0x%x" pattern). A line that
// does not is looked at again as the start of a match, except that another
// subsystem vendor ends the scan when `first_device_decides`. A line that
// does not parse counts as not matching.
PciListingScan scan_pci_listing(std::string_view listing, const PciFunctionIds &ids,
                                bool first_device_decides);

}  // namespace kesta
