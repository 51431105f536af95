// The six storage alert senders over the test CIM server: every row of
// every trap table as the CIM server receives the indication and as the
// management processor receives the trap, byte for byte; the indications'
// properties from their alert text rows; the sends that send nothing; and
// the failures that stop neither the indication nor the caller.
#include "alerts_host.h"

#include "IndicationDB.h"
#include "NRXUtil.h"
#include "TesselonCntlrIndicationSender.h"
#include "TesselonDiskDriveIndicationSender.h"
#include "TesselonIndicationSender.h"
#include "TesselonStorageEnclosureIndicationSender.h"
#include "TesselonStorageEnclosureTempIndicationSender.h"
#include "TesselonStorageVolumeIndicationSender.h"
#include "ip_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <sstream>

namespace {

using alerttest::AlertHost;
using alerttest::Delivered;
using alerttest::senderSource;

// The values index classOf and oidElementsOf, so the three must keep the same order.
enum class Kind { Array, Controller, Volume, Disk, Enclosure, Temperature };

// What a send gives: an indication with a trap, one without, or nothing
// (no row for the event, or a disk state the sender keeps quiet about).
enum class Outcome { Trap, NoTrap, NoRow, Quiet };

// The arguments every case passes; a case varies only the event and the
// status values its trap is chosen by.
int const c = 2;
std::string const controllerLocation = "Slot 3";
std::string const firmware = "8.32";
std::string const manufacturer = "Vantor";
std::string const controllerSerial = "ZKC0417B";
std::string const controllerModel = "ZK-880i";
// The byte count is above the largest signed 32-bit number, 2147483647, while the trap's count of
// 1024-byte units fits. The indication's variable values still show the bytes.
unsigned int const cacheSize = 4293918720u;  // 4193280 units of 1024 bytes
std::string const cacheSerial = "CB7Q00311";
int const slot = 3;
std::string const volumeLocation = "Logical Volume 5 (RAID 5)";
int const volumeNumber = 4;  // its trap index is 5
std::string const diskFirmware = "K4R1";
std::string const diskLocation = "Port 1I Box 1 Bay 4";
std::string const diskBay = "Bay 4";
std::string const diskSerial = "QX71A0042";
std::string const diskModel = "KX480SSD7";
// Box and bay share one number: 1 * 65536 + 4 = 65540. It is also the last component of the disk
// variables' OIDs.
int const driveIndex = 65540;  // box 1, bay 4
// Expected as the failure code only in some disk cases, such as events 2 and 5; the others expect
// 0 although every send passes 19.
unsigned short const lastFailure = 19;
int const diskBox = 1;
std::string const lastFailureText = "Hot plug removed";
std::string const enclosureLocation = "Port 2E Box 1";
std::string const enclosureSerial = "EN24A001";
std::string const enclosureModel = "DriveCage 24";
int const enclosureBox = 0;  // its trap index is 1
std::string const path = "root/qvq:NRX_ZKStorageVolume.Name=\"600508B1\"";

// Indexed by Kind. The same name gives the indication's class, the log source and the table that
// IndicationDB reads.
std::string const classOf[] = {
    "NRX_TesselonIndication",        "NRX_TesselonCntlrIndication",
    "NRX_TesselonStorageVolumeIndication", "NRX_TesselonDiskDriveIndication",
    "NRX_TesselonStorageEnclosureIndication", "NRX_TesselonStorageEnclosureTempIndication",
};
// Indexed by Kind: three leading elements plus the longest variable list of that sender. The array
// sender has 3 + 7 = 10, the disk sender 3 + 12 = 15. A trap with fewer variables fills the rest
// with "-1".
unsigned int const oidElementsOf[] = {10, 5, 7, 15, 11, 4};

std::string const &className(Kind k) { return classOf[static_cast<int>(k)]; }

// One trap variable after the leading two, as the trap tables give it.
struct Var {
    // Integer and Integer16 look alike in the indication, both sint32; they differ only in the
    // trap record, where the value takes four or two bytes.
    enum Type { Integer, Integer16, Text } type;
    std::string property;
    std::string oid;
    std::int32_t number = 0;
    std::string text;
};
// The three short makers keep the expected tables readable. The field a type doesn't use is left 0
// or empty, and neither propertyOf nor expectedRecord reads it.
Var I(std::string property, std::string oid, std::int32_t n)
{
    return {Var::Integer, std::move(property), std::move(oid), n, ""};
}
Var I16(std::string property, std::string oid, std::int32_t n)
{
    return {Var::Integer16, std::move(property), std::move(oid), n, ""};
}
Var T(std::string property, std::string oid, std::string text)
{
    return {Var::Text, std::move(property), std::move(oid), 0, std::move(text)};
}

// The defaults describe a case with a trap and a drive state of 1. Fields that a sender takes no
// argument for are ignored by send(), and the trap fields are compared only when the outcome is
// Trap.
struct Case {
    std::string name;
    Kind kind;
    unsigned int event;
    unsigned int status = 0;  // volume status, cache state or reported status
    unsigned short driveState = 1;
    unsigned short interfaceType = 0;
    Outcome outcome = Outcome::Trap;
    unsigned int trap = 0;
    std::int32_t flags = 0;
    std::vector<Var> vars;
};

// ---- expected variables, written out from the trap tables by hand

std::vector<Var> volumeVars(std::int32_t driveStatus)
{
    // The OIDs end in controller 2 and, except for the location, in volume index 5, which is
    // volumeNumber + 1. The location text is the volume's own, the only location this sender is
    // given.
    return {T("vqxDaCtrlrHwLocation", "1.3.6.1.4.1.232.3.2.2.1.1.20.2", volumeLocation),
            I("vqxDaLogDrvCtlrIndex", "1.3.6.1.4.1.232.3.2.3.1.1.1.2.5", 2),
            I("vqzDaLogDrvIndex", "1.3.6.1.4.1.232.3.2.3.1.1.2.2.5", 5),
            I("vqxDaLogDrvStatus", "1.3.6.1.4.1.232.3.2.3.1.1.4.2.5", driveStatus)};
}

// Trap 3040 when `status` is 0, else trap 3038 with its status and error code.
std::vector<Var> arrayVars(std::int32_t status = 0, std::int32_t errorCode = 0)
{
    // Five variables are common to both traps. The model is expected as the text "27", not as the
    // controllerModel that the send passes, and the memory is cacheSize / 1024.
    std::vector<Var> v = {
        T("vqxDaCtrlrHwLocation", "1.3.6.1.4.1.232.3.2.2.1.1.20.2", controllerLocation),
        T("vqxDaCtrlrModel", "1.3.6.1.4.1.232.3.2.2.1.1.2.2", "27"),
        I("vqzDaAccelCtrlrIndex", "1.3.6.1.4.1.232.3.2.2.2.1.1.2", 2),
        T("vqxDaAccelSerialNumber", "1.3.6.1.4.1.232.3.2.2.2.1.11.2", cacheSerial),
        I("vqxDaAccelTotalMemory", "1.3.6.1.4.1.232.3.2.2.2.1.12.2", 4193280)};
    // 0 can stand for "no status" because the cases for trap 3038 expect 3, 4, 5 or 9. Both extra
    // variables go at the end, giving seven.
    if (status) {
        v.push_back(I("vqwDaAccelStatus", "1.3.6.1.4.1.232.3.2.2.2.1.2.2", status));
        v.push_back(I("vqxDaAccelErrCode", "1.3.6.1.4.1.232.3.2.2.2.1.5.2", errorCode));
    }
    return v;
}

std::vector<Var> controllerVars(std::int32_t boardStatus)
{
    return {I("vqxDaCtrlrSlot", "1.3.6.1.4.1.232.3.2.2.1.1.5.2", 3),
            I("vqxDaCtrlrBoardStatus", "1.3.6.1.4.1.232.3.2.2.1.1.10.2", boardStatus)};
}

// `wear` only for trap 3049.
std::vector<Var> diskVars(std::int32_t type, std::int32_t failureCode, std::int32_t status,
                          std::int32_t wear = -1)
{
    // The order matters beyond this table: with the two leading records in front, the serial
    // number at index 7 is record 9 and the failure code at index 8 is record 10, and later tests
    // read them by those numbers.
    std::vector<Var> v = {
        T("vqxDaCntlrHwLocation", "1.3.6.1.4.1.232.3.2.2.1.1.20.2", controllerLocation),
        I("vqxDaPhyDrvCntlrIndex", "1.3.6.1.4.1.232.3.2.5.1.1.1.2.65540", 2),
        I("vqxDaPhyDrvIndex", "1.3.6.1.4.1.232.3.2.5.1.1.2.2.65540", 65540),
        T("vqxDaPhyDrvLocationString", "1.3.6.1.4.1.232.3.2.5.1.1.64.2.65540", diskLocation),
        I("vqxDaPhyDrvType", "1.3.6.1.4.1.232.3.2.5.1.1.60.2.65540", type),
        T("vqxDaPhyDrvModel", "1.3.6.1.4.1.232.3.2.5.1.1.3.2.65540", diskModel),
        T("vqxDaPhyDrvFWRev", "1.3.6.1.4.1.232.3.2.5.1.1.4.2.65540", diskFirmware),
        T("vqxDaPhyDrvSerialNum", "1.3.6.1.4.1.232.3.2.5.1.1.51.2.65540", diskSerial),
        I16("vqxDaPhyDrvFailureCode", "1.3.6.1.4.1.232.3.2.5.1.1.55.2.65540", failureCode),
        I("vqxDaPhyDrvStatus", "1.3.6.1.4.1.232.3.2.5.1.1.37.2.65540", status),
        I("vqxDaPhyDrvBusNumber", "1.3.6.1.4.1.232.3.2.5.1.1.50.2.65540", 1)};
    // The default of -1 leaves the variable out, so trap 3046 has eleven variables and 3049 has
    // twelve. A wear status of 0 would still be added.
    if (wear >= 0)
        v.push_back(I("vqxDaPhyDrvSSDWearStatus", "1.3.6.1.4.1.232.3.2.5.1.1.73.2.65540", wear));
    return v;
}

std::vector<Var> enclosureVars(std::string const &statusColumn, std::int32_t status)
{
    // The OIDs end in controller 2 and box 1, which is enclosureBox + 1. Both traps use the same
    // property for the status; only the OID's column, 11 or 7, tells which of them it came from.
    return {T("vqxSsBoxCntlrHwLocation", "1.3.6.1.4.1.232.8.2.1.1.18.2.1", controllerLocation),
            I("vqxSsBoxCntlrIndex", "1.3.6.1.4.1.232.8.2.1.1.1.2.1", 2),
            I("vqxSsBoxBusIndex", "1.3.6.1.4.1.232.8.2.1.1.2.2.1", 1),
            T("vqxSsBoxVendor", "1.3.6.1.4.1.232.8.2.1.1.6.2.1", manufacturer),
            T("vqxSsBoxModel", "1.3.6.1.4.1.232.8.2.1.1.4.2.1", enclosureModel),
            T("vqxSsBoxSerialNumber", "1.3.6.1.4.1.232.8.2.1.1.17.2.1", enclosureSerial),
            I("vqxSsBoxFanorPowerSupplyStatus", "1.3.6.1.4.1.232.8.2.1.1." + statusColumn + ".2.1",
              status),
            T("vqxSsBoxLocationString", "1.3.6.1.4.1.232.8.2.1.1.23.2.1", enclosureLocation)};
}

std::vector<Var> temperatureVars(std::int32_t status)
{
    return {I("vqxZKEncTempTrapStatus", "1.3.6.1.4.1.232.8.2.1.1.9.2.1", status)};
}

// ---- the cases

Case trapped(std::string name, Kind kind, unsigned int event, unsigned int trap,
             std::int32_t flags, std::vector<Var> vars, unsigned int status = 0)
{
    // Only the first three fields are given here, so the rest start from the defaults in Case,
    // with a drive state of 1 and an interface type of 0.
    Case k{std::move(name), kind, event};
    k.status = status;
    k.trap = trap;
    k.flags = flags;
    k.vars = std::move(vars);
    return k;
}

Case without(std::string name, Kind kind, unsigned int event, Outcome outcome)
{
    // No trap number, flags or variables are set: the table test leaves its loop round before it
    // compares them for these outcomes.
    Case k{std::move(name), kind, event};
    k.outcome = outcome;
    return k;
}

Case disk(std::string name, unsigned int event, unsigned int reported, unsigned short interfaceType,
          unsigned int trap, std::int32_t flags, std::vector<Var> vars,
          unsigned short driveState = 1)
{
    // The reported status travels in the shared status field, which send() cuts to 16 bits for
    // this sender. The drive state is a separate argument, because the pair decides whether the
    // sender stays quiet.
    Case k = trapped(std::move(name), Kind::Disk, event, trap, flags, std::move(vars), reported);
    k.interfaceType = interfaceType;
    k.driveState = driveState;
    return k;
}

// Each case is complete in itself, so one can be added anywhere in the list. Its name is what a
// failed check prints, and should tell it from its neighbours.
std::vector<Case> cases()
{
    std::vector<Case> all;
    auto add = [&](Case k) { all.push_back(std::move(k)); };

    // Volume sender: trap 3034.
    struct V {
        // Event and status go in, flags and drive status are expected back. The volume status
        // matters for events 2 and 3: event 3 with 0x8003 gives 11, while 0x8001, 0x8006 and
        // 0x8007 all give 1.
        unsigned int event, status;
        std::int32_t flags, driveStatus;
    } const volume[] = {
        {1, 0, 8, 2},        {2, 4, 16, 3},       {2, 2, 16, 1},       {3, 0x8000, 12, 9},
        {3, 0x8002, 12, 10}, {3, 0x8003, 12, 11}, {3, 0x8004, 12, 5},  {3, 0x8005, 12, 4},
        {3, 0x8008, 12, 6},  {3, 0x8009, 12, 7},  {3, 0x800A, 12, 8},  {3, 0x800B, 12, 16},
        {3, 0x8001, 12, 1},  {3, 0x8006, 12, 1},  {3, 0x8007, 12, 1},  {4, 0, 12, 15},
        {5, 0, 12, 12},      {6, 0, 12, 14},      {7, 0, 12, 13},      {8, 0, 16, 20},
        {9, 0, 12, 1},       {10, 0, 16, 24},     {11, 0, 12, 18},     {12, 0, 12, 19},
        {13, 0, 12, 1},
    };
    // The status is printed in decimal in the name, so the row with 0x8000 shows as "volume 3
    // status 32768".
    for (V const &v : volume)
        add(trapped("volume " + std::to_string(v.event) + " status " + std::to_string(v.status),
                    Kind::Volume, v.event, 3034, v.flags, volumeVars(v.driveStatus), v.status));
    add(without("volume 14", Kind::Volume, 14, Outcome::NoRow));

    // Array sender: trap 3040 for event 8, 3038 for events 9 to 12.
    add(trapped("array 8", Kind::Array, 8, 3040, 16, arrayVars()));
    // The cache state passed is 5, which would give error code 6 under event 10 below; event 9
    // expects 2, so its code doesn't come from the state.
    add(trapped("array 9", Kind::Array, 9, 3038, 8, arrayVars(3, 2), 5));
    // Indexed by cache state, 0 to 21, for event 10. State 3 gives 12, for example, and the last
    // entry, for state 21, is 1.
    std::int32_t const errorCodes[] = {2, 2,  15, 12, 4,  6,  9,  5,  5,  13, 10,
                                       3, 8,  17, 2,  21, 25, 26, 27, 28, 29, 1};
    for (unsigned int state = 0; state < std::size(errorCodes); ++state)
        add(trapped("array 10 cache state " + std::to_string(state), Kind::Array, 10, 3038, 8,
                    arrayVars(4, errorCodes[state]), state));
    // A state far past the end of the table must give the same error code 1 as state 21, not an
    // index out of range.
    add(trapped("array 10 cache state 300", Kind::Array, 10, 3038, 8, arrayVars(4, 1), 300));
    // Event 11 uses the same mapping as event 10, sampled at three states: 3 gives 12, 14 gives 2
    // and 21 gives 1. Only the accelerator status, the flags and the cause of the trap differ.
    add(trapped("array 11 cache state 3", Kind::Array, 11, 3038, 12, arrayVars(5, 12), 3));
    add(trapped("array 11 cache state 14", Kind::Array, 11, 3038, 12, arrayVars(5, 2), 14));
    add(trapped("array 11 cache state 21", Kind::Array, 11, 3038, 12, arrayVars(5, 1), 21));
    add(trapped("array 12", Kind::Array, 12, 3038, 16, arrayVars(9, 2), 7));
    // These events have a row, so the indication is delivered, but nothing goes to the management
    // processor. Event 5 after them has no row at all.
    for (unsigned int event : {6u, 7u, 13u, 14u, 15u, 16u, 100u})
        add(without("array " + std::to_string(event), Kind::Array, event, Outcome::NoTrap));
    add(without("array 5", Kind::Array, 5, Outcome::NoRow));

    // Controller sender: trap 3015.
    add(trapped("controller 1", Kind::Controller, 1, 3015, 8, controllerVars(2)));
    add(trapped("controller 2", Kind::Controller, 2, 3015, 16, controllerVars(3)));
    add(without("controller 3", Kind::Controller, 3, Outcome::NoRow));

    // Disk sender: trap 3046 for the drive status, 3049 for SSD wear. The
    // drive type is 3 for interface 2, 4 for interface 3, else 1.
    add(disk("disk 1", 1, 2, 2, 3046, 8, diskVars(3, 0, 2)));
    // The reported status of 3 comes back as drive status 3, and lastFailure shows up as failure
    // code 19. Event 1 above leaves the code at 0 with the same arguments.
    add(disk("disk 2", 2, 3, 3, 3046, 16, diskVars(4, 19, 3)));
    add(without("disk 3", Kind::Disk, 3, Outcome::NoTrap));
    add(disk("disk 4", 4, 4, 1, 3046, 12, diskVars(1, 0, 4)));
    // Event 5 depends on the reported status: 0x8000 gives drive status 7 and 0x8004 gives 1, both
    // with failure code 19.
    add(disk("disk 5 reported 0x8000", 5, 0x8000, 2, 3046, 12, diskVars(3, 19, 7)));
    // With drive state 0, a reported 0x8003 counts as a recovery: status 2, flags 8 and no failure
    // code, the same as event 1. The same report with drive state 1 is the quiet case at the end
    // of the disk cases.
    add(disk("disk 5 reported 0x8003 drive state 0", 5, 0x8003, 2, 3046, 8, diskVars(3, 0, 2), 0));
    add(disk("disk 5 reported 0x8004", 5, 0x8004, 2, 3046, 12, diskVars(3, 19, 1)));
    add(disk("disk 6", 6, 3, 2, 3049, 12, diskVars(3, 0, 8, 3)));
    add(disk("disk 7", 7, 7, 2, 3046, 16, diskVars(3, 0, 9)));
    // The wear status runs with the event: 8 gives 2, 9 gives 3, 10 gives 4 and 11 gives 5. The
    // drive status stays 4 for all four.
    for (unsigned int event : {8u, 9u, 10u, 11u})
        add(disk("disk " + std::to_string(event), event, event - 6, 2, 3049, 16,
                 diskVars(3, 0, 4, static_cast<std::int32_t>(event - 6))));
    add(without("disk 12", Kind::Disk, 12, Outcome::NoRow));
    add(disk("disk 13", 13, 2, 2, 3046, 12, diskVars(3, 0, 5)));
    add(disk("disk 14", 14, 2, 2, 3046, 12, diskVars(3, 0, 6)));
    add(without("disk 15", Kind::Disk, 15, Outcome::NoRow));
    // Quiet cases are made with disk() because without() can't set the reported status or the
    // drive state. Here event 1 has a row, as the first disk case shows, yet a drive state of
    // 0x8003 silences it.
    Case failed = disk("disk 1 drive state 0x8003", 1, 2, 2, 0, 0, {}, 0x8003);
    failed.outcome = Outcome::Quiet;
    add(failed);
    // Differs from the sent 0x8003 case above only in its drive state, 1 instead of 0.
    Case failing = disk("disk 5 reported 0x8003 drive state 1", 5, 0x8003, 2, 0, 0, {}, 1);
    failing.outcome = Outcome::Quiet;
    add(failing);

    // Enclosure sender: trap 8031 (status column 11) for events 1 to 3,
    // trap 8029 (column 7) for events 4 to 6.
    add(trapped("enclosure 1", Kind::Enclosure, 1, 8031, 12, enclosureVars("11", 3)));
    add(trapped("enclosure 2", Kind::Enclosure, 2, 8031, 8, enclosureVars("11", 2)));
    add(trapped("enclosure 3", Kind::Enclosure, 3, 8031, 12, enclosureVars("11", 3)));
    add(trapped("enclosure 4", Kind::Enclosure, 4, 8029, 8, enclosureVars("7", 2)));
    add(trapped("enclosure 5", Kind::Enclosure, 5, 8029, 12, enclosureVars("7", 5)));
    add(trapped("enclosure 6", Kind::Enclosure, 6, 8029, 16, enclosureVars("7", 3)));
    add(without("enclosure 7", Kind::Enclosure, 7, Outcome::NoRow));

    // Temperature sender.
    add(trapped("temperature 7", Kind::Temperature, 7, 8011, 8, temperatureVars(2)));
    add(trapped("temperature 8", Kind::Temperature, 8, 8010, 12, temperatureVars(3)));
    add(trapped("temperature 9", Kind::Temperature, 9, 8009, 16, temperatureVars(4)));
    add(without("temperature 6", Kind::Temperature, 6, Outcome::NoRow));
    return all;
}

// Sends a case's event through a fresh sender of its kind.
void send(AlertHost &h, Case const &k, std::string const &failureDescription = "StateChange",
          std::vector<unsigned int> const &previous = {},
          std::vector<unsigned int> const &current = {})
{
    // Each sender is a temporary that ends with its statement, so its "dxtor" line is already in
    // the log when send() returns. The previous and current lists reach only the volume sender,
    // and the enclosure and temperature senders take no failure description.
    switch (k.kind) {
    case Kind::Array:
        NRX::TesselonIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, c, static_cast<unsigned short>(k.status), firmware,
                            controllerLocation, manufacturer, controllerSerial, controllerModel,
                            failureDescription, cacheSize, cacheSerial, path, h.ctx());
        break;
    case Kind::Controller:
        NRX::TesselonCntlrIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, c, slot, firmware, controllerLocation, manufacturer,
                            controllerSerial, controllerModel, failureDescription, cacheSize,
                            cacheSerial, path, h.ctx());
        break;
    case Kind::Volume:
        NRX::TesselonStorageVolumeIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, volumeLocation, c, volumeNumber, k.status, previous, current,
                            failureDescription, path, h.ctx());
        break;
    case Kind::Disk:
        NRX::TesselonDiskDriveIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, k.driveState, static_cast<unsigned short>(k.status),
                            diskFirmware, diskLocation, diskBay, controllerLocation, diskSerial,
                            diskModel, c, driveIndex, k.interfaceType, lastFailure, diskBox,
                            lastFailureText, failureDescription, path, h.ctx());
        break;
    case Kind::Enclosure:
        NRX::TesselonStorageEnclosureIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, enclosureLocation, controllerLocation, enclosureSerial,
                            enclosureModel, manufacturer, c, enclosureBox, path, h.ctx());
        break;
    case Kind::Temperature:
        NRX::TesselonStorageEnclosureTempIndicationSender(h.logger, "root/qvq")
            .sendIndication(k.event, enclosureLocation, enclosureSerial, enclosureModel, c,
                            enclosureBox, path, h.ctx());
        break;
    }
}

