// The controller's data record read from its replies: the default
// controllers and scenarios built in place through the simulator, then the
// cache-state, encryption and battery rules case by case on replies built
// here, with the BMC's battery sensor and the SMBIOS device records.
#include "TesselonControllerDecode.h"
#include "controller_test_support.h"

#include "kesta_smbios.h"
#include "smbiosgen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using controller_test::startA;
using controller_test::startB;
using controller_test::startData;

// Reads one field of a data record through its getter.
template <class T, class R>
T get(const TesselonControllerData &data, int (TesselonControllerData::*getter)(R &) const)
{
    // The value-initialised result and the dropped int return mean that a getter which writes
    // nothing reads as zero or an empty string. An expected 0 below therefore also matches a
    // getter that left its argument alone.
    T value{};
    (data.*getter)(value);
    return value;
}

std::vector<std::string> ports(const TesselonControllerData &data)
{
    std::vector<std::string> out;
    data.getZKPorts(out);
    return out;
}

// ---- the default controllers ---------------------------------------------------------

class DefaultControllers : public controller_test::ControllerTest {};

// Both default controllers go through one loop. What differs between them sits in the Expect rows,
// and what they share, such as the SAS type and the low expand priority, is written as a literal
// in the loop body. A change to the simulator's defaults for one controller belongs in its row; a
// value that stops being shared has to move into Expect.
TEST_F(DefaultControllers, DecodeTheBoardIdentityCacheAndBattery)
{
    struct Expect {
        const char *name;
        // The record handed to the decoder as its starting point. It is kept in the row because
        // fields the replies do not settle, and the identity checked at the end of the loop, are
        // compared with it.
        TesselonControllerData start;
        const char *model;
        std::vector<std::string> ports;
        const char *firmware, *driverName, *driverVersion, *serial, *cacheSerial;
        unsigned short internal, external;
        unsigned int cacheBytes;
        unsigned long long extendedBytes;
        bool split;
        unsigned int splitTotal, splitRead, splitWrite;
        unsigned short readPercent, writePercent;
        rebuildPriorityEnum rebuild;
        readCacheStatusEnum readCache;
        int temperature, slot;
        TesselonControllerPCIInfo pci;
    };
    TesselonControllerData b = startB();
    // 4096 MiB is 4294967296 bytes, one more than a 32-bit unsigned int can hold, so only the
    // 64-bit extended size can carry it. The odd starting value 12345 shows that the 32-bit field
    // was left untouched, which a zero could not show. Controller A's 2147483648 bytes fit, so its
    // row expects the same number in both fields.
    b.setCacheSizeInBytes(12345);  // a 4096 MiB cache leaves it as it was
    std::vector<Expect> cases = {
        {"A", startA(), "Tesselon T420i", {"1I", "2I"}, "3.52", "qvdzk", "2.1.0-7", "ZKS1A0B00117", "ZKC1A0C00042",
         2, 0, 2147483648u, 2147483648ull, true, 2147483648u, 10, 90, 10, 90, REBUILD_PRIORITY_MEDIUM,
         READ_CACHE_OK, 41, 3, {2, 0, 0x0B, 0, 0}},
        {"B", b, "Tesselon T442", {"1I", "2I", "3I", "4I", "1E", "2E"}, "5.10", "nqvzk", "4.0.2-1",
         "ZKS2B0B00233", "", 2, 1, 12345u, 4294967296ull, false, 0, 0, 0, 0, 0, REBUILD_PRIORITY_LOW,
         READ_CACHE_UNKNOWN, 0, 0, {3, 0, 0x5C, 0, 0}},
    };
    for (const Expect &e : cases) {
        SCOPED_TRACE(e.name);
        // Starts at -1 so that the check for 0 passes only if handOut has stored a result. A
        // failed check ends the whole test, so controller B is not looked at when A fails.
        int first = -1;
        std::unique_ptr<TesselonController> controller = handOut(e.start, &first);
        ASSERT_EQ(first, 0);
        TesselonControllerData d = controller->getZKData();
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getModel), e.model);
        EXPECT_EQ(get<controllerTypeEnum>(d, &TesselonControllerData::getControllerType), CONTROLLER_TYPE_SAS);
        EXPECT_EQ(ports(d), e.ports);
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getFWVersion), e.firmware);
        // The five trailing spaces are part of the expected value: the name keeps its padding to
        // eight characters, and trimming it in the decoder would break this comparison.
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getManufacturer), "QVQ     ");
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getDriverName), e.driverName);
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getDriverVersion), e.driverVersion);
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getControllerSerialNumber), e.serial);
        EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getCacheSerialNumber), e.cacheSerial);
        // The counts do not follow from the port names. B lists six names but expects 2 internal
        // and 1 external port, so a decoder that counted the list would fail here.
        EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSASInternalPorts), e.internal);
        EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSASExternalPorts), e.external);
        EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSCSIBuses), 0);
        EXPECT_EQ(get<unsigned int>(d, &TesselonControllerData::getCacheSizeInBytes), e.cacheBytes);
        EXPECT_EQ(get<unsigned long long>(d, &TesselonControllerData::getExtendedCacheSizeTotal), e.extendedBytes);
        EXPECT_EQ(d.checkSplitCacheSupported(), e.split);
        // Without split cache support the total, read and write sizes and both percentages are
        // expected to be 0, as in B's row. With it, A expects a total of 2147483648 and a read and
        // write split of 10 and 90.
        EXPECT_EQ(get<unsigned int>(d, &TesselonControllerData::getCacheSizeTotal), e.splitTotal);
        EXPECT_EQ(get<unsigned int>(d, &TesselonControllerData::getSplitReadSize), e.splitRead);
        EXPECT_EQ(get<unsigned int>(d, &TesselonControllerData::getSplitWriteSize), e.splitWrite);
        EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getCacheReadPercent), e.readPercent);
        EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getCacheWritePercent), e.writePercent);
        EXPECT_EQ(get<rebuildPriorityEnum>(d, &TesselonControllerData::getRebuildPriority), e.rebuild);
        EXPECT_EQ(get<expandPriorityEnum>(d, &TesselonControllerData::getExpandPriority), EXPAND_PRIORITY_LOW);
        EXPECT_EQ(get<readCacheStatusEnum>(d, &TesselonControllerData::getReadCacheStatus), e.readCache);
        EXPECT_EQ(get<int>(d, &TesselonControllerData::getControllerTemperature), e.temperature);
        EXPECT_EQ(get<int>(d, &TesselonControllerData::getPCISlotNumber), e.slot);
        TesselonControllerPCIInfo pci = get<TesselonControllerPCIInfo>(d, &TesselonControllerData::getPCIInfo);
        EXPECT_EQ(pci.word, e.pci.word);
        EXPECT_EQ(pci.segment, e.pci.segment);
        EXPECT_EQ(pci.bus, e.pci.bus);
        EXPECT_EQ(pci.device, e.pci.device);
        EXPECT_EQ(pci.function, e.pci.function);

        // Healthy caches on one charged battery.
        EXPECT_EQ(get<batteryStatusEnum>(d, &TesselonControllerData::getBatteryStatus), BATTERY_OK);
        EXPECT_EQ(get<cacheHasBatteryEnum>(d, &TesselonControllerData::getCacheHasBattery), CACHE_BATTERY_YES);
        EXPECT_EQ(get<cacheBackupPowerSourceEnum>(d, &TesselonControllerData::getCacheBackupPowerSource),
                  BACKUP_POWER_BATTERY);
        EXPECT_EQ(get<cacheBoardPresentEnum>(d, &TesselonControllerData::getCacheBoardPresent), CACHE_BOARD_YES);
        EXPECT_EQ(get<cacheStatusEnum>(d, &TesselonControllerData::getCacheStatus), CACHE_STATUS_OK);
        EXPECT_EQ(get<cacheStateEnum>(d, &TesselonControllerData::getCacheState), CACHE_STATE_OK);
        EXPECT_EQ(get<cacheOperationalStatusEnum>(d, &TesselonControllerData::getCacheOperationalStatus),
                  CACHE_OPSTATUS_OK);
        EXPECT_EQ(get<controllerOperationalStatusEnum>(d, &TesselonControllerData::getControllerOperationalStatus),
                  CONTROLLER_OPSTATUS_OK);
        EXPECT_EQ(get<RDXSupportedTypeEnum>(d, &TesselonControllerData::getRDXSupportedType), RDX_NO);
        // No encryption support: the states stay as the record started.
        EXPECT_EQ(get<EncryptSelfTestStatusEnum>(d, &TesselonControllerData::getEncryptionSelfTestStatus),
                  ENCRYPT_SELF_TEST_UNKNOWN);
        EXPECT_FALSE(d.checkHBAModeSupported());
        EXPECT_FALSE(d.checkSanitizeEraseSupported());
        // Identity is the starting record's.
        EXPECT_EQ(d.getInstanceID(), e.start.getInstanceID());
        // Compares the characters, since the two nodes belong to separate records and their
        // pointers need not be equal.
        EXPECT_STREQ(d.get_controller_address().get_device_node(), e.start.get_controller_address().get_device_node());
    }
}

