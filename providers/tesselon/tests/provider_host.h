// Test support for the storage provider plug-in in-process: a copy of the
// default fixture host whose controllers are those of a scenario file, the
// test CIM server with a fresh copy of the plug-in (so each load starts with
// an empty registry), requests to it, and the captured log.
//
// The chain the plug-in hands out lives until the object ends: then the
// server goes first, and the chain is deleted after it, which stops the
// storage data library's event threads before the next test.
#pragma once

#include "CmpiCpp.h"
#include "cimhost.h"
#include "fixture_host.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tptest {

// Scenario files beside the tests.
std::string scenarioFile(std::string const &name);

struct LogLine {
    std::string level;  // "INFO", "WARN" or "ERROR"
    std::string source;
    std::string message;
};

// Counts of the view classes in one enumeration of root/cimv2.
struct ViewCounts {
    int controllers = 0, firmware = 0, batteries = 0, volumes = 0, extents = 0;
};

class ProviderHost {
public:
    // The controllers of the scenario file (the simulator's statements).
    explicit ProviderHost(std::string const &scenario = scenarioFile("two_controllers.scenario"));
    ~ProviderHost();
    ProviderHost(ProviderHost const &) = delete;
    ProviderHost &operator=(ProviderHost const &) = delete;

    kesta::testing::FixtureHost fixture{"default"};

    // A fresh copy of the plug-in, loaded into the server under `name`
    // (its four factories asked) for the views and `classes`; false when it
    // serves nothing then.
    bool load(std::string const &name = "NRXTesselon",
              std::vector<std::string> const &classes = {});
    // Only the fresh copy, loaded with dlopen; nothing asked.
    void freshCopy();
    // One of the loaded copy's exported functions.
    void *symbol(char const *name) const;
    cimhost::Server &server() { return *server_; }
    // The chain, through the copy's instance factory (one more reference).
    CmpiCpp::CmpiProvider *chain();
    // The server goes, then the chain (the destructor does it too).
    void unload();

    cimhost::Reply enumInstances(std::string const &classPath);
    cimhost::Reply get(std::string const &path);
    // A method on a path, arguments as "Name=type:value".
    cimhost::Reply invoke(std::string const &path, char const *method,
                          std::vector<std::string> const &args = {});
    // "PerformWork" on the autostart instance.
    cimhost::Reply performWork();
    cimhost::Reply
    indications(char const *operation);  // "activate", "deactivate", "enable", "disable"

    ViewCounts views();

    std::vector<LogLine> log();
    // Messages logged under exactly this source.
    std::vector<std::string> messages(std::string const &source);
    size_t count(std::string const &source, std::string const &message);
    void clearLog();

private:
    std::unique_ptr<cimhost::Server> server_;
    std::string copy_;
    void *handle_ = nullptr;
    std::mutex mutex_;
    std::vector<LogLine> log_;
};

// The autostart instance's path.
inline constexpr char autostartPath[] =
    "root/qvq:NRX_AutoStartTesselon.ProviderName=\"NRXTesselon\"";

}  // namespace tptest
