/*
 * Builds a sender for this one call and passes zeros and a shared empty string for the device
 * details, as a heartbeat describes no device.
 */
#include "TesselonHeartbeat.h"

#include "TesselonIndicationSender.h"

namespace NRX::tesselon {

void sendHeartbeat(Logger &logger, bool indicationsEnabled, bool heartbeatEnabled,
                   CmpiCpp::CmpiContext const &ctx)
{
    if (!indicationsEnabled || !heartbeatEnabled)
        return;
    logger.info("Send heartbeat indication");
    std::string const none;
    TesselonIndicationSender sender(logger, "root/qvq");
    sender.sendIndication(100, 0, 0, none, none, none, none, none, none, 0, none, none, ctx);
}

}  // namespace NRX::tesselon