// ---- scenarios built in place ------------------------------------------------------------

class Scenarios : public controller_test::ControllerTest {
protected:
    Scenarios() : ControllerTest("") {}

    // Controller C, reached through its device node, with healthy defaults.
    static zksim::Scenario scenario(const std::function<void(zksim::Controller &)> &change)
    {
        zksim::Scenario s;
        zksim::Controller &c = s.controller("C", zksim::Driver::SoftwareRaid);
        // The node and the last LUN byte, 9, have to stay equal to those in startC(), which is the
        // address the tests use to reach this controller.
        c.node = "/dev/qvdzk9";
        c.lun[7] = 9;
        c.identify.board_id.set(0x7A24103C);
        c.pci.bus = 0x0B;
        // Runs after the defaults, so a test's change wins over them. The unknown-board test, for
        // example, replaces the board id set above with 0x12345678, while the PCI bus stays 0x0B.
        change(c);
        return s;
    }
    // Builds the starting record that addresses the controller from scenario(). Each call gives a
    // new record with nothing decoded in it, which the HBA mode test relies on for its last check.
    static TesselonControllerData startC()
    {
        constexpr uint8_t lun[8] = {0, 0, 0, 0, 0, 0, 0, 9};
        return startData("/dev/qvdzk9", lun, 0, TESSELON_ADDRESS_DEVICE_NODE);
    }
    TesselonControllerData decoded(const zksim::Scenario &s)
    {
        // The scenario has to be installed before handOut, because the controller's first update
        // already reads its replies.
        zksim::install(s);
        int first = -1;
        std::unique_ptr<TesselonController> c = handOut(startC(), &first);
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this
        // function returns the record. After a failure the caller still gets whatever record there
        // is.
        EXPECT_EQ(first, 0);
        return c->getZKData();
    }
};

