// The array sender: alerts of class "NRX_TesselonIndication" about a
// controller's battery, cache and encryption, and the worker's heartbeat
// (event 100). Built on its caller's stack for one or more sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>

namespace NRX {

class TesselonIndicationSender {
public:
    TesselonIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonIndicationSender() = default;
    TesselonIndicationSender(TesselonIndicationSender const &) = delete;
    TesselonIndicationSender &operator=(TesselonIndicationSender const &) = delete;

    // An event without a row is logged and not sent; neither a failed trap
    // nor a failed delivery reaches the caller. `cacheState` picks the
    // accelerator error code of the cache traps; `cacheSizeTotal` is in bytes.
    void sendIndication(unsigned int eventId, int controllerIndex, unsigned short cacheState,
                        std::string const &firmwareVersion, std::string const &location,
                        std::string const &manufacturer, std::string const &serialNumber,
                        std::string const &model, std::string const &failureDescription,
                        unsigned int cacheSizeTotal, std::string const &cacheSerialNumber,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