// ---- the records, built byte by byte from the record's layout

using Record = std::array<unsigned char, 156>;

// Writes in the host's byte order, the order in which the varbind's own fields lie in memory.
void put32(Record &r, size_t offset, std::uint32_t v) { std::memcpy(&r[offset], &v, 4); }

// Splits at the dots: "1.3.6" gives {1, 3, 6}. An empty part, as in "1..3", makes stoul throw, so
// a mistyped OID in a table fails loudly.
std::vector<std::uint32_t> components(std::string const &oid)
{
    std::vector<std::uint32_t> out;
    std::istringstream in(oid);
    for (std::string part; std::getline(in, part, '.');)
        out.push_back(static_cast<std::uint32_t>(std::stoul(part)));
    return out;
}

// The record is three 4-byte numbers (type, OID length, value length), 24 OID components of 4
// bytes from offset 12, then 48 value bytes from offset 108: 12 + 96 + 48 = 156. It is built
// without the varbind type, so a change of that type's layout shows as a difference.
Record expectedRecord(Var const &v)
{
    // Starts as all zeros, because the comparison covers the unused OID components and value bytes
    // too.
    Record r{};
    auto oid = components(v.oid);
    put32(r, 0, v.type == Var::Text ? 4 : 2);
    put32(r, 4, static_cast<std::uint32_t>(oid.size()));
    // An OID may have at most 24 components; a 25th would be written at offset 108, over the
    // value.
    for (size_t i = 0; i < oid.size(); ++i)
        put32(r, 12 + 4 * i, oid[i]);
    if (v.type == Var::Integer) {
        put32(r, 8, 4);
        std::memcpy(&r[108], &v.number, 4);
    } else if (v.type == Var::Integer16) {
        put32(r, 8, 2);
        // 19 becomes the bytes 19, 0 on a little-endian host. The two bytes after it stay zero,
        // although a 4-byte integer would use them.
        auto n = static_cast<std::uint16_t>(v.number);
        std::memcpy(&r[108], &n, 2);
    } else {
        // Text is cut to 47 bytes, and the 48th stays zero. The length counts the text without its
        // NUL: 60 characters give 47, and "CB7Q00311" gives 9.
        size_t n = std::min<size_t>(v.text.size(), 47);  // then its NUL
        put32(r, 8, static_cast<std::uint32_t>(n));
        std::memcpy(&r[108], v.text.data(), n);
    }
    return r;
}