// The port counts still come from the subsystem information.
TEST_F(Scenarios, AnUnknownBoardAndAnEmptySerialNumber)
{
    TesselonControllerData d = decoded(scenario([](zksim::Controller &c) {
        c.identify.board_id.set(0x12345678);
        zksim::put(c.subsystemInfo.serial_number, "");
        c.subsystemInfo.internal_port_count = 3;
        c.subsystemInfo.external_port_count = 1;
        // Set to a nonzero count so that the expected 0 buses means something: the identify
        // reply's bus count must not reach the record of this board.
        c.identify.scsi_bus_count = 4;
    }));
    EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getModel), "Unknown Tesselon");
    EXPECT_EQ(get<controllerTypeEnum>(d, &TesselonControllerData::getControllerType), CONTROLLER_TYPE_UNKNOWN);
    EXPECT_TRUE(ports(d).empty());
    EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSASInternalPorts), 3);
    EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSASExternalPorts), 1);
    EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getNumberOfSCSIBuses), 0);
    // An empty serial number is replaced by a made-up one instead of being passed on as empty
    // text. The 0b in it agrees with the PCI bus 0x0B from scenario(), so take care when changing
    // that default.
    EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getControllerSerialNumber), "NoSerialNum00000b0000");
}

TEST_F(Scenarios, FullPercentsReadAsNoneAndAFirmwareVersionEndsAtAZeroByte)
{
    TesselonControllerData d = decoded(scenario([](zksim::Controller &c) {
        // 255 is the largest value of a byte and no possible percentage, so it has to come out as
        // 0 and not as 255. Read and write are both set because each is decoded into its own
        // field.
        c.postedWriteStatus.cache_read_percent = 255;
        c.postedWriteStatus.cache_write_percent = 255;
        zksim::put(c.identify.firmware_version, "7.");
    }));
    EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getCacheReadPercent), 0);
    EXPECT_EQ(get<unsigned short>(d, &TesselonControllerData::getCacheWritePercent), 0);
    // The comparison covers the string's full length. A version copied at the fixed width of the
    // field would carry extra zero bytes after the two characters and would not be equal.
    EXPECT_EQ(get<std::string>(d, &TesselonControllerData::getFWVersion), "7.");
}

// The monitor's refreshes start from the controller's current data.
TEST_F(Scenarios, HBAModeStaysOnOnceSeen)
{
    zksim::install(scenario([](zksim::Controller &c) {
        // Three separate flag words are set together here. The second scenario below sets none of
        // them, so what is still true after the refresh can only come from the record kept by the
        // controller.
        c.identify.controller_flags.set(0x2000000);
        c.parameters.hba_mode_flags = 0x08;
        c.identify.capability_flags.set(0x800);
    }));
    std::unique_ptr<TesselonController> c = handOut(startC());
    TesselonControllerData d = c->getZKData();
    EXPECT_TRUE(d.checkHBAModeSupported());
    EXPECT_TRUE(d.checkHBAModeEnabled());
    EXPECT_TRUE(d.checkSanitizeEraseSupported());

    zksim::install(scenario([](zksim::Controller &) {}));
    monitor_.count_significant_event("/dev/qvdzk9", startC().get_controller_address().get_lunaddress());
    // The refresh must succeed for the checks below to mean anything: after a failed one the
    // earlier record could still be in place, and they would pass without the new replies having
    // been decoded.
    ASSERT_EQ(refresh(*c), 0);
    // d is a copy taken before the refresh, so the record has to be fetched again.
    d = c->getZKData();
    EXPECT_TRUE(d.checkHBAModeSupported());
    EXPECT_TRUE(d.checkHBAModeEnabled());
    EXPECT_TRUE(d.checkSanitizeEraseSupported());

    // A refresh from a fresh record does not invent it.
    ASSERT_EQ(c->updateAll(&monitor_, startC()), 0);
    // The same flagless replies now decode to false, because updateAll was given a new record from
    // startC(). The memory of HBA mode is thus in the record an update starts from, not in the
    // controller object or the monitor.
    EXPECT_FALSE(c->getZKData().checkHBAModeSupported());
}

// ---- the rules case by case -------------------------------------------------------------------

