// The disk sender: alerts of class "NRX_TesselonDiskDriveIndication" about a
// physical drive's status and SSD wear. Built on its caller's stack for one
// or more sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>

namespace NRX {

class TesselonDiskDriveIndicationSender {
public:
    TesselonDiskDriveIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonDiskDriveIndicationSender() = default;
    TesselonDiskDriveIndicationSender(TesselonDiskDriveIndicationSender const &) = delete;
    TesselonDiskDriveIndicationSender &operator=(TesselonDiskDriveIndicationSender const &) =
        delete;

    // An event without a row is logged and not sent, and two states send
    // nothing (event 1 with drive state 0x8003; event 5 with reported status
    // 0x8003 and drive state 1); neither a failed trap nor a failed delivery
    // reaches the caller. `reportedStatus` is the status that raised the
    // event (the wear status for the wear events); `driveIndex` is the box
    // number times 65536 plus the bay.
    void sendIndication(unsigned int eventId, unsigned short driveState,
                        unsigned short reportedStatus, std::string const &firmwareVersion,
                        std::string const &location, std::string const &physicalLocation,
                        std::string const &controllerLocation, std::string const &serialNumber,
                        std::string const &model, int controllerIndex, int driveIndex,
                        unsigned short interfaceType, unsigned short lastFailureReason,
                        int boxNumber, std::string const &lastFailureReasonText,
                        std::string const &failureDescription,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
