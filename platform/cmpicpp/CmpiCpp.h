// Stand-in for the maker's CMPI class library: value classes over the
// encapsulated CMPI objects, the provider base classes with the MI tables
// that route a CIM server's calls to their virtual operations, the result
// classes, and the client side (CmpiMBService) for upcalls.
//
// Every wrapper owns its CMPI handle: it clones what it is given and
// releases what it holds. Failures are thrown as CmpiStatus.
#pragma once

#include "cmpi_abi.h"

#include <atomic>
#include <ctime>
#include <iosfwd>
#include <string>
#include <utility>

#include "Logger.h"

namespace CmpiCpp {

class CmpiObjectPath;
class CmpiInstance;
class CmpiArray;
class CmpiDateTime;

// ---------------------------------------------------------------- status

class CmpiStatus {
public:
    CmpiStatus(CMPIrc rc);
    CmpiStatus(int rc);
    CmpiStatus(CMPIrc rc, std::string const &message);
    CmpiStatus(int rc, std::string const &message);
    explicit CmpiStatus(CMPIStatus const &raw);

    CMPIrc getRC() const { return rc_; }
    std::string const &getMessage() const { return message_; }
    // One line: the code's name, its number and the message, for logs.
    std::string str() const;

    // The name of a return code ("CMPI_RC_ERR_NOT_FOUND").
    static char const *rcToString(CMPIrc rc);

private:
    CMPIrc rc_;
    std::string message_;
};

// ----------------------------------------------------------- handles

namespace detail {

// Frees the message a status carries and throws a failed one.
void settleStatus(CMPIStatus const &rc);

// Most calls succeed without a message: that case costs no call.
inline void throwIfFailed(CMPIStatus const &rc)
{
    if (rc.rc != CMPI_RC_OK || rc.msg)
        settleStatus(rc);
}

template <class T>
T *cloneHandle(T const *p)
{
    if (!p)
        return nullptr;
    CMPIStatus rc{CMPI_RC_OK, nullptr};
    T *copy = p->ft->clone(p, &rc);
    throwIfFailed(rc);
    if (!copy)
        throw CmpiStatus(CMPI_RC_ERR_FAILED, "clone returned no object");
    return copy;
}

// Owns one encapsulated object; copies clone it.
template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(T *adopted) : p_(adopted) {}
    Handle(Handle const &other) : p_(cloneHandle(other.p_)) {}
    Handle(Handle &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Handle &operator=(Handle const &other)
    {
        if (this != &other) {
            Handle copy(other);
            std::swap(p_, copy.p_);
        }
        return *this;
    }
    Handle &operator=(Handle &&other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Handle()
    {
        if (p_)
            p_->ft->release(p_);
    }
    T *get() const { return p_; }

private:
    T *p_ = nullptr;
};

}  // namespace detail

// ------------------------------------------------------------ handles

class CmpiBroker {
public:
    CmpiBroker(CMPIBroker const *broker = nullptr) : broker_(broker) {}
    CMPIBroker const *toCMPI() const { return broker_; }

private:
    CMPIBroker const *broker_;
};

// The request context; not owned, valid for the call it came with.
class CmpiContext {
public:
    explicit CmpiContext(CMPIContext const *ctx = nullptr) : ctx_(ctx) {}
    CMPIContext const *toCMPI() const { return ctx_; }

private:
    CMPIContext const *ctx_;
};

// A class, property, key, method or namespace name. Equality ignores case,
// as CIM names do.
class CmpiName {
public:
    CmpiName() = default;
    CmpiName(char const *text) : text_(text ? text : "") {}
    CmpiName(std::string const &text) : text_(text) {}

    char const *c_str() const { return text_.c_str(); }
    std::string const &str() const { return text_; }
    bool empty() const { return text_.empty(); }
    bool operator==(CmpiName const &other) const;
    bool operator!=(CmpiName const &other) const { return !(*this == other); }

private:
    std::string text_;
};

std::ostream &operator<<(std::ostream &os, CmpiName const &name);

// ---------------------------------------------------------------- data

// One typed value. Strings are kept as text (their type is CMPI_string);
// encapsulated values (references, instances, arrays, date-times) are
// owned clones.
class CmpiData {
public:
    CmpiData();
    explicit CmpiData(CMPIData const &raw);
    CmpiData(bool v);
    CmpiData(unsigned char v);
    CmpiData(signed char v);
    CmpiData(unsigned short v);
    CmpiData(short v);
    CmpiData(unsigned int v);
    CmpiData(int v);
    CmpiData(unsigned long v);
    CmpiData(long v);
    CmpiData(unsigned long long v);
    CmpiData(long long v);
    CmpiData(float v);
    CmpiData(double v);
    CmpiData(char const *v);
    CmpiData(std::string const &v);
    CmpiData(CmpiObjectPath const &v);
    CmpiData(CmpiInstance const &v);
    CmpiData(CmpiArray const &v);
    CmpiData(CmpiDateTime const &v);

