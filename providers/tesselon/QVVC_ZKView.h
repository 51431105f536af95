// What the five view classes of "root/cimv2" share: their logger, their
// object path, and finding a volume or disk again by its position in the
// controller's current list. A view holds no copy of controller data: it
// reads the controller afresh for every instance.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NRX::tesselon {

// The class every battery, volume and extent view names as its system's.
inline constexpr char viewSystemCreationClassName[] = "NRX_ComputerSystem";

// A copy of the provider's logger with ":" and the class name appended.
Logger viewLogger(Logger const &providerLogger, std::string const &className);

// An empty path of the class in the namespace, on this host.
CmpiCpp::CmpiObjectPath viewPath(std::string const &nameSpace, std::string const &className);

// A new instance at the path, with the framework's broker.
CmpiCpp::CmpiInstance viewInstance(CmpiCpp::CmpiObjectPath const &path);

// The keys of a battery, volume or extent view: its class, its DeviceID and
// this host's computer system; as a path, and as the instance's properties.
CmpiCpp::CmpiObjectPath deviceViewPath(std::string const &nameSpace, std::string const &className,
                                       std::string const &deviceId);
void addDeviceViewKeys(CmpiCpp::CmpiInstance &instance, std::string const &className,
                       std::string const &deviceId);

// Whole gigabytes of a disk or volume, as its element name shows them.
long long sizeInGB(std::uint64_t blocks, std::uint32_t blockSize);

}  // namespace NRX::tesselon
