// The BMC access and enclosure-manager command functions that alert
// forwarding imports, with the records they exchange.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// The BMC record filled by BMC_open; only the fields below are read.
struct BMC_RECORD {
    std::uint8_t reserved0[4];
    std::uint32_t manufacturerId;  // offset 4
    std::uint8_t reserved1[2];
    std::uint16_t productId;  // offset 10
    std::uint8_t reserved2[20];
    char systemGuid[64];  // offset 32, NUL-terminated
};
static_assert(offsetof(BMC_RECORD, manufacturerId) == 4);
static_assert(offsetof(BMC_RECORD, productId) == 10);
static_assert(offsetof(BMC_RECORD, systemGuid) == 32);
static_assert(sizeof(BMC_RECORD) == 96);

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

int BMC_open(BMC_RECORD *bmc, int a, int b);
char const *BMC_strerror(int error);
void BMC_close(BMC_RECORD *bmc);
int KRA_CLI_Exec(BMC_RECORD *bmc, KRA_CLI_REQUEST *request, std::uint8_t *responseCode,
                 KRA_CLI_BUFFER *out, KRA_CLI_BUFFER *err);
}
