// Names shared by every source file of the framework and both providers.
// Each including file holds its own copy of these constants.
#pragma once

#include <string>

namespace NRX {

static std::string const ComputerSystemClassName = "NRX_ComputerSystem";
static std::string const FCHBAComputerSystemClassName = "NRX_FCHBAComputerSystem";
static std::string const PCIDeviceClassName = "NRX_PCIDevice";
static std::string const ComputerSystemChassisClassName = "NRX_ComputerSystemChassis";
static std::string const PerformWorkMethodName = "PerformWork";
static std::string const DataStoreDirectory = "/etc/cim/";

}  // namespace NRX
