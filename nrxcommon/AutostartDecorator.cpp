/*
 * Puts a provider that is built on demand behind one object taking instance, method, association
 * and indication requests. Instance reads that concern the autostart object are answered here; the
 * other requests go through a cast helper, which first calls _startProvider and then hands back
 * the provider the call is forwarded to. The provider is built under startMutex_ and published in
 * an atomic pointer, which unloadOK and cleanup read without the lock and without building
 * anything. Once set, the pointer stays the same until the destructor.
 */
#include "AutostartDecorator.h"

#include "AutoMutex.h"
#include "NRXUtil.h"

namespace NRX {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

// Takes ownership of `autostartInstance`; it may be null, and then the provider alone answers.
// Broker and logger are kept as copies because the factory runs later, inside some request.
AutostartDecorator::AutostartDecorator(CmpiCpp::CmpiBroker const &broker, Logger &logger,
                                       CmpiManagedInstance *autostartInstance,
                                       ProviderFactory factory)
    : broker_(broker), logger_(logger), autostart_(autostartInstance), factory_(factory)
{
    // getBroker() below and the broker() helper of the indication code read the broker from
    // NRXUtil, not from broker_, so it is set before a request can arrive.
    NRXUtil::setBroker(broker);
    pthread_mutex_init(&startMutex_, nullptr);
}

// Deletes both owned objects; either may be null, which `delete` ignores. No request may still be
// running: the mutex goes first, and forwarded calls use the provider without holding a lock.
AutostartDecorator::~AutostartDecorator()
{
    pthread_mutex_destroy(&startMutex_);
    delete autostart_;
    delete provider_.load(std::memory_order_acquire);
}

// When two first requests arrive together, one takes the mutex and builds while the other waits,
// then finds the pointer set and returns. The test has to stay inside the lock, or both could see
// null and build two providers.
void AutostartDecorator::_startProvider()
{
    AutoMutex lock(&startMutex_);
    if (provider_.load(std::memory_order_acquire))
        return;
    // If the factory throws or gives null, provider_ stays null and AutoMutex releases the mutex
    // on the way out, so the next request tries again.
    CmpiCpp::CmpiProvider *made = factory_(broker_, logger_);
    if (!made) {
        logger_.error("Unable to start provider");
        throw CmpiCpp::CmpiStatus(CMPI_RC_ERROR_SYSTEM, "Unable to start provider");
    }
    // Release pairs with the acquire loads: a thread that reads the pointer without the mutex, as
    // unloadOK does, also sees the finished object.
    provider_.store(made, std::memory_order_release);
}

// _startProvider either leaves the pointer set or throws, so the load after it does not give null.
// The three helpers below keep the same order.
CmpiCpp::CmpiInstanceProvider *AutostartDecorator::_asInstanceProvider()
{
    _startProvider();
    return asInstanceProvider(provider_.load(std::memory_order_acquire));
}

CmpiCpp::CmpiAssociationProvider *AutostartDecorator::_asAssociationProvider()
{
    _startProvider();
    return asAssociationProvider(provider_.load(std::memory_order_acquire));
}

CmpiCpp::CmpiMethodProvider *AutostartDecorator::_asMethodProvider()
{
    _startProvider();
    return asMethodProvider(provider_.load(std::memory_order_acquire));
}

CmpiCpp::CmpiIndicationProvider *AutostartDecorator::_asIndicationProvider()
{
    _startProvider();
    return asIndicationProvider(provider_.load(std::memory_order_acquire));
}

void AutostartDecorator::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                           CmpiCpp::CmpiObjectPathResult &result)
{
    // The class name alone decides. A match delivers the one autostart path and returns, so the
    // provider is neither started nor asked for more objects of that class.
    if (autostart_ && path.getClassName() == autostart_->getClassName()) {
        result.deliver(autostart_->getPath());
        return;
    }
    _asInstanceProvider()->enumInstanceNames(ctx, path, result);
}

void AutostartDecorator::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                       char const **properties,
                                       CmpiCpp::CmpiInstanceResult &result)
{
    if (autostart_ && path.getClassName() == autostart_->getClassName()) {
        result.deliver(autostart_->getInstance());
        return;
    }
    _asInstanceProvider()->enumInstances(ctx, path, properties, result);
}

void AutostartDecorator::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                     char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    if (autostart_) {
        // getPath() carries this host's name and the request's path may not, so the host is set on
        // a copy before comparing; the provider still gets `path` as it came. Unlike in the
        // enumerations, a path of the same class with other keys goes on to the provider.
        CmpiObjectPath hosted(path);
        hosted.setHost(CmpiName(NRXUtil::getHostName()));
        if (hosted == autostart_->getPath()) {
            result.deliver(autostart_->getInstance());
            return;
        }
    }
    _asInstanceProvider()->getInstance(ctx, path, properties, result);
}

