// Everything the library knows about one storage controller apart from its
// drives, volumes and enclosures. A plain value: the controller object fills
// one on every refresh and hands out copies; it has no lock of its own.
#pragma once

#include "Logger.h"
#include "NRXPhysloc.h"
#include "TesselonControllerAddress.h"
#include "TesselonControllerEnums.h"
#include "TesselonControllerPCIInfo.h"
#include "TesselonSetBits.h"

#include <string>
#include <vector>

// Bits of TesselonControllerData::compare. One bit stands for both the SCSI
// bus count and the cache status; a reader of it checks both values.
inline constexpr unsigned int ZK_DATA_CHANGED_INSTANCE_ID = 0x1;
// Each constant is a different single bit, so one mask can carry several changes at once: slot and
// address together give 0x2 | 0x8 = 0xA. A new constant needs a bit of its own.
inline constexpr unsigned int ZK_DATA_CHANGED_SLOT = 0x2;
inline constexpr unsigned int ZK_DATA_CHANGED_SERIAL_NUMBER = 0x4;
inline constexpr unsigned int ZK_DATA_CHANGED_ADDRESS = 0x8;
inline constexpr unsigned int ZK_DATA_CHANGED_CONTROLLER_TYPE = 0x10;
inline constexpr unsigned int ZK_DATA_CHANGED_OPERATIONAL_STATUS = 0x20;
inline constexpr unsigned int ZK_DATA_CHANGED_FW_VERSION = 0x40;
inline constexpr unsigned int ZK_DATA_CHANGED_MANUFACTURER = 0x80;
inline constexpr unsigned int ZK_DATA_CHANGED_MODEL = 0x100;
inline constexpr unsigned int ZK_DATA_CHANGED_RDX_SUPPORT = 0x200;
inline constexpr unsigned int ZK_DATA_CHANGED_BATTERY_STATUS = 0x400;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_BOARD_PRESENT = 0x800;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_HAS_BATTERY = 0x1000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_STATE = 0x2000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_PARITY_READ_ERRORS = 0x4000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_PARITY_WRITE_ERRORS = 0x8000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_READ_PERCENT = 0x10000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_WRITE_PERCENT = 0x20000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_SERIAL_NUMBER = 0x40000;
inline constexpr unsigned int ZK_DATA_CHANGED_CACHE_SIZE = 0x80000;
inline constexpr unsigned int ZK_DATA_CHANGED_REBUILD_PRIORITY = 0x100000;
inline constexpr unsigned int ZK_DATA_CHANGED_EXPAND_PRIORITY = 0x200000;
// The record keeps internal and external ports in separate fields, but there is one bit for ports,
// so the bit alone cannot tell which count moved.
inline constexpr unsigned int ZK_DATA_CHANGED_SAS_PORTS = 0x400000;
inline constexpr unsigned int ZK_DATA_CHANGED_SCSI_BUSES_OR_CACHE_STATUS = 0x800000;
// Bit 24, 0x1000000, has no constant here: the values step from 0x800000 straight to this one.
// Code that walks the mask bit by bit has to allow for the gap.
inline constexpr unsigned int ZK_DATA_CHANGED_ENCRYPTION_SELF_TEST = 0x2000000;
inline constexpr unsigned int ZK_DATA_CHANGED_ENCRYPTION_CSP_NVRAM = 0x4000000;

// Copying and assignment are user-declared, so a new field has to be carried by both definitions
// or copies will lack it. Declaring them also means that no move operations are generated: moving
// a record falls back on the copy constructor. The decoder fills a record through the setters and
// then calls the two derive methods, which depend on fields stored before them.
class TesselonControllerData {
public:
    TesselonControllerData();
    explicit TesselonControllerData(Logger &logger);
    TesselonControllerData(const TesselonControllerData &other);
    TesselonControllerData &operator=(const TesselonControllerData &other);
    virtual ~TesselonControllerData();

    // Identity.
    int getInstanceID() const { return _instanceID; }
    // The number and the address are set together so that they describe the same controller. The
    // argument is an unsigned long but the field is a signed 32-bit integer, so a number reads
    // back unchanged only up to 2147483647.
    void setInstanceID(unsigned long instance, TesselonControllerAddress address);
    TesselonControllerAddress get_controller_address() const { return _controllerAddress; }

