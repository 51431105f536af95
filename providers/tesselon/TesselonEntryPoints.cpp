// The plug-in's front door: the four CMPI factory functions, the registry
// that hands out one provider chain per provider name, and the factories
// that build the chain around the storage provider:
//   LoggedProvider -> AutostartDecorator -> [PerfmonDecorator] -> provider
// Only the storage provider's own construction waits for the first request
// the autostart decorator cannot answer itself.
#include "AutoMutex.h"
#include "AutostartDecorator.h"
#include "LoggedProvider.h"
#include "NRXTesselonProvider.h"
#include "NRXUtil.h"
#include "NRX_AutoStartTesselon.h"
#include "PerfmonDecorator.h"
#include "TesselonNames.h"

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

// Provider name -> outermost layer of its chain. Entries are only added;
// the providers live until the process ends and are never freed here.
std::map<std::string, CmpiProvider *> &registry()
{
    static std::map<std::string, CmpiProvider *> providers;
    return providers;
}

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

// The registry's key: CIM names ignore case, and every spelling the
// creation accepts must reach the one chain, never build a second storage
// provider over the same controllers.
std::string registryKey(char const *name)
{
    std::string key = name;
    for (char &c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The chain for the name, made on first use; one more reference on it for
// every caller.
CmpiProvider *getProviderForName(CMPIBroker const *broker, CMPIContext const *ctx, char const *name)
{
    std::map<std::string, CmpiProvider *> &providers = registry();
    CmpiProvider *provider = nullptr;
    {
        NRX::AutoMutex lock(&registryMutex);
        std::string const key = registryKey(name);
        auto found = providers.find(key);
        if (found != providers.end()) {
            provider = found->second;
        } else {
            std::unique_ptr<CmpiProvider> made(createProviderForName(broker, ctx, name));
            if (made) {
                providers.emplace(key, made.get());
                provider = made.release();
            }
        }
    }
    if (provider)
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

CMPIInstanceMI *_Generic_Create_InstanceMI(CMPIBroker const *broker, CMPIContext const *ctx,
                                           char const *name, CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiInstanceProvider>("_Generic_Create_InstanceMI", broker, ctx,
                                                     name,
                                                     &CmpiCpp::CmpiInstanceProvider::getInstanceMI);
}

CMPIAssociationMI *_Generic_Create_AssociationMI(CMPIBroker const *broker, CMPIContext const *ctx,
                                                 char const *name, CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiAssociationProvider>(
        "_Generic_Create_AssociationMI", broker, ctx, name,
        &CmpiCpp::CmpiAssociationProvider::getAssociationMI);
}

CMPIMethodMI *_Generic_Create_MethodMI(CMPIBroker const *broker, CMPIContext const *ctx,
                                       char const *name, CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiMethodProvider>("_Generic_Create_MethodMI", broker, ctx, name,
                                                   &CmpiCpp::CmpiMethodProvider::getMethodMI);
}

CMPIIndicationMI *_Generic_Create_IndicationMI(CMPIBroker const *broker, CMPIContext const *ctx,
                                               char const *name, CMPIStatus *)
{
    return exportedMI<CmpiCpp::CmpiIndicationProvider>(
        "_Generic_Create_IndicationMI", broker, ctx, name,
        &CmpiCpp::CmpiIndicationProvider::getIndicationMI);
}

}  // extern "C"
