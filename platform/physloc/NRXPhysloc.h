// Stand-in for the maker's physical-location library (libNRXPhysloc): the
// 8-byte location record of a PCI device, its null value, its texts and
// location lists, and the multi-partition platform flag.
//
// The record, as this stand-in fills it:
//   byte 0  low four bits: location type (5 PCI slot, 0 external, 8 embedded;
//           others possible); high four bits: flags
//   byte 2  slot number (meaningful for type 5)
//   others  opaque (root port, root complex, blade, enclosure on the
//           platforms that fill them)
// BMC_physloc_NULL is all eight bytes zero.
//
// Answers come from the fixture file "/fixture/physloc/physloc.conf" (under
// KESTA_ROOT), read afresh on every call; one statement per line, "#" starts
// a comment, numbers of the PCI tuple in hexadecimal:
//   pci <segment>:<bus>:<device>.<function> <location>
//   stormkite yes|no
//   mismatch record|text <location>
// where <location> is one of
//   slot <n>          type 5, slot n (0 to 255): 05 00 <n> 00 00 00 00 00
//   embedded          type 8:                     08 00 00 00 00 00 00 00
//   external          type 0, not the null record: 10 00 00 00 00 00 00 00
//   null              the null record
//   bytes <b0> .. <b7>  any eight bytes, in hexadecimal
// An unknown tuple, or no fixture, gives the null record. A "mismatch" line
// makes that form of createLocationInfoVectors (record or text) report a
// length mismatch for the location.
//
// Texts:
//   BMC_physloc_to_str     "05:00:03:00:00:00:00:00" (23 characters)
//   physlocToHWLocation    "Slot 3" (type 5), "Location Unknown" (null),
//                          "Port <byte 2>" (type 0), "Embedded" (type 8),
//                          "Location Type <t>" (any other)
//   physlocToUniqueID      "<prefix>:<16 hex digits of the record>:<last>",
//                          last = the slot for type 5, else the index
//   createLocationInfoVectors: element 0 the slot byte in decimal (code 2),
//                          element 1 the hardware-location text (code 4);
//                          with the flag, element 2 the text form (code 5)
//
// init/close are counted per caller value; when the folder
// "/fixture/physloc" exists each call is also appended to its file
// "calls.log" as "init <value>" or "close <value>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct physloc_t {
    std::uint8_t bytes[8];
};
static_assert(sizeof(physloc_t) == 8);

extern const physloc_t BMC_physloc_NULL;

// Writes the text form and its terminating zero, at most `size` bytes and
// never more than 24; returns the length of the text written, -1 when the
// buffer is null or `size` is 0.
int BMC_physloc_to_str(const physloc_t &location, char *buf, std::size_t size);

namespace NRX {

class NRXPhysloc {
public:
    // 0; the caller value is counted (the storage library passes 255, the
    // base server provider 2).
    static int init(int who);
    // 0, or -1 when `who` has no init left open.
    static int close(int who);
    static bool isStormkite();
    static physloc_t getPhyslocFromPCITuple(int domain, int bus, int device, int function);
    static std::string physlocToHWLocation(const physloc_t &location);
    static std::string physlocToUniqueID(const std::string &prefix, const physloc_t &location,
                                         int index);
    // Append to the two lists, element by element in step; 0, or non-zero
    // when the lists would not match in length (a fixture's "mismatch", or
    // a text that is no record's text form).
    static int createLocationInfoVectors(const physloc_t &location, std::vector<std::string> &texts,
                                         std::vector<std::uint16_t> &codes, bool withText);
    static int createLocationInfoVectors(const std::string &text, std::vector<std::string> &texts,
                                         std::vector<std::uint16_t> &codes);
};

}  // namespace NRX