    // Getters copy the field into their argument and return 0; setters
    // store the value and return 0.
    int getPhysloc(physloc_t &out) const;
    // getPCISlotNumber answers from this location, so it has to be stored before the slot is asked
    // for. The decoder obtains it from the PCI segment, bus, device and function.
    int setPhysloc(physloc_t physloc);
    // -1 without a location, the slot number of a PCI-slot location, else 0.
    int getPCISlotNumber(int &out) const;
    // The serial number with every blank removed.
    int getControllerSerialNumber(std::string &out) const;
    // The decoder does not pass an empty text here: a controller that reports no serial number
    // gets a substitute built from its PCI address.
    int setControllerSerialNumber(const std::string &value);
    int getControllerType(controllerTypeEnum &out) const;
    int setControllerType(const controllerTypeEnum &value);
    int getControllerOperationalStatus(controllerOperationalStatusEnum &out) const;
    // The decoder ends with deriveControllerOperationalStatus, so a value stored here by hand
    // lasts no longer than the next decoding into the same record.
    int setControllerOperationalStatus(const controllerOperationalStatusEnum &value);
    // This text has no setter; it can be changed only from inside the class, unlike the other
    // values around it.
    int getControllerOperationalStatusDescr(std::string &out) const;
    int getControllerStatus(controllerStatusEnum &out) const;
    // Separate from the operational status above. tesselonDecodeControllerReplies does not store
    // this value, so decoding leaves it as it was.
    int setControllerStatus(const controllerStatusEnum &value);
    int getFWVersion(std::string &out) const;
    int setFWVersion(const std::string &value);
    int getManufacturer(std::string &out) const;
    int setManufacturer(const std::string &value);
    int getModel(std::string &out) const;
    int setModel(const std::string &value);
    int getRDXSupportedType(RDXSupportedTypeEnum &out) const;
    int setRDXSupportedType(const RDXSupportedTypeEnum &value);
    int getBatteryStatus(batteryStatusEnum &out) const;
    // An input of deriveControllerOperationalStatus. Changing it afterwards does not by itself
    // update the operational status; the derive method has to run again.
    int setBatteryStatus(const batteryStatusEnum &value);
    int getCacheBackupPowerSource(cacheBackupPowerSourceEnum &out) const;
    int setCacheBackupPowerSource(const cacheBackupPowerSourceEnum &value);
    int getCacheBoardPresent(cacheBoardPresentEnum &out) const;
    int setCacheBoardPresent(const cacheBoardPresentEnum &value);
    int getCacheHasBattery(cacheHasBatteryEnum &out) const;
    int setCacheHasBattery(const cacheHasBatteryEnum &value);
    int getCacheParityReadErrors(unsigned int &out) const;
    int setCacheParityReadErrors(unsigned int value);
    int getCacheParityWriteErrors(unsigned int &out) const;
    int setCacheParityWriteErrors(unsigned int value);
    int getCacheReadPercent(unsigned short &out) const;
    // The decoder stores 0 both for a reported 0 and for the reply's "no percent" byte, 255, so a
    // reader cannot tell the two apart. The same holds for the write percentage.
    int setCacheReadPercent(unsigned short value);
    int getCacheWritePercent(unsigned short &out) const;
    int setCacheWritePercent(unsigned short value);
    int getCacheSerialNumber(std::string &out) const;
    int setCacheSerialNumber(const std::string &value);
    int getCacheSizeInBytes(unsigned int &out) const;
    // Stores a byte count directly. Callers that hold a size in MiB use setCacheSizeFromMiB
    // instead, which also handles sizes too large for this field.
    int setCacheSizeInBytes(unsigned int value);
    int getRebuildPriority(rebuildPriorityEnum &out) const;
    int setRebuildPriority(const rebuildPriorityEnum &value);
    int getExpandPriority(expandPriorityEnum &out) const;
    int setExpandPriority(const expandPriorityEnum &value);
    // Internal plus external ports, cut to 16 bits.
    int getNumberOfSASPorts(unsigned short &out) const;
    int getNumberOfSASInternalPorts(unsigned short &out) const;
    int setNumberOfSASInternalPorts(unsigned short value);
    int getNumberOfSASExternalPorts(unsigned short &out) const;
    int setNumberOfSASExternalPorts(unsigned short value);
    int getNumberOfSCSIBuses(unsigned short &out) const;
    // The decoder stores the reported bus count for a parallel SCSI controller and 0 for other
    // types; the two SAS port counts are treated the opposite way round.
    int setNumberOfSCSIBuses(unsigned short value);
    int getCacheStatus(cacheStatusEnum &out) const;
    // Whether the cache works, as opposed to setCacheState, which holds the detailed reason. The
    // controller's operational status takes account of both, so they should come from the same
    // posted write status reply.
    int setCacheStatus(const cacheStatusEnum &value);
    int getReadCacheStatus(readCacheStatusEnum &out) const;
    int setReadCacheStatus(const readCacheStatusEnum &value);
    int getCacheState(cacheStateEnum &out) const;
    int setCacheState(const cacheStateEnum &value);
    int getPCIInfo(TesselonControllerPCIInfo &out) const;
    int setPCIInfo(const TesselonControllerPCIInfo &value);
    int getZKPorts(std::vector<std::string> &out) const;
    // The decoder builds these names from the board table, internal ports first and external ports
    // after them, each a number followed by a letter.
    int setZKPorts(const std::vector<std::string> &value);
    int getSplitWriteSize(unsigned int &out) const;
    // The decoder writes the split sizes only for a controller with a split cache. A reader should
    // ask checkSplitCacheSupported first, because otherwise the values are whatever the record
    // held before.
    int setSplitWriteSize(unsigned int value);
    int getSplitReadSize(unsigned int &out) const;
    int setSplitReadSize(unsigned int value);
    int getControllerTemperature(int &out) const;
    int setControllerTemperature(int value);
    int getCacheSizeTotal(unsigned int &out) const;
    int setCacheSizeTotal(unsigned int value);
    bool checkSplitCacheSupported() const { return _splitCacheSupported; }
    // The decoder stores true here but does not store false, so a record that is decoded into
    // again keeps an earlier true.
    int setSplitCacheSupported(bool value);
    int getSuperCapTemperature(int &out) const;
    int setSuperCapTemperature(int value);
    int getCacheModuleTemperature(int &out) const;
    int setCacheModuleTemperature(int value);
    int getDriverName(std::string &out) const;
    int setDriverName(const std::string &value);
    int getDriverVersion(std::string &out) const;
    int setDriverVersion(const std::string &value);
    // Both copy all TESSELON_ENCRYPTION_STATES entries; -1 for a null list.
    int getEncryptionStatus(EncryptionStatusEnum *out) const;
    // The list has to hold at least TESSELON_ENCRYPTION_STATES entries, even when fewer carry a
    // state, since that many are read. The getter's argument needs the same room for writing.
    int setEncryptionStatus(const EncryptionStatusEnum *value);
    int getEncryptionSelfTestStatus(EncryptSelfTestStatusEnum &out) const;
    // This value and the CSP NVRAM status are the two encryption self-checks that
    // deriveControllerOperationalStatus considers, so both have to be stored before it is called.
    int setEncryptionSelfTestStatus(const EncryptSelfTestStatusEnum &value);
    int getEncryptionCSPNvramStatus(EncryptCSPNvramStatusEnum &out) const;
    int setEncryptionCSPNvramStatus(const EncryptCSPNvramStatusEnum &value);
    int getEncryptCntlrPwdSetStatus(EncryptCntlrPwdSetStatusEnum &out) const;
    int setEncryptCntlrPwdSetStatus(const EncryptCntlrPwdSetStatusEnum &value);
    int getEncryptCryptoOfficerPwdSetStatus(EncryptCryptoOfficerPwdSetStatusEnum &out) const;
    int setEncryptCryptoOfficerPwdSetStatus(const EncryptCryptoOfficerPwdSetStatusEnum &value);
    int getEncryptedCntlrPwdAvailStatus(EncryptedCntlrPwdAvailStatusEnum &out) const;
    int setEncryptedCntlrPwdAvailStatus(const EncryptedCntlrPwdAvailStatusEnum &value);
    int getEncryptFWLockStatus(EncryptFWLockStatusEnum &out) const;
    int setEncryptFWLockStatus(const EncryptFWLockStatusEnum &value);
    int getUnencryptLDCreationPolicy(UnencryptLDCreationPolicyEnum &out) const;
    int setUnencryptLDCreationPolicy(const UnencryptLDCreationPolicyEnum &value);
    int getEncryptLDCreationPolicy(EncryptLDCreationPolicyEnum &out) const;
    int setEncryptLDCreationPolicy(const EncryptLDCreationPolicyEnum &value);
    int getCacheOperationalStatus(cacheOperationalStatusEnum &out) const;
    int setCacheOperationalStatus(const cacheOperationalStatusEnum &value);
    int getExtendedCacheSizeTotal(unsigned long long &out) const;
    int setExtendedCacheSizeTotal(const unsigned long long &value);
    bool checkHBAModeSupported() const { return _HBAModeSupported; }
    int setHBAModeSupported(bool value);
    bool checkHBAModeEnabled() const { return _HBAModeEnabled; }
    // The decoder turns this on only when the controller also reports HBA mode as supported, and
    // it does not turn it off again.
    int setHBAModeEnabled(bool value);
    bool checkSanitizeEraseSupported() const { return _sanitizeEraseSupported; }
    int setSanitizeEraseSupported(bool value);

