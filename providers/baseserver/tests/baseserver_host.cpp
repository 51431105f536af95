/*
 * Runs the base-server provider library inside a test CIM server, over a file fixture that holds
 * its input data and trap records. A test writes data and registers hypervisors, calls load, sends
 * requests or switches the indication filter, and then reads replies, deliveries, traps and
 * captured log lines. The request helpers use server_ unchecked, so load or freshCopy must come
 * first. propertiesOf turns instance text into a property map, the form that only() and
 * delivered() return and eventOf() reads.
 */
#include "baseserver_host.h"

#include "CmpiCpp.h"
#include "LoggerCapture.h"
#include "NRXUtil.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sstream>

namespace bstest {

namespace {

// Shared by all hosts in the process, so no two loads use the same plugin directory.
int copies = 0;

// Owns one parsed path for the length of a request. Text that does not parse is recorded as a test
// failure, but the test goes on with a null p.
struct PathHolder {
    CMPIObjectPath *p;
    explicit PathHolder(std::string const &text) : p(cimhost::parsePath(text))
    {
        EXPECT_NE(p, nullptr) << text;
    }
    ~PathHolder()
    {
        if (p)
            p->ft->release(p);
    }
    // A copy would release the same path twice.
    PathHolder(PathHolder const &) = delete;
    PathHolder &operator=(PathHolder const &) = delete;
};

}  // namespace

std::string const fullData =
    "HostOSName=TestVisor\n"
    "HostOSDescription=Test hypervisor\n"
    "HostOSVersion=7.0.3\n"
    "OtherTypeDescription=bare metal\n"
    "OSType=1\n"
    "PrimaryOwnerName=Ops Team\n"
    "PrimaryOwnerContact=ops@example.test\n"
    "PrimaryOwnerPager=555-0100\n"
    "SecondaryOwnerName=Night Shift\n"
    "SecondaryOwnerContact=night@example.test\n"
    "SecondaryOwnerPager=555-0199\n"
    "CanSystemBeReset=1\n"
    "IsStormkite=0\n"
    "SystemUUID=31323334-0000-1111-2222-333344445555\n"
    "SystemMACAddress=02:00:00:00:00:01\n"
    "SystemProductName=Kestrel DL9 Gen3\n"
    "SystemSerialNumber=KSN0042\n"
    "SystemCorrelatableId=corr-7\n"
    "SystemProductID=777000-B21\n"
    "IncludedInSolution=1\n"
    "SolutionName=Rack One\n";

std::string host() { return NRX::NRXUtil::getHostName(); }

std::string csPathText()
{
    return "//" + host() +
           "/root/qvq:NRX_ComputerSystem.CreationClassName=\"NRX_ComputerSystem\",Name=\"" +
           host() + "\"";
}

// name is inserted unescaped, so it must not contain a quote or backslash.
std::string osPathText(std::string const &name)
{
    return "//" + host() +
           "/root/qvq:NRX_OperatingSystem.CreationClassName=\"NRX_OperatingSystem\","
           "CSCreationClassName=\"NRX_ComputerSystem\",CSName=\"" +
           host() + "\",Name=\"" + name + "\"";
}

LogCapture::LogCapture()
{
    // The sink holds a pointer to this object, so the destructor has to clear it before lines_ and
    // mutex_ are gone. The lock allows for messages logged from other threads while a test reads.
    nrxlog::setSink([this](nrxlog::Record const &r) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(r.source, r.message);
    });
}

LogCapture::~LogCapture() { nrxlog::clearSink(); }

std::vector<std::string> LogCapture::from(std::string const &source)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto const &l : lines_)
        if (l.first == source)
            out.push_back(l.second);
    return out;
}

// Lists the sources that logged exactly this message, in logging order and with repeats.
// rfind(prefix, 0) can match only at position 0, so it is a starts-with test.
std::vector<std::string> LogCapture::sourcesOf(std::string const &message,
                                              std::string const &prefix)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (auto const &l : lines_)
        if (l.second == message && l.first.rfind(prefix, 0) == 0)
            out.push_back(l.first);
    return out;
}

