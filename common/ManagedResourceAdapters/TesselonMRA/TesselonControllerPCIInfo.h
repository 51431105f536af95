// PCI identification of a controller as its PCI-information reply gives it.
#pragma once

#include <cstdint>

struct TesselonControllerPCIInfo {
    uint32_t word;  // first word of the reply; names the device to the legacy driver query
    uint32_t segment;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
};
