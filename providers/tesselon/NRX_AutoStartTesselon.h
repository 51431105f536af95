// The storage provider's autostart record: the one NRX_AutoStartTesselon
// instance, which tells the CIM server the provider's name and in which
// namespace and at which period to call its worker method. It exists before
// the provider itself; the autostart decorator answers for it.
#pragma once

#include "CmpiManagedInstance.h"
#include "Logger.h"

#include <string>

namespace NRX {

class NRX_AutoStartTesselon : public CmpiManagedInstance {
public:
    NRX_AutoStartTesselon(Logger &logger, std::string const &nameSpace);
    ~NRX_AutoStartTesselon() override;

    // On the host's name at the time of asking.
    CmpiCpp::CmpiObjectPath getPath() override;
    CmpiCpp::CmpiInstance getInstance() override;
    CmpiCpp::CmpiName getClassName() override;

private:
    std::string _nameSpace;
    Logger _logger;
    std::string _startedHostName;  // the host's name when the chain was built
};

}  // namespace NRX
