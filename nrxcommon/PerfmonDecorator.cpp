/*
 * Times each call to a wrapped provider and logs how long it took, leaving arguments, results and
 * exceptions as they are. The constructor builds the provider through the given factory and the
 * destructor deletes it. In between, the provider operations run as small lambdas through timed,
 * which hands the two time stamps to _logTimeTaken. Only getBroker is answered here without
 * timing.
 */
#include "PerfmonDecorator.h"

namespace NRX {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

// Defined ahead of its uses because the return type is deduced from the lambda. That type may be
// void, so one template serves both unloadOK, which returns an int, and the operations that return
// nothing.
template <class Fn>
auto PerfmonDecorator::timed(char const *name, Fn &&fn) -> decltype(fn())
{
    // Declared before stamp so that they outlive it: locals are destroyed in reverse order, and
    // the destructor of stamp still writes and reads both.
    timeval start{};
    timeval end{};
    gettimeofday(&start, nullptr);
    struct Stamp {
        PerfmonDecorator *self;
        char const *name;
        timeval *start;
        timeval *end;
        // Logged on every way out, a thrown exception included.
        ~Stamp()
        {
            gettimeofday(end, nullptr);
            self->_logTimeTaken(name, start, end);
        }
    } stamp{this, name, &start, &end};
    // The call finishes before stamp is destroyed, so the whole of fn lies inside the measured
    // time.
    return fn();
}

void PerfmonDecorator::_logTimeTaken(std::string const &name, timeval *start, timeval *end)
{
    long seconds = 0;
    long micro = 0;
    if (start->tv_sec == end->tv_sec) {
        micro = end->tv_usec - start->tv_usec;
    } else {
        // The microseconds may need a borrow from the seconds. From 10 s 900000 to 12 s 100000 the
        // differences are 2 and -800000; adding a million and taking one second off gives 1 and
        // 200000, logged as "1.20s".
        seconds = end->tv_sec - start->tv_sec;
        micro = end->tv_usec - start->tv_usec;
        if (micro < 0) {
            micro += 1000000;
            seconds -= 1;
        }
    }
    // Hundredths are cut, not rounded: 19999 microseconds print as "0.01s". The two-digit padding
    // is needed, or 5 hundredths would read as 5 tenths.
    logger_.info("%s completed in %d.%02ds", name.c_str(), static_cast<int>(seconds),
                 static_cast<int>(micro / 10000));
}

PerfmonDecorator::PerfmonDecorator(CmpiCpp::CmpiBroker const &broker, Logger &logger,
                                   ProviderFactory factory)
    : broker_(broker), logger_(logger)
{
    // Comes before the factory call so that the timing line of the constructor already carries the
    // suffix.
    logger_.appendLogSource(":perfmon");
    // If the factory throws, its time is still logged and the exception leaves this constructor.
    // The destructor then does not run, so there is no half-made provider to delete.
    provider_ = timed("constructor", [&] { return factory(broker, logger); });
}

PerfmonDecorator::~PerfmonDecorator()
{
    // The decorator owns the provider. The deletion happens inside the destructor body, while
    // logger_ is still alive for the timing line.
    timed("destructor", [&] { delete provider_; });
}

void PerfmonDecorator::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                         CmpiCpp::CmpiObjectPathResult &result)
{
    // The conversion to the instance interface is done inside the lambda, so it is part of the
    // measured time. The provider writes straight into the caller's result object, hence nothing
    // is returned. The other instance operations follow the same pattern.
    timed("enumInstanceNames",
          [&] { asInstanceProvider(provider_)->enumInstanceNames(ctx, path, result); });
}

void PerfmonDecorator::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                     char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    // The time covers the provider's whole enumeration, including its handing of instances to
    // result, not just the lookup.
    timed("enumInstances",
          [&] { asInstanceProvider(provider_)->enumInstances(ctx, path, properties, result); });
}

void PerfmonDecorator::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                   char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    timed("getInstance",
          [&] { asInstanceProvider(provider_)->getInstance(ctx, path, properties, result); });
}

void PerfmonDecorator::createInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      CmpiCpp::CmpiInstance const &instance,
                                      CmpiCpp::CmpiObjectPathResult &result)
{
    timed("createInstance",
          [&] { asInstanceProvider(provider_)->createInstance(ctx, path, instance, result); });
}

void PerfmonDecorator::modifyInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      CmpiCpp::CmpiInstance const &instance,
                                      char const **properties)
{
    // The property list goes through unchanged, so deciding which properties to modify stays with
    // the provider.
    timed("modifyInstance", [&] {
        asInstanceProvider(provider_)->modifyInstance(ctx, path, instance, properties);
    });
}

void PerfmonDecorator::deleteInstance(CmpiContext const &ctx, CmpiObjectPath const &path)
{
    timed("deleteInstance", [&] { asInstanceProvider(provider_)->deleteInstance(ctx, path); });
}