// Prints all 24 OID components and all 48 value bytes, not just the lengths in use, so that a
// difference in the padding can be seen as well. Copying with memcpy avoids reading the bytes
// through a pointer of another type.
std::string describe(unsigned char const *bytes)
{
    std::ostringstream os;
    std::int32_t type;
    std::uint32_t oidLength, valueLength;
    std::memcpy(&type, bytes, 4);
    std::memcpy(&oidLength, bytes + 4, 4);
    std::memcpy(&valueLength, bytes + 8, 4);
    os << "type " << type << " oid ";
    for (unsigned int i = 0; i < 24; ++i) {
        std::uint32_t n;
        std::memcpy(&n, bytes + 12 + 4 * i, 4);
        os << (i ? "." : "") << n;
    }
    os << " (" << oidLength << ") length " << valueLength << " value";
    for (unsigned int i = 0; i < 48; ++i)
        os << " " << static_cast<int>(bytes[108 + i]);
    return os.str();
}

void expectRecord(varbind const &got, Var const &want)
{
    Record w = expectedRecord(want);
    // memcmp reads 156 bytes from both sides, so a varbind of another size must stop the build.
    static_assert(sizeof got == std::tuple_size_v<Record>);
    // `want.property` only labels the failure; the record itself carries no name.
    EXPECT_EQ(std::memcmp(&got, w.data(), w.size()), 0)
        << want.property << "\n got  " << describe(reinterpret_cast<unsigned char const *>(&got))
        << "\n want " << describe(w.data());
}

