// Stand-in for the maker's computer-system data library: the host's OS,
// firmware, identity, owner, solution, shutdown and POST data, read from a
// fixture file under KESTA_ROOT ("/var/lib/nrx-standin/computersystem.txt",
// one Key=Value a line, keys named after the getters: HostOSName,
// SystemUUID, PrimaryOwnerName, CanSystemBeReset, IsStormkite, ...; a
// missing key is a value the library does not have), and the host's LED
// records ("/var/lib/nrx-standin/computersystem-leds.txt", one record a
// line: its type and state as numbers, "-" for one it lacks), and the
// chassis records of the multi-partition platform's blades
// ("/var/lib/nrx-standin/computersystem-blades.txt", one record per blade,
// each begun by a heading line in square brackets and holding
// "Key = Value" lines named after the record's getters:
// ChassisProductName, Manufacturer, ChassisOEMInformation, ...).
// Every getter returns 0 when it filled its argument.
#pragma once

#include "Logger.h"

#include <map>
#include <string>
#include <vector>

// The enumerations have a fixed underlying type: a source may deliver a
// number none of their names stands for.
enum operatingSystemEnum : int {
    OS_UNKNOWN = 0,
    OS_VMWARE_ESXI = 1,
    OS_VMWARE_ESX = 2,
};

// Why the server went down last time.
enum shutdownCauseEnum : int {
    SHUTDOWN_CAUSE_NONE = 0,
    SHUTDOWN_CAUSE_ASR_REBOOT = 1,
    SHUTDOWN_CAUSE_THERMAL = 2,
    SHUTDOWN_CAUSE_FAN_FAILURE = 3,
    SHUTDOWN_CAUSE_VRM_FAILURE = 4,
};

enum computerSystemLedTypeEnum : int {
    CS_LED_TYPE_UNKNOWN = 0,
    CS_LED_TYPE_UID = 1,
    CS_LED_TYPE_HEALTH = 2,
    CS_LED_TYPE_POWER = 3,
    CS_LED_TYPE_LOCATOR = 4,
};

enum computerSystemLedStateEnum : int {
    CS_LED_STATE_UNKNOWN = 0,
    CS_LED_STATE_ON = 1,
    CS_LED_STATE_OFF = 2,
    CS_LED_STATE_BLINKING = 3,
};

// What the data library tells of the server's TPM; the number is passed on
// unchanged.
enum TPMStatusEnum : int {
    TPM_STATUS_UNKNOWN = 0,
    TPM_STATUS_NOT_PRESENT = 1,
    TPM_STATUS_PRESENT_DISABLED = 2,
    TPM_STATUS_PRESENT_ENABLED = 3,
};

class ComputerSystemMRADataObject {
public:
    explicit ComputerSystemMRADataObject(Logger &logger);

    int getOSType(operatingSystemEnum &out) const;
    int getHostOSName(std::string &out) const;
    int getHostOSVersion(std::string &out) const;
    int getHostOSDescription(std::string &out) const;
    int getHostOSCaption(std::string &out) const;
    int getOtherTypeDescription(std::string &out) const;
    int getLastBootUpTime(long &out) const;
    int getBiosVersion(std::string &out) const;
    int getSystemSerialNumber(std::string &out) const;
    int getSystemVirtualSerialNumber(std::string &out) const;
    int getSystemProductID(std::string &out) const;
    int getSystemProductName(std::string &out) const;
    int getSystemUUID(std::string &out) const;
    int getSystemVirtualUUID(std::string &out) const;
    int getSystemMACAddress(std::string &out) const;
    int getSystemCorrelatableId(std::string &out) const;
    int getSolutionName(std::string &out) const;
    int getIncludedInSolution(bool &out) const;
    int getSystemAssetTag(std::string &out) const;
    int getManufacturer(std::string &out) const;
    int getSystemHWVersion(std::string &out) const;
    int getSystemSKUNumber(std::string &out) const;
    int getTPMStatus(TPMStatusEnum &out) const;
    // The SMBIOS chassis type, as its number (key ChassisType) and as its
    // text (key ChassisTypeText).
    int getChassisType(int &out) const;
    int getChassisType(std::string &out) const;

    int getPrimaryOwnerName(std::string &out) const;
    int getPrimaryOwnerContact(std::string &out) const;
    int getPrimaryOwnerPager(std::string &out) const;
    int getSecondaryOwnerName(std::string &out) const;
    int getSecondaryOwnerContact(std::string &out) const;
    int getSecondaryOwnerPager(std::string &out) const;

