// The host's PCI listing ("localcli hardware pci list") as the start-ups
// keep it in a work file, and the supported-server test's scan of it: does
// it hold the management processor's function, named by four id lines in a
// row?
#pragma once

#include <string>
#include <string_view>

namespace kesta {

// Every line holding this starts one PCI function's record of the listing,
// for the device-list parser as for the check that a listing names any.
inline constexpr const char *kPciRecordLabel = "Address";

struct PciListing {
    std::string text;  // the listing; empty when none could be had
    bool ran = false;  // the command was run (the kept file was not used)
    int status = 0;    // its exit status when it ran; -1 when its listing
                       // could not be kept
};

// The listing kept in the work file `fixed` (a host path). A trusted file
// (work_file_trusted) that is a listing (no NUL byte, a PCI function named)
// is read as it is, however old. Otherwise the command is run, with `timeout_ms` as its time limit,
// and its listing replaces the file only when the command ended well
// (CommandResult::ok), holds no NUL byte and names a PCI function: any
// other listing is reported once through `log` (one line, no newline),
// the file is left as it was and the text is empty, so this start goes
// without and the next one lists anew.
PciListing pci_listing(std::string_view fixed, int timeout_ms, void (*log)(const char *line));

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