std::string propertyOf(Var const &v)
{
    // A 16-bit value is also expected as sint32: failure code 19 reads "sint32 19" in the
    // indication and takes two bytes in the record.
    return v.type == Var::Text ? "string " + v.text : "sint32 " + std::to_string(v.number);
}

TEST(TesselonAlerts, EveryRowOfEveryTrapTable)
{
    AlertHost h;
    // Taken from the framework at run time, so the expected sysName holds on whatever machine runs
    // the test.
    std::string const host = NRX::NRXUtil::getHostName();
    for (Case const &k : cases()) {
        SCOPED_TRACE(k.name);
        h.clear();
        send(h, k);
        std::vector<Delivered> d = h.delivered();
        auto traps = h.traps();
        std::string const sender = senderSource(className(k.kind));

        // Neither outcome sends anything, so the log has to tell them apart: a missing row is
        // logged under the sender's source, while a quiet disk state must not log that line.
        if (k.outcome == Outcome::NoRow || k.outcome == Outcome::Quiet) {
            EXPECT_TRUE(d.empty());
            EXPECT_TRUE(traps.empty());
            auto lines = h.messages(sender);
            bool missLogged = std::find(lines.begin(), lines.end(),
                                        "No DB record for EventID: " + std::to_string(k.event)) !=
                              lines.end();
            EXPECT_EQ(missLogged, k.outcome == Outcome::NoRow);
            continue;
        }
        // Stops the test here if the count is wrong, since what follows indexes d[0] and its OID
        // elements.
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].nameSpace, "root/qvq");
        EXPECT_EQ(d[0].className, className(k.kind));
        unsigned int const elements = oidElementsOf[static_cast<int>(k.kind)];
        ASSERT_EQ(d[0].oids.size(), elements);

        // Without a trap, the first element is "-1" and the others are never set. That differs
        // from a short trap, whose unused elements are each set to "-1".
        if (k.outcome == Outcome::NoTrap) {
            EXPECT_EQ(d[0].oids[0], "-1");
            for (unsigned int e = 1; e < elements; ++e)
                EXPECT_EQ(d[0].oids[e], "NULL") << e;
            EXPECT_FALSE(d[0].has("TrapID"));
            EXPECT_FALSE(d[0].has("vqxHoTrapFlags"));
            EXPECT_FALSE(d[0].has("sysName"));
            EXPECT_TRUE(traps.empty());
            continue;
        }

        EXPECT_EQ(d[0].at("TrapID"), "sint32 " + std::to_string(k.trap));
        EXPECT_EQ(d[0].at("vqxHoTrapFlags"), "sint32 " + std::to_string(k.flags));
        EXPECT_EQ(d[0].at("sysName"), "string " + host);
        for (Var const &v : k.vars)
            EXPECT_EQ(d[0].at(v.property), propertyOf(v)) << v.property;

        // The trap number is the last component, as in 1.3.6.1.4.1.232.0.3034.
        EXPECT_EQ(d[0].oids[0], "1.3.6.1.4.1.232.0." + std::to_string(k.trap));
        EXPECT_EQ(d[0].oids[1], "");
        EXPECT_EQ(d[0].oids[2], "");
        // Variables start at element 3. Trap 3040 has five, so elements 3 to 7 hold their OIDs and
        // 8 and 9 hold "-1".
        for (unsigned int e = 3; e < elements; ++e)
            EXPECT_EQ(d[0].oids[e], e - 3 < k.vars.size() ? k.vars[e - 3].oid : "-1") << e;

        ASSERT_EQ(traps.size(), 1u);
        EXPECT_EQ(traps[0].number, k.trap);
        // The flags and the system name lead each trap and aren't in k.vars, so variable i is
        // record 2 + i. An array trap 3038 has 2 + 7 = 9 records.
        ASSERT_EQ(traps[0].records.size(), 2 + k.vars.size());
        expectRecord(traps[0].records[0],
                     I("vqxHoTrapFlags", "1.3.6.1.4.1.232.11.2.11.1", k.flags));
        expectRecord(traps[0].records[1], T("sysName", "1.3.6.1.2.1.1.5", host));
        for (size_t i = 0; i < k.vars.size(); ++i)
            expectRecord(traps[0].records[2 + i], k.vars[i]);
    }
}

