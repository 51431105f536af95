/*
 * Checks the controller record: its defaults, the values it derives from others, the change mask
 * of compare(), assignment, its log lines and the texts of its enumerations. Most tests are tables
 * of cases; a case fills a fresh record through the setters, calls a derive method where the value
 * needs one, and reads the result back. Getters write to an argument, which is often filled
 * beforehand with a value the case does not expect, so a getter that writes nothing is noticed.
 * The mask test starts from records made equal by assignment and therefore depends on assignment
 * being complete.
 */
#include "TesselonControllerData.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(ControllerData, DefaultRecordReadsNotSetAndStatusOK)
{
    TesselonControllerData d;
    std::string text;
    d.getControllerSerialNumber(text);
    EXPECT_EQ(text, "notset");  // the getter drops the blank
    // One loop variable can hold these getters only because they share a signature. The serial
    // number and the driver texts are checked apart, as they read differently on a new record.
    for (auto get :
         {&TesselonControllerData::getFWVersion, &TesselonControllerData::getManufacturer,
          &TesselonControllerData::getModel, &TesselonControllerData::getCacheSerialNumber,
          &TesselonControllerData::getControllerOperationalStatusDescr}) {
        EXPECT_EQ((d.*get)(text), 0);
        EXPECT_EQ(text, "not set");
    }
    d.getDriverName(text);
    EXPECT_EQ(text, "");
    d.getDriverVersion(text);
    EXPECT_EQ(text, "");

    controllerStatusEnum status;
    d.getControllerStatus(status);
    // A new record already says OK, so this status alone does not tell a healthy controller from a
    // record nobody has filled.
    EXPECT_EQ(status, CONTROLLER_STATUS_OK);
    EXPECT_STREQ(TesselonControllerData::controllerStatusToStr(status), "OK");
    controllerOperationalStatusEnum opstatus;
    d.getControllerOperationalStatus(opstatus);
    // The operational status stays 0 until it is set or derived, unlike the controller status
    // above.
    EXPECT_EQ(opstatus, 0);
    cacheStateEnum state;
    d.getCacheState(state);
    EXPECT_EQ(state, 0);
    batteryStatusEnum battery;
    d.getBatteryStatus(battery);
    EXPECT_EQ(battery, 0);
    EncryptionStatusEnum encryption[TESSELON_ENCRYPTION_STATES];
    d.getEncryptionStatus(encryption);
    for (EncryptionStatusEnum e : encryption)
        EXPECT_EQ(e, 0);

    // 99 is neither the unset value nor a result code. The getter returns 0 although no slot is
    // known, so a caller has to look for -1 in the slot itself.
    int slot = 99;
    EXPECT_EQ(d.getPCISlotNumber(slot), 0);
    EXPECT_EQ(slot, -1);
    unsigned int size = 7;
    d.getCacheSizeInBytes(size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(d.getInstanceID(), 0);
    EXPECT_EQ(d.get_controller_address().get_type(), -1);
    // Joined by ||, so a single flag that starts as true fails the check.
    EXPECT_FALSE(d.checkSplitCacheSupported() || d.checkHBAModeSupported() ||
                 d.checkHBAModeEnabled() || d.checkSanitizeEraseSupported());
}

// Blanks go wherever they stand, inside the text as well as at its ends: "  AB 12 " reads as
// "AB12", and a text of blanks only reads as empty.
TEST(ControllerData, SerialNumberLosesOnlyItsBlanks)
{
    struct Case {
        const char *stored;
        const char *read;
    };
    const Case cases[] = {
        {"  AB 12 ", "AB12"},
        {"PXQ1A0B", "PXQ1A0B"},
        {"    ", ""},
        {"A\tB", "A\tB"},  // other white space stays
        {"NoSerialNum00000b0000", "NoSerialNum00000b0000"},
    };
    for (const Case &c : cases) {
        TesselonControllerData d;
        d.setControllerSerialNumber(c.stored);
        // The old text must be replaced, not added to; the case of blanks only would otherwise
        // leave it in place.
        std::string out = "left over";
        d.getControllerSerialNumber(out);
        EXPECT_EQ(out, c.read) << '"' << c.stored << '"';
    }
}

// Starts from the null location and sets the three bytes the cases vary: byte 0 with the type and
// flag bits, byte 2 with the slot, and byte 5 as one that plays no part in the slot number.
physloc_t location(uint8_t b0, uint8_t b2, uint8_t b5 = 0)
{
    physloc_t p = BMC_physloc_NULL;
    p.bytes[0] = b0;
    p.bytes[2] = b2;
    p.bytes[5] = b5;
    return p;
}

// Byte 2 is the slot only when the type in byte 0 says PCI. 0x15 is 0x05 with a flag bit added and
// still gives the slot, while 0x10 alone gives 0 although byte 2 holds 4. Slot 200 also shows that
// the byte is read as unsigned. Only the null location gives -1; the others without a PCI slot
// give 0.
TEST(ControllerData, PCISlotNumberFromTheLocation)
{
    struct Case {
        const char *what;
        physloc_t where;
        int slot;
    };
    const Case cases[] = {
        {"null location", BMC_physloc_NULL, -1},
        {"PCI slot 3", location(0x05, 3), 3},
        {"PCI slot with flag bits", location(0x15, 200), 200},
        {"external", location(0x10, 4), 0},
        {"embedded", location(0x08, 0), 0},
        {"type 0, other byte set", location(0x00, 0, 1), 0},
    };
    for (const Case &c : cases) {
        TesselonControllerData d;
        d.setPhysloc(c.where);
        // No case expects 1234, so a getter that leaves the argument alone fails.
        int slot = 1234;
        EXPECT_EQ(d.getPCISlotNumber(slot), 0);
        EXPECT_EQ(slot, c.slot) << c.what;
    }
}

TEST(ControllerData, PortCountsAreSixteenBitsAndSum)
{
    TesselonControllerData d;
    d.setNumberOfSASInternalPorts(3);
    d.setNumberOfSASExternalPorts(2);
    unsigned short n = 0;
    d.getNumberOfSASPorts(n);
    EXPECT_EQ(n, 5);
    // The two external ports set above still count, so the sum is 65535 + 2 = 65537.
    d.setNumberOfSASInternalPorts(0xFFFF);
    d.getNumberOfSASPorts(n);
    EXPECT_EQ(n, 1);  // 0x10001 cut to 16 bits
}

// A size in MiB goes to two fields, a 32-bit size and an extended total. 4095 MiB is 4293918720
// bytes, the largest whole MiB below 2^32 = 4294967296; from 4096 MiB on only the extended total
// is written.
TEST(ControllerData, CacheSizeInMiB)
{
    struct Case {
        unsigned short mib;
        unsigned int bytes32;
        unsigned long long extended;
    };
    const Case cases[] = {
        {0, 0u, 0ull},
        {512, 536870912u, 536870912ull},
        {4095, 4293918720u, 4293918720ull},
        {4096, 0u, 4294967296ull},  // too large for 32 bits: the field keeps its 0
        {65535, 0u, 68718428160ull},
    };
    for (const Case &c : cases) {
        TesselonControllerData d;
        d.setCacheSizeFromMiB(c.mib);
        // Both start at 1 because some cases expect 0.
        unsigned int bytes = 1;
        unsigned long long extended = 1;
        d.getCacheSizeInBytes(bytes);
        d.getExtendedCacheSizeTotal(extended);
        EXPECT_EQ(bytes, c.bytes32) << c.mib;
        EXPECT_EQ(extended, c.extended) << c.mib;
    }

    // A larger cache leaves the size the record started from.
    TesselonControllerData d;
    d.setCacheSizeInBytes(1048576);
    // 8192 MiB is 8589934592 bytes and does not fit, so the 1048576 set before stays. After such a
    // call the 32-bit size does not describe the cache.
    d.setCacheSizeFromMiB(8192);
    unsigned int bytes = 0;
    d.getCacheSizeInBytes(bytes);
    EXPECT_EQ(bytes, 1048576u);

    // The split total goes to the 32-bit total only.
    TesselonControllerData split;
    // 2048 MiB is 2^31 bytes, which fits an unsigned 32-bit total though not a signed one.
    split.setSplitCacheSizeTotalFromMiB(2048);
    unsigned int total = 0;
    unsigned long long extended = 1;
    split.getCacheSizeTotal(total);
    split.getExtendedCacheSizeTotal(extended);
    EXPECT_EQ(total, 2147483648u);
    EXPECT_EQ(extended, 0ull);
    // One step too large for 32 bits: the total of the earlier call stays and is neither cut nor
    // cleared.
    split.setSplitCacheSizeTotalFromMiB(4096);
    split.getCacheSizeTotal(total);
    EXPECT_EQ(total, 2147483648u);
}

// Each cache state from 1 to 34 stands in exactly one list. State 13 is the one in that range that
// maps to OTHER, together with 0 and the numbers outside the enumeration. A new state needs a
// place in a list here as well as in the derivation.
TEST(ControllerData, CacheOperationalStatusFollowsTheCacheState)
{
    const std::vector<int> ok = {1, 3, 4, 5, 7, 9, 15, 21, 22, 24};
    const std::vector<int> degraded = {2, 8, 11, 14, 16, 23, 27, 28, 31, 32};
    const std::vector<int> error = {6, 10, 12, 17, 18, 19, 20, 25, 26, 29, 30, 33, 34};
    const std::vector<int> other = {0, 13, 35, -1, 1000};
    struct Group {
        const std::vector<int> *states;
        cacheOperationalStatusEnum status;
    };
    for (const Group &g :
         {Group{&ok, CACHE_OPSTATUS_OK}, Group{&degraded, CACHE_OPSTATUS_DEGRADED},
          Group{&error, CACHE_OPSTATUS_ERROR}, Group{&other, CACHE_OPSTATUS_OTHER}}) {
        for (int state : *g.states) {
            TesselonControllerData d;
            // The cast lets numbers without an enumerator, such as 35, -1 and 1000, reach the
            // derivation.
            d.setCacheState(static_cast<cacheStateEnum>(state));
            d.deriveCacheOperationalStatus();
            cacheOperationalStatusEnum status;
            d.getCacheOperationalStatus(status);
            EXPECT_EQ(status, g.status) << "cache state " << state;
        }
    }
}

// One row of inputs to the controller's operational status, with the status they must lead to.
// `what` names the row in a failure message.
struct OpCase {
    const char *what;
    cacheStatusEnum cacheStatus;
    cacheStateEnum cacheState;
    batteryStatusEnum battery;
    EncryptSelfTestStatusEnum selfTest;
    EncryptCSPNvramStatusEnum nvram;
    controllerOperationalStatusEnum expected;
};

// An error outranks a degraded condition: a failed battery gives ERROR even with a temporarily
// disabled cache and cache state 0, which each give only DEGRADED. The cache states are not judged
// as in the cache's own operational status: state 12 is an error there and does not count here,
// and state 13 is OTHER there and DEGRADED here.
TEST(ControllerData, ControllerOperationalStatus)
{
    // These five are the healthy inputs; a row replaces the ones it is about. Unknown encryption
    // results belong to them, as a controller that reports none still counts as OK.
    const auto ok = CACHE_STATUS_OK;
    const auto on = CACHE_STATE_OK;
    const auto good = BATTERY_OK;
    const auto st0 = ENCRYPT_SELF_TEST_UNKNOWN;
    const auto nv0 = ENCRYPT_CSP_NVRAM_UNKNOWN;
    // Cache state 0 is what a new record holds, so a record whose state was never set derives as
    // DEGRADED even when its cache status and battery are good. A battery that is not present and
    // a cache that is not configured do not lower the status.
    const OpCase cases[] = {
        {"all well", ok, on, good, st0, nv0, CONTROLLER_OPSTATUS_OK},
        {"cache state 0", ok, CACHE_STATE_NONE, good, st0, nv0, CONTROLLER_OPSTATUS_DEGRADED},
        {"battery failed", ok, on, BATTERY_FAILED, st0, nv0, CONTROLLER_OPSTATUS_ERROR},
        {"battery failed, cache degraded", CACHE_STATUS_TEMPORARILY_DISABLED, CACHE_STATE_NONE,
         BATTERY_FAILED, st0, nv0, CONTROLLER_OPSTATUS_ERROR},
        {"cache permanently disabled", CACHE_STATUS_PERMANENTLY_DISABLED, on, good, st0, nv0,
         CONTROLLER_OPSTATUS_ERROR},
        {"cache temporarily disabled", CACHE_STATUS_TEMPORARILY_DISABLED, on, good, st0, nv0,
         CONTROLLER_OPSTATUS_DEGRADED},
        {"cache state 6", ok, CACHE_STATE_ERROR_READING_BOARD, good, st0, nv0,
         CONTROLLER_OPSTATUS_ERROR},
        {"cache state 34", ok, CACHE_STATE_DISABLED_BACKUP_POWER_CABLE_ERROR, good, st0, nv0,
         CONTROLLER_OPSTATUS_ERROR},
        {"cache state 12 does not count", ok, CACHE_STATE_POSSIBLE_DATA_LOSS_LOW_BATTERY, good, st0,
         nv0, CONTROLLER_OPSTATUS_OK},
        {"cache state 13", ok, CACHE_STATE_ERROR_DETECTED_RUN_KVT, good, st0, nv0,
         CONTROLLER_OPSTATUS_DEGRADED},
        {"cache state 31", ok, CACHE_STATE_DISABLED_UNSAVED_CACHE, good, st0, nv0,
         CONTROLLER_OPSTATUS_DEGRADED},
        {"battery charging", ok, on, BATTERY_NOT_FULLY_CHARGED, st0, nv0,
         CONTROLLER_OPSTATUS_DEGRADED},
        {"battery not present", ok, on, BATTERY_NOT_PRESENT, st0, nv0, CONTROLLER_OPSTATUS_OK},
        {"self-test failed", ok, on, good, ENCRYPT_SELF_TEST_FAILED, nv0,
         CONTROLLER_OPSTATUS_ERROR},
        {"NVRAM failed", ok, on, good, ENCRYPT_SELF_TEST_PASS, ENCRYPT_CSP_NVRAM_DETECTIVE_FAILED,
         CONTROLLER_OPSTATUS_ERROR},
        {"cache not configured", CACHE_STATUS_NOT_CONFIGURED, on, good, st0, nv0,
         CONTROLLER_OPSTATUS_OK},
    };
    for (const OpCase &c : cases) {
        TesselonControllerData d;
        d.setCacheStatus(c.cacheStatus);
        d.setCacheState(c.cacheState);
        d.setBatteryStatus(c.battery);
        d.setEncryptionSelfTestStatus(c.selfTest);
        d.setEncryptionCSPNvramStatus(c.nvram);
        // Comes after the five setters, because the result is worked out from the fields as they
        // stand at this call.
        d.deriveControllerOperationalStatus();
        controllerOperationalStatusEnum status;
        d.getControllerOperationalStatus(status);
        EXPECT_EQ(status, c.expected) << c.what;
    }
}

// Each row changes a record that equals `last` and names the exact mask expected, so a bit too
// many fails as well as a missing one. Some fields share a bit: external and internal ports give
// 0x400000, SCSI buses and cache status give 0x800000. A caller that sees such a bit has to look
// at both fields. Rows that expect 0 list fields whose change compare() does not report.
TEST(ControllerData, CompareSetsOneBitPerComparedField)
{
    using Change = std::function<void(TesselonControllerData &)>;
    struct Case {
        const char *what;
        Change change;
        unsigned int bits;
    };
    TesselonControllerAddress otherNode;
    otherNode.set_device_node("/dev/zk9");
    // Differs from a default address only in slot and type, which address equality leaves out, so
    // the address bit 0x8 must stay clear.
    TesselonControllerAddress sameButSlot;
    sameButSlot.set_slot(4);
    sameButSlot.set_type(2);
    // Only the first state is named; the rest of the array is zero.
    const EncryptionStatusEnum encrypted[TESSELON_ENCRYPTION_STATES] = {
        ENCRYPTION_STATUS_LOCAL_KEY};
    // Of the location only the slot byte is compared: a change of byte 2 gives 0x2, while changes
    // of bytes 0 and 5 alone give 0.
    const Case cases[] = {
        {"nothing", [](TesselonControllerData &) {}, 0},
        {"instance",
         [&](TesselonControllerData &d) { d.setInstanceID(1, TesselonControllerAddress()); }, 0x1},
        {"slot byte", [](TesselonControllerData &d) { d.setPhysloc(location(0x05, 7)); }, 0x2},
        {"location bytes other than the slot",
         [](TesselonControllerData &d) { d.setPhysloc(location(0x05, 0, 9)); }, 0},
        {"serial", [](TesselonControllerData &d) { d.setControllerSerialNumber("X"); }, 0x4},
        {"address", [&](TesselonControllerData &d) { d.setInstanceID(0, otherNode); }, 0x8},
        {"address slot and type only",
         [&](TesselonControllerData &d) { d.setInstanceID(0, sameButSlot); }, 0},
        {"type", [](TesselonControllerData &d) { d.setControllerType(CONTROLLER_TYPE_SAS); }, 0x10},
        {"operational status",
         [](TesselonControllerData &d) {
             // Even OK is a change here, because the status of a new record is 0 and not OK.
             d.setControllerOperationalStatus(CONTROLLER_OPSTATUS_OK);
         },
         0x20},
        {"firmware", [](TesselonControllerData &d) { d.setFWVersion("1.04"); }, 0x40},
        {"manufacturer", [](TesselonControllerData &d) { d.setManufacturer("QV"); }, 0x80},
        {"model", [](TesselonControllerData &d) { d.setModel("Tesselon T540i"); }, 0x100},
        {"RDX", [](TesselonControllerData &d) { d.setRDXSupportedType(RDX_YES); }, 0x200},
        {"battery", [](TesselonControllerData &d) { d.setBatteryStatus(BATTERY_OK); }, 0x400},
        {"cache board", [](TesselonControllerData &d) { d.setCacheBoardPresent(CACHE_BOARD_YES); },
         0x800},
        {"cache battery",
         [](TesselonControllerData &d) { d.setCacheHasBattery(CACHE_BATTERY_YES); }, 0x1000},
        {"cache state", [](TesselonControllerData &d) { d.setCacheState(CACHE_STATE_OK); }, 0x2000},
        {"parity read", [](TesselonControllerData &d) { d.setCacheParityReadErrors(1); }, 0x4000},
        {"parity write", [](TesselonControllerData &d) { d.setCacheParityWriteErrors(1); }, 0x8000},
        {"read percent", [](TesselonControllerData &d) { d.setCacheReadPercent(25); }, 0x10000},
        {"write percent", [](TesselonControllerData &d) { d.setCacheWritePercent(75); }, 0x20000},
        {"cache serial", [](TesselonControllerData &d) { d.setCacheSerialNumber("C1"); }, 0x40000},
        {"cache size", [](TesselonControllerData &d) { d.setCacheSizeInBytes(1048576); }, 0x80000},
        {"rebuild", [](TesselonControllerData &d) { d.setRebuildPriority(REBUILD_PRIORITY_HIGH); },
         0x100000},
        {"expand", [](TesselonControllerData &d) { d.setExpandPriority(EXPAND_PRIORITY_LOW); },
         0x200000},
        {"external ports", [](TesselonControllerData &d) { d.setNumberOfSASExternalPorts(2); },
         0x400000},
        {"internal ports", [](TesselonControllerData &d) { d.setNumberOfSASInternalPorts(4); },
         0x400000},
        {"SCSI buses", [](TesselonControllerData &d) { d.setNumberOfSCSIBuses(1); }, 0x800000},
        {"cache status", [](TesselonControllerData &d) { d.setCacheStatus(CACHE_STATUS_OK); },
         0x800000},
        {"buses and cache status",
         [](TesselonControllerData &d) {
             // Both fields sharing the bit change at once. The bits must be ORed: adding 0x800000
             // twice would give 0x1000000, another bit.
             d.setNumberOfSCSIBuses(1);
             d.setCacheStatus(CACHE_STATUS_OK);
         },
         0x800000},
        {"self-test",
         [](TesselonControllerData &d) { d.setEncryptionSelfTestStatus(ENCRYPT_SELF_TEST_PASS); },
         0x2000000},
        {"NVRAM",
         [](TesselonControllerData &d) { d.setEncryptionCSPNvramStatus(ENCRYPT_CSP_NVRAM_OK); },
         0x4000000},
        {"controller status",
         [](TesselonControllerData &d) { d.setControllerStatus(CONTROLLER_STATUS_ERROR); }, 0},
        {"temperatures",
         [](TesselonControllerData &d) {
             // Code that goes by the mask alone does not learn of a new temperature.
             d.setControllerTemperature(70);
             d.setCacheModuleTemperature(50);
             d.setSuperCapTemperature(40);
         },
         0},
        {"driver", [](TesselonControllerData &d) { d.setDriverVersion("2.0"); }, 0},
        {"fields outside the mask",
         [&](TesselonControllerData &d) {
             // All of these are set together, and one mask of 0 covers them. A field that becomes
             // part of the comparison has to leave this row and get one of its own.
             d.setCacheBackupPowerSource(BACKUP_POWER_CAPACITOR);
             d.setReadCacheStatus(READ_CACHE_OK);
             d.setSplitReadSize(1);
             d.setSplitWriteSize(1);
             d.setSplitCacheSupported(true);
             d.setCacheSizeTotal(1);
             d.setExtendedCacheSizeTotal(1);
             d.setPCIInfo(TesselonControllerPCIInfo{1, 2, 3, 4, 5});
             d.setZKPorts({"1I"});
             d.setEncryptionStatus(encrypted);
             d.setEncryptFWLockStatus(ENCRYPT_FW_LOCK_TRUE);
             d.setCacheOperationalStatus(CACHE_OPSTATUS_OK);
             d.setHBAModeSupported(true);
             d.setHBAModeEnabled(true);
             d.setSanitizeEraseSupported(true);
         },
         0},
    };
    // Const and shared by the rows, so no case can disturb the starting point of the next.
    const TesselonControllerData last;
    for (const Case &c : cases) {
        TesselonControllerData current;
        // Makes both records equal before the change. The row "nothing" checks this step by
        // itself: with a field lost in assignment, its mask would not be 0.
        current = last;
        c.change(current);
        EXPECT_EQ(current.compare(last), c.bits) << c.what;
    }

    TesselonControllerData current;
    current.setFWVersion("2.00");
    current.setCacheState(CACHE_STATE_VALID_DATA_FOUND);
    current.setEncryptionCSPNvramStatus(ENCRYPT_CSP_NVRAM_OK);
    // Separate changes add up in one mask: 0x40, 0x2000 and 0x4000000 give 0x4002040.
    EXPECT_EQ(current.compare(last), 0x40u | 0x2000u | 0x4000000u);
}

// Sets fields on both sides of the mask. compare() alone would not notice a lost port list, PCI
// record, encryption state or HBA flag, so those are read back one by one.
TEST(ControllerData, AssignmentCopiesEveryFieldIdentityIncluded)
{
    TesselonControllerAddress a;
    a.set_device_node("/dev/zk3");
    a.set_slot(3);
    a.set_type(1);
    TesselonControllerData d;
    // The instance number and the address are set in one call and must both arrive in the copy.
    d.setInstanceID(2, a);
    d.setPhysloc(location(0x05, 3));
    d.setControllerSerialNumber("PZK0001");
    d.setCacheStatus(CACHE_STATUS_OK);
    d.setZKPorts({"1I", "2I", "1E"});
    // The first value is read back below as `word` and the third as `bus`.
    d.setPCIInfo(TesselonControllerPCIInfo{0x11, 0, 0x0b, 0, 0});
    // Two states are given and the rest are zero, which reads as ENCRYPTION_STATUS_UNKNOWN;
    // read[2] below checks one of those.
    const EncryptionStatusEnum states[TESSELON_ENCRYPTION_STATES] = {
        ENCRYPTION_STATUS_NOT_ENABLED, ENCRYPTION_STATUS_REMOTE_KEY_MANAGER};
    d.setEncryptionStatus(states);
    d.setHBAModeSupported(true);

    TesselonControllerData copy;
    copy = d;
    EXPECT_EQ(copy.compare(d), 0u);
    EXPECT_EQ(copy.getInstanceID(), 2);
    EXPECT_STREQ(copy.get_controller_address().get_device_node(), "/dev/zk3");
    // Checked by itself because a lost slot would not show in compare().
    EXPECT_EQ(copy.get_controller_address().get_slot(), 3);
    std::vector<std::string> ports;
    copy.getZKPorts(ports);
    EXPECT_EQ(ports, (std::vector<std::string>{"1I", "2I", "1E"}));
    TesselonControllerPCIInfo pci{};
    copy.getPCIInfo(pci);
    EXPECT_EQ(pci.word, 0x11u);
    EXPECT_EQ(pci.bus, 0x0b);
    // The getter is given no length, so the caller's array needs room for all
    // TESSELON_ENCRYPTION_STATES entries.
    EncryptionStatusEnum read[TESSELON_ENCRYPTION_STATES];
    copy.getEncryptionStatus(read);
    EXPECT_EQ(read[0], ENCRYPTION_STATUS_NOT_ENABLED);
    EXPECT_EQ(read[1], ENCRYPTION_STATUS_REMOTE_KEY_MANAGER);
    EXPECT_EQ(read[2], ENCRYPTION_STATUS_UNKNOWN);
    EXPECT_TRUE(copy.checkHBAModeSupported());
    // A null array is refused with -1 instead of being written to.
    EXPECT_EQ(copy.getEncryptionStatus(nullptr), -1);
}

// Expects one constructor line and two destructor lines. The default-constructed copy logs nothing
// when it is made, but assignment gives it the logger, so it logs its end as `d` does.
TEST(ControllerData, LoggerFormLogsUnderItsOwnSource)
{
    // Made before the first record, so that the constructor's line is captured too.
    mra_test::LogLines log;
    Logger provider("NRXTesselon");
    {
        // The inner block ends both records before the lines are read; without it the two
        // destructor lines would come too late for the check.
        TesselonControllerData d(provider);
        TesselonControllerData copy;
        copy = d;
    }
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"NRXTesselon:TesselonControllerData|cxtor()",
                                        "NRXTesselon:TesselonControllerData|dxtor()",
                                        "NRXTesselon:TesselonControllerData|dxtor()"}));
    // The record extends the source name for its own lines only; the caller's logger keeps its
    // name.
    EXPECT_EQ(provider.getLogSource(), "NRXTesselon");
}

