// The simulated SAS HBAs' topology description: a readable text, one
// statement per line, "#" starting a comment outside quotes. A line at the
// left margin starts a block; the indented lines below it describe it.
//
//   hba DEVICE CONTROLLER        an HBA behind "/dev/DEVICE" (mptctl_sas or
//                                mpt2ctl) with that controller number
//     address HEX16              the HBA's own SAS address
//     board N                    board id (subsystem device << 16 | vendor)
//     firmware A B C D           firmware revisions; bios A B C D likewise
//     serial "TEXT"
//     pci BUS DEV FUNC           PCI address; bus-type N (default 3, PCI)
//     slot-number N              the controller's own slot field
//     status N                   controller status (1 good, 2 failed)
//     driver "NAME" "DESCRIPTION" A B C D
//     connector PHYS "NAME"      connector name of phy N or phys N-M
//     phy N [-> HEX16] [port P] [rate R] [own-type T]
//                                one of the HBA's phys (entry N of the
//                                PHY information), attached to the device
//                                with that address (nothing when absent);
//                                own-type 0 makes the entry not the HBA's
//
//   expander HEX16 [fanout]      an expander (edge unless fanout)
//     phy N [-> HEX16] [virtual] [device-type T] [target BITS]
//                                its phys, as DISCOVER reports them; the
//                                attached device's type (0 to 3) and
//                                target protocol bits follow from what the
//                                address names, unless given
//     phys N                     REPORT GENERAL's count (default: the
//                                highest phy + 1)
//     vendor/product/revision "TEXT"   manufacturer information
//
//   disk HEX16 [sata] | tape HEX16 | enclosure HEX16
//     vendor "TEXT"  product "TEXT"  revision "TEXT"   standard INQUIRY
//     inquiry-byte N V           any other byte of the standard INQUIRY
//     serial "TEXT"              unit serial number page 80h
//     page P [vendor "T"] [product "T"] [revision "T"]
//                                a vendor VPD page shaped like INQUIRY data
//
//   Every block may make one of its commands fail or lie:
//     fail COMMAND errno NAME    the device control itself fails
//     fail COMMAND rc N          the driver's ReturnCode
//     fail COMMAND connection N  a pass-through's connection status
//     fail COMMAND status N      an SSP command's SCSI status
//     fail COMMAND result N      an SMP function's result
//     fail COMMAND bytes N       the count the reply claims: data bytes,
//                                response bytes, or (phy-info) phys
//     fail COMMAND noise SEED    random bytes for everything the reply
//                                carries (counts included), the command
//                                itself succeeding
//   HBA commands: driver-info config status phy-info connector-info
//   raid-info location scsi-address smp ssp stp; device commands: inquiry
//   vpd-XX (a page, hex) report-general discover discover-N manufacturer.
//
// Numbers are decimal or 0x hexadecimal; quoted texts know the escapes
// \\ \" \t \n and \xHH.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sashbasim {

using Address = std::array<uint8_t, 8>;

struct Fault {
    std::string kind;  // errno rc connection status result bytes noise
    long value = 0;
};
using Faults = std::map<std::string, Fault>;

struct Phy {
    int id = 0;
    std::optional<Address> attached;
    int port = -1;  // -1: the phy's own number
    int rate = -1;  // -1: 6 Gbit/s when attached, else 0
    int own_type = 0x10;
    bool virtual_phy = false;
    std::optional<int> device_type;  // DISCOVER's attached device type, when given
    std::optional<int> target;  // DISCOVER's attached target protocol bits, when given
};

struct Hba {
    std::string device;
    uint32_t controller = 0;
    Address address{};
    uint32_t board = 0;
    uint16_t firmware[4] = {};
    uint16_t bios[4] = {};
    std::string serial;
    uint8_t pci[3] = {};
    uint8_t bus_type = 3;
    uint16_t slot_number = 0;
    uint32_t status = 1;
    std::string driver_name;
    std::string driver_desc;
    uint16_t driver_version[4] = {};
    std::map<int, std::string> connectors;
    std::map<int, Phy> phys;
    Faults faults;
};

enum class Kind { Expander, Disk, Tape, Enclosure };

struct Device {
    Kind kind = Kind::Disk;
    Address address{};
    bool sata = false;
    bool fanout = false;
    std::map<int, Phy> phys;  // expanders
    std::optional<int> phy_count;
    std::array<uint8_t, 116> inquiry{};
    std::optional<std::string> serial;
    std::map<int, std::array<uint8_t, 116>> pages;
    Faults faults;
};

struct Topology {
    std::vector<Hba> hbas;
    std::map<Address, Device> devices;

    const Hba *hba(const std::string &device, uint32_t controller) const;
    const Device *device(const Address &a) const;
    // True when the address is an HBA's own (an initiator, no target).
    bool is_hba(const Address &a) const;
};

// Parses a description. False with `error` naming the line when it cannot.
bool parse(const std::string &text, Topology &out, std::string &error);

std::string hex(const Address &a);

}  // namespace sashbasim