// ---- the indications' own properties

struct RowCase {
    // One sampled row per sender, with its fixed values written out, so that a wrong table or a
    // shifted column is noticed.
    Kind kind;
    unsigned int event;
    // The published ID isn't always the event number passed to the sender: volume event 3 is
    // "103", disk event 2 is "202" and temperature event 8 is "308".
    std::string eventId;
    int severity;
    unsigned int category;
    int cause;
    std::string summary;  // empty: the row's own, whatever its text
    std::map<std::string, std::string> hardware;
    // Either empty, for the senders without variables, or exactly three entries, read by index
    // below.
    std::vector<std::string> variables;  // names, types, values as rendered
};

// Compares each indication with literal values for its row and hardware, and with the long texts
// as IndicationDB reads them. It then checks that properties which don't belong to the sender are
// absent.
TEST(TesselonAlerts, IndicationsTakeTheirRowAndTheirHardware)
{
    std::map<std::string, std::string> const controllerHardware = {
        {"HWFirmwareVersion", "string[] {Tesselon Controller:8.32,}"},
        {"HWLogicalLocation", "string[] {Slot 3}"},
        {"HWManufacturer", "string Vantor"},
        {"HWSerialNumber", "string[] {Tesselon Controller:ZKC0417B,}"},
        {"DeviceModel", "string ZK-880i"},
    };
    // The three lists run in parallel: CacheSizeTotal is the second name, its type is 5 and its
    // value is the size in bytes, not the 1024-byte units of the trap.
    std::vector<std::string> const controllerVariables = {
        "string[] {FailureDescription,CacheSizeTotal,CacheSerialNumber}", "uint16[] {1,5,1}",
        "string[] {StateChange,4293918720,CB7Q00311}"};
    // Shared by the enclosure and the temperature rows, because both senders label the serial
    // number the same way.
    std::map<std::string, std::string> const enclosureHardware = {
        {"HWLogicalLocation", "string[] {Port 2E Box 1}"},
        {"HWSerialNumber", "string[] {Tesselon Enclosure:EN24A001,}"},
        {"DeviceModel", "string DriveCage 24"},
    };
    RowCase const rows[] = {
        {Kind::Array, 11, "11", 3, 6, 35, "Array controller cache status permanently disabled",
         controllerHardware, controllerVariables},
        {Kind::Controller, 2, "2", 5, 6, 24, "Controller status Error", controllerHardware,
         controllerVariables},
        {Kind::Volume, 3, "103", 3, 6, 86, "Logical drive in degraded state",
         {{"HWLogicalLocation", "string[] {Logical Volume 5 (RAID 5)}"}},
         {"string[] {FailureDescription}", "uint16[] {1}", "string[] {StateChange}"}},
        {Kind::Disk, 2, "202", 5, 6, 86, "Physical drive status error",
         {{"HWFirmwareVersion", "string[] {Tesselon Physical Drive:K4R1,}"},
          {"HWLogicalLocation", "string[] {Port 1I Box 1 Bay 4}"},
          {"HWPhysicalLocation", "string Bay 4"},
          {"DeviceControllerLogicalLocation", "string[] {Slot 3}"},
          {"HWSerialNumber", "string[] {Tesselon Physical Disk:QX71A0042,}"},
          {"DeviceModel", "string KX480SSD7"}},
         {"string[] {FailureDescription,DriveInterface,LastFailureDescription}",
          "uint16[] {1,4,1}", "string[] {StateChange,3,Hot plug removed}"}},
        {Kind::Enclosure, 6, "306", 5, 24, 94, "", enclosureHardware, {}},
        {Kind::Temperature, 8, "308", 3, 24, 51, "", enclosureHardware, {}},
    };
    AlertHost h;
    for (RowCase const &r : rows) {
        std::string const &cls = className(r.kind);
        SCOPED_TRACE(cls);
        h.clear();
        Case k{"", r.kind, r.event};
        // Reaches only the disk sender, whose variables then show DriveInterface as 3.
        k.interfaceType = 3;
        send(h, k);
        auto d = h.delivered();
        ASSERT_EQ(d.size(), 1u);
        Delivered const &got = d[0];

        NRX::IndDBRec row;
        // Reads the row through the same table class, so Description, the cause text and the
        // actions are checked for being passed on unchanged, not for their wording. A failed
        // lookup stops the test before an empty row could be compared.
        ASSERT_EQ(NRX::IndicationDB(h.logger, cls).getRecord(static_cast<int>(r.event), row), 0);
        std::map<std::string, std::string> want = {
            {"EventID", "string " + r.eventId},
            {"PerceivedSeverity", "uint16 " + std::to_string(r.severity)},
            {"EventCategory", "uint32 " + std::to_string(r.category)},
            {"AlertType", "uint16 5"},
            {"ProbableCause", "uint16 " + std::to_string(r.cause)},
            {"Summary", "string " + (r.summary.empty() ? row.summary : r.summary)},
            {"ProviderName", "string QV Tesselon"},
            {"SystemCreationClassName", "string NRX_ComputerSystem"},
            {"AlertingManagedElement", "string " + path},
            {"AlertingElementFormat", "uint16 2"},
            // Copied from the row unchanged.
            {"Description", "string " + row.description},
            {"ProbableCauseDescription", "string " + row.probableCauseDescription},
            {"RecommendedActions", "string[] {" + row.recommendedActions + "}"},
        };
        for (auto const &[name, value] : r.hardware)
            want[name] = value;
        if (!r.variables.empty()) {
            want["VariableNames"] = r.variables[0];
            want["VariableTypes"] = r.variables[1];
            want["VariableValues"] = r.variables[2];
        }
        for (auto const &[name, value] : want)
            EXPECT_EQ(got.at(name), value) << name;
        // Looks for properties that leaked in from another sender's set. NetworkAddresses is never
        // wanted here, because this test gives the server no IP endpoints.
        for (char const *name : {"HWFirmwareVersion", "HWLogicalLocation", "HWPhysicalLocation",
                                 "HWManufacturer", "HWSerialNumber", "DeviceModel",
                                 "DeviceControllerLogicalLocation", "VariableNames",
                                 "DeviceOperationalStatus", "DeviceOperationalStatusPrevious",
                                 "NetworkAddresses"}) {
            if (!want.count(name)) {
                EXPECT_FALSE(got.has(name)) << name;
            }
        }
    }
}

