// Outermost layer of every provider chain: logs each call the CIM server
// makes (entry, exit with the count delivered, and any CmpiStatus, which
// it rethrows unchanged) and forwards it to the layer below, which it owns.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "LoggedResults.h"
#include "ProviderCasts.h"
#include "ProviderChainOps.h"

namespace NRX {

class LoggedProvider : NRX_PROVIDER_CHAIN_BASES {
public:
    LoggedProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger, ProviderFactory factory);
    ~LoggedProvider() override;
    LoggedProvider(LoggedProvider const &) = delete;
    LoggedProvider &operator=(LoggedProvider const &) = delete;

    NRX_PROVIDER_CHAIN_OPERATIONS

private:
    Logger logger_;
    CmpiCpp::CmpiProvider *provider_ = nullptr;
};

}  // namespace NRX
