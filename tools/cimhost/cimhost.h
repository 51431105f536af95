// The test CIM server: a CMPI broker with its own encapsulated objects,
// a class hierarchy for classPathIsA, plug-ins loaded with dlopen and
// driven through their generic MI factories, upcalls routed to a loaded
// plug-in or to canned answers, and delivered indications recorded.
// Written against our CMPI declarations only.
#pragma once

#include "cmpi_abi.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cimhost {

// Orders CIM names as the server compares them: ASCII letters without
// regard to case. Takes any text kind, so a look-up makes no copy.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
bool sameNoCase(std::string_view a, std::string_view b);

// One value owned by the server (encapsulated values are owned clones).
class Value {
public:
    Value();
    // Copies `v` of type `t` the way the CMPI setters receive it (a chars
    // value points at the text itself; a null `v` is a null value).
    Value(CMPIValue const *v, CMPIType t);
    explicit Value(CMPIData const &d);
    Value(Value const &other);
    Value &operator=(Value const &other);
    // Takes what `other` holds, leaving it a null value.
    Value(Value &&other) noexcept;
    Value &operator=(Value &&other) noexcept;
    ~Value();

    CMPIData const &data() const { return d_; }
    // Text form used in printouts: strings quoted, arrays {a,b}.
    std::string render() const;

private:
    void reset();
    CMPIData d_;
};

// Encapsulated objects made by the server; release frees them.
CMPIString *newString(char const *text);
CMPIObjectPath *newObjectPath(std::string const &ns, std::string const &cls);
CMPIInstance *newInstance(CMPIObjectPath const *path);
CMPIArgs *newArgs();
CMPIArray *newArray(CMPICount size, CMPIType type);
CMPIDateTime *newDateTime(unsigned long long usec, bool interval);

// What a real server could not take of a provider (one such server's
// provider process dies of it): the first array property set on a clone
// of an instance, after the clone was made; empty for any other instance.
std::string arraySetOnClone(CMPIInstance const *instance);

// Texts of server objects.
std::string pathText(CMPIObjectPath const *op);
std::string instanceText(CMPIInstance const *inst);  // path then sorted properties
std::string argsText(CMPIArgs const *args);          // "Name=value" sorted, one a line
std::string stringText(CMPIString const *s);

// Parses "[//host/]ns:Class[.Key="v",N=3]" into a new path; null on error.
CMPIObjectPath *parsePath(std::string const &text, std::string *error = nullptr);
// Owns a path parsed from text; `p` is null when the text does not parse.
struct PathHolder {
    CMPIObjectPath *p;
    explicit PathHolder(std::string const &text) : p(parsePath(text)) {}
    ~PathHolder()
    {
        if (p)
            p->ft->release(p);
    }
    PathHolder(PathHolder const &) = delete;
    PathHolder &operator=(PathHolder const &) = delete;
};

// Parses "Name=type:value" (type string, uint8..sint64, boolean, ref,
// real32, real64, datetime) into args; false on error.
bool addArgText(CMPIArgs *args, std::string const &text, std::string *error = nullptr);
// The same, as a property of an instance.
bool addPropertyText(CMPIInstance *instance, std::string const &text,
                     std::string *error = nullptr);
// Reads a CIM datetime text, "yyyymmddhhmmss.mmmmmmsutc" (s '+' or '-', utc
// the offset from UTC in minutes) or the interval "ddddddddhhmmss.mmmmmm:000",
// into microseconds; false for any other text or a time before the epoch.
bool parseDateTime(std::string const &text, unsigned long long &usec, bool &interval);
// The text form of a datetime (UTC, offset +000).
std::string dateTimeText(CMPIDateTime const *dt);