    CmpiData(CmpiData const &other);
    CmpiData(CmpiData &&other) noexcept;
    CmpiData &operator=(CmpiData const &other);
    CmpiData &operator=(CmpiData &&other) noexcept;
    ~CmpiData();

    CMPIType getType() const { return type_; }
    CMPIValueState getState() const { return state_; }
    bool isArray() const { return (type_ & CMPI_ARRAY) != 0; }
    bool isNull() const { return (state_ & CMPI_nullValue) != 0; }
    // The value as text: numbers in decimal, booleans true/false,
    // references as their path, arrays as {a,b}.
    std::string str() const;
    // The name of a CMPI type code, without the array bit ("uint16").
    static std::string typeToString(CMPIType type);

    // The raw value; pointers in it belong to this object. A string is
    // handed out as CMPI_chars.
    CMPIData toCMPI() const;
    // The value in the form the CMPI setters take: `value` for the
    // CMPIValue* argument and `type` for the type argument.
    void toArgument(CMPIValue const *&value, CMPIType &type) const;

    // Conversions; a value of another kind throws code 13. Integer
    // getters accept any integer type.
    bool getBoolean() const;
    unsigned char getUint8() const;
    unsigned short getUint16() const;
    unsigned int getUint32() const;
    unsigned long long getUint64() const;
    signed char getSint8() const;
    short getSint16() const;
    int getSint32() const;
    long long getSint64() const;
    float getReal32() const;
    double getReal64() const;
    std::string getString() const;
    CmpiObjectPath getObjectPath() const;
    CmpiInstance getInstance() const;
    CmpiArray getArray() const;
    CmpiDateTime getDateTime() const;

    explicit operator bool() const { return getBoolean(); }
    explicit operator unsigned char() const { return getUint8(); }
    explicit operator unsigned short() const { return getUint16(); }
    explicit operator unsigned int() const { return getUint32(); }
    explicit operator unsigned long long() const { return getUint64(); }
    explicit operator signed char() const { return getSint8(); }
    explicit operator short() const { return getSint16(); }
    explicit operator int() const { return getSint32(); }
    explicit operator long long() const { return getSint64(); }
    explicit operator float() const { return getReal32(); }
    explicit operator double() const { return getReal64(); }
    explicit operator std::string() const { return getString(); }

    // Values of the same kind and value (numbers compare by value).
    bool operator==(CmpiData const &other) const;
    bool operator!=(CmpiData const &other) const { return !(*this == other); }

private:
    void setScalar(CMPIType type);
    bool isInteger() const;
    long long integerValue() const;
    unsigned long long unsignedValue() const;
    [[noreturn]] void mismatch(char const *wanted) const;

    CMPIType type_ = CMPI_null;
    CMPIValueState state_ = CMPI_nullValue;
    CMPIValue scalar_{};
    std::string text_;
    detail::Handle<CMPIObjectPath> ref_;
    detail::Handle<CMPIInstance> inst_;
    detail::Handle<CMPIArray> array_;
    detail::Handle<CMPIDateTime> dateTime_;
};

// ------------------------------------------------------- object path

class CmpiObjectPath {
public:
    // An empty path: no namespace, no class, no keys.
    CmpiObjectPath() = default;
    // Clones the given path.
    explicit CmpiObjectPath(CMPIObjectPath const *raw);
    static CmpiObjectPath adopt(CMPIObjectPath *raw);

    // Equal namespace, class and host (case ignored) and equal keys,
    // whatever their order.
    bool operator==(CmpiObjectPath const &other) const;
    bool operator!=(CmpiObjectPath const &other) const { return !(*this == other); }
    // "//host/namespace:Class.Key="value",Other=3", keys sorted by name.
    std::string str() const;

    CmpiName getClassName() const;
    CmpiName getNameSpace() const;
    CmpiName getHost() const;
    void setHost(CmpiName const &host);
    void setNameSpace(CmpiName const &nameSpace);

