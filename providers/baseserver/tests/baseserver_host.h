// Test support for the base server provider: a fixture root for the data
// libraries' stand-ins, the test CIM server with a fresh copy of the
// plug-in (so each load starts with an empty registry), the hypervisor
// instances the server answers upcalls with, and the captured log.
#pragma once

#include "cimhost.h"
#include "fixture_host.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bstest {

// Computer-system data with every value the computer system and the
// operating system show.
extern std::string const fullData;

std::string host();
// The computer system's path text as the test server prints it.
std::string csPathText();
// The operating system's path text for an OS name.
std::string osPathText(std::string const &name);

// Every log line of the process while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(LogCapture const &) = delete;
    LogCapture &operator=(LogCapture const &) = delete;

    // Messages logged under exactly this source, in order.
    std::vector<std::string> from(std::string const &source);
    bool has(std::string const &source, std::string const &message);
    // The sources, starting with `prefix`, that logged `message`, in order.
    std::vector<std::string> sourcesOf(std::string const &message, std::string const &prefix);
    size_t count(std::string const &source, std::string const &message);
    size_t size();
    void clear();

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> lines_;
};

// An instance's properties: name -> "type = value" as the server prints it.
using Properties = std::map<std::string, std::string>;

class BaseServerHost {
public:
    // A copy of a fixture host (tests/hosts/<name>), or an empty root.
    explicit BaseServerHost(std::string const &fixtureHost = "");
    ~BaseServerHost();
    BaseServerHost(BaseServerHost const &) = delete;
    BaseServerHost &operator=(BaseServerHost const &) = delete;

    kesta::testing::FixtureHost fixture;
    LogCapture log;

    // The computer-system data and LED records of the data library.
    void data(std::string const &keyValues);
    void leds(std::string const &records);
    // A hypervisor instance for the provider's upcall; added at load.
    void hypervisor(std::string const &id, std::string const &elementName,
                    std::string const &lastStartTime);

    // A fresh copy of the plug-in in a new test CIM server, its four
    // factories asked under `name`; false when it serves nothing then.
    bool load(std::string const &name = "NRXBaseServer");
    // Only the copy and the server: the plug-in is loaded, nothing asked.
    void *freshCopy();
    cimhost::Server &server() { return *server_; }
    // One of the loaded copy's exported functions.
    void *symbol(char const *name);

    cimhost::Reply enumNames(std::string const &path);
    cimhost::Reply enumInstances(std::string const &path);
    cimhost::Reply get(std::string const &path);
    cimhost::Reply associatorNames(std::string const &path, char const *assocClass);
    cimhost::Reply referenceNames(std::string const &path, char const *resultClass);
    // A method on a path (the computer system's by default), its arguments
    // as "Name=type:value".
    cimhost::Reply invoke(char const *method, std::vector<std::string> const &args = {},
                          std::string const &path = csPathText());
    cimhost::Reply performWork() { return invoke("PerformWork"); }
    // The indication operations, a filter's on the provider's indication class.
    cimhost::Reply activateFilter();
    cimhost::Reply deactivateFilter();

    // The framework's test provider beside the plug-in, for its upcalls.
    bool loadTestProvider();

    // Delivered indications, in order.
    struct Delivered {
        std::string nameSpace;
        std::string className;
        Properties properties;
    };
    std::vector<Delivered> delivered();
    // The delivered indications' event ids (EventID is the row's text,
    // which several events share; these tell them apart by their summary
    // and provider), in order: see eventOf.
    std::vector<int> deliveredEvents();
    // What the management processor's stand-in was handed, as it records it.
    std::string traps();

    // The properties of the computer system, or of the one instance of a class.
    Properties computerSystem();
    Properties only(std::string const &classPath);

private:
    std::unique_ptr<cimhost::Server> server_;
    std::string copy_;
    std::vector<std::vector<std::string>> hypervisors_;
};

Properties propertiesOf(std::string const &instanceText);

// The class and key names of a delivered path, keys in their order.
std::vector<std::string> classAndKeys(cimhost::Value const &path);

// The base server event a delivered indication stands for, from the
// properties the alert text rows give each event; 0 when none matches.
int eventOf(Properties const &indication);

// The trap the stand-in records for a test event: sysName, flags and the
// generic data, each as "<type> <oid> (<count>) length <n> <value>".
std::string testTrapRecord(int flags, int result = 0);

}  // namespace bstest
