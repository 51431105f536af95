// Result wrappers that log and count every object delivered through them.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"

// Stands in for the result it wraps: code that knows only the CmpiObjectPathResult interface
// reaches this deliver through the virtual call. The wrapped result is held by reference and not
// owned, so it must outlive the wrapper, and the reference member rules out assignment.
class LoggedObjectPathResult : public CmpiCpp::CmpiObjectPathResult {
public:
    LoggedObjectPathResult(Logger &logger, CmpiCpp::CmpiObjectPathResult &result);
    ~LoggedObjectPathResult() override;
    void deliver(CmpiCpp::CmpiObjectPath const &path) override;
    int size() const { return count_; }

private:
    Logger logger_;
    CmpiCpp::CmpiObjectPathResult &result_;
    // Starts at zero for each wrapper, so size() says nothing about objects that reached the
    // wrapped result by another way.
    int count_ = 0;
};

class LoggedInstanceResult : public CmpiCpp::CmpiInstanceResult {
public:
    LoggedInstanceResult(Logger &logger, CmpiCpp::CmpiInstanceResult &result);
    ~LoggedInstanceResult() override;
    void deliver(CmpiCpp::CmpiInstance const &instance) override;
    int size() const { return count_; }

private:
    Logger logger_;
    CmpiCpp::CmpiInstanceResult &result_;
    int count_ = 0;
};

// Overrides deliver per value type, with and without a name. Declaring deliver here hides the base
// class's overloads for calls made on this type, so a type left out would be converted to another
// overload or fail to compile.
class LoggedMethodResult : public CmpiCpp::CmpiMethodResult {
public:
    LoggedMethodResult(Logger &logger, CmpiCpp::CmpiMethodResult &result);
    ~LoggedMethodResult() override;
    int size() const { return count_; }

    void deliver(CmpiCpp::CmpiData const &value) override;
    void deliver(unsigned char value) override;
    void deliver(signed char value) override;
    void deliver(unsigned short value) override;
    void deliver(short value) override;
    void deliver(unsigned int value) override;
    void deliver(int value) override;
    // long and unsigned long have no exact overload. Passing one is ambiguous between the integer
    // overloads, so it has to be cast first.
    void deliver(unsigned long long value) override;
    void deliver(long long value) override;
    void deliver(float value) override;
    void deliver(double value) override;
    void deliver(bool value) override;
    // Without this overload deliver("x") on this type would pick bool: pointer to bool is a
    // standard conversion and wins over the user-defined one to std::string.
    void deliver(char const *value) override;
    void deliver(std::string const &value) override;
    void deliver(CmpiCpp::CmpiObjectPath const &value) override;
    void deliver(CmpiCpp::CmpiName const &name, CmpiCpp::CmpiData const &value) override;
    void deliver(CmpiCpp::CmpiName const &name, unsigned char value) override;
    void deliver(CmpiCpp::CmpiName const &name, signed char value) override;
    void deliver(CmpiCpp::CmpiName const &name, unsigned short value) override;
    void deliver(CmpiCpp::CmpiName const &name, short value) override;
    void deliver(CmpiCpp::CmpiName const &name, unsigned int value) override;
    void deliver(CmpiCpp::CmpiName const &name, int value) override;
    void deliver(CmpiCpp::CmpiName const &name, unsigned long long value) override;
    void deliver(CmpiCpp::CmpiName const &name, long long value) override;
    void deliver(CmpiCpp::CmpiName const &name, float value) override;
    void deliver(CmpiCpp::CmpiName const &name, double value) override;
    void deliver(CmpiCpp::CmpiName const &name, bool value) override;
    void deliver(CmpiCpp::CmpiName const &name, char const *value) override;
    void deliver(CmpiCpp::CmpiName const &name, std::string const &value) override;
    void deliver(CmpiCpp::CmpiName const &name, CmpiCpp::CmpiObjectPath const &value) override;

private:
    Logger logger_;
    CmpiCpp::CmpiMethodResult &result_;
    int count_ = 0;
};