    void addKey(CmpiName const &name, CmpiData const &value);
    void addKey(CmpiName const &name, std::string const &value);
    void addKey(CmpiName const &name, char const *value);
    // The path is handed to the setter as it stands (the setter copies
    // it): no clone of our own, as a CmpiData of it would make.
    void addKey(CmpiName const &name, CmpiObjectPath const &value);
    // The key's value; code 12 when the path has no such key.
    CmpiData getKey(CmpiName const &name) const;
    std::pair<CmpiName, CmpiData> getKeyAt(unsigned int index) const;
    unsigned int getKeyCount() const;
    bool empty() const;

    // True when the path's class is `className` or a subclass of it.
    bool classPathIsA(CmpiBroker const &broker, CmpiName const &className) const;

    CMPIObjectPath *toCMPI() const { return h_.get(); }

private:
    CMPIObjectPath *need() const;
    detail::Handle<CMPIObjectPath> h_;
};

// ------------------------------------------------------------- instance

class CmpiInstance {
public:
    CmpiInstance() = default;
    explicit CmpiInstance(CMPIInstance const *raw);
    static CmpiInstance adopt(CMPIInstance *raw);

    CmpiObjectPath getPath() const;
    CmpiName getClassName() const;
    // The property's value; code 6 when the instance has no such property.
    CmpiData getProperty(CmpiName const &name) const;
    std::pair<CmpiName, CmpiData> getPropertyAt(unsigned int index) const;
    unsigned int getPropertyCount() const;
    void addProperty(CmpiName const &name, CmpiData const &value);
    // As addKey: the setter copies the path.
    void addProperty(CmpiName const &name, CmpiObjectPath const &value);
    bool empty() const { return h_.get() == nullptr; }

    CMPIInstance *toCMPI() const { return h_.get(); }

private:
    CMPIInstance *need() const;
    detail::Handle<CMPIInstance> h_;
};

// ---------------------------------------------------------------- array

class CmpiArray {
public:
    CmpiArray() = default;
    explicit CmpiArray(CMPIArray const *raw);
    static CmpiArray adopt(CMPIArray *raw);

    unsigned int getSize() const;
    // The element type (without the array bit).
    CMPIType getType() const;
    CmpiData getElementAt(unsigned int index) const;
    void setElementAt(unsigned int index, CmpiData const &value);

    CMPIArray *toCMPI() const { return h_.get(); }

private:
    CMPIArray *need() const;
    detail::Handle<CMPIArray> h_;
};

// ------------------------------------------------------------ date-time

class CmpiDateTime {
public:
    CmpiDateTime() = default;
    explicit CmpiDateTime(CMPIDateTime const *raw);
    static CmpiDateTime adopt(CMPIDateTime *raw);

    // The CIM datetime text.
    std::string str() const;
    // Microseconds since the epoch (or of the interval).
    unsigned long long getBinaryFormat() const;
    // Whole seconds since the epoch (or of the interval).
    time_t getTimeT() const;
    bool isInterval() const;

    CMPIDateTime *toCMPI() const { return h_.get(); }

private:
    CMPIDateTime *need() const;
    detail::Handle<CMPIDateTime> h_;
};

// ---------------------------------------------------------------- args

class CmpiArgs {
public:
    CmpiArgs() = default;
    explicit CmpiArgs(CMPIArgs const *raw);
    static CmpiArgs adopt(CMPIArgs *raw);

    unsigned int getArgCount() const;
    std::pair<CmpiName, CmpiData> getArgAt(unsigned int index) const;
    // The argument's value; code 6 when there is no such argument.
    CmpiData getArg(CmpiName const &name) const;
    void addArg(CmpiName const &name, CmpiData const &value);

    CMPIArgs *toCMPI() const { return h_.get(); }

private:
    CMPIArgs *need() const;
    detail::Handle<CMPIArgs> h_;
};

// ---------------------------------------------------------- enumeration

class CmpiEnumeration {
public:
    CmpiEnumeration() = default;
    static CmpiEnumeration adopt(CMPIEnumeration *raw);

    bool hasNext() const;
    CmpiData getNext();

