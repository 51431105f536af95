// Test controls of the BMC and enclosure-manager stand-in: what BMC_open
// reports and what KRA_CLI_Exec answers, and what was asked of them.
#pragma once

#include <cstdint>
#include <string>

namespace kracli_standin {

struct Settings {
    int openResult = 0;
    std::uint32_t manufacturerId = 11;
    std::uint16_t productId = 0x1002;
    std::string systemGuid = "00000000-0000-0000-0000-000000000001";
    int execResult = 0;
    std::uint8_t responseCode = 0;
};

struct Calls {
    int opens = 0;
    int closes = 0;
    int execs = 0;
    std::string header;   // tag of the last request
    std::string command;  // command text of the last request
    std::uint32_t outSize = 0;
    std::uint32_t errSize = 0;
};

void configure(Settings const &settings);
Calls const &calls();
void reset();

}  // namespace kracli_standin
