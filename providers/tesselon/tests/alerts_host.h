// Test support for the storage alert senders: the test CIM server, whose
// broker the framework uses, over an empty fixture root with a management
// processor; what the server was delivered, what the processor's stand-in
// was handed, and the log, while the object lives.
#pragma once

#include "CmpiCpp.h"
#include "Logger.h"
#include "MPMRAStandin.h"
#include "cimhost.h"
#include "fixture_host.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace alerttest {

// One delivered indication: its namespace and its properties, each as
// "<type> <value>" ("uint16[] {1,2}" for an array, unset elements "NULL").
struct Delivered {
    std::string nameSpace;
    std::string className;
    std::map<std::string, std::string> properties;
    std::vector<std::string> oids;  // the elements of "IndicationOIDs"

    bool has(std::string const &name) const { return properties.count(name) != 0; }
    std::string at(std::string const &name) const;  // "<absent>" when it is
};

struct LogLine {
    std::string level;  // "INFO", "WARN" or "ERROR"
    std::string source;
    std::string message;
};

class AlertHost {
public:
    AlertHost();
    ~AlertHost();
    AlertHost(AlertHost const &) = delete;
    AlertHost &operator=(AlertHost const &) = delete;

    // What the management processor answers each trap (0: sent).
    void trapResult(int result);

    CmpiCpp::CmpiContext const &ctx() const { return ctx_; }
    std::vector<Delivered> delivered();
    std::vector<mpmra_standin::PassedTrap> traps();
    std::vector<LogLine> log();
    // The messages logged under exactly this source, in order.
    std::vector<std::string> messages(std::string const &source);
    void clear();

    kesta::testing::FixtureHost fixture{""};
    cimhost::Server server;
    Logger logger{"NRXTesselon"};

private:
    CMPIContext *rawCtx_;
    CmpiCpp::CmpiContext ctx_;
    size_t deliveredBefore_ = 0;
    std::mutex mutex_;
    std::vector<LogLine> log_;
    std::vector<mpmra_standin::PassedTrap> traps_;
};

// The log source of a sender of the host's logger.
inline std::string senderSource(std::string const &indicationClass)
{
    return "NRXTesselon:" + indicationClass;
}

}  // namespace alerttest
