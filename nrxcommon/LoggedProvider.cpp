#include "LoggedProvider.h"

namespace NRX {

using CmpiCpp::CmpiContext;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;
using CmpiCpp::CmpiStatus;

namespace {

char const *plural(int n) { return n == 1 ? "" : "s"; }

}  // namespace

// Runs one forwarded call: the exception line for a CmpiStatus, which is
// rethrown as it is; other exceptions pass without a line.
#define NRX_LOGGED_CALL(name, call)                                    \
    try {                                                              \
        call;                                                          \
    } catch (CmpiStatus const &s) {                                    \
        logger_.info(name "() exception: %s", s.str().c_str());        \
        throw;                                                         \
    }

LoggedProvider::LoggedProvider(CmpiCpp::CmpiBroker const &broker, Logger &logger,
                               ProviderFactory factory)
    : logger_(logger)
{
    logger_.info("provider cxtor()");
    try {
        provider_ = factory(broker, logger);
    } catch (CmpiStatus const &s) {
        logger_.info("provider cxtor exception: %s", s.str().c_str());
        throw;
    }
    logger_.info("returned from provider cxtor()");
}

LoggedProvider::~LoggedProvider()
{
    logger_.info("provider dxtor()");
    delete provider_;
    logger_.info("returned from provider dxtor()");
}

void LoggedProvider::enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                       CmpiCpp::CmpiObjectPathResult &result)
{
    logger_.info("enumInstanceNames(%s)", path.str().c_str());
    LoggedObjectPathResult wrapped(logger_, result);
    NRX_LOGGED_CALL("enumInstanceNames",
                    asInstanceProvider(provider_)->enumInstanceNames(ctx, path, wrapped));
    logger_.info("returned %d object%s from enumInstanceNames()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                   char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    logger_.info("enumInstances(%s)", path.str().c_str());
    LoggedInstanceResult wrapped(logger_, result);
    NRX_LOGGED_CALL("enumInstance",
                    asInstanceProvider(provider_)->enumInstances(ctx, path, properties, wrapped));
    logger_.info("returned %d object%s from enumInstances()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                 char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    logger_.info("getInstance(%s)", path.str().c_str());
    LoggedInstanceResult wrapped(logger_, result);
    NRX_LOGGED_CALL("getInstance",
                    asInstanceProvider(provider_)->getInstance(ctx, path, properties, wrapped));
    logger_.info("returned %d object%s from getInstance()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::createInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                    CmpiCpp::CmpiInstance const &instance,
                                    CmpiCpp::CmpiObjectPathResult &result)
{
    logger_.info("createInstance(%s)", path.str().c_str());
    LoggedObjectPathResult wrapped(logger_, result);
    NRX_LOGGED_CALL("createInstance",
                    asInstanceProvider(provider_)->createInstance(ctx, path, instance, wrapped));
    logger_.info("returned %d object%s from createInstance()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::modifyInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                    CmpiCpp::CmpiInstance const &instance, char const **properties)
{
    logger_.info("modifyInstance(%s)", path.str().c_str());
    NRX_LOGGED_CALL("modifyInstance",
                    asInstanceProvider(provider_)->modifyInstance(ctx, path, instance, properties));
    logger_.info("returned from modifyInstance()");
}

void LoggedProvider::deleteInstance(CmpiContext const &ctx, CmpiObjectPath const &path)
{
    logger_.info("deleteInstance(%s)", path.str().c_str());
    NRX_LOGGED_CALL("deleteInstance", asInstanceProvider(provider_)->deleteInstance(ctx, path));
    logger_.info("returned from deleteInstance()");
}

void LoggedProvider::execQuery(CmpiContext const &ctx, CmpiObjectPath const &path,
                               std::string const &query, std::string const &language,
                               CmpiCpp::CmpiObjectPathResult &result)
{
    logger_.info("execQuery(%s)", path.str().c_str());
    LoggedObjectPathResult wrapped(logger_, result);
    NRX_LOGGED_CALL("execQuery",
                    asInstanceProvider(provider_)->execQuery(ctx, path, query, language, wrapped));
    logger_.info("returned %d object%s from execQuery()", wrapped.size(), plural(wrapped.size()));
}

CMPIBroker const *LoggedProvider::getBroker() { return provider_->getBroker(); }

int LoggedProvider::unloadOK(CmpiContext const &ctx)
{
    logger_.info("unloadOK()");
    int answer = 0;
    NRX_LOGGED_CALL("unloadOK", answer = provider_->unloadOK(ctx));
    char const *word = answer == 0   ? "okToUnload"
                       : answer == 1 ? "doNotUnloadNow"
                       : answer == 2 ? "neverUnload"
                                     : "";
    logger_.info("returned from unloadOK, %s", word);
    return answer;
}

void LoggedProvider::cleanup(CmpiContext const &ctx, bool terminating)
{
    logger_.info("cleanup(terminating=%d)", terminating ? 1 : 0);
    NRX_LOGGED_CALL("cleanup", provider_->cleanup(ctx, terminating));
    logger_.info("returned from cleanup()");
}

void LoggedProvider::invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &path,
                                  CmpiName const &methodName, CmpiCpp::CmpiArgs const &in,
                                  CmpiCpp::CmpiMethodResult &result)
{
    std::string line = "invokeMethod(path=" + path.str() + ", " + "methodName=\"" +
                       methodName.str() + "\"";
    for (unsigned int i = 0, n = in.getArgCount(); i < n; ++i) {
        auto arg = in.getArgAt(i);
        line += ", " + arg.first.str() + "=" + arg.second.str();
    }
    line += ")";
    logger_.info("%s", line.c_str());
    LoggedMethodResult wrapped(logger_, result);
    NRX_LOGGED_CALL("invokeMethod",
                    asMethodProvider(provider_)->invokeMethod(ctx, path, methodName, in, wrapped));
    logger_.info("returned from invokeMethod()");
}

void LoggedProvider::associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                                 CmpiName const &assocClass, CmpiName const &resultClass,
                                 CmpiName const &role, CmpiName const &resultRole,
                                 char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    logger_.info("associators(path=%s, assocClass=%s, resultClass=%s, role=%s, resultRole=%s)",
                 path.str().c_str(), assocClass.c_str(), resultClass.c_str(), role.c_str(),
                 resultRole.c_str());
    LoggedInstanceResult wrapped(logger_, result);
    NRX_LOGGED_CALL("associators",
                    asAssociationProvider(provider_)->associators(
                        ctx, path, assocClass, resultClass, role, resultRole, properties, wrapped));
    logger_.info("returned %d object%s from associators()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                     CmpiName const &assocClass, CmpiName const &resultClass,
                                     CmpiName const &role, CmpiName const &resultRole,
                                     CmpiCpp::CmpiObjectPathResult &result)
{
    logger_.info(
        "associatorNames(path=%s, assocClass=%s, resultClass=%s, role=%s, resultRole=%s)",
        path.str().c_str(), assocClass.c_str(), resultClass.c_str(), role.c_str(),
        resultRole.c_str());
    LoggedObjectPathResult wrapped(logger_, result);
    NRX_LOGGED_CALL("associatorNames",
                    asAssociationProvider(provider_)->associatorNames(
                        ctx, path, assocClass, resultClass, role, resultRole, wrapped));
    logger_.info("returned %d object%s from associatorNames()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::references(CmpiContext const &ctx, CmpiObjectPath const &path,
                                CmpiName const &resultClass, CmpiName const &role,
                                char const **properties, CmpiCpp::CmpiInstanceResult &result)
{
    logger_.info("references(path=%s, resultClass=%s, role=%s)", path.str().c_str(),
                 resultClass.c_str(), role.c_str());
    LoggedInstanceResult wrapped(logger_, result);
    NRX_LOGGED_CALL("references", asAssociationProvider(provider_)->references(
                                      ctx, path, resultClass, role, properties, wrapped));
    logger_.info("returned %d object%s from references()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                    CmpiName const &resultClass, CmpiName const &role,
                                    CmpiCpp::CmpiObjectPathResult &result)
{
    logger_.info("referenceNames(path=%s, resultClass=%s, role=%s)", path.str().c_str(),
                 resultClass.c_str(), role.c_str());
    LoggedObjectPathResult wrapped(logger_, result);
    NRX_LOGGED_CALL("referenceNames", asAssociationProvider(provider_)->referenceNames(
                                          ctx, path, resultClass, role, wrapped));
    logger_.info("returned %d object%s from referenceNames()", wrapped.size(),
                 plural(wrapped.size()));
}

void LoggedProvider::authorizeFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                     std::string const &className, CmpiObjectPath const &path,
                                     std::string const &user)
{
    logger_.info("authorizeFilter(classname=\"%s\", path=%s, user=%s)", className.c_str(),
                 path.str().c_str(), user.c_str());
    NRX_LOGGED_CALL("authorizeFilter", asIndicationProvider(provider_)->authorizeFilter(
                                           ctx, filter, className, path, user));
    logger_.info("returned from authorizeFilter()");
}

void LoggedProvider::mustPoll(CmpiContext const &ctx, _CMPISelectExp const *filter,
                              std::string const &className, CmpiObjectPath const &path)
{
    logger_.info("mustPoll(classname=\"%s\", path=%s)", className.c_str(), path.str().c_str());
    NRX_LOGGED_CALL("mustPoll",
                    asIndicationProvider(provider_)->mustPoll(ctx, filter, className, path));
    logger_.info("returned from mustPoll()");
}

void LoggedProvider::activateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                    std::string const &className, CmpiObjectPath const &path,
                                    bool last)
{
    logger_.info("activateFilter(classname=\"%s\", path=%s, last=%d)", className.c_str(),
                 path.str().c_str(), last ? 1 : 0);
    NRX_LOGGED_CALL("activateFilter", asIndicationProvider(provider_)->activateFilter(
                                          ctx, filter, className, path, last));
    logger_.info("returned from activateFilter()");
}

void LoggedProvider::deactivateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                      std::string const &className, CmpiObjectPath const &path,
                                      bool last)
{
    logger_.info("deactivateFilter(classname=\"%s\", path=%s, last=%d)", className.c_str(),
                 path.str().c_str(), last ? 1 : 0);
    NRX_LOGGED_CALL("deactivateFilter", asIndicationProvider(provider_)->deactivateFilter(
                                            ctx, filter, className, path, last));
    logger_.info("returned from deactivateFilter()");
}

void LoggedProvider::enableIndications(CmpiContext const &ctx)
{
    logger_.info("enableIndications()");
    NRX_LOGGED_CALL("enableIndications", asIndicationProvider(provider_)->enableIndications(ctx));
    logger_.info("returned from enableIndications()");
}

void LoggedProvider::disableIndications(CmpiContext const &ctx)
{
    logger_.info("disableIndications()");
    NRX_LOGGED_CALL("disableIndications",
                    asIndicationProvider(provider_)->disableIndications(ctx));
    logger_.info("returned from disableIndications()");
}

}  // namespace NRX
