// The BMC access and enclosure-manager command functions that alert
// forwarding and the storage library's battery probe import, with the
// records they exchange.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One sensor of the BMC's sensor list.
struct BMC_SENSOR {
    std::uint8_t number;       // sensor number
    std::uint8_t sensorType;   // 0x29 battery
    std::uint8_t readingType;  // event/reading type: 0x6F sensor-specific
    std::uint8_t reserved;
    char name[16];             // NUL-terminated
};
static_assert(sizeof(BMC_SENSOR) == 20);
static_assert(offsetof(BMC_SENSOR, sensorType) == 1 && offsetof(BMC_SENSOR, readingType) == 2);

// A sensor reading: for sensor-specific sensors, bit n of `states` is set
// while state offset n is asserted (battery: 0 low, 1 failed, 2 present).
struct BMC_SENSOR_READING {
    std::uint8_t value;   // raw reading
    std::uint8_t flags;   // bit 0: the reading is valid
    std::uint16_t states;
};
static_assert(sizeof(BMC_SENSOR_READING) == 4 && offsetof(BMC_SENSOR_READING, states) == 2);

inline constexpr int BMC_MAX_SENSORS = 32;

// The BMC record filled by BMC_open; only the fields below are read.
struct BMC_RECORD {
    std::uint8_t reserved0[4];
    std::uint32_t manufacturerId;  // offset 4
    std::uint8_t reserved1[2];
    std::uint16_t productId;  // offset 10
    std::uint8_t reserved2[20];
    char systemGuid[64];  // offset 32, NUL-terminated
    std::uint32_t sensorCount;  // offset 96: entries of `sensors` in use
    BMC_SENSOR sensors[BMC_MAX_SENSORS];  // offset 100: the sensor list, in order
};
static_assert(offsetof(BMC_RECORD, manufacturerId) == 4);
static_assert(offsetof(BMC_RECORD, productId) == 10);
static_assert(offsetof(BMC_RECORD, systemGuid) == 32);
static_assert(offsetof(BMC_RECORD, sensorCount) == 96);
static_assert(offsetof(BMC_RECORD, sensors) == 100);
static_assert(sizeof(BMC_RECORD) == 740);

// The request handed to the enclosure manager.
struct KRA_CLI_REQUEST {
    char header[240];    // "MPEventGen" and zeros
    char command[8000];  // NUL-terminated command text
    char tail[256];      // zeros
};
static_assert(offsetof(KRA_CLI_REQUEST, command) == 240);
static_assert(offsetof(KRA_CLI_REQUEST, tail) == 8240);
static_assert(sizeof(KRA_CLI_REQUEST) == 8496);

// A buffer descriptor: its size, then the buffer.
struct KRA_CLI_BUFFER {
    std::uint32_t size;
    char *buffer;
};

// 0 and the record filled, or an error for BMC_strerror. `host` null: the
// local BMC; `flags` are passed through.
int BMC_open(BMC_RECORD *bmc, char const *host, int flags);
char const *BMC_strerror(int error);
void BMC_close(BMC_RECORD *bmc);
// Reads one sensor of the record's list; 0, or an error for BMC_strerror.
int BMC_sensor_read(BMC_RECORD *bmc, BMC_SENSOR const *sensor, BMC_SENSOR_READING *reading);
int KRA_CLI_Exec(BMC_RECORD *bmc, KRA_CLI_REQUEST *request, std::uint8_t *responseCode,
                 KRA_CLI_BUFFER *out, KRA_CLI_BUFFER *err);
}