    CMPIEnumeration *toCMPI() const { return h_.get(); }

private:
    detail::Handle<CMPIEnumeration> h_;
};

// --------------------------------------------------------------- results

class CmpiResult {
public:
    virtual ~CmpiResult();
};

class CmpiObjectPathResult : public CmpiResult {
public:
    virtual void deliver(CmpiObjectPath const &path) = 0;
};

class CmpiInstanceResult : public CmpiResult {
public:
    virtual void deliver(CmpiInstance const &instance) = 0;
};

// A value delivered without a name is the method's return value; one with
// a name is an output argument.
class CmpiMethodResult : public CmpiResult {
public:
    virtual void deliver(CmpiData const &value) = 0;
    virtual void deliver(unsigned char value) = 0;
    virtual void deliver(signed char value) = 0;
    virtual void deliver(unsigned short value) = 0;
    virtual void deliver(short value) = 0;
    virtual void deliver(unsigned int value) = 0;
    virtual void deliver(int value) = 0;
    virtual void deliver(unsigned long long value) = 0;
    virtual void deliver(long long value) = 0;
    virtual void deliver(float value) = 0;
    virtual void deliver(double value) = 0;
    virtual void deliver(bool value) = 0;
    virtual void deliver(char const *value) = 0;
    virtual void deliver(std::string const &value) = 0;
    virtual void deliver(CmpiObjectPath const &value) = 0;
    virtual void deliver(CmpiName const &name, CmpiData const &value) = 0;
    virtual void deliver(CmpiName const &name, unsigned char value) = 0;
    virtual void deliver(CmpiName const &name, signed char value) = 0;
    virtual void deliver(CmpiName const &name, unsigned short value) = 0;
    virtual void deliver(CmpiName const &name, short value) = 0;
    virtual void deliver(CmpiName const &name, unsigned int value) = 0;
    virtual void deliver(CmpiName const &name, int value) = 0;
    virtual void deliver(CmpiName const &name, unsigned long long value) = 0;
    virtual void deliver(CmpiName const &name, long long value) = 0;
    virtual void deliver(CmpiName const &name, float value) = 0;
    virtual void deliver(CmpiName const &name, double value) = 0;
    virtual void deliver(CmpiName const &name, bool value) = 0;
    virtual void deliver(CmpiName const &name, char const *value) = 0;
    virtual void deliver(CmpiName const &name, std::string const &value) = 0;
    virtual void deliver(CmpiName const &name, CmpiObjectPath const &value) = 0;
};

// ------------------------------------------------------------- providers

// Answers of unloadOK.
enum { okToUnload = 0, doNotUnloadNow = 1, neverUnload = 2 };

class CmpiProvider {
public:
    CmpiProvider();
    virtual ~CmpiProvider();
    CmpiProvider(CmpiProvider const &) = delete;
    CmpiProvider &operator=(CmpiProvider const &) = delete;

    // 0 okToUnload, 1 doNotUnloadNow, 2 neverUnload.
    virtual int unloadOK(CmpiContext const &ctx);
    virtual void cleanup(CmpiContext const &ctx, bool terminating);
    virtual CMPIBroker const *getBroker();

    // One more reference each time a registry hands the provider out.
    void incRefcount() { refcount_.fetch_add(1, std::memory_order_relaxed); }
    int getRefcount() const { return refcount_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> refcount_{0};
};

// Operations a provider does not override answer code 7 (not supported).
class CmpiInstanceProvider : public virtual CmpiProvider {
public:
    CmpiInstanceProvider();
    ~CmpiInstanceProvider() override;

    virtual void enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                   CmpiObjectPathResult &result);
    virtual void enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                               char const **properties, CmpiInstanceResult &result);
    virtual void getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                             char const **properties, CmpiInstanceResult &result);
    virtual void createInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                CmpiInstance const &instance, CmpiObjectPathResult &result);
    virtual void modifyInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                                CmpiInstance const &instance, char const **properties);
    virtual void deleteInstance(CmpiContext const &ctx, CmpiObjectPath const &path);
    // The provider delivers the paths its query finds; each reaches the
    // CIM server as an instance of that path holding its keys.
    virtual void execQuery(CmpiContext const &ctx, CmpiObjectPath const &path,
                           std::string const &query, std::string const &language,
                           CmpiObjectPathResult &result);

    // The table through which a CIM server reaches this object.
    CMPIInstanceMI *getInstanceMI() { return &mi_; }

private:
    CMPIInstanceMI mi_;
};

class CmpiMethodProvider : public virtual CmpiProvider {
public:
    CmpiMethodProvider();
    ~CmpiMethodProvider() override;

