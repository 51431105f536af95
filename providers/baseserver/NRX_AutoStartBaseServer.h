// The provider's autostart record: the one NRX_AutoStartBaseServer
// instance, which tells the CIM server the provider's name and in which
// namespace and at which period to call its worker method. It exists
// before the provider itself; the autostart decorator answers for it.
#pragma once

#include "BaseServerObject.h"

namespace NRX {

class NRX_AutoStartBaseServer : public BaseServerInstance {
public:
    NRX_AutoStartBaseServer(Logger &logger, std::string const &nameSpace);

    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;

private:
    std::string _startedHostName;  // the host's name when the provider loaded
};

}  // namespace NRX
