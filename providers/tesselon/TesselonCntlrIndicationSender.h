// The controller sender: alerts of class "NRX_TesselonCntlrIndication" about
// a controller's own status. Built on its caller's stack for one or more
// sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>

namespace NRX {

class TesselonCntlrIndicationSender {
public:
    TesselonCntlrIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonCntlrIndicationSender() = default;
    TesselonCntlrIndicationSender(TesselonCntlrIndicationSender const &) = delete;
    TesselonCntlrIndicationSender &operator=(TesselonCntlrIndicationSender const &) = delete;

    // An event without a row is logged and not sent; neither a failed trap
    // nor a failed delivery reaches the caller. `slot` is the controller's
    // slot as its trap tells it; `cacheSizeTotal` is in bytes.
    void sendIndication(unsigned int eventId, int controllerIndex, int slot,
                        std::string const &firmwareVersion, std::string const &location,
                        std::string const &manufacturer, std::string const &serialNumber,
                        std::string const &model, std::string const &failureDescription,
                        unsigned int cacheSizeTotal, std::string const &cacheSerialNumber,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