    int canSystemBeReset(bool &out) const;
    // True on the multi-partition platform.
    int get_isStormkite(bool &out) const;
    int getPartitionNumber(std::string &out) const;

    int getShutdownCause(shutdownCauseEnum &out) const;
    int getPostErrOccurred(bool &out) const;
    // One code and one text per POST error of the last start.
    int getPostErrorCodes(std::vector<unsigned char> &out) const;
    int getPostErrorMessages(std::vector<std::string> &out) const;
    // The CPLD version texts, and whether they include the backplane's.
    int getCPLDFirmwareVersion(std::vector<std::string> &versions, bool &backplane) const;

    // What the provider learnt from the hypervisor itself; the data
    // source does not overwrite these.
    void setLastBootUpTime(long seconds);
    void setHostOSCaption(std::string const &caption);

    // Filled by the data source.
    void set(std::string const &key, std::string const &value) { values_[key] = value; }
    void replaceAll(std::map<std::string, std::string> values) { values_ = std::move(values); }

private:
    int text(char const *key, std::string &out) const;
    int flag(char const *key, bool &out) const;
    template <class T>
    int whole(char const *key, T &out, long long lo, long long hi) const;
    int list(char const *key, std::vector<std::string> &out) const;

    Logger logger_;
    std::map<std::string, std::string> values_;   // from the data source
    std::map<std::string, std::string> learnt_;   // from the setters
};

// One blade's chassis record on the multi-partition platform; a record
// nobody filled has no value at all.
class ComputerSystemChassisMRADataObject {
public:
    explicit ComputerSystemChassisMRADataObject(Logger &logger);

    int getChassisProductName(std::string &out) const;
    int getManufacturer(std::string &out) const;
    int getChassisSerialNumber(std::string &out) const;
    int getChassisSKUNumber(std::string &out) const;
    int getChassisVersion(std::string &out) const;
    // The blade's OEM information word; its top byte is the bay number.
    int getChassisOEMInformation(unsigned int &out) const;
    int getChassisType(int &out) const;

    // Filled by the data source.
    void replaceAll(std::map<std::string, std::string> values) { values_ = std::move(values); }

private:
    int text(char const *key, std::string &out) const;

    Logger logger_;
    std::map<std::string, std::string> values_;
};

class ComputerSystemMRA {
public:
    ComputerSystemMRA() = default;
    virtual ~ComputerSystemMRA();
    ComputerSystemMRA(ComputerSystemMRA const &) = delete;
    ComputerSystemMRA &operator=(ComputerSystemMRA const &) = delete;

    // Fills `data`; 0 on success. The request code selects what is read
    // (0 everything for alerts, 1 the identity); both read the same file.
    virtual int getFirstData(int request, ComputerSystemMRADataObject &data) = 0;
    // Reads the source afresh into `data` (which keeps its values when the
    // source cannot be read); 0 on success.
    virtual int refreshData(ComputerSystemMRADataObject &data) = 0;
    // Fill `blade` with the first or the next blade's chassis record (read
    // afresh by the first); 0 while one was given.
    virtual int getFirstBladeData(bool refresh, ComputerSystemChassisMRADataObject &blade) = 0;
    virtual int getNextBladeData(bool refresh, ComputerSystemChassisMRADataObject &blade) = 0;
};

// A data source, or null when the host offers none. The caller deletes it.
ComputerSystemMRA *computerSystemMRAFactory(Logger &logger);

class ComputerSystemMRALedDataObject {
public:
    explicit ComputerSystemMRALedDataObject(Logger &logger);

    int getComputerSystemLedType(computerSystemLedTypeEnum &out) const;
    int getComputerSystemLedState(computerSystemLedStateEnum &out) const;

    // Filled by the LED source; a negative value is one the record lacks.
    void setRecord(int type, int state)
    {
        type_ = type;
        state_ = state;
    }

private:
    Logger logger_;
    int type_ = -1;
    int state_ = -1;
};

// The host's LED records, in order.
class ComputerSystemLedMRA {
public:
    ComputerSystemLedMRA() = default;
    virtual ~ComputerSystemLedMRA();
    ComputerSystemLedMRA(ComputerSystemLedMRA const &) = delete;
    ComputerSystemLedMRA &operator=(ComputerSystemLedMRA const &) = delete;

    // Fill `data` with the first or the next record; 0 while one was given.
    virtual int getFirstData(bool refresh, ComputerSystemMRALedDataObject &data) = 0;
    virtual int getNextData(bool refresh, ComputerSystemMRALedDataObject &data) = 0;
};

// The LED source, or null when the host offers none. The caller deletes it.
ComputerSystemLedMRA *computerSystemLedMRAFactory(Logger &logger);
