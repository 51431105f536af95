// Second layer of a provider chain: answers requests about the provider's
// autostart instance itself and builds the provider, once, on the first
// request that needs it.
#pragma once

#include "CmpiCpp.h"
#include "CmpiManagedInstance.h"
#include "Logger.h"
#include "ProviderCasts.h"
#include "ProviderChainOps.h"

#include <atomic>
#include <pthread.h>

namespace NRX {

class AutostartDecorator : NRX_PROVIDER_CHAIN_BASES {
public:
    AutostartDecorator(CmpiCpp::CmpiBroker const &broker, Logger &logger,
                       CmpiManagedInstance *autostartInstance, ProviderFactory factory);
    ~AutostartDecorator() override;
    AutostartDecorator(AutostartDecorator const &) = delete;
    AutostartDecorator &operator=(AutostartDecorator const &) = delete;

    NRX_PROVIDER_CHAIN_OPERATIONS

private:
    void _startProvider();
    CmpiCpp::CmpiInstanceProvider *_asInstanceProvider();
    CmpiCpp::CmpiAssociationProvider *_asAssociationProvider();
    CmpiCpp::CmpiMethodProvider *_asMethodProvider();
    CmpiCpp::CmpiIndicationProvider *_asIndicationProvider();

    CmpiCpp::CmpiBroker broker_;
    Logger logger_;
    CmpiManagedInstance *autostart_;
    ProviderFactory factory_;
    pthread_mutex_t startMutex_;
    std::atomic<CmpiCpp::CmpiProvider *> provider_{nullptr};
};

}  // namespace NRX