size_t LogCapture::count(std::string const &source, std::string const &message)
{
    // No lock is taken here because from() takes it; std::mutex is not recursive, so locking it
    // twice in one thread must be avoided.
    size_t n = 0;
    for (auto const &m : from(source))
        n += m == message;
    return n;
}

bool LogCapture::has(std::string const &source, std::string const &message)
{
    return count(source, message) > 0;
}

size_t LogCapture::size()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_.size();
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

BaseServerHost::BaseServerHost(std::string const &fixtureHost) : fixture(fixtureHost)
{
    fixture.write("/tmp/.keep", "");
}

// The server goes first, while the fixture and the other members still exist, whatever order they
// are declared in.
BaseServerHost::~BaseServerHost() { server_.reset(); }

void BaseServerHost::data(std::string const &keyValues)
{
    fixture.write("/var/lib/nrx-standin/computersystem.txt", keyValues);
}

void BaseServerHost::leds(std::string const &records)
{
    fixture.write("/var/lib/nrx-standin/computersystem-leds.txt", records);
}

void BaseServerHost::hypervisor(std::string const &id, std::string const &elementName,
                                std::string const &lastStartTime)
{
    // Only remembered here; freshCopy turns the entries into instances, so an entry added after
    // load has no effect until the next load.
    hypervisors_.push_back({id, elementName, lastStartTime});
}