void PerfmonDecorator::execQuery(CmpiContext const &ctx, CmpiObjectPath const &path,
                                 std::string const &query, std::string const &language,
                                 CmpiCpp::CmpiObjectPathResult &result)
{
    // The query text and its language are not examined here.
    timed("execQuery", [&] {
        asInstanceProvider(provider_)->execQuery(ctx, path, query, language, result);
    });
}

// Answers from the broker given at construction, without asking the provider.
CMPIBroker const *PerfmonDecorator::getBroker() { return broker_.toCMPI(); }

int PerfmonDecorator::unloadOK(CmpiContext const &ctx)
{
    // The provider's answer is returned as it is, so the decorator has no say in whether unloading
    // is allowed. This call and cleanup need no conversion, as they are made on provider_
    // directly.
    return timed("unloadOK", [&] { return provider_->unloadOK(ctx); });
}

void PerfmonDecorator::cleanup(CmpiContext const &ctx, bool terminating)
{
    // Only forwards the request: the provider object stays alive until the decorator itself is
    // destroyed.
    timed("cleanup", [&] { provider_->cleanup(ctx, terminating); });
}

void PerfmonDecorator::invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &path,
                                    CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                                    CmpiCpp::CmpiMethodResult &result)
{
    // The log line says "invokeMethod" for all methods; the name of the CIM method is not part of
    // it.
    timed("invokeMethod", [&] {
        asMethodProvider(provider_)->invokeMethod(ctx, path, methodName, in, result);
    });
}

void PerfmonDecorator::associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                                   CmpiName const &assocClass, CmpiName const &resultClass,
                                   CmpiName const &role, CmpiName const &resultRole,
                                   char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    // Here and in the next three operations the class and role filters are passed on as received,
    // so the provider has to apply them.
    timed("associators", [&] {
        asAssociationProvider(provider_)->associators(ctx, path, assocClass, resultClass, role,
                                                      resultRole, properties, result);
    });
}

void PerfmonDecorator::associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                       CmpiName const &assocClass, CmpiName const &resultClass,
                                       CmpiName const &role, CmpiName const &resultRole,
                                       CmpiCpp::CmpiObjectPathResult &result)
{
    timed("associatorNames", [&] {
        asAssociationProvider(provider_)->associatorNames(ctx, path, assocClass, resultClass,
                                                          role, resultRole, result);
    });
}

void PerfmonDecorator::references(CmpiContext const &ctx, CmpiObjectPath const &path,
                                  CmpiName const &resultClass, CmpiName const &role,
                                  char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    // References take one class filter and one role, where the associator calls take two of each.
    timed("references", [&] {
        asAssociationProvider(provider_)->references(ctx, path, resultClass, role, properties,
                                                     result);
    });
}

void PerfmonDecorator::referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                      CmpiName const &resultClass, CmpiName const &role,
                                      CmpiCpp::CmpiObjectPathResult &result)
{
    timed("referenceNames", [&] {
        asAssociationProvider(provider_)->referenceNames(ctx, path, resultClass, role, result);
    });
}

void PerfmonDecorator::authorizeFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                       std::string const &className, CmpiObjectPath const &path,
                                       std::string const &user)
{
    // The filter pointer is only handed through and not kept. A refusal raised as an exception
    // passes to the caller after the time is logged.
    timed("authorizeFilter", [&] {
        asIndicationProvider(provider_)->authorizeFilter(ctx, filter, className, path, user);
    });
}

void PerfmonDecorator::mustPoll(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                std::string const &className, CmpiObjectPath const &path)
{
    timed("mustPoll",
          [&] { asIndicationProvider(provider_)->mustPoll(ctx, filter, className, path); });
}

void PerfmonDecorator::activateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                      std::string const &className, CmpiObjectPath const &path,
                                      bool last)
{
    // The last flag goes to the provider unchanged; no count of active filters is kept here.
    timed("activateFilter", [&] {
        asIndicationProvider(provider_)->activateFilter(ctx, filter, className, path, last);
    });
}

void PerfmonDecorator::deactivateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                        std::string const &className, CmpiObjectPath const &path,
                                        bool last)
{
    // Mirrors activateFilter with the same arguments, so the provider sees both calls just as the
    // decorator received them.
    timed("deactivateFilter", [&] {
        asIndicationProvider(provider_)->deactivateFilter(ctx, filter, className, path, last);
    });
}

void PerfmonDecorator::enableIndications(CmpiContext const &ctx)
{
    // No on or off state is remembered, so repeated calls all reach the provider.
    timed("enableIndications", [&] { asIndicationProvider(provider_)->enableIndications(ctx); });
}

void PerfmonDecorator::disableIndications(CmpiContext const &ctx)
{
    timed("disableIndications",
          [&] { asIndicationProvider(provider_)->disableIndications(ctx); });
}

}  // namespace NRX