    virtual void invokeMethod(CmpiContext const &ctx, CmpiObjectPath const &path,
                              CmpiName const &methodName, CmpiArgs const &in,
                              CmpiMethodResult &result);

    CMPIMethodMI *getMethodMI() { return &mi_; }

private:
    CMPIMethodMI mi_;
};

class CmpiAssociationProvider : public virtual CmpiProvider {
public:
    CmpiAssociationProvider();
    ~CmpiAssociationProvider() override;

    virtual void associators(CmpiContext const &ctx, CmpiObjectPath const &path,
                             CmpiName const &assocClass, CmpiName const &resultClass,
                             CmpiName const &role, CmpiName const &resultRole,
                             char const **properties, CmpiInstanceResult &result);
    virtual void associatorNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                 CmpiName const &assocClass, CmpiName const &resultClass,
                                 CmpiName const &role, CmpiName const &resultRole,
                                 CmpiObjectPathResult &result);
    virtual void references(CmpiContext const &ctx, CmpiObjectPath const &path,
                            CmpiName const &resultClass, CmpiName const &role,
                            char const **properties, CmpiInstanceResult &result);
    virtual void referenceNames(CmpiContext const &ctx, CmpiObjectPath const &path,
                                CmpiName const &resultClass, CmpiName const &role,
                                CmpiObjectPathResult &result);

    CMPIAssociationMI *getAssociationMI() { return &mi_; }

private:
    CMPIAssociationMI mi_;
};

class CmpiIndicationProvider : public virtual CmpiProvider {
public:
    CmpiIndicationProvider();
    ~CmpiIndicationProvider() override;

    virtual void authorizeFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                 std::string const &className, CmpiObjectPath const &path,
                                 std::string const &user);
    virtual void mustPoll(CmpiContext const &ctx, _CMPISelectExp const *filter,
                          std::string const &className, CmpiObjectPath const &path);
    virtual void activateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                std::string const &className, CmpiObjectPath const &path,
                                bool last);
    virtual void deactivateFilter(CmpiContext const &ctx, _CMPISelectExp const *filter,
                                  std::string const &className, CmpiObjectPath const &path,
                                  bool last);
    virtual void enableIndications(CmpiContext const &ctx);
    virtual void disableIndications(CmpiContext const &ctx);

    CMPIIndicationMI *getIndicationMI() { return &mi_; }

private:
    CMPIIndicationMI mi_;
};

// ------------------------------------------------------------ factories

// An empty path (empty() is true).
CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &broker);
CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &broker, CmpiName const &nameSpace,
                                  CmpiName const &className);
CmpiObjectPath makeCmpiObjectPath(CmpiBroker const &broker, CmpiName const &nameSpace,
                                  CmpiName const &className, CmpiName const &host);
CmpiInstance makeCmpiInstance(CmpiBroker const &broker, CmpiObjectPath const &path);
CmpiArray makeCmpiArray(CmpiBroker const &broker, unsigned int count, CMPIType type);
// A point in time, `seconds` after the epoch.
CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, unsigned long long seconds);
// The same, or with `interval` an interval lasting `seconds`.
CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, unsigned long long seconds,
                              bool interval);
// From a CIM datetime text ("yyyymmddhhmmss.mmmmmmsutc", or
// "ddddddddhhmmss.mmmmmm:000" for an interval); the broker refuses a text
// it cannot read.
CmpiDateTime makeCmpiDateTime(CmpiBroker const &broker, std::string const &text);
CmpiDateTime makeCurrentDateTime(CmpiBroker const &broker);
CmpiArgs makeCmpiArgs(CmpiBroker const &broker);

// ---------------------------------------------------------------- client

// Upcalls to the CIM object manager.
class CmpiMBService {
public:
    CmpiMBService(CMPIBroker const *broker, Logger &logger);

    CmpiInstance getInstance(CmpiContext const &ctx, CmpiObjectPath const &path,
                             char const **properties);
    CmpiEnumeration enumInstances(CmpiContext const &ctx, CmpiObjectPath const &path,
                                  char const **properties);
    CmpiEnumeration enumInstanceNames(CmpiContext const &ctx, CmpiObjectPath const &path);
    void deliverIndication(CmpiContext const &ctx, CmpiName const &nameSpace,
                           CmpiInstance const &indication);

private:
    CMPIBroker const *need() const;
    CMPIBroker const *broker_;
    Logger logger_;
};

}  // namespace CmpiCpp
