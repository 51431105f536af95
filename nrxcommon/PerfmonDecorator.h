// Optional third layer of a provider chain: times the provider's
// construction, destruction and every call, one line per measurement.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "ProviderCasts.h"
#include "ProviderChainOps.h"

#include <sys/time.h>

namespace NRX {

class PerfmonDecorator : NRX_PROVIDER_CHAIN_BASES {
public:
    PerfmonDecorator(CmpiCpp::CmpiBroker const &broker, Logger &logger, ProviderFactory factory);
    ~PerfmonDecorator() override;
    PerfmonDecorator(PerfmonDecorator const &) = delete;
    PerfmonDecorator &operator=(PerfmonDecorator const &) = delete;

    NRX_PROVIDER_CHAIN_OPERATIONS

    void _logTimeTaken(std::string const &name, timeval *start, timeval *end);

private:
    template <class Fn>
    auto timed(char const *name, Fn &&fn) -> decltype(fn());

    CmpiCpp::CmpiBroker broker_;
    Logger logger_;
    CmpiCpp::CmpiProvider *provider_ = nullptr;
};

}  // namespace NRX
