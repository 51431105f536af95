#include "LoggedResults.h"

using CmpiCpp::CmpiData;
using CmpiCpp::CmpiName;
using CmpiCpp::CmpiObjectPath;

LoggedObjectPathResult::LoggedObjectPathResult(Logger &logger,
                                               CmpiCpp::CmpiObjectPathResult &result)
    : logger_(logger), result_(result)
{
}
LoggedObjectPathResult::~LoggedObjectPathResult() = default;

void LoggedObjectPathResult::deliver(CmpiObjectPath const &path)
{
    logger_.info("deliver(%s)", path.str().c_str());
    result_.deliver(path);
    ++count_;
}

LoggedInstanceResult::LoggedInstanceResult(Logger &logger, CmpiCpp::CmpiInstanceResult &result)
    : logger_(logger), result_(result)
{
}
LoggedInstanceResult::~LoggedInstanceResult() = default;

void LoggedInstanceResult::deliver(CmpiCpp::CmpiInstance const &instance)
{
    logger_.info("deliver(%s)", instance.getPath().str().c_str());
    result_.deliver(instance);
    ++count_;
}

LoggedMethodResult::LoggedMethodResult(Logger &logger, CmpiCpp::CmpiMethodResult &result)
    : logger_(logger), result_(result)
{
}
LoggedMethodResult::~LoggedMethodResult() = default;

// Each overload logs its line, forwards the same overload, then counts.
#define KESTA_LOGGED_DELIVER(T, fmt, arg)   \
    void LoggedMethodResult::deliver(T v)   \
    {                                       \
        logger_.info(fmt, arg);             \
        result_.deliver(v);                 \
        ++count_;                           \
    }
#define KESTA_LOGGED_DELIVER_NAMED(T, fmt, arg)              \
    void LoggedMethodResult::deliver(CmpiName const &n, T v) \
    {                                                        \
        logger_.info(fmt, n.str().c_str(), arg);             \
        result_.deliver(n, v);                               \
        ++count_;                                            \
    }

void LoggedMethodResult::deliver(CmpiData const &v)
{
    logger_.info("deliver([%s%s]%s)", CmpiData::typeToString(v.getType()).c_str(),
                 v.isArray() ? " array" : "", v.str().c_str());
    result_.deliver(v);
    ++count_;
}
KESTA_LOGGED_DELIVER(unsigned char, "deliver([uint8]%u)", static_cast<unsigned int>(v))
KESTA_LOGGED_DELIVER(signed char, "deliver([sint8]%i)", static_cast<int>(v))
KESTA_LOGGED_DELIVER(unsigned short, "deliver([uint16]%u)", static_cast<unsigned int>(v))
KESTA_LOGGED_DELIVER(short, "deliver([sint16]%i)", static_cast<int>(v))
KESTA_LOGGED_DELIVER(unsigned int, "deliver([uint32]%u)", v)
KESTA_LOGGED_DELIVER(int, "deliver([sint32]%i)", v)
KESTA_LOGGED_DELIVER(unsigned long long, "deliver([uint64]%llu)", v)
KESTA_LOGGED_DELIVER(long long, "deliver([sint64]%lli)", v)
KESTA_LOGGED_DELIVER(float, "deliver([real32]%f)", static_cast<double>(v))
KESTA_LOGGED_DELIVER(double, "deliver([real64]%f)", v)
KESTA_LOGGED_DELIVER(bool, "deliver([bool]%d)", v ? 1 : 0)
KESTA_LOGGED_DELIVER(char const *, "deliver([char*]%s)", v ? v : "")
KESTA_LOGGED_DELIVER(std::string const &, "deliver([string]%s)", v.c_str())
KESTA_LOGGED_DELIVER(CmpiObjectPath const &, "deliver([obj]%s)", v.str().c_str())

void LoggedMethodResult::deliver(CmpiName const &n, CmpiData const &v)
{
    logger_.info("deliver(%s=[%s%s]%s)", n.str().c_str(),
                 CmpiData::typeToString(v.getType()).c_str(), v.isArray() ? " array" : "",
                 v.str().c_str());
    result_.deliver(n, v);
    ++count_;
}
KESTA_LOGGED_DELIVER_NAMED(unsigned char, "deliver(%s=[uint8]%u)", static_cast<unsigned int>(v))
KESTA_LOGGED_DELIVER_NAMED(signed char, "deliver(%s=[sint8]%i)", static_cast<int>(v))
KESTA_LOGGED_DELIVER_NAMED(unsigned short, "deliver(%s=[uint16]%u)", static_cast<unsigned int>(v))
KESTA_LOGGED_DELIVER_NAMED(short, "deliver(%s=[sint16]%i)", static_cast<int>(v))
KESTA_LOGGED_DELIVER_NAMED(unsigned int, "deliver(%s=[uint32]%u)", v)
KESTA_LOGGED_DELIVER_NAMED(int, "deliver(%s=[sint32]%i)", v)
KESTA_LOGGED_DELIVER_NAMED(unsigned long long, "deliver(%s=[uint64]%llu)", v)
KESTA_LOGGED_DELIVER_NAMED(long long, "deliver(%s=[sint64]%lli)", v)
KESTA_LOGGED_DELIVER_NAMED(float, "deliver(%s=[real32]%f)", static_cast<double>(v))
// These two lines carry no closing parenthesis; the format is kept as the
// trace readers know it.
KESTA_LOGGED_DELIVER_NAMED(double, "deliver(%s=[real64]%f", v)
KESTA_LOGGED_DELIVER_NAMED(bool, "deliver(%s=[bool]%d", v ? 1 : 0)
KESTA_LOGGED_DELIVER_NAMED(char const *, "deliver(%s=[char*]%s)", v ? v : "")
KESTA_LOGGED_DELIVER_NAMED(std::string const &, "deliver(%s=[string]%s)", v.c_str())
KESTA_LOGGED_DELIVER_NAMED(CmpiObjectPath const &, "deliver(%s=[obj]%s)", v.str().c_str())