// An empty argument must leave its property out instead of sending an empty value. The three sends
// go to one host without clear(), so d and the traps are indexed 0 array, 1 disk, 2 volume.
TEST(TesselonAlerts, EmptyArgumentsAddNoProperty)
{
    AlertHost h;
    // No hardware texts, no failure description, no alerting element.
    NRX::TesselonIndicationSender(h.logger, "root/qvq")
        .sendIndication(9, c, 0, "", "", "", "", "", "", cacheSize, cacheSerial, "", h.ctx());
    // Disk with an empty failure description and a placeholder serial number.
    NRX::TesselonDiskDriveIndicationSender(h.logger, "root/qvq")
        .sendIndication(2, 1, 3, diskFirmware, diskLocation, diskBay, controllerLocation,
                        "NoSerialNum", diskModel, c, driveIndex, 2, lastFailure, diskBox,
                        lastFailureText, "", path, h.ctx());
    // Volume with empty status lists.
    send(h, Case{"", Kind::Volume, 1}, "");
    auto d = h.delivered();
    ASSERT_EQ(d.size(), 3u);
    for (char const *name : {"HWFirmwareVersion", "HWLogicalLocation", "HWManufacturer",
                             "HWSerialNumber", "DeviceModel"})
        EXPECT_FALSE(d[0].has(name)) << name;
    // The exception to the rule: the alerting element is still present with an empty path, and its
    // format drops from 2 to 0.
    EXPECT_EQ(d[0].at("AlertingManagedElement"), "string ");
    EXPECT_EQ(d[0].at("AlertingElementFormat"), "uint16 0");
    // The placeholder is kept out of the hardware property but still goes out in the trap, both as
    // a property and as record 9, which is the two leading records plus index 7 in diskVars.
    EXPECT_FALSE(d[1].has("HWSerialNumber"));
    EXPECT_EQ(d[1].at("vqxDaPhyDrvSerialNum"), "string NoSerialNum");
    ASSERT_EQ(h.traps().size(), 3u);
    expectRecord(h.traps()[1].records[9],
                 T("", "1.3.6.1.4.1.232.3.2.5.1.1.51.2.65540", "NoSerialNum"));
    // One empty failure description drops all three variable lists, even though the array send
    // passed a cache size and serial number and the disk send a failure text.
    for (Delivered const &one : d)
        for (char const *name : {"VariableNames", "VariableTypes", "VariableValues",
                                 "DeviceOperationalStatus", "DeviceOperationalStatusPrevious"})
            EXPECT_FALSE(one.has(name)) << one.className << " " << name;
}

