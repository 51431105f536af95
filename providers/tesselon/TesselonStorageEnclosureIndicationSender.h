// The enclosure sender: alerts of class
// "NRX_TesselonStorageEnclosureIndication" about an enclosure's power
// supplies and fans. Built on its caller's stack for one or more sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>

namespace NRX {

class TesselonStorageEnclosureIndicationSender {
public:
    TesselonStorageEnclosureIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonStorageEnclosureIndicationSender() = default;
    TesselonStorageEnclosureIndicationSender(TesselonStorageEnclosureIndicationSender const &) =
        delete;
    TesselonStorageEnclosureIndicationSender &operator=(
        TesselonStorageEnclosureIndicationSender const &) = delete;

    // An event without a row is logged and not sent; neither a failed trap
    // nor a failed delivery reaches the caller. `boxNumber` counts from 0.
    void sendIndication(unsigned int eventId, std::string const &location,
                        std::string const &controllerLocation, std::string const &serialNumber,
                        std::string const &model, std::string const &manufacturer,
                        int controllerIndex, int boxNumber,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
