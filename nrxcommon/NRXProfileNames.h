// Names shared by the utilities and the registered-profile tables.
#pragma once

#include <string>

namespace NRX {

static std::string const RegisteredOrganizationName = "QV DUZU RI";
static std::string const EmptyString = "";
static std::string const CIMNameSpace = "root/qvq";
static std::string const RegisteredProfileClassName = "NRX_RegisteredProfile";

}  // namespace NRX
