#include "provider_host.h"

#include "KraCliStandin.h"
#include "LoggerCapture.h"
#include "NRXPhyslocStandin.h"
#include "vmkmgmt_standin.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"
#include "zksim_control.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tptest {

namespace {

// Shared by every host in the process and raised before use, so the copies land in /plugins/1,
// /plugins/2 and so on. A new file each time makes dlopen map a new image with its own statics
// instead of returning one already loaded.
int copies = 0;

std::vector<std::string> const servedClasses = {
    "NRX_AutoStartTesselon", "NRX_TesselonIndication",    "NRX_ZKDiskDrive",
    "QVVC_ZKController",     "QVVC_ZKControllerFirmware", "QVVC_ZKBattery",
    "QVVC_ZKStorageVolume",  "QVVC_ZKStorageExtent",
};

void resetStandins()
{
    zksim::reset();
    zkbroker_standin::reset();
    vmkmgmt_standin::reset();
    kracli_standin::reset();
    physloc_standin::reset();
}

}  // namespace

std::string scenarioFile(std::string const &name)
{
    return std::string(TESSELON_TESTS) + "/" + name;
}

ProviderHost::ProviderHost(std::string const &scenario)
{
    resetStandins();
    std::ifstream in(scenario);
    std::stringstream text;
    text << in.rdbuf();
    // Draining through rdbuf() leaves the stream good, while a file that did not open has failbit
    // without eofbit and fails here.
    EXPECT_TRUE(in.good() || in.eof()) << scenario;
    fixture.write(zksim::kScenarioFile, text.str());
    fixture.write("/tmp/.keep", "");
    // The sink holds this object's address, so the destructor has to clear it before log_ and
    // mutex_ go.
    nrxlog::setSink([this](nrxlog::Record const &r) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back({nrxlog::levelName(r.level), r.source, r.message});
    });
}

ProviderHost::~ProviderHost()
{
    unload();
    nrxlog::clearSink();
    resetStandins();
}

void ProviderHost::unload()
{
    // chain() needs the server's broker, so the pointer is fetched before the server goes. The
    // handle is dropped without dlclose, which keeps the chain's destructor code mapped for the
    // delete. A second call finds handle_ null and deletes nothing.
    CmpiCpp::CmpiProvider *made = handle_ ? chain() : nullptr;
    server_.reset();
    handle_ = nullptr;
    delete made;
}

void ProviderHost::freshCopy()
{
    server_.reset();
    copy_ = fixture.at("/plugins/" + std::to_string(++copies) + "/libNRXTesselonProvider.so");
    std::filesystem::create_directories(std::filesystem::path(copy_).parent_path());
    std::filesystem::copy_file(NRX_TESSELON_PROVIDER, copy_);
    server_ = std::make_unique<cimhost::Server>();
    // RTLD_NOW makes an unresolved symbol fail here rather than in a later request; RTLD_LOCAL
    // keeps this copy's symbols from resolving those of libraries loaded later.
    handle_ = dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
}

bool ProviderHost::load(std::string const &name, std::vector<std::string> const &classes)
{
    freshCopy();
    std::string error;
    std::vector<std::string> served = servedClasses;
    // Added without removing duplicates: passing NRX_ZKDiskDrive lists it twice.
    served.insert(served.end(), classes.begin(), classes.end());
    bool loaded = server_->load(copy_, name, served, &error);
    return loaded;
}

void *ProviderHost::symbol(char const *name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

CmpiCpp::CmpiProvider *ProviderHost::chain()
{
    auto factory =
        reinterpret_cast<CMPIGenericInstanceMIFactory>(symbol("_Generic_Create_InstanceMI"));
    if (!factory || !server_)
        return nullptr;
    CMPIContext *ctx = server_->newContext();
    CMPIInstanceMI *mi = factory(server_->broker(), ctx, "NRXTesselon", nullptr);
    ctx->ft->release(ctx);
    if (!mi)
        return nullptr;
    // The void pointer must first become the exact type the instance factory stored; only then can
    // the compiler adjust it to the shared base.
    return static_cast<CmpiCpp::CmpiInstanceProvider *>(const_cast<void *>(mi->hdl));
}

cimhost::Reply ProviderHost::enumInstances(std::string const &classPath)
{
    cimhost::PathHolder p(classPath);
    return server_->enumInstances(p.p);
}

cimhost::Reply ProviderHost::get(std::string const &path)
{
    cimhost::PathHolder p(path);
    return server_->getInstance(p.p);
}

cimhost::Reply ProviderHost::invoke(std::string const &path, char const *method,
                                    std::vector<std::string> const &args)
{
    cimhost::PathHolder p(path);
    CMPIArgs *in = cimhost::newArgs();
    // A rejected argument fails the test but does not stop the call, which goes out without it.
    for (auto const &a : args)
        EXPECT_TRUE(cimhost::addArgText(in, a)) << a;
    cimhost::Reply r = server_->invokeMethod(p.p, method, in);
    in->ft->release(in);
    return r;
}

cimhost::Reply ProviderHost::performWork() { return invoke(autostartPath, "PerformWork"); }

cimhost::Reply ProviderHost::indications(char const *operation)
{
    std::string const op = operation;
    if (op == "enable")
        return server_->enableIndications();
    if (op == "disable")
        return server_->disableIndications();
    cimhost::PathHolder p("root/qvq:NRX_TesselonIndication");
    return op == "activate" ? server_->activateFilter("NRX_TesselonIndication", p.p, true)
                            : server_->deactivateFilter("NRX_TesselonIndication", p.p, true);
}

// These are real requests, so the first can itself start the provider. The default scenario gives
// 2 controllers, 2 firmware, 1 battery, 2 volumes and 6 extents.
ViewCounts ProviderHost::views()
{
    ViewCounts counts;
    struct {
        char const *cls;
        int ViewCounts::*field;
    } const classes[] = {
        {"root/cimv2:QVVC_ZKController", &ViewCounts::controllers},
        {"root/cimv2:QVVC_ZKControllerFirmware", &ViewCounts::firmware},
        {"root/cimv2:QVVC_ZKBattery", &ViewCounts::batteries},
        {"root/cimv2:QVVC_ZKStorageVolume", &ViewCounts::volumes},
        {"root/cimv2:QVVC_ZKStorageExtent", &ViewCounts::extents},
    };
    for (auto const &c : classes) {
        cimhost::Reply r = enumInstances(c.cls);
        EXPECT_EQ(r.rc, CMPI_RC_OK) << c.cls << ": " << r.message;
        counts.*c.field = static_cast<int>(r.items.size());
    }
    return counts;
}

std::vector<LogLine> ProviderHost::log()
{
    // Returning a copy lets callers loop without the lock while plug-in threads go on logging.
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::string> ProviderHost::messages(std::string const &source)
{
    std::vector<std::string> out;
    for (LogLine const &l : log())
        if (l.source == source)
            out.push_back(l.message);
    return out;
}

size_t ProviderHost::count(std::string const &source, std::string const &message)
{
    size_t n = 0;
    // The whole message must match, a trailing newline included: "cxtor()" does not count
    // "provider cxtor()".
    for (std::string const &m : messages(source))
        n += m == message;
    return n;
}

void ProviderHost::clearLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

}  // namespace tptest