TEST(CacheState, DisableCodesAndTheFlagsThatOutrankThem)
{
    // The first four members are the inputs, spread over two replies: flags, code and configStatus
    // go into the posted-write status, and icFlags into the extended flags of the identify reply.
    struct Case {
        uint32_t flags;
        uint16_t code;
        uint8_t configStatus;
        uint32_t icFlags;
        cacheStateEnum state;
    };
    // The disable code counts only when 0x2 or 0x4 is set and 0x1 is clear: flags 0x3 with code 1
    // is still OK, while 0x2 with code 1 is low batteries. Code 0 is a state of its own, not "no
    // reason", and codes without a name, such as 9 or 0xFFFF, become run KVT. Overrides then apply
    // in rising order: 0x8, 0x10, 0x800, bit 1 of configStatus, and last 0x8000000 in icFlags. The
    // final row sets the last three of these together and expects failsafe speed.
    const Case cases[] = {
        {0x1, 5, 0, 0, CACHE_STATE_OK},  // enabled: the code does not count
        {0x0, 5, 0, 0, CACHE_STATE_OK},  // neither enabled nor disabled
        {0x3, 1, 0, 0, CACHE_STATE_OK},
        {0x2, 0, 0, 0, CACHE_STATE_WRONG_BOARD_ATTACHED},
        {0x2, 1, 0, 0, CACHE_STATE_DISABLED_LOW_BATTERIES},
        {0x2, 2, 0, 0, CACHE_STATE_REQUIRES_REBOOT},
        {0x2, 3, 0, 0, CACHE_STATE_DISABLED_LOW_RESOURCES},
        {0x2, 4, 0, 0, CACHE_STATE_DISABLED_ACCELERATOR_NOT_ATTACHED},
        {0x2, 5, 0, 0, CACHE_STATE_DISABLED_EXPAND_IN_PROGRESS},
        {0x2, 6, 0, 0, CACHE_STATE_DISABLED_SNAPSHOT_IN_PROGRESS},
        {0x2, 7, 0, 0, CACHE_STATE_DISABLED_LOW_BATTERIES_REDUNDANT},
        {0x2, 8, 0, 0, CACHE_STATE_REDUNDANT_SIZE_MISMATCH},
        {0x2, 10, 0, 0, CACHE_STATE_DISABLED_RDX_VOLUMES_FOUND},
        {0x2, 12, 0, 0, CACHE_STATE_DISABLED_CAPACITOR_CHARGE_LOW},
        {0x2, 13, 0, 0, CACHE_STATE_DISABLED_FLASH_ERASED},
        {0x2, 17, 0, 0, CACHE_STATE_ERROR_READING_BOARD},
        {0x2, 18, 0, 0, CACHE_STATE_ERROR_WRITING_BOARD},
        {0x2, 20, 0, 0, CACHE_STATE_DISABLED_ECC_ERRORS},
        {0x2, 21, 0, 0, CACHE_STATE_DISABLED_ECC_ERRORS_AT_POST},
        {0x2, 22, 0, 0, CACHE_STATE_DISABLED_BATTERIES_HOT_REMOVED},
        {0x2, 23, 0, 0, CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES},
        {0x2, 24, 0, 0, CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED},
        {0x2, 25, 0, 0, CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES},
        {0x2, 26, 0, 0, CACHE_STATE_DISABLED_CAPACITOR_NOT_ATTACHED},
        {0x2, 27, 0, 0, CACHE_STATE_CAPACITOR_BACKUP_FAILED},
        {0x2, 28, 0, 0, CACHE_STATE_CAPACITOR_RESTORE_FAILED},
        {0x2, 29, 0, 0, CACHE_STATE_CAPACITOR_HARDWARE_FAILURE},
        {0x2, 30, 0, 0, CACHE_STATE_CAPACITOR_CHARGE_FAILED},
        {0x2, 31, 0, 0, CACHE_STATE_DISABLED_INCOMPATIBLE_MODULE},
        {0x2, 33, 0, 0, CACHE_STATE_DISABLED_BACKUP_POWER_CABLE_ERROR},
        {0x2, 9, 0, 0, CACHE_STATE_DISABLED_RUN_KVT},
        {0x2, 32, 0, 0, CACHE_STATE_DISABLED_RUN_KVT},
        {0x2, 0xFFFF, 0, 0, CACHE_STATE_DISABLED_RUN_KVT},
        {0x4, 1, 0, 0, CACHE_STATE_DISABLED_LOW_BATTERIES},
        // Each override outranks the ones before it.
        {0x1 | 0x8, 0, 0, 0, CACHE_STATE_VALID_DATA_FOUND},
        {0x2 | 0x8, 1, 0, 0, CACHE_STATE_VALID_DATA_FOUND},
        {0x8 | 0x10, 0, 0, 0, CACHE_STATE_POSSIBLE_DATA_LOSS_LOW_BATTERY},
        {0x10 | 0x800, 0, 0, 0, CACHE_STATE_ERROR_DETECTED_RUN_KVT},
        {0x800, 0, 0x02, 0, CACHE_STATE_DISABLED_UNSAVED_CACHE},
        {0x1, 0, 0x01, 0, CACHE_STATE_OK},  // byte 8 bit 0 alone is no override
        {0x2 | 0x800, 1, 0x02, 0x8000000, CACHE_STATE_FAILSAFE_SPEED},
    };
    for (const Case &c : cases) {
        // Zeroed, as is the identify reply below, so that the four input columns alone decide the
        // state.
        bmic_posted_write_status_t pws{};
        pws.cache_flags.set(c.flags);
        pws.disable_code.set(c.code);
        pws.cache_config_status = c.configStatus;
        bmic_identify_controller_t ic{};
        ic.extended_flags.set(c.icFlags);
        // The config status is converted to int for the message because a uint8_t would be
        // streamed as a character.
        EXPECT_EQ(tesselonCacheState(pws, ic), c.state)
            << "flags " << c.flags << " code " << c.code << " byte 8 " << int(c.configStatus);
    }
}