// Replaces the server with a new one and loads a new copy of the provider library. The dynamic
// loader reuses a library already loaded from the same file, so a separate file is what gives each
// load its own static variables. Returns the dlopen handle, or null if loading failed.
void *BaseServerHost::freshCopy()
{
    server_.reset();
    // The first load in the process uses /plugins/1/, the next /plugins/2/.
    copy_ = fixture.at("/plugins/" + std::to_string(++copies) + "/libNRXBaseServerProvider.so");
    std::filesystem::create_directories(std::filesystem::path(copy_).parent_path());
    std::filesystem::copy_file(NRX_BASESERVER_PROVIDER, copy_);
    server_ = std::make_unique<cimhost::Server>();
    server_->addClass("NRX_ComputerSystem", "CIM_ComputerSystem");
    server_->addClass("NRX_OperatingSystem", "CIM_OperatingSystem");
    server_->addClass("NRX_RunningOS", "CIM_RunningOS");
    server_->addClass("NRX_InstalledOS", "CIM_InstalledOS");
    server_->addClass("NRX_AutoStartBaseServer", "");
    for (auto const &h : hypervisors_) {
        // h holds the ID, element name and last start time, in the order hypervisor() stored them.
        PathHolder path("root/cimv2:VMware_HypervisorSoftwareIdentity.InstanceID=\"" + h[0] +
                        "\"");
        CMPIInstance *inst = cimhost::newInstance(path.p);
        EXPECT_TRUE(cimhost::addPropertyText(inst, "ElementName=string:" + h[1]));
        EXPECT_TRUE(cimhost::addPropertyText(inst, "LastStartTime=string:" + h[2]));
        server_->addCannedInstance(inst);
        inst->ft->release(inst);
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first use; RTLD_LOCAL keeps
    // this copy's symbols from being used to resolve those of libraries loaded later.
    return dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool BaseServerHost::load(std::string const &name)
{
    freshCopy();
    // Registers the copy, not the built library, for the listed classes. A provider class missing
    // from this list is not registered with the server by this call.
    return server_->load(
        copy_, name,
        {"NRX_ComputerSystem", "NRX_OperatingSystem", "NRX_RunningOS", "NRX_InstalledOS",
         "NRX_AutoStartBaseServer", "NRX_BaseServerIndication", "NRX_ComputerSystemChassis",
         "NRX_ComputerSystemPackage", "NRX_NRXSoftwareIdentity",
         "NRX_NRXInstalledSoftwareIdentity", "NRX_CPLDFirmware",
         "NRX_CPLDElementFirmwareIdentity", "NRX_CPLDInstalledFirmwareIdentity",
         "NRX_SystemFirmware", "NRX_SystemElementFirmwareIdentity",
         "NRX_SystemInstalledFirmwareIdentity", "NRX_AggregateProduct", "NRX_ServerProduct",
         "NRX_ServerProductPhysicalComponent", "NRX_ProductParentChild"});
}

bool BaseServerHost::loadTestProvider()
{
    // Adds a second provider to the existing server, so load or freshCopy must have run before.
    return server_->load(NRX_TEST_PROVIDER, "NRXTestUpcall", {"NRX_TestThing"});
}

cimhost::Reply BaseServerHost::invoke(char const *method, std::vector<std::string> const &args,
                                      std::string const &path)
{
    PathHolder p(path);
    CMPIArgs *in = cimhost::newArgs();
    // A malformed argument is recorded as a failure, but the method is still invoked with the
    // others.
    for (auto const &a : args)
        EXPECT_TRUE(cimhost::addArgText(in, a)) << a;
    cimhost::Reply r = server_->invokeMethod(p.p, method, in);
    in->ft->release(in);
    return r;
}

cimhost::Reply BaseServerHost::activateFilter()
{
    PathHolder p("root/qvq:NRX_BaseServerIndication");
    return server_->activateFilter("NRX_BaseServerIndication", p.p, true);
}

cimhost::Reply BaseServerHost::deactivateFilter()
{
    PathHolder p("root/qvq:NRX_BaseServerIndication");
    return server_->deactivateFilter("NRX_BaseServerIndication", p.p, true);
}

std::vector<BaseServerHost::Delivered> BaseServerHost::delivered()
{
    std::vector<Delivered> out;
    for (auto const &[ns, text] : server_->deliveries()) {
        // The class name is what follows the last colon of the first line: "instance
        // root/qvq:NRX_BaseServerIndication" gives "NRX_BaseServerIndication". Without a colon the
        // name is empty.
        std::string first = text.substr(0, text.find('\n'));
        size_t colon = first.rfind(':');
        out.push_back({ns, colon == std::string::npos ? "" : first.substr(colon + 1),
                       propertiesOf(text)});
    }
    return out;
}

// Gives one number per delivery, in the same order, with 0 for an indication that eventOf does not
// know.
std::vector<int> BaseServerHost::deliveredEvents()
{
    std::vector<int> out;
    for (auto const &d : delivered())
        out.push_back(eventOf(d.properties));
    return out;
}

std::string BaseServerHost::traps()
{
    // A file that does not exist yet means that no trap was written, so it reads as empty text.
    return fixture.exists("/var/lib/nrx-standin/mpmra-traps.txt")
               ? fixture.read("/var/lib/nrx-standin/mpmra-traps.txt")
               : "";
}

void *BaseServerHost::symbol(char const *name)
{
    // RTLD_NOLOAD finds the copy only if it is already loaded, so this never brings in a new one.
    // The result is null when the copy is not loaded or lacks the symbol.
    void *h = dlopen(copy_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    void *sym = dlsym(h, name);
    dlclose(h);  // only the reference taken here; the server keeps its own
    return sym;
}

cimhost::Reply BaseServerHost::enumNames(std::string const &path)
{
    PathHolder p(path);
    return server_->enumInstanceNames(p.p);
}

cimhost::Reply BaseServerHost::enumInstances(std::string const &path)
{
    PathHolder p(path);
    return server_->enumInstances(p.p);
}

cimhost::Reply BaseServerHost::get(std::string const &path)
{
    PathHolder p(path);
    return server_->getInstance(p.p);
}

cimhost::Reply BaseServerHost::associatorNames(std::string const &path, char const *assocClass)
{
    PathHolder p(path);
    // Only the association class narrows the result; the other filters are left open.
    return server_->associatorNames(p.p, assocClass, nullptr, nullptr, nullptr);
}

cimhost::Reply BaseServerHost::referenceNames(std::string const &path, char const *resultClass)
{
    PathHolder p(path);
    return server_->referenceNames(p.p, resultClass, nullptr);
}

// Maps each property name to its type and value: the line "  HealthState [uint16] = 5" becomes the
// entry "HealthState" with "uint16 = 5". Lines of another shape are skipped, and a repeated name
// keeps its last value.
Properties propertiesOf(std::string const &instanceText)
{
    Properties out;
    std::istringstream in(instanceText);
    std::string line;
    std::getline(in, line);  // "instance <path>"
    while (std::getline(in, line)) {
        size_t open = line.find(" [");
        size_t close = line.find("] = ");
        if (line.rfind("  ", 0) != 0 || open == std::string::npos || close == std::string::npos)
            continue;
        out[line.substr(2, open - 2)] =
            line.substr(open + 2, close - open - 2) + " = " + line.substr(close + 4);
    }
    return out;
}

std::vector<std::string> classAndKeys(cimhost::Value const &path)
{
    // The value is read as an object path without a type check, so it must hold a reference.
    CmpiCpp::CmpiObjectPath p(path.data().value.ref);
    std::vector<std::string> names{p.getClassName().str()};
    for (unsigned i = 0; i < p.getKeyCount(); ++i)
        names.push_back(p.getKeyAt(i).first.str());
    return names;
}

// Finds the event number from provider name and ID together, since the ID alone is ambiguous: "1"
// is event 200 for "QV Recovery" but 202 for "QV POST". Returns 0 if no row matches.
int eventOf(Properties const &indication)
{
    // Provider name and published id of each event's alert text row.
    struct Row {
        int event;
        char const *provider;
        char const *id;
    } const rows[] = {
        {1, "QV WBEM", "1"},     {4, "QV WBEM", "4"},     {100, "QV Server", "100"},
        {101, "QV Test", "1"},   {102, "QV Test", "2"},   {103, "QV Test", "3"},
        {200, "QV Recovery", "1"}, {201, "QV Recovery", "2"}, {202, "QV POST", "1"},
        {203, "QV Recovery", "3"}, {204, "QV Recovery", "4"},
    };
    // A missing property gives an empty string, which equals no row's text.
    auto value = [&](char const *name) {
        auto found = indication.find(name);
        return found == indication.end() ? std::string() : found->second;
    };
    for (auto const &r : rows)
        if (value("ProviderName") == "string = \"" + std::string(r.provider) + "\"" &&
            value("EventID") == "string = \"" + std::string(r.id) + "\"")
            return r.event;
    return 0;
}

// Builds the expected trap text. The host name's length is computed because it differs by machine:
// "node1" gives length 5. The 12 is the length of "QV Test Trap" and must change with it.
std::string testTrapRecord(int flags, int result)
{
    std::string const h = host();
    return "trap 11003 result " + std::to_string(result) +
           "\n  4 1.3.6.1.2.1.1.5 (8) length " + std::to_string(h.size()) + " \"" + h +
           "\"\n  2 1.3.6.1.4.1.232.11.2.11.1 (11) length 4 " + std::to_string(flags) +
           "\n  4 1.3.6.1.4.1.232.11.2.8.1.0 (12) length 12 \"QV Test Trap\"\n";
}

Properties BaseServerHost::only(std::string const &classPath)
{
    cimhost::Reply r = enumInstances(classPath);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << classPath;
    std::vector<std::string> lines = r.lines();
    EXPECT_EQ(lines.size(), 1u) << classPath;
    // With no instance or several, the failure is already recorded and the caller gets an empty
    // map, so its lookups must cope with missing properties.
    return lines.size() == 1 ? propertiesOf(lines[0]) : Properties{};
}

Properties BaseServerHost::computerSystem() { return only("root/qvq:NRX_ComputerSystem"); }

}  // namespace bstest