// The WQL the server evaluates itself when a provider leaves a query to it
// (its execQuery answers CMPI_RC_ERR_NOT_SUPPORTED), as a real server does:
// "SELECT * FROM <class> [WHERE <condition>]", the condition comparing a
// property with a quoted text, an integer, TRUE or FALSE (=, <>, !=, <, <=,
// >, >=), joined by NOT, AND, OR and parentheses. Keywords are
// case-insensitive; a property the instance lacks, a null one, or one of
// another kind than the value compares false.
class Query {
public:
    Query();
    ~Query();
    Query(Query &&) noexcept;
    Query &operator=(Query &&) noexcept;

    // False with a reason when the text is no such query.
    static bool parse(std::string const &text, Query &out, std::string &error);
    std::string const &className() const { return className_; }
    bool matches(CMPIInstance const *instance) const;

    struct Node;

private:
    std::string className_;
    std::unique_ptr<Node> where_;
};

// One upcall a provider made through the broker.
struct Upcall {
    std::string kind;  // "getInstance", "enumInstances", "invokeMethod", ...
    std::string path;
    std::string method;
    std::string args;  // argsText of the in-arguments
};

// What one request returned.
struct Reply {
    CMPIrc rc = CMPI_RC_OK;
    std::string message;
    std::vector<Value> items;  // delivered paths, instances or data, in order
    std::string outArgs;       // invokeMethod output arguments
    std::vector<std::string> lines() const;  // rendered items, sorted
};

class Server {
public:
    Server();
    ~Server();
    Server(Server const &) = delete;
    Server &operator=(Server const &) = delete;

    CMPIBroker const *broker() const { return &broker_; }
    // A fresh request context owned by the caller (release it).
    CMPIContext *newContext(std::string const &nameSpace = "root/qvq") const;

    // Class hierarchy: `cls` derives from `parent` (empty: a root class).
    // `keys` names key properties the class (and every class derived from
    // it) must carry, as the schema of a real server has them: the two
    // references of an association, say.
    void addClass(std::string const &cls, std::string const &parent = "",
                  std::vector<std::string> const &keys = {});
    bool isA(std::string_view cls, std::string_view ancestor) const;
    // What a real server could not encode: the first key declared for the
    // class of the instance (or path) that has no value there; empty when
    // every declared key has one.
    std::string keyWithoutValue(CMPIInstance const *instance) const;
    std::string keyWithoutValue(CMPIObjectPath const *path) const;

    // Loads a plug-in and asks it for its four MIs under `providerName`;
    // requests for `classes` (and their subclasses) go to it. False with
    // a message when the library cannot be loaded or serves nothing.
    bool load(std::string const &library, std::string const &providerName,
              std::vector<std::string> const &classes, std::string *error = nullptr);

    // Canned answers for upcalls on classes no plug-in serves.
    void addCannedInstance(CMPIInstance const *instance);
    // Upcalls on the class, and deliveries of indications of it, fail so;
    // CMPI_RC_OK lets them through again.
    void failUpcalls(std::string const &cls, CMPIrc rc, std::string const &message = "");

    // Requests, as the CIM server would make them. A result that a real
    // server could not take (a path where an instance is due or the other
    // way round, a declared key without a value, an instance cloned by the
    // provider and given an array property afterwards) is not kept and
    // fails the request with CMPI_RC_ERR_FAILED and a message that names it.
    Reply enumInstanceNames(CMPIObjectPath const *classPath);
    Reply enumInstances(CMPIObjectPath const *classPath, char const **properties = nullptr);
    Reply getInstance(CMPIObjectPath const *path, char const **properties = nullptr);
    Reply associators(CMPIObjectPath const *path, char const *assocClass, char const *resultClass,
                      char const *role, char const *resultRole, char const **properties);
    Reply associatorNames(CMPIObjectPath const *path, char const *assocClass,
                          char const *resultClass, char const *role, char const *resultRole);
    Reply references(CMPIObjectPath const *path, char const *resultClass, char const *role,
                     char const **properties);
    Reply referenceNames(CMPIObjectPath const *path, char const *resultClass, char const *role);
    Reply invokeMethod(CMPIObjectPath const *path, char const *method, CMPIArgs const *in);
    // The remaining instance operations, to the plug-in serving the class.
    Reply createInstance(CMPIObjectPath const *path, CMPIInstance const *instance);
    Reply modifyInstance(CMPIObjectPath const *path, CMPIInstance const *instance,
                         char const **properties = nullptr);
    Reply deleteInstance(CMPIObjectPath const *path);
    // The query and its language, in CMPI's order. A provider that answers
    // CMPI_RC_ERR_NOT_SUPPORTED leaves a WQL query to the server (Query):
    // the instances of the query's class in the path's namespace that match
    // its condition.
    Reply execQuery(CMPIObjectPath const *path, char const *query, char const *language);
    // Indication operations (no filter expression), to the plug-in serving
    // the class of `path`; enable and disable go to every plug-in.
    Reply authorizeFilter(char const *className, CMPIObjectPath const *path, char const *owner);
    Reply mustPoll(char const *className, CMPIObjectPath const *path);
    Reply activateFilter(char const *className, CMPIObjectPath const *path, bool first);
    Reply deactivateFilter(char const *className, CMPIObjectPath const *path, bool last);
    Reply enableIndications();
    Reply disableIndications();
    // Calls every loaded plug-in's MI cleanup entries.
    Reply cleanup(bool terminating);