TEST(Encryption, StatesFromTheFlagsOnlyWithEncryptionSupport)
{
    // The expected values are plain ints, so that one short row can be compared with nine
    // different enum types. The numbers are those of the enumerators and have to be changed with
    // them.
    struct Case {
        const char *what;
        bool supported;
        uint32_t flags;
        std::vector<int> states;  // the first two of the list
        int selfTest, nvram, officer, fwLock, available, unencrypted, encryptedPolicy, password;
    };
    // Eight bits for the eight single-value columns, none of them overlapping 0x1 or 0x4, which
    // shape the status list. Compared with the "no flags" row, setting them moves every one of
    // those columns: selfTest goes from 2 to 3, for instance, and officer from 3 to 2.
    const uint32_t allChecks = 0x8 | 0x10 | 0x800 | 0x4000 | 0x40000 | 0x80000 | 0x1000000 | 0x2000000;
    // Bit 0x1 is "enabled" and 0x4 is "local key". While disabled, the list is 2 followed by the
    // key kind, 4 for remote or 3 for local. Once enabled, the leading 2 goes away and the list is
    // one entry shorter: flags 0x5 give {3, 0}. The first row sets all 32 flag bits to show that
    // they are ignored without support. The nvram column has numbers of its own: 2 without
    // support, 1 with its flag clear and 3 with it set.
    const Case cases[] = {
        {"not supported", false, 0xFFFFFFFF, {1, 1}, 1, 2, 1, 1, 1, 1, 1, 1},
        {"no flags", true, 0, {2, 4}, 2, 1, 3, 3, 3, 3, 2, 3},
        {"local key", true, 0x4, {2, 3}, 2, 1, 3, 3, 3, 3, 2, 3},
        {"enabled, remote keys", true, 0x1, {4, 0}, 2, 1, 3, 3, 3, 3, 2, 3},
        {"enabled, local key", true, 0x5, {3, 0}, 2, 1, 3, 3, 3, 3, 2, 3},
        {"every check set", true, 0x1 | allChecks, {4, 0}, 3, 3, 2, 2, 2, 2, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TesselonControllerReplies replies;
        replies.identify.encryption_support = c.supported ? 1 : 0;
        replies.identify.encryption_flags.set(c.flags);
        // The record starts with every encryption value at 1.
        TesselonControllerData data;
        // With encryption support the list is expected to hold only 0, 2, 3 and 4, so a 1 found in
        // it afterwards marks an entry the decoder did not write.
        EncryptionStatusEnum ones[TESSELON_ENCRYPTION_STATES];
        for (EncryptionStatusEnum &e : ones)
            e = ENCRYPTION_STATUS_OTHER;
        data.setEncryptionStatus(ones);
        data.setEncryptionSelfTestStatus(ENCRYPT_SELF_TEST_OTHER);
        data.setEncryptionCSPNvramStatus(ENCRYPT_CSP_NVRAM_OTHER);
        data.setEncryptCryptoOfficerPwdSetStatus(ENCRYPT_CRYPTO_OFFICER_PWD_SET_OTHER);
        data.setEncryptFWLockStatus(ENCRYPT_FW_LOCK_OTHER);
        data.setEncryptedCntlrPwdAvailStatus(ENCRYPTED_CNTLR_PWD_AVAIL_OTHER);
        data.setUnencryptLDCreationPolicy(UNENCRYPT_LD_POLICY_OTHER);
        data.setEncryptLDCreationPolicy(ENCRYPT_LD_POLICY_OTHER);
        data.setEncryptCntlrPwdSetStatus(ENCRYPT_CNTLR_PWD_SET_OTHER);
        tesselonDecodeControllerReplies(replies, "", "", data);

        EncryptionStatusEnum states[TESSELON_ENCRYPTION_STATES];
        data.getEncryptionStatus(states);
        EXPECT_EQ(states[0], c.states[0]);
        EXPECT_EQ(states[1], c.states[1]);
        // With support the tail of the list has to be cleared to 0, otherwise entries from an
        // earlier decode would remain behind a shorter list. Without support the whole list stays
        // at 1.
        for (int i = 2; i < TESSELON_ENCRYPTION_STATES; ++i)
            EXPECT_EQ(states[i], c.supported ? 0 : 1) << i;
        EXPECT_EQ(get<EncryptSelfTestStatusEnum>(data, &TesselonControllerData::getEncryptionSelfTestStatus),
                  c.selfTest);
        EXPECT_EQ(get<EncryptCSPNvramStatusEnum>(data, &TesselonControllerData::getEncryptionCSPNvramStatus),
                  c.nvram);
        EXPECT_EQ(get<EncryptCryptoOfficerPwdSetStatusEnum>(
                      data, &TesselonControllerData::getEncryptCryptoOfficerPwdSetStatus),
                  c.officer);
        EXPECT_EQ(get<EncryptFWLockStatusEnum>(data, &TesselonControllerData::getEncryptFWLockStatus), c.fwLock);
        EXPECT_EQ(
            get<EncryptedCntlrPwdAvailStatusEnum>(data, &TesselonControllerData::getEncryptedCntlrPwdAvailStatus),
            c.available);
        EXPECT_EQ(get<UnencryptLDCreationPolicyEnum>(data, &TesselonControllerData::getUnencryptLDCreationPolicy),
                  c.unencrypted);
        EXPECT_EQ(get<EncryptLDCreationPolicyEnum>(data, &TesselonControllerData::getEncryptLDCreationPolicy),
                  c.encryptedPolicy);
        EXPECT_EQ(get<EncryptCntlrPwdSetStatusEnum>(data, &TesselonControllerData::getEncryptCntlrPwdSetStatus),
                  c.password);
    }
}

// A failed self-check makes the controller Error; the cache's own status
// follows the cache state alone.
TEST(OperationalStatus, FollowsTheDecodedValues)
{
    // Each change is applied to a healthy baseline set up in the loop, so a row names only what
    // departs from it.
    struct Case {
        const char *what;
        std::function<void(TesselonControllerReplies &)> change;
        cacheOperationalStatusEnum cache;
        controllerOperationalStatusEnum controller;
    };
    // The two statuses do not move together: possible data loss is an error for the cache but
    // leaves the controller OK. The last two rows have the same disable code and decode to the
    // same cache state, low batteries, yet the controller is Degraded for 0x2 and Error for 0x4.
    // Its status therefore cannot be derived from the cache state alone.
    const Case cases[] = {
        {"healthy", [](TesselonControllerReplies &) {}, CACHE_OPSTATUS_OK, CONTROLLER_OPSTATUS_OK},
        {"self-test failed",
         [](TesselonControllerReplies &r) {
             // Needed for the next line to count, since the encryption flags are ignored without
             // support.
             r.identify.encryption_support = 1;
             r.identify.encryption_flags.set(0x8);
         },
         CACHE_OPSTATUS_OK, CONTROLLER_OPSTATUS_ERROR},
        {"possible data loss",  // cache state 12
         [](TesselonControllerReplies &r) { r.postedWriteStatus.cache_flags.set(0x1 | 0x10); }, CACHE_OPSTATUS_ERROR,
         CONTROLLER_OPSTATUS_OK},
        {"error detected",  // cache state 13
         [](TesselonControllerReplies &r) { r.postedWriteStatus.cache_flags.set(0x1 | 0x800); }, CACHE_OPSTATUS_OTHER,
         CONTROLLER_OPSTATUS_DEGRADED},
        {"temporarily disabled, low batteries",  // cache state 4
         [](TesselonControllerReplies &r) {
             // Replaces the baseline's 0x1 instead of adding to it. With 0x3 the cache would count
             // as enabled, and the disable code would be ignored.
             r.postedWriteStatus.cache_flags.set(0x2);
             r.postedWriteStatus.disable_code.set(1);
         },
         CACHE_OPSTATUS_OK, CONTROLLER_OPSTATUS_DEGRADED},
        {"permanently disabled",
         [](TesselonControllerReplies &r) {
             r.postedWriteStatus.cache_flags.set(0x4);
             r.postedWriteStatus.disable_code.set(1);
         },
         CACHE_OPSTATUS_OK, CONTROLLER_OPSTATUS_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TesselonControllerReplies replies;
        // A reference into replies, so these settings land in what is decoded. They describe an
        // enabled cache with one battery, and that one charged, so that the battery adds no fault
        // of its own to the row's result.
        bmic_posted_write_status_t &pws = replies.postedWriteStatus;
        pws.cache_flags.set(0x1);
        pws.battery_count.set(1);
        pws.charged_battery_mask.set(1);
        pws.backup_power_kind = 1;
        // Has to come after the baseline, because some rows overwrite the cache flags set there.
        c.change(replies);
        TesselonControllerData data;
        tesselonDecodeControllerReplies(replies, "", "", data);
        EXPECT_EQ(get<cacheOperationalStatusEnum>(data, &TesselonControllerData::getCacheOperationalStatus), c.cache);
        EXPECT_EQ(get<controllerOperationalStatusEnum>(data, &TesselonControllerData::getControllerOperationalStatus),
                  c.controller);
    }
}

// ---- the battery ------------------------------------------------------------------------------------------

class Battery : public ::testing::Test {
protected:
    // The simulated BMC keeps its settings and call counts outside the fixture. They are cleared
    // before a test so that counting starts at 0, and again afterwards so that nothing carries
    // over into the next one.
    Battery() { kracli_standin::reset(); }
    ~Battery() override { kracli_standin::reset(); }

    // Both masks hold one bit per battery, so four batteries, all charged, with the first one
    // failed are pws(kind, 4, 0xF, 0x1). Passing 1 for notConfigured sets bit 0 of the config
    // status, which is not the bit that signals an unsaved cache.
    static bmic_posted_write_status_t pws(uint8_t kind, uint16_t batteries, uint16_t charged, uint16_t failed,
                                          uint8_t notConfigured = 0)
    {
        bmic_posted_write_status_t p{};
        p.backup_power_kind = kind;
        p.battery_count.set(batteries);
        p.charged_battery_mask.set(charged);
        p.failed_battery_mask.set(failed);
        p.cache_config_status = notConfigured;
        return p;
    }
    // The defaults make a sensor the decoder accepts: type 0x29 with the sensor-specific reading
    // type 0x6F. In states, bit 0 is low, bit 1 is failed and bit 2 is present, so 0x5 is a
    // battery that is fitted but low.
    static kracli_standin::Sensor battery(uint16_t states, uint8_t readingType = 0x6F, uint8_t number = 7)
    {
        kracli_standin::Sensor s;
        s.number = number;
        s.sensorType = 0x29;
        s.readingType = readingType;
        s.states = states;
        s.name = "Battery";
        return s;
    }
    // An SMBIOS image of device records, each given by its bytes 16 and 18.
    void smbios(const std::vector<std::pair<int, int>> &records)
    {
        std::string text;
        int handle = 0xE0;
        for (auto [kind, state] : records) {
            char line[160];
            // An SMBIOS structure starts with a four-byte header of type, length and handle. The
            // twelve filler bytes therefore take offsets 4 to 15, which puts kind at 16, one more
            // filler at 17 and state at 18. Adding or removing a filler would shift both values
            // away from where the decoder looks.
            std::snprintf(line, sizeof line,
                          "record 224 %d\n  bytes 01 01 01 01 01 01 01 01 01 01 01 01 %02X 01 %02X\n", handle++,
                          kind, state);
            text += line;
        }
        std::vector<std::uint8_t> image;
        std::string error;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(kesta::smbiosgen::generate(text, image, error)) << error;
        // Built from a range because the image contains zero bytes, at which a C string would end.
        host_.write(kesta::smbios::kDevicePath, std::string(image.begin(), image.end()));
    }

    kesta::testing::FixtureHost host_{""};
};

TEST_F(Battery, FromTheCountsAndMasks)
{
    struct Case {
        const char *what;
        bmic_posted_write_status_t pws;
        batteryStatusEnum status;
    };
    // Kind 2 looks at shares: two of four charged is not enough, three of four is; one of four
    // failed is unknown, two of four is a failure. Kind 1 is content with two of four charged and
    // fails only when none is. A mask bit beyond the battery count does not help: with one
    // battery, charged mask 0x8000 is not fully charged. No batteries, or a cache that is not
    // configured, means not present even if a charged bit is set.
    const Case cases[] = {
        {"kind 2, two of four charged", pws(2, 4, 0x3, 0), BATTERY_NOT_FULLY_CHARGED},
        {"kind 1, two of four charged", pws(1, 4, 0x3, 0), BATTERY_OK},
        {"kind 1, none charged", pws(1, 4, 0, 0), BATTERY_FAILED},
        {"kind 1, all charged, one failed", pws(1, 4, 0xF, 0x1), BATTERY_UNKNOWN},
        {"kind 2, three of four charged", pws(2, 4, 0x7, 0), BATTERY_OK},
        {"kind 2, a quarter failed", pws(2, 4, 0xF, 0x1), BATTERY_UNKNOWN},
        {"kind 2, half failed", pws(2, 4, 0xF, 0x3), BATTERY_FAILED},
        {"kind 2, bit 15 names no battery", pws(2, 1, 0x8000, 0), BATTERY_NOT_FULLY_CHARGED},
        {"kind 2, no battery", pws(2, 0, 0x1, 0), BATTERY_NOT_PRESENT},
        {"kind 1, cache not configured", pws(1, 1, 0x1, 0, 1), BATTERY_NOT_PRESENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tesselonBatteryStatus(c.pws), c.status) << c.what;
    // Nothing resets the counts inside the loop, so this one check covers all the rows: kinds 1
    // and 2 are settled without opening the BMC.
    EXPECT_EQ(kracli_standin::calls().opens, 0);
}

// Backup power kind 3: the BMC's first battery sensor of the
// sensor-specific kind, whatever the counts say.
TEST_F(Battery, FromTheBMCsBatterySensor)
{
    struct Case {
        const char *what;
        std::vector<kracli_standin::Sensor> sensors;
        batteryStatusEnum status;
    };
    // Differs from an accepted battery sensor in its type alone, so nothing but the type can rule
    // it out. Were it taken, its state 0x4 would read as OK.
    kracli_standin::Sensor temperature = battery(0x4);
    temperature.sensorType = 0x01;
    // Presence is tested first: 0x1 has the low bit but not the present bit and is not present.
    // Low comes before failed, so 0x7 is not fully charged while 0x6 is failed. In the last row,
    // sensor 8 is passed over for its reading type and 9 is the first that fits; taking 10 instead
    // would give OK.
    const std::vector<Case> cases = {
        {"present", {battery(0x4)}, BATTERY_OK},
        {"present and low", {battery(0x5)}, BATTERY_NOT_FULLY_CHARGED},
        {"present and failed", {battery(0x6)}, BATTERY_FAILED},
        {"present, low and failed", {battery(0x7)}, BATTERY_NOT_FULLY_CHARGED},
        {"not present", {battery(0x1)}, BATTERY_NOT_PRESENT},
        {"the first sensor-specific battery sensor",
         {temperature, battery(0x0, 0x01, 8), battery(0x5, 0x6F, 9), battery(0x4, 0x6F, 10)},
         BATTERY_NOT_FULLY_CHARGED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the call counts of the previous row, so that the checks for exactly one open,
        // close and read apply to this row alone.
        kracli_standin::reset();
        kracli_standin::Settings settings;
        settings.sensors = c.sensors;
        kracli_standin::configure(settings);
        // No batteries and a cache not configured: for kinds 1 and 2 either of these means not
        // present. Results such as OK can then only have come from the sensor.
        EXPECT_EQ(tesselonBatteryStatus(pws(3, 0, 0, 0, 1)), c.status);
        kracli_standin::Calls calls = kracli_standin::calls();
        EXPECT_EQ(calls.openFlags, 0x4002);
        EXPECT_EQ(calls.opens, 1);
        EXPECT_EQ(calls.closes, 1);
        // One read even in the row with four sensors: unsuitable ones are ruled out without being
        // read, and the search stops at the first that fits.
        EXPECT_EQ(calls.sensorReads, 1);
    }
}

// Without an answer from the BMC: the SMBIOS record of the battery's
// device, the first whose byte 16 is 0, tells only that none is fitted.
TEST_F(Battery, FromTheSMBIOSRecordsWhenTheBMCDoesNotAnswer)
{
    struct Case {
        const char *what;
        kracli_standin::Settings bmc;
        std::vector<std::pair<int, int>> records;  // bytes 16 and 18
        batteryStatusEnum status;
    };
    kracli_standin::Settings openFails;
    openFails.openResult = 5;
    kracli_standin::Settings readFails;
    // A healthy battery that would give OK if it could be read, so the expected result has to come
    // from the SMBIOS record.
    readFails.sensors = {battery(0x4)};
    readFails.sensorReadResult = 3;
    kracli_standin::Settings noSensor;
    // In byte 18 only bit 0 matters: clear means no battery is fitted, and set gives unknown,
    // since the record says nothing about charge. In the row with three records the first is
    // skipped for its byte 16 of 1. The second has 0x02, with bit 0 clear, so the battery is not
    // present; using the third, 0x01, would have given unknown.
    const std::vector<Case> cases = {
        {"open fails, no battery fitted", openFails, {{0, 0x00}}, BATTERY_NOT_PRESENT},
        {"open fails, bit 0 set", openFails, {{0, 0x01}}, BATTERY_UNKNOWN},
        {"open fails, the first record of kind 0", openFails, {{1, 0x01}, {0, 0x02}, {0, 0x01}},
         BATTERY_NOT_PRESENT},
        {"open fails, no record of kind 0", openFails, {{1, 0x00}}, BATTERY_UNKNOWN},
        {"open fails, no SMBIOS image", openFails, {}, BATTERY_UNKNOWN},
        {"the sensor cannot be read", readFails, {{0, 0x00}}, BATTERY_NOT_PRESENT},
        {"no battery sensor", noSensor, {{0, 0x00}}, BATTERY_NOT_PRESENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kracli_standin::reset();
        kracli_standin::configure(c.bmc);
        // The previous row's image would otherwise still be there for the row that needs none. The
        // result is ignored because there is no file to remove on the first pass.
        std::remove(host_.at(kesta::smbios::kDevicePath).c_str());
        if (!c.records.empty())
            smbios(c.records);
        // One battery, and that one charged, yet no row expects OK: when the BMC gives no answer,
        // kind 3 does not fall back on the counts.
        EXPECT_EQ(tesselonBatteryStatus(pws(3, 1, 1, 0)), c.status);
        kracli_standin::Calls calls = kracli_standin::calls();
        // A close belongs to a successful open only. It is expected once when the sensor is
        // missing or unreadable, and not at all when the open itself failed.
        EXPECT_EQ(calls.closes, c.bmc.openResult == 0 ? 1 : 0);
    }
}

// A short record is not the battery's device record.
TEST_F(Battery, ARecordTooShortForByte18IsNotRead)
{
    kracli_standin::Settings openFails;
    openFails.openResult = 5;
    kracli_standin::configure(openFails);
    std::vector<std::uint8_t> image;
    std::string error;
    // With its four-byte header the first record is 17 bytes long: byte 16 is there and is 0, but
    // byte 18 lies past the end, where the two zero bytes that close an SMBIOS structure follow.
    // Reading on would find bit 0 clear and report the battery as not present. The second record
    // is 19 bytes long and has 0x01 in byte 18, which gives the expected unknown.
    ASSERT_TRUE(kesta::smbiosgen::generate("record 224 1\n  bytes 01 01 01 01 01 01 01 01 01 01 01 01 00\n"
                                           "record 224 2\n  bytes 01 01 01 01 01 01 01 01 01 01 01 01 00 00 01\n",
                                           image, error))
        << error;
    host_.write(kesta::smbios::kDevicePath, std::string(image.begin(), image.end()));
    EXPECT_EQ(tesselonBatteryStatus(pws(3, 1, 1, 0)), BATTERY_UNKNOWN);
}

}  // namespace