using TextFn = std::function<const char *(int)>;
// One row of the text table. The value is a plain int so that rows for different enumerations, and
// numbers that none of them defines, fit the same table.
struct TextCase {
    const char *function;
    TextFn text;
    int value;
    const char *expected;
};

// Turns a text function of one enumeration into a function of int. The compiler finds E from the
// function passed in, so the rows need not name the type.
template <class E>
TextFn fn(const char *(*f)(const E &))
{
    // The pointer is captured by value and stays valid after fn returns. The local `e` is there
    // because the text function takes a reference to an E.
    return [f](int v) {
        const E e = static_cast<E>(v);
        return f(e);
    };
}

// Rows pair defined values with undefined ones, often the first number past the end: cache state
// 34 has a text and 35 is illegal. The encryption functions share one "illegal" text, and the
// cache operational status uses that of the cache state, so the text does not tell which function
// was given a bad value.
TEST(ControllerData, EnumerationTexts)
{
    using D = TesselonControllerData;
    // Negative and very large numbers are included because a check of the upper bound alone would
    // let -1 through. The smallest int is written as -2147483647 - 1, since 2147483648 is not an
    // int literal that could be negated.
    const TextCase cases[] = {
        {"controllerType", fn(&D::controllerTypeToStr), 2, "Serial Attached SCSI"},
        {"controllerType", fn(&D::controllerTypeToStr), 4, "illegal controllerType value"},
        {"operationalStatus", fn(&D::operationalStatusToStr), 4, "Removed"},
        {"operationalStatus", fn(&D::operationalStatusToStr), 5,
         "illegal operational status value"},
        {"controllerStatus", fn(&D::controllerStatusToStr), 3, "Error"},
        {"controllerStatus", fn(&D::controllerStatusToStr), -1, "illegal controller status value"},
        {"backupPower", fn(&D::cacheBackupPowerSourceToStr), 2, "Accelerator Capacitor"},
        {"backupPower", fn(&D::cacheBackupPowerSourceToStr), 4,
         "illegal cache backup power source value"},
        {"rdx", fn(&D::rdxToStr), 3, "Not Available"},
        {"rdx", fn(&D::rdxToStr), 4, "illegal RDX value"},
        {"battery", fn(&D::batteryStatusToStr), 3, "Not Fully Charged"},
        {"battery", fn(&D::batteryStatusToStr), 5, "illegal battery status value"},
        {"cacheBoard", fn(&D::cacheBoardPresentToStr), 1, "Yes"},
        {"cacheBoard", fn(&D::cacheBoardPresentToStr), 4, "illegal cache board present value"},
        {"cacheHasBattery", fn(&D::cacheHasBatteryToStr), 2, "No"},
        {"cacheHasBattery", fn(&D::cacheHasBatteryToStr), 0x7FFFFFFF,
         "illegal cache has battery value"},
        {"rebuild", fn(&D::rebuildPriorityToStr), 5, "Medium High"},
        {"rebuild", fn(&D::rebuildPriorityToStr), 6, "illegal rebuild priority value"},
        {"expand", fn(&D::expandPriorityToStr), 4, "Not Available"},
        {"expand", fn(&D::expandPriorityToStr), 5, "illegal expand priority value"},
        {"cacheStatus", fn(&D::cacheStatusToStr), 2, "Temporarily Disabled"},
        {"cacheStatus", fn(&D::cacheStatusToStr), 5, "illegal cache status value"},
        {"readCache", fn(&D::readCacheStatusToStr), 0, "UnKnown"},
        {"readCache", fn(&D::readCacheStatusToStr), 3, "illegal read cache status value"},
        {"cacheState", fn(&D::cacheStateToStr), 0, "None"},
        {"cacheState", fn(&D::cacheStateToStr), 7, "Requires Reboot To EnableCache"},
        {"cacheState", fn(&D::cacheStateToStr), 34,
         "Cache Disabled because the controller detected a cable error to the centralized backup "
         "power "
         "source"},
        {"cacheState", fn(&D::cacheStateToStr), 35, "illegal cache state value"},
        {"cacheState", fn(&D::cacheStateToStr), -1, "illegal cache state value"},
        {"cacheState", fn(&D::cacheStateToStr), 1000, "illegal cache state value"},
        {"cacheState", fn(&D::cacheStateToStr), -2147483647 - 1, "illegal cache state value"},
        {"encryption", fn(&D::EncryptionStatusToStr), 4, "Enable Remote Key Manager Mode"},
        {"encryption", fn(&D::EncryptionStatusToStr), 5, "illegal encryption state value"},
        {"selfTest", fn(&D::EncryptionSelfTestStatusToStr), 3, "Failed"},
        {"selfTest", fn(&D::EncryptionSelfTestStatusToStr), 4, "illegal encryption state value"},
        {"nvram", fn(&D::EncryptionCSPNvramStatusToStr), 3, "Detective Failed"},
        {"nvram", fn(&D::EncryptionCSPNvramStatusToStr), -5, "illegal encryption state value"},
        {"cntlrPwdSet", fn(&D::EncryptCntlrPwdSetStatusToStr), 2, "True"},
        {"cntlrPwdSet", fn(&D::EncryptCntlrPwdSetStatusToStr), 4, "illegal encryption state value"},
        {"officerPwdSet", fn(&D::EncryptCryptoOfficerPwdSetStatusToStr), 3, "False"},
        {"officerPwdSet", fn(&D::EncryptCryptoOfficerPwdSetStatusToStr), 4,
         "illegal encryption state value"},
        {"pwdAvail", fn(&D::EncryptedCntlrPwdAvailStatusToStr), 2, "Password Missing"},
        {"pwdAvail", fn(&D::EncryptedCntlrPwdAvailStatusToStr), 4,
         "illegal encryption state value"},
        {"fwLock", fn(&D::EncryptFWLockStatusToStr), 1, "Other"},
        {"fwLock", fn(&D::EncryptFWLockStatusToStr), 4, "illegal encryption state value"},
        {"unencryptLD", fn(&D::UnencryptLDCreationPolicyToStr), 0, "Unknown"},
        {"unencryptLD", fn(&D::UnencryptLDCreationPolicyToStr), 4,
         "illegal encryption state value"},
        {"encryptLD", fn(&D::EncryptLDCreationPolicyToStr), 2, "True"},
        {"encryptLD", fn(&D::EncryptLDCreationPolicyToStr), 4, "illegal encryption state value"},
        {"cacheOpStatus", fn(&D::cacheOperationalStatusToStr), 3, "Degraded"},
        {"cacheOpStatus", fn(&D::cacheOperationalStatusToStr), 5, "illegal cache state value"},
    };
    // Compares characters, not pointers. The streamed function name and value identify the row, as
    // many rows expect the same text.
    for (const TextCase &c : cases)
        EXPECT_STREQ(c.text(c.value), c.expected) << c.function << " of " << c.value;
}

}  // namespace