    // Rules the refresh applies after decoding a controller's replies.
    // The cache operational status follows the cache state alone.
    void deriveCacheOperationalStatus();
    // Error, Degraded or OK from the cache status and state, the battery
    // and the two encryption self-checks.
    void deriveControllerOperationalStatus();
    // A cache size in MiB: the 32-bit byte count holds only sizes up to
    // 4095 MiB and is left as it was for larger ones; the extended total
    // takes every size.
    void setCacheSizeFromMiB(unsigned short mebibytes);
    // The total of a split cache in MiB, into the 32-bit total only.
    void setSplitCacheSizeTotalFromMiB(unsigned short mebibytes);

    // Change mask of this (current) record against the last-seen one; 0
    // when nothing compared differs.
    unsigned int compare(const TesselonControllerData &last) const;

    // Texts of the enumerations; a value outside a table gives the type's
    // "illegal" text.
    static const char *controllerTypeToStr(const controllerTypeEnum &value);
    // These functions are static and take the value alone, so a text can be had without a record,
    // for example when logging a value before it is stored.
    static const char *operationalStatusToStr(const controllerOperationalStatusEnum &value);
    static const char *controllerStatusToStr(const controllerStatusEnum &value);
    static const char *cacheBackupPowerSourceToStr(const cacheBackupPowerSourceEnum &value);
    static const char *rdxToStr(const RDXSupportedTypeEnum &value);
    static const char *batteryStatusToStr(const batteryStatusEnum &value);
    static const char *cacheBoardPresentToStr(const cacheBoardPresentEnum &value);
    static const char *cacheHasBatteryToStr(const cacheHasBatteryEnum &value);
    static const char *rebuildPriorityToStr(const rebuildPriorityEnum &value);
    static const char *expandPriorityToStr(const expandPriorityEnum &value);
    static const char *cacheStatusToStr(const cacheStatusEnum &value);
    static const char *readCacheStatusToStr(const readCacheStatusEnum &value);
    static const char *cacheStateToStr(const cacheStateEnum &value);
    static const char *EncryptionStatusToStr(const EncryptionStatusEnum &value);
    static const char *EncryptionSelfTestStatusToStr(const EncryptSelfTestStatusEnum &value);
    static const char *EncryptionCSPNvramStatusToStr(const EncryptCSPNvramStatusEnum &value);
    static const char *EncryptCntlrPwdSetStatusToStr(const EncryptCntlrPwdSetStatusEnum &value);
    static const char *
    EncryptCryptoOfficerPwdSetStatusToStr(const EncryptCryptoOfficerPwdSetStatusEnum &value);
    static const char *
    EncryptedCntlrPwdAvailStatusToStr(const EncryptedCntlrPwdAvailStatusEnum &value);
    static const char *EncryptFWLockStatusToStr(const EncryptFWLockStatusEnum &value);
    static const char *UnencryptLDCreationPolicyToStr(const UnencryptLDCreationPolicyEnum &value);
    static const char *EncryptLDCreationPolicyToStr(const EncryptLDCreationPolicyEnum &value);
    static const char *cacheOperationalStatusToStr(const cacheOperationalStatusEnum &value);

private:
    // The fields below have no initialisers of their own, so a number, bool or enumeration that no
    // constructor sets would hold an indeterminate value. Whoever adds such a field has to give it
    // a starting value during construction.
    void _initialize();

