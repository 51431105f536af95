// The plug-in's front door: the four CMPI factory functions, the registry
// that hands out one provider chain per provider name, and the factories
// that build the chain around the storage provider:
//   LoggedProvider -> AutostartDecorator -> [PerfmonDecorator] -> provider
// Only the storage provider's own construction waits for the first request
// the autostart decorator cannot answer itself.
#include "AutostartDecorator.h"
#include "LoggedProvider.h"
#include "NRXTesselonProvider.h"
#include "NRXUtil.h"
#include "NRX_AutoStartTesselon.h"
#include "PerfmonDecorator.h"
#include "ProviderEntry.h"
#include "TesselonNames.h"

#include <memory>

namespace {

using CmpiCpp::CmpiBroker;
using CmpiCpp::CmpiProvider;

CmpiProvider *makeStorageProvider(CmpiBroker const &broker, Logger &logger)
{
    return new NRX::NRXTesselonProvider(broker, logger);
}

CmpiProvider *makePerfmonProvider(CmpiBroker const &broker, Logger &logger)
{
    return new NRX::PerfmonDecorator(broker, logger, makeStorageProvider);
}

CmpiProvider *makeAutostartProvider(CmpiBroker const &broker, Logger &logger)
{
    auto autostart = std::make_unique<NRX::NRX_AutoStartTesselon>(logger, NRX::TesselonNameSpace);
    bool const timed = NRX::NRXUtil::PerfmonEnabled();
    auto *decorator = new NRX::AutostartDecorator(
        broker, logger, autostart.get(), timed ? makePerfmonProvider : makeStorageProvider);
    autostart.release();  // the decorator owns it now
    return decorator;
}

CmpiProvider *createProviderForName(CMPIBroker const *broker, CMPIContext const *, char const *name)
{
    if (!(CmpiCpp::CmpiName(NRX::TesselonProviderName) == CmpiCpp::CmpiName(name)))
        return nullptr;
    static Logger entryLogger(name);  // every layer keeps a copy
    return new NRX::LoggedProvider(CmpiBroker(broker), entryLogger, makeAutostartProvider);
}

// One chain per provider name, for every spelling of it; never destroyed.
NRX::ProviderRegistry &registry()
{
    static auto *providers = new NRX::ProviderRegistry(createProviderForName);
    return *providers;
}

}  // namespace

NRX_PROVIDER_ENTRY_POINTS(registry)
