// The volume sender: alerts of class "NRX_TesselonStorageVolumeIndication"
// about a logical drive's status. Built on its caller's stack for one or
// more sends.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "TesselonAlert.h"

#include <string>
#include <vector>

namespace NRX {

class TesselonStorageVolumeIndicationSender {
public:
    TesselonStorageVolumeIndicationSender(Logger &logger, std::string const &nameSpace);
    ~TesselonStorageVolumeIndicationSender() = default;
    TesselonStorageVolumeIndicationSender(TesselonStorageVolumeIndicationSender const &) = delete;
    TesselonStorageVolumeIndicationSender &operator=(
        TesselonStorageVolumeIndicationSender const &) = delete;

    // An event without a row is logged and not sent; neither a failed trap
    // nor a failed delivery reaches the caller. `logicalDriveNumber` counts
    // from 0; `volumeStatus` is the drive's raw status code; the two lists
    // hold CIM operational-status codes.
    void sendIndication(unsigned int eventId, std::string const &location, int controllerIndex,
                        int logicalDriveNumber, unsigned int volumeStatus,
                        std::vector<unsigned int> const &previousStatus,
                        std::vector<unsigned int> const &currentStatus,
                        std::string const &failureDescription,
                        std::string const &alertingElementPath, CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore core_;
};

}  // namespace NRX
