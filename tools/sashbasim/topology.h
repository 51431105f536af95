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
//   disk HEX16 [sata] [ssd] | tape HEX16 | enclosure HEX16
//     vendor "TEXT"  product "TEXT"  revision "TEXT"   standard INQUIRY
//     inquiry-byte N V           any other byte of the standard INQUIRY
//     serial "TEXT"              unit serial number page 80h
//     page P [vendor "T"] [product "T"] [revision "T"]
//                                a vendor VPD page shaped like INQUIRY data
//   disks also:
//     last-lba N  block-size N   READ CAPACITY (default 585937499, 512)
//     rpm N                      the geometry page's rotation rate (10000)
//     smart enabled|disabled     the exceptions page's DEXCPT (enabled)
//     smart-sense ASC ASCQ       the exceptions log's first parameter (0 0)
//     defects FORMAT LENGTH      READ DEFECT DATA's header (5 0)
//     workload HOURS ENDURANCE [smart] [version "TEXT"]
//                                an SSD's workload log (version "QV03")
//     scsi TARGET [path P]       its SCSI address on the HBA (none when absent)
//     bay N  i2c-handle H        what the location command reports of it
//     carrier AUTH APP BOOT | carrier absent
//                                its drive carrier: the authentication
//                                status the driver reports, firmware versions
//   enclosures also:
//     element TYPE CODE...       one element type of the SES pages: its
//                                overall element's status, then each
//                                element's (ok critical noncritical
//                                unrecoverable not-installed unknown
//                                not-available, or numbers)
//     slot N [-> HEX16] [status CODE] [slot-number N] [no-index]
//                                array-device slot N (0: the overall
//                                element) holding that device; its element
//                                status (ok with a device, else
//                                not-installed); its additional element
//                                descriptor's slot number and form
//     management "ADDRESS" "ADDRESS"   VPD page 85h
//
//   raid INDEX                   a RAID set of the HBA described last
//     type N  status N  information N  capacity N  stripe N
//     scsi TARGET                its SCSI address on the HBA
//     drive HEX16 [status N] [usage N] [model "T"] [firmware "T"] [serial "T"]
//                                one drive entry (status 0, usage 1; the
//                                texts of the disk at that address)
//   hba also:
//     host N                     its SCSI host number (default: its place
//                                in the description, from 0)
//     raid-max-drives N  raid-sets N   RAID information (default: the
//                                largest set and the number of sets)
//
//   sg N HOST CHANNEL TARGET LUN [type T]
//                                "/dev/sgN" and its SCSI address (type 0)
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
//   raid-info raid-config location scsi-address cadrel-info i2c host-info
//   smp ssp stp; device commands: inquiry vpd-XX (a page, hex)
//   read-capacity read-capacity-16 mode-XX log-XX defects diag-XX
//   carrier-regs identify log-ext-XX report-general discover discover-N
//   manufacturer; a raid set's: raid-config; an sg device's: sg-id.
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

struct RaidDrive {
    Address address{};
    int status = 0;
    int usage = 1;
    std::optional<std::string> model, firmware, serial;
};

struct RaidSet {
    int index = 0;
    int type = 2;
    int status = 0;
    int information = 0;
    uint32_t capacity = 0;
    uint32_t stripe = 128;
    std::optional<int> scsi_target;
    std::vector<RaidDrive> drives;
    Faults faults;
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
    int host = 0;  // SCSI host number
    std::optional<uint32_t> raid_max_drives;
    std::optional<uint32_t> raid_sets;
    std::vector<RaidSet> raids;
    Faults faults;
};

enum class Kind { Expander, Disk, Tape, Enclosure };

struct Workload {
    uint16_t hours = 0;
    uint16_t endurance = 0;
    bool smart = false;
    std::string version = "QV03";
};

struct Carrier {
    bool present = true;
    int auth = 1;  // as the driver reports it: 1 authenticated, 255 not, 0 not supported
    int app = 0;
    int boot = 0;
};

struct Slot {
    std::optional<Address> device;
    std::optional<int> status;
    std::optional<int> slot_number;
    bool index_present = true;
};

struct ElementType {
    int type = 0;
    std::vector<int> codes;  // the overall element first
};

struct Device {
    Kind kind = Kind::Disk;
    Address address{};
    bool sata = false;
    bool ssd = false;
    bool fanout = false;
    std::map<int, Phy> phys;  // expanders
    std::optional<int> phy_count;
    std::array<uint8_t, 116> inquiry{};
    std::optional<std::string> serial;
    std::map<int, std::array<uint8_t, 116>> pages;
    // disks
    uint64_t last_lba = 585937499;
    uint32_t block_size = 512;
    int rpm = 10000;
    bool smart_enabled = true;
    uint8_t smart_asc = 0, smart_ascq = 0;
    int defect_format = 5;
    int defect_length = 0;
    std::optional<Workload> workload;
    std::optional<int> scsi_target;
    int scsi_path = 0;
    std::optional<int> bay;
    std::optional<int> i2c_handle;
    std::optional<Carrier> carrier;
    // enclosures: element types in page order (array-device slots where
    // the first slot line stands), and the slots
    std::vector<ElementType> elements;
    std::map<int, Slot> slots;
    Faults faults;
};

struct Sg {
    int host = 0, channel = 0, target = 0, lun = 0, type = 0;
    Faults faults;
};

struct Topology {
    std::vector<Hba> hbas;
    std::map<Address, Device> devices;
    std::map<int, Sg> sgs;

    const Hba *hba(const std::string &device, uint32_t controller) const;
    const Device *device(const Address &a) const;
    // True when the address is an HBA's own (an initiator, no target).
    bool is_hba(const Address &a) const;
};

// Parses a description. False with `error` naming the line when it cannot.
bool parse(const std::string &text, Topology &out, std::string &error);

std::string hex(const Address &a);

}  // namespace sashbasim
