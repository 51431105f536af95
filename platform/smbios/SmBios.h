// Stand-in for the maker's closed SMBIOS class library (libNRXSmBios), as
// the CIM framework, the storage-controller data library and the SMBIOS
// tools use it: scan() reads the host's SMBIOS image once through the
// tree's one table walker; the getters hand out decoded records that the
// SmBios object owns (valid until it is destroyed or scans again).
#pragma once

#include "Logger.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// SMBIOS type 0.
struct DmiBios {
    std::uint16_t handle = 0;
    std::string vendor;
    std::string version;
    std::string releaseDate;
    std::uint16_t startingSegment = 0;
    std::uint32_t romSizeKiB = 0;
    std::uint64_t characteristics = 0;
    std::uint8_t extCharacteristics1 = 0;
    std::uint8_t extCharacteristics2 = 0;
    // Non-zero on the maker's tenth server generation and newer: bit 0 of
    // the first BIOS-vendor-reserved characteristics byte (bit 32 of the
    // characteristics, record byte 14).
    std::uint8_t platformGenerationFlag = 0;
};

// SMBIOS type 1.
struct DmiSystem {
    std::uint16_t handle = 0;
    std::string manufacturer;
    std::string productName;
    std::string version;
    std::string serialNumber;
    std::string uuid;  // lower-case text, empty when the record has none
    std::uint8_t wakeupType = 0;
    std::string skuNumber;
    std::string family;
};

// SMBIOS type 4.
struct DmiProcessor {
    std::uint16_t handle = 0;
    std::string socketDesignation;
    std::uint8_t processorType = 0;
    std::uint8_t processorFamily = 0;
    std::string manufacturer;
    std::string version;
    std::uint16_t maxSpeed = 0;      // MHz
    std::uint16_t currentSpeed = 0;  // MHz
    std::uint8_t status = 0;         // the record's status byte
    std::uint8_t socketPopulated = 0;  // 1 when status bit 6 is set
    std::uint8_t coreCount = 0;
    std::uint8_t threadCount = 0;
};

// The maker's OEM type 195: server system id.
struct DmiQVQServerSystemId {
    std::uint16_t handle = 0;
    std::string serverSystemId;
};

// The maker's OEM I2C device record, handed out as the raw formatted area;
// its byte meanings belong to the readers.
struct DmiQVQI2CDeviceInfo {
    std::uint16_t handle = 0;
    std::vector<std::uint8_t> raw;  // formatted area, header included

    bool has(std::size_t off) const { return off < raw.size(); }
    // The byte at `off`, or 0 beyond the record.
    std::uint8_t byte(std::size_t off) const { return has(off) ? raw[off] : 0; }
};

class SmBios {
public:
    static constexpr int scanPass = 0;
    static constexpr int scanFail = 1;
    // OEM record types of the maker that this class decodes.
    static constexpr std::uint8_t kServerSystemIdType = 195;
    static constexpr std::uint8_t kI2CDeviceInfoType = 224;

    explicit SmBios(Logger &logger);
    ~SmBios();
    SmBios(const SmBios &) = delete;
    SmBios &operator=(const SmBios &) = delete;

    // Reads and decodes the host's SMBIOS image. scanPass when a table was
    // found (records past a damaged spot are dropped, and the damage is
    // logged); scanFail when the image cannot be read or holds no entry
    // point.
    int scan();

    // The first record of its type, or null.
    DmiBios *getDmiBios();
    DmiSystem *getDmiSystem();
    DmiQVQServerSystemId *getQVQServerSystemId();
    // Appends every record of the type in table order.
    void getProcessors(std::vector<DmiProcessor *> &out);
    void getQVQI2CDeviceInfo(std::vector<DmiQVQI2CDeviceInfo *> &out);

private:
    void clear();

    Logger logger_;
    std::vector<std::unique_ptr<DmiBios>> bios_;
    std::vector<std::unique_ptr<DmiSystem>> systems_;
    std::vector<std::unique_ptr<DmiProcessor>> processors_;
    std::vector<std::unique_ptr<DmiQVQServerSystemId>> serverIds_;
    std::vector<std::unique_ptr<DmiQVQI2CDeviceInfo>> i2cDevices_;
};
