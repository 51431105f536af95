// The plug-in's front door: the four CMPI factory functions, the registry
// that hands out one provider per name, and the factories that build the
// wrapper chain around the base server provider:
//   LoggedProvider -> AutostartDecorator -> [PerfmonDecorator] -> provider
#include "AutoMutex.h"
#include "AutostartDecorator.h"
#include "BaseServerNames.h"
#include "LoggedProvider.h"
#include "NRXBaseServerProvider.h"
#include "NRXUtil.h"
#include "NRX_AutoStartBaseServer.h"
#include "PerfmonDecorator.h"

#include <cctype>
#include <exception>
#include <map>
#include <memory>
#include <pthread.h>
#include <string>

namespace {

using CmpiCpp::CmpiBroker;
using CmpiCpp::CmpiProvider;

pthread_mutex_t registryMutex = PTHREAD_MUTEX_INITIALIZER;

// Name -> provider. Providers live as long as the process: the registry
// never drops one, so the map is never destroyed either.
std::map<std::string, CmpiProvider *> &registry()
{
    static auto *providers = new std::map<std::string, CmpiProvider *>;
    return *providers;
}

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

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One provider per name as a CIM name (case ignored), made on first use.
CmpiProvider *getProviderForName(CMPIBroker const *broker, CMPIContext const *ctx,
                                 char const *name)
{
    std::map<std::string, CmpiProvider *> &providers = registry();
    CmpiProvider *provider = nullptr;
    {
        NRX::AutoMutex lock(&registryMutex);
        std::string key = lower(name);
        auto found = providers.find(key);
        if (found != providers.end()) {
            provider = found->second;
        } else {
            std::unique_ptr<CmpiProvider> made(createProviderForName(broker, ctx, name));
            if (!made)
                return nullptr;
            providers.emplace(key, made.get());
            provider = made.release();
        }
    }
    provider->incRefcount();
    return provider;
}

template <class Kind, class MI>
MI *exportedMI(char const *exportName, CMPIBroker const *broker, CMPIContext const *ctx,
               char const *name, MI *(Kind::*table)())
{
    if (!name)
        return nullptr;
    Logger logger(name);
    try {
        CmpiProvider *provider = getProviderForName(broker, ctx, name);
        Kind *kind = provider ? dynamic_cast<Kind *>(provider) : nullptr;
        return kind ? (kind->*table)() : nullptr;
    } catch (CmpiCpp::CmpiStatus const &s) {
        logger.error("%s: %s constructor threw CmpiStatus exception: %s", exportName, name,
                     s.str().c_str());
    } catch (std::exception const &e) {
        logger.error("%s: %s constructor threw std::exception: %s", exportName, name, e.what());
    } catch (...) {
        logger.error("%s: %s constructor threw unknown exception", exportName, name);
    }
    return nullptr;
}

}  // namespace

extern "C" {

CMPIInstanceMI *
_Generic_Create_InstanceMI(CMPIBroker const *broker, CMPIContext const *ctx, char const *name,
                           CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiInstanceProvider>("_Generic_Create_InstanceMI", broker, ctx,
                                                     name,
                                                     &CmpiCpp::CmpiInstanceProvider::getInstanceMI);
}

CMPIAssociationMI *
_Generic_Create_AssociationMI(CMPIBroker const *broker, CMPIContext const *ctx, char const *name,
                              CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiAssociationProvider>(
        "_Generic_Create_AssociationMI", broker, ctx, name,
        &CmpiCpp::CmpiAssociationProvider::getAssociationMI);
}

CMPIMethodMI *
_Generic_Create_MethodMI(CMPIBroker const *broker, CMPIContext const *ctx, char const *name,
                         CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiMethodProvider>("_Generic_Create_MethodMI", broker, ctx, name,
                                                   &CmpiCpp::CmpiMethodProvider::getMethodMI);
}

CMPIIndicationMI *
_Generic_Create_IndicationMI(CMPIBroker const *broker, CMPIContext const *ctx, char const *name,
                             CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiIndicationProvider>(
        "_Generic_Create_IndicationMI", broker, ctx, name,
        &CmpiCpp::CmpiIndicationProvider::getIndicationMI);
}

}  // extern "C"
