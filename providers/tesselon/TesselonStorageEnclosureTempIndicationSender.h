// The temperature sender: alerts of class
// "NRX_TesselonStorageEnclosureTempIndication" about an enclosure's
// temperature. Built on its caller's stack for one or more sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>

namespace NRX {

class TesselonStorageEnclosureTempIndicationSender {
public:
    TesselonStorageEnclosureTempIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonStorageEnclosureTempIndicationSender() = default;
    TesselonStorageEnclosureTempIndicationSender(
        TesselonStorageEnclosureTempIndicationSender const &) = delete;
    TesselonStorageEnclosureTempIndicationSender &operator=(
        TesselonStorageEnclosureTempIndicationSender const &) = delete;

    // An event without a row is logged and not sent; neither a failed trap
    // nor a failed delivery reaches the caller. `boxNumber` counts from 0.
    void sendIndication(unsigned int eventId, std::string const &location,
                        std::string const &serialNumber, std::string const &model,
                        int controllerIndex, int boxNumber,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
