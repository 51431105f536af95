// Test controls of the BMC and enclosure-manager stand-in: what BMC_open
// reports, which sensors it lists and how they read, what KRA_CLI_Exec
// answers, and what was asked of them.
//
// Another process's BMC (the CIM server's, say) takes its sensors and
// failures from the fixture file "/fixture/kracli/sensors.conf" (under
// KESTA_ROOT), read on every BMC_open and BMC_sensor_read, one statement per
// line ("#" starts a comment; numbers decimal or 0x hexadecimal):
//   sensor <number> <type> <reading type> <states> [name]
//   open-fail <code>
//   read-fail <code>
// Its sensors follow those of the settings in the list; its failures apply
// where the settings have none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kracli_standin {

struct Sensor {
    std::uint8_t number = 0;
    std::uint8_t sensorType = 0;
    std::uint8_t readingType = 0;
    std::uint16_t states = 0;
    std::string name;
};

struct Settings {
    int openResult = 0;
    std::vector<Sensor> sensors;
    int sensorReadResult = 0;
    std::uint32_t manufacturerId = 11;
    std::uint16_t productId = 0x1002;
    std::string systemGuid = "00000000-0000-0000-0000-000000000001";
    int execResult = 0;
    std::uint8_t responseCode = 0;
};

struct Calls {
    int opens = 0;
    int closes = 0;
    int sensorReads = 0;
    int openFlags = 0;  // of the last BMC_open
    int execs = 0;
    std::string header;   // tag of the last request
    std::string command;  // command text of the last request
    std::vector<std::string> commands;  // command text of every request, in order
    std::uint32_t outSize = 0;
    std::uint32_t errSize = 0;
};

void configure(Settings const &settings);
Calls calls();
void reset();

}  // namespace kracli_standin
