// The first step of the storage provider's worker pass: the heartbeat
// indication (event 100 of the array sender), sent only while indications
// and heartbeats are both on. The worker runs it before it takes the
// provider mutex; an exception of the send reaches the worker unchanged.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"

namespace NRX::tesselon {

// `logger` is the worker's own; the sender logs under its own source.
void sendHeartbeat(Logger &logger, bool indicationsEnabled, bool heartbeatEnabled,
                   CmpiCpp::CmpiContext const &ctx);

}  // namespace NRX::tesselon