    std::vector<Upcall> upcalls() const;
    void clearUpcalls();
    // Delivered indications: namespace and rendered instance, in order.
    std::vector<std::pair<std::string, std::string>> deliveries() const;
    std::vector<Value> deliveredInstances() const;

    // Broker entry points (used by the broker tables).
    CMPIStatus doDeliver(char const *ns, CMPIInstance const *ind);
    CMPIEnumeration *doUpcall(std::string const &kind, CMPIContext const *ctx,
                              CMPIObjectPath const *op, char const **props, CMPIStatus *rc,
                              char const *assocClass = nullptr, char const *resultClass = nullptr,
                              char const *role = nullptr, char const *resultRole = nullptr);
    CMPIData doInvoke(CMPIContext const *ctx, CMPIObjectPath const *op, char const *method,
                      CMPIArgs const *in, CMPIArgs *out, CMPIStatus *rc);

    struct Plugin;

private:
    Plugin *pluginFor(std::string const &cls) const;
    Reply instanceRequest(std::string const &kind, CMPIObjectPath const *path,
                          char const **properties, CMPIContext const *ctx);
    Reply assocRequest(std::string const &kind, CMPIObjectPath const *path,
                       char const *assocClass, char const *resultClass, char const *role,
                       char const *resultRole, char const **properties, CMPIContext const *ctx);
    Reply invokeWith(CMPIObjectPath const *path, char const *method, CMPIArgs const *in,
                     CMPIContext const *ctx);
    // One instance operation on the plug-in serving the class of `path`.
    // `answersInstances`: the call's result takes instances, else paths.
    Reply instanceCall(CMPIObjectPath const *path, bool answersInstances,
                       std::function<CMPIStatus(CMPIInstanceMI *, CMPIContext const *,
                                                CMPIResult const *)> const &call);
    // The first key declared for the class or its ancestors (nearest
    // first) that `missing` holds for; empty when there is none.
    template <class Missing>
    std::string firstDeclaredKey(std::string_view cls, Missing const &missing) const;
    Reply indicationRequest(std::string const &kind, char const *className,
                            CMPIObjectPath const *path, char const *owner, bool flag);
    void record(Upcall u);

    CMPIBroker broker_;
    std::map<std::string, std::string, NoCaseLess> parents_;  // class -> parent
    std::map<std::string, std::vector<std::string>, NoCaseLess> keys_;  // class -> its keys
    std::vector<std::unique_ptr<Plugin>> plugins_;
    std::vector<Value> canned_;  // instances
    std::map<std::string, std::pair<CMPIrc, std::string>, NoCaseLess> failing_;
    mutable std::mutex mutex_;
    std::vector<Upcall> upcalls_;
    std::vector<std::pair<std::string, Value>> deliveries_;
};

}  // namespace cimhost