// Each status property depends on its own list only: an empty current or previous list leaves out
// that property and not the other. The first send also shows the cut, as 0x10003 keeps its low 16
// bits and becomes 3.
TEST(TesselonAlerts, VolumeStatusListsAreCutTo16Bits)
{
    AlertHost h;
    send(h, Case{"", Kind::Volume, 3}, "StateChange", {2}, {0x10003, 6});
    send(h, Case{"", Kind::Volume, 3}, "StateChange", {}, {3});
    send(h, Case{"", Kind::Volume, 3}, "StateChange", {2, 3}, {});
    auto d = h.delivered();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].at("DeviceOperationalStatus"), "uint16[] {3,6}");
    EXPECT_EQ(d[0].at("DeviceOperationalStatusPrevious"), "uint16[] {2}");
    EXPECT_EQ(d[1].at("DeviceOperationalStatus"), "uint16[] {3}");
    EXPECT_FALSE(d[1].has("DeviceOperationalStatusPrevious"));
    EXPECT_FALSE(d[2].has("DeviceOperationalStatus"));
    EXPECT_EQ(d[2].at("DeviceOperationalStatusPrevious"), "uint16[] {2,3}");
}

// The 47-byte limit belongs to the trap record. The same 60-character location must reach the
// indication whole, both as the trap variable's property and as the hardware location.
TEST(TesselonAlerts, LongTextsAreCutInTheRecordOnly)
{
    AlertHost h;
    std::string const sixty(60, 'L');
    NRX::TesselonIndicationSender(h.logger, "root/qvq")
        .sendIndication(8, c, 0, firmware, sixty, manufacturer, controllerSerial,
                        controllerModel, "", cacheSize, cacheSerial, "", h.ctx());
    auto d = h.delivered();
    auto traps = h.traps();
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(traps.size(), 1u);
    EXPECT_EQ(d[0].at("vqxDaCtrlrHwLocation"), "string " + sixty);
    EXPECT_EQ(d[0].at("HWLogicalLocation"), "string[] {" + sixty + "}");
    varbind const &location = traps[0].records[2];
    EXPECT_EQ(location.valueLength, 47u);
    // Takes all 48 bytes, so the comparison includes the closing NUL as well as the 47 letters.
    EXPECT_EQ(std::string(reinterpret_cast<char const *>(location.value), 48),
              std::string(47, 'L') + '\0');

    // The drive failure code: two bytes, low byte first on this host.
    h.clear();
    NRX::TesselonDiskDriveIndicationSender(h.logger, "root/qvq")
        .sendIndication(2, 1, 3, diskFirmware, diskLocation, diskBay, controllerLocation,
                        diskSerial, diskModel, c, driveIndex, 2, 0x0213, diskBox,
                        lastFailureText, "", path, h.ctx());
    ASSERT_EQ(h.traps().size(), 1u);
    // A copy, because traps() returns its vector by value and a reference into it would outlive
    // it. Record 10 is the two leading records plus index 8 in diskVars.
    varbind const code = h.traps()[0].records[10];
    EXPECT_EQ(code.type, 2);
    EXPECT_EQ(code.oidLength, 15u);
    EXPECT_EQ(code.valueLength, 2u);
    // 0x0213 is stored low byte first only on a little-endian host; the two padding bytes after it
    // are zero on either kind.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(code.value[0], 0x13);
        EXPECT_EQ(code.value[1], 0x02);
    }
    EXPECT_EQ(code.value[2], 0);
    EXPECT_EQ(code.value[3], 0);
}

// ---- logs and failures

// True when `wanted` appears in `lines` in this order, others between.
bool inOrder(std::vector<std::string> const &lines, std::vector<std::string> const &wanted)
{
    auto at = lines.begin();
    for (std::string const &w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end())
            return false;
        // Steps past the match, so a line wanted twice must be logged twice: {a, b, a} satisfies
        // {a, a}, but {b, b} fails.
        ++at;
    }
    return true;
}

// One line each, for the failure message: it shows what was logged when the wanted order wasn't
// found.
std::string printed(std::vector<std::string> const &lines)
{
    std::string out;
    for (auto const &l : lines)
        out += "  " + l + "\n";
    return out;
}

