// Turns an event of the base server provider into an alert indication of
// class "NRX_BaseServerIndication": built from the alert text table, offered
// to the blade enclosure manager, mirrored as a trap to the management
// processor where the event has one, then delivered to the CIM server.
// A sender lives for one worker run or one cleanup, on one thread.
#pragma once

#include "AlertSender.h"
#include "CmpiCpp.h"
#include "Logger.h"

#include <ctime>
#include <string>
#include <vector>

namespace NRX {

// When the hypervisor last booted; the worker sets it before it sends the
// boot event, whose EventTime it is.
extern time_t hypervisorBootTime;

class BaseServerIndicationSender {
public:
    BaseServerIndicationSender(Logger &logger, std::string const &nameSpace);
    ~BaseServerIndicationSender() = default;
    BaseServerIndicationSender(BaseServerIndicationSender const &) = delete;
    BaseServerIndicationSender &operator=(BaseServerIndicationSender const &) = delete;

    // An event without a row in the alert table is logged and not sent;
    // neither a failed trap nor a failed delivery reaches the caller.
    void sendBaseServerIndication(int eventId, std::string const &alertingElement,
                                  std::vector<unsigned char> const &postErrorCodes,
                                  std::vector<std::string> const &postErrorMessages,
                                  CmpiCpp::CmpiContext const &ctx);

private:
    AlertSenderCore _core;
};

}  // namespace NRX
