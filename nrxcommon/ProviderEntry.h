// What the entry points of every provider plug-in share: the registry that
// hands out one provider chain per provider name, and the four exported
// CMPI factory functions over it. Each plug-in keeps its own registry and
// says how a chain is made for a name it accepts:
//
//   NRX::ProviderRegistry &registry()
//   {
//       static auto *providers = new NRX::ProviderRegistry(createProviderForName);
//       return *providers;
//   }
//   NRX_PROVIDER_ENTRY_POINTS(registry)   // at file scope, outside any namespace
//
// The registry is never destroyed: the chains it hands out live as long as
// the process, and stay reachable through it.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"

#include <exception>
#include <map>
#include <pthread.h>
#include <string>

namespace NRX {

class ProviderRegistry {
public:
    // The outermost layer of a new chain for the name, or null for a name
    // the plug-in does not serve.
    using Create = CmpiCpp::CmpiProvider *(*)(CMPIBroker const *broker, CMPIContext const *ctx,
                                              char const *name);

    explicit ProviderRegistry(Create create);
    // Frees the map only, never the chains.
    ~ProviderRegistry();
    ProviderRegistry(ProviderRegistry const &) = delete;
    ProviderRegistry &operator=(ProviderRegistry const &) = delete;

    // The chain for the name, made on first use and taking one more
    // reference for each call; null when the name is refused (nothing is
    // kept then, so a later call asks again). CIM names ignore case: every
    // spelling of a name reaches the one chain. Concurrent first calls make
    // one chain; what the creation throws passes through.
    CmpiCpp::CmpiProvider *get(CMPIBroker const *broker, CMPIContext const *ctx,
                               char const *name);

private:
    Create create_;
    pthread_mutex_t mutex_;
    std::map<std::string, CmpiCpp::CmpiProvider *> providers_;  // lower-case name -> chain
};

// One exported factory: the MI of `Kind` of the chain for the name, or null
// when there is none or it is no `Kind`. What building the chain throws is
// logged under the provider name and gives null.
template <class Kind, class MI>
MI *providerMI(ProviderRegistry &registry, char const *exportName, CMPIBroker const *broker,
               CMPIContext const *ctx, char const *name, MI *(Kind::*table)())
{
    if (!name)
        return nullptr;
    Logger logger(name);
    try {
        CmpiCpp::CmpiProvider *provider = registry.get(broker, ctx, name);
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

}  // namespace NRX

// The four exported factory functions of a plug-in, over the function that
// gives its registry. The status argument is never written.
#define NRX_PROVIDER_ENTRY_POINT(registry, Kind, MI, exportName, table)                          \
    extern "C" MI *exportName(CMPIBroker const *broker, CMPIContext const *ctx, char const *name, \
                              CMPIStatus *)                                                      \
    {                                                                                            \
        return NRX::providerMI<CmpiCpp::Kind>(registry(), #exportName, broker, ctx, name,        \
                                              &CmpiCpp::Kind::table);                            \
    }

#define NRX_PROVIDER_ENTRY_POINTS(registry)                                                      \
    NRX_PROVIDER_ENTRY_POINT(registry, CmpiInstanceProvider, CMPIInstanceMI,                     \
                             _Generic_Create_InstanceMI, getInstanceMI)                          \
    NRX_PROVIDER_ENTRY_POINT(registry, CmpiAssociationProvider, CMPIAssociationMI,               \
                             _Generic_Create_AssociationMI, getAssociationMI)                    \
    NRX_PROVIDER_ENTRY_POINT(registry, CmpiMethodProvider, CMPIMethodMI,                         \
                             _Generic_Create_MethodMI, getMethodMI)                              \
    NRX_PROVIDER_ENTRY_POINT(registry, CmpiIndicationProvider, CMPIIndicationMI,                 \
                             _Generic_Create_IndicationMI, getIndicationMI)