// Checks the order of each sender's log lines from construction to destruction; other lines may
// come between. "dxtor" can be the last one wanted because send() destroys the sender before it
// returns.
TEST(TesselonAlerts, EachSenderLogsItsSteps)
{
    struct LogCase {
        Kind kind;
        unsigned int event;
        std::vector<std::string> wanted;
    } const cases[] = {
        {Kind::Array, 10,
         {"cxtor", "Creating Tesselon Indication DB", "Send Tesselon indication: 10",
          "set variable properties: Description: StateChange CacheSizeTotal: 4293918720 "
          "CacheSerialNumber: CB7Q00311",
          "calling sentSnmpTrapPassThrough pass the trap 3038 to Lumo",
          "Sent snmp trap to Lumo 3038", "dxtor"}},
        {Kind::Controller, 1,
         {"cxtor", "Creating Tesselon Indication DB", "Send Tesselon indication: 1",
          "set variable properties: Description: StateChange CacheSizeTotal: 4293918720 "
          "CacheSerialNumber: CB7Q00311",
          "calling sentSnmpTrapPassThrough pass the trap 3015 to Lumo",
          "Sent snmp trap to Lumo 3015", "dxtor"}},
        {Kind::Volume, 1,
         {"cxtor", "Creating Tesselon Indication Storage Volume DB",
          "Send Tesselon Storage Volume indication: 1", "set variable names: StateChange",
          "Tesselon Storage Volume - populating SNMP trap info",
          "calling sentSnmpTrapPassThrough pass the trap 3034 to Lumo",
          "Sent snmp trap to Lumo 3034", "Tesselon Storage Volume sending SNMP trap info",
          "dxtor"}},
        {Kind::Disk, 4,
         {"cxtor", "Creating Tesselon Indication DB", "Send Tesselon indication: 4",
          "set variable properties: Description: StateChange Drive Interface: 0",
          "Tesselon Disk Drive populating SNMP trap info",
          "Tesselon Disk Drive sending SNMP trap info",
          "calling sentSnmpTrapPassThrough pass the trap 3046 to Lumo",
          "Sent snmp trap to Lumo 3046", "dxtor"}},
        {Kind::Enclosure, 4,
         {"cxtor", "Creating Tesselon Indication DB", "Send Tesselon indication: 4",
          "Tesselon Enclosure - populating SNMP trap info",
          "calling sentSnmpTrapPassThrough pass the trap 8029 to Lumo",
          "Sent snmp trap to Lumo 8029", "dxtor"}},
        {Kind::Temperature, 9,
         {"cxtor", "Creating Tesselon Indication DB", "Send Tesselon indication: 9",
          "Tesselon Enclosure - populating SNMP trap info",
          "calling sentSnmpTrapPassThrough pass the trap 8009 to Lumo",
          "Sent snmp trap to Lumo 8009", "dxtor"}},
    };
    // The texts aren't uniform: the disk sender logs "sending SNMP trap info" before the trap is
    // passed on, the volume sender after it. The lists keep each sender's own order.
    AlertHost h;
    for (LogCase const &k : cases) {
        SCOPED_TRACE(className(k.kind));
        h.clear();
        send(h, Case{"", k.kind, k.event});
        auto lines = h.messages(senderSource(className(k.kind)));
        EXPECT_TRUE(inOrder(lines, k.wanted)) << printed(lines);
    }
}

// A send makes two independent deliveries. First the trap is refused and the indication must still
// arrive; then the indication is refused and the trap must still go out. Neither failure may throw
// out of send(), since that would end the test.
TEST(TesselonAlerts, FailedTrapOrDeliveryStopsNeitherTheOtherNorTheCaller)
{
    AlertHost h;
    std::string const volume = senderSource("NRX_TesselonStorageVolumeIndication");

    h.trapResult(1);
    send(h, Case{"", Kind::Volume, 2, 4});
    EXPECT_EQ(h.delivered().size(), 1u);
    ASSERT_EQ(h.traps().size(), 1u);
    EXPECT_EQ(h.traps()[0].result, 1);
    EXPECT_TRUE(inOrder(h.messages(volume), {"Failed sending snmp trap to Lumo 3034",
                                              "Tesselon Storage Volume sending SNMP trap info"}));

    h.clear();
    // clear() doesn't touch the trap result, so it has to be set back to 0 or the second half
    // would fail on both sides.
    h.trapResult(0);
    h.server.failUpcalls("NRX_TesselonStorageVolumeIndication", CMPI_RC_ERR_FAILED, "queue full");
    send(h, Case{"", Kind::Volume, 2, 4});
    send(h, Case{"", Kind::Disk, 4});  // another class is still delivered
    auto d = h.delivered();
    // The refused volume indication isn't counted as delivered, so the disk's is the only one.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].className, "NRX_TesselonDiskDriveIndication");
    // One trap from each send: the volume's had gone out before its indication was refused, as the
    // log order below confirms.
    EXPECT_EQ(h.traps().size(), 2u);
    EXPECT_TRUE(inOrder(h.messages(volume),
                        {"Sent snmp trap to Lumo 3034",
                         "indication send failure: CMPI_RC_ERR_FAILED (1): queue full", "dxtor"}));
    bool errorLevel = false;
    // Searches the whole log instead of messages(), which drops the level.
    for (auto const &l : h.log())
        if (l.message.rfind("indication send failure:", 0) == 0)
            errorLevel = l.level == "ERROR";
    EXPECT_TRUE(errorLevel);
}

// The addresses come from the server's endpoint instances. Two endpoints give one address each,
// IPv4 and IPv6 in one list, while the third, made with type 1, must be left out.
TEST(TesselonAlerts, NetworkAddressesFromTheEndpointsWhenTheyAnswer)
{
    AlertHost h;
    kesta::testing::addIpEndpoints(
        h.server, {{4096, "192.0.2.10", ""}, {4097, "", "2001:db8::10"}, {1, "1.1.1.1", ""}});
    send(h, Case{"", Kind::Enclosure, 2});
    // The endpoints are still there but can no longer be read. The second indication must go out
    // without the property, not with the first one's addresses and not be held back.
    h.server.failUpcalls("QV_IPProtocolEndpoint", CMPI_RC_ERR_NOT_FOUND);
    send(h, Case{"", Kind::Enclosure, 2});
    auto d = h.delivered();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].at("NetworkAddresses"), "string[] {192.0.2.10,2001:db8::10}");
    EXPECT_FALSE(d[1].has("NetworkAddresses"));
    // Losing the addresses doesn't affect the traps: both sends still handed one over.
    EXPECT_EQ(h.traps().size(), 2u);
}

}  // namespace
