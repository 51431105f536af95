// The plug-in's front door: the four CMPI factory functions, the registry
// that hands out one provider per name, and the factories that build the
// wrapper chain around the base server provider:
//   LoggedProvider -> AutostartDecorator -> [PerfmonDecorator] -> provider
#include "AutostartDecorator.h"
#include "BaseServerNames.h"
#include "LoggedProvider.h"
#include "NRXBaseServerProvider.h"
#include "NRXUtil.h"
#include "NRX_AutoStartBaseServer.h"
#include "PerfmonDecorator.h"
#include "ProviderEntry.h"

#include <memory>

namespace {

using CmpiCpp::CmpiBroker;
using CmpiCpp::CmpiProvider;

// The logger of the chain; made on the first accepted name. Guarded by the
// registry mutex.
std::unique_ptr<Logger> providerLogger;

CmpiProvider *makeBaseServerProvider(CmpiBroker const &broker, Logger &logger)
{
    return new NRX::NRXBaseServerProvider(broker, logger);
}

CmpiProvider *makePerfmonProvider(CmpiBroker const &broker, Logger &logger)
{
    return new NRX::PerfmonDecorator(broker, logger, makeBaseServerProvider);
}

CmpiProvider *makeAutostartProvider(CmpiBroker const &broker, Logger &logger)
{
    std::unique_ptr<NRX::NRX_AutoStartBaseServer> autostart(
        new NRX::NRX_AutoStartBaseServer(logger, NRX::BaseServerNameSpace));
    bool timed = NRX::NRXUtil::PerfmonEnabled();
    auto *decorator = new NRX::AutostartDecorator(broker, logger, autostart.get(),
                                                  timed ? makePerfmonProvider
                                                        : makeBaseServerProvider);
    autostart.release();  // the decorator owns it now
    return decorator;
}

CmpiProvider *createProviderForName(CMPIBroker const *broker, CMPIContext const *,
                                    char const *name)
{
    if (!(CmpiCpp::CmpiName(name) == CmpiCpp::CmpiName(NRX::BaseServerProviderName)))
        return nullptr;
    if (!providerLogger)
        providerLogger = std::make_unique<Logger>(name);
    return new NRX::LoggedProvider(CmpiBroker(broker), *providerLogger, makeAutostartProvider);
}

// One chain per provider name, for every spelling of it; never destroyed.
NRX::ProviderRegistry &registry()
{
    static auto *providers = new NRX::ProviderRegistry(createProviderForName);
    return *providers;
}

}  // namespace

NRX_PROVIDER_ENTRY_POINTS(registry)