    int32_t _instanceID;
    physloc_t _physloc;
    std::string _controllerSerialNumber;
    TesselonControllerAddress _controllerAddress;
    controllerTypeEnum _controllerType;
    controllerOperationalStatusEnum _controllerOperationalStatus;
    controllerStatusEnum _controllerStatus;
    std::string _FWVersion;
    std::string _manufacturer;
    std::string _model;
    RDXSupportedTypeEnum _RDXSupportedType;
    batteryStatusEnum _batteryStatus;
    cacheBackupPowerSourceEnum _cacheBackupPowerSource;
    cacheBoardPresentEnum _cacheBoardPresent;
    cacheHasBatteryEnum _cacheHasBattery;
    readCacheStatusEnum _readCacheStatus;
    cacheStateEnum _cacheState;
    uint32_t _cacheParityReadErrors;
    uint32_t _cacheParityWriteErrors;
    uint16_t _cacheReadPercent;
    uint16_t _cacheWritePercent;
    std::string _cacheSerialNumber;
    // 32 bits are enough for 4095 MiB, which is 4293918720 bytes, but 4096 MiB is 4294967296, one
    // more than the largest value the field can hold.
    uint32_t _cacheSizeInBytes;
    rebuildPriorityEnum _rebuildPriority;
    expandPriorityEnum _expandPriority;
    // Both port counts are wider than the 16-bit values their setters take, so their sum is exact
    // before getNumberOfSASPorts cuts it. For example, 40000 internal and 30000 external ports sum
    // to 70000, which is returned as 4464.
    uint32_t _numberOfSASInternalPorts;
    uint32_t _numberOfSASExternalPorts;
    uint32_t _numberOfSCSIBuses;
    cacheStatusEnum _cacheStatus;
    uint32_t _splitReadSize;
    uint32_t _splitWriteSize;
    // The three temperatures are signed, so a value below zero can be kept.
    int32_t _cacheModuleTemperature;
    int32_t _superCapTemperature;
    int32_t _controllerTemperature;
    bool _splitCacheSupported;
    uint32_t _cacheSizeTotal;
    std::string _driverName;
    std::string _driverVersion;
    Logger _logger;
    std::string _controllerOperationalStatusDescr;
    TesselonControllerPCIInfo _PCIInfo;
    std::vector<std::string> _ZKPorts;
    // States are packed from the front: the decoder writes one or two and leaves the remaining
    // entries at value 0. The position of an entry therefore has no fixed meaning, and a reader
    // has to look at the values.
    EncryptionStatusEnum _encryptionStatus[TESSELON_ENCRYPTION_STATES];
    EncryptSelfTestStatusEnum _encryptionSelfTestStatus;
    EncryptCSPNvramStatusEnum _encryptionCSPNvramStatus;
    EncryptCntlrPwdSetStatusEnum _encryptCntlrPwdSetStatus;
    EncryptCryptoOfficerPwdSetStatusEnum _encryptCryptoOfficerPwdSetStatus;
    EncryptedCntlrPwdAvailStatusEnum _encryptedCntlrPwdAvailStatus;
    EncryptFWLockStatusEnum _encryptFWLockStatus;
    UnencryptLDCreationPolicyEnum _unencryptLDCreationPolicy;
    EncryptLDCreationPolicyEnum _encryptLDCreationPolicy;
    cacheOperationalStatusEnum _cacheOperationalStatus;
    // 64 bits wide so that large caches fit: the most a 16-bit MiB count can express, 65535 MiB,
    // is 68718428160 bytes, far beyond a 32-bit field.
    uint64_t _extendedCacheSizeTotal;
    // The decoder raises this flag, the next one and the sanitize flag but does not clear them.
    // Clearing one takes an explicit call of its setter or a fresh record.
    bool _HBAModeSupported;
    bool _HBAModeEnabled;
    bool _sanitizeEraseSupported;
};