// The writing operations make no autostart test: a create, modify or delete that names the
// autostart instance starts the provider and is decided there.
void AutostartDecorator::createInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        CmpiCpp::CmpiInstance const &instance,
                                        CmpiCpp::CmpiObjectPathResult &result)
{
    _asInstanceProvider()->createInstance(ctx, path, instance, result);
}

void AutostartDecorator::modifyInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        CmpiCpp::CmpiInstance const &instance,
                                        char const **properties)
{
    _asInstanceProvider()->modifyInstance(ctx, path, instance, properties);
}

void AutostartDecorator::deleteInstance(CmpiContext const &ctx, CmpiObjectPath const &path)
{
    _asInstanceProvider()->deleteInstance(ctx, path);
}

void AutostartDecorator::execQuery(CmpiContext const &ctx, CmpiObjectPath const &path,
                                   std::string const &query, std::string const &language,
                                   CmpiCpp::CmpiObjectPathResult &result)
{
    _asInstanceProvider()->execQuery(ctx, path, query, language, result);
}

CMPIBroker const *AutostartDecorator::getBroker() { return NRXUtil::getBroker(); }

// Being asked about unloading starts nothing: before the provider exists the answer is
// doNotUnloadNow, afterwards it is the provider's own.
int AutostartDecorator::unloadOK(CmpiContext const &ctx)
{
    CmpiCpp::CmpiProvider *p = provider_.load(std::memory_order_acquire);
    return p ? p->unloadOK(ctx) : CmpiCpp::doNotUnloadNow;
}

// Keeps provider_ after passing the call on; the destructor is what deletes the provider.
void AutostartDecorator::cleanup(CmpiContext const &ctx, bool terminating)
{
    if (CmpiCpp::CmpiProvider *p = provider_.load(std::memory_order_acquire))
        p->cleanup(ctx, terminating);
}

// Method calls and association queries on the autostart instance are forwarded as well; its own
// invokeMethod is not called from here.
void AutostartDecorator::invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                                      CmpiCpp::CmpiMethodResult &result)
{
    _asMethodProvider()->invokeMethod(ctx, path, methodName, in, result);
}

void AutostartDecorator::associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                                     CmpiName const &assocClass, CmpiName const &resultClass,
                                     CmpiName const &role, CmpiName const &resultRole,
                                     char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    _asAssociationProvider()->associators(ctx, path, assocClass, resultClass, role, resultRole,
                                          properties, result);
}

void AutostartDecorator::associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                         CmpiName const &assocClass, CmpiName const &resultClass,
                                         CmpiName const &role, CmpiName const &resultRole,
                                         CmpiCpp::CmpiObjectPathResult &result)
{
    _asAssociationProvider()->associatorNames(ctx, path, assocClass, resultClass, role,
                                              resultRole, result);
}

void AutostartDecorator::references(CmpiContext const &ctx, CmpiObjectPath const &path,
                                    CmpiName const &resultClass, CmpiName const &role,
                                    char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    _asAssociationProvider()->references(ctx, path, resultClass, role, properties, result);
}

void AutostartDecorator::referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                        CmpiName const &resultClass, CmpiName const &role,
                                        CmpiCpp::CmpiObjectPathResult &result)
{
    _asAssociationProvider()->referenceNames(ctx, path, resultClass, role, result);
}

void AutostartDecorator::authorizeFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                         std::string const &className,
                                         CmpiObjectPath const &path, std::string const &user)
{
    _asIndicationProvider()->authorizeFilter(ctx, filter, className, path, user);
}

void AutostartDecorator::mustPoll(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                  std::string const &className, CmpiObjectPath const &path)
{
    _asIndicationProvider()->mustPoll(ctx, filter, className, path);
}

void AutostartDecorator::activateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                        std::string const &className, CmpiObjectPath const &path,
                                        bool last)
{
    _asIndicationProvider()->activateFilter(ctx, filter, className, path, last);
}

void AutostartDecorator::deactivateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                          std::string const &className,
                                          CmpiObjectPath const &path, bool last)
{
    _asIndicationProvider()->deactivateFilter(ctx, filter, className, path, last);
}

void AutostartDecorator::enableIndications(CmpiContext const &ctx)
{
    _asIndicationProvider()->enableIndications(ctx);
}

// Builds the provider if there is none yet, like the other indication calls, although it only
// switches indications off.
void AutostartDecorator::disableIndications(CmpiContext const &ctx)
{
    _asIndicationProvider()->disableIndications(ctx);
}

}  // namespace NRX
