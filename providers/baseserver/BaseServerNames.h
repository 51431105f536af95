// Names of the base server provider, shared by its source files; each
// including file holds its own copy of these constants.
#pragma once

#include <string>

namespace NRX {

// The one provider name the plug-in answers to, and the namespace of every
// object it serves.
static std::string const BaseServerProviderName = "NRXBaseServer";
static std::string const BaseServerNameSpace = "root/qvq";
static std::string const BaseServerProvidersVersion = "03.12.00";

}  // namespace NRX
