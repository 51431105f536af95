/*
 * Keeps one provider chain per lower-cased name and hands it out with one more reference. Look-up
 * and creation run under a single lock, so the creation function must not call get() on the same
 * registry: it would wait for itself.
 */
#include "ProviderEntry.h"

#include "AutoMutex.h"

#include <cctype>
#include <memory>

namespace NRX {

namespace {

std::string lower(char const *name)
{
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    std::string key = name;
    for (char &c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace

ProviderRegistry::ProviderRegistry(Create create) : create_(create)
{
    pthread_mutex_init(&mutex_, nullptr);
}

ProviderRegistry::~ProviderRegistry() { pthread_mutex_destroy(&mutex_); }

CmpiCpp::CmpiProvider *ProviderRegistry::get(CMPIBroker const *broker, CMPIContext const *ctx,
                                             char const *name)
{
    CmpiCpp::CmpiProvider *provider = nullptr;
    {
        AutoMutex lock(&mutex_);
        std::string const key = lower(name);
        auto found = providers_.find(key);
        if (found != providers_.end()) {
            provider = found->second;
        } else {
            // Owns the new chain until the map holds it, so a throwing emplace does not leak it.
            std::unique_ptr<CmpiCpp::CmpiProvider> made(create_(broker, ctx, name));
            if (made) {
                providers_.emplace(key, made.get());
                provider = made.release();
            }
        }
    }
    if (provider)
        provider->incRefcount();
    return provider;
}

}  // namespace NRX
