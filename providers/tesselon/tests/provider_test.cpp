// The storage provider plug-in in-process, in the test CIM server: its
// entry points and registry, the start on the first request the autostart
// decorator cannot answer, the provider's construction and destruction, the
// indication switches, the answers for paths it does not hold, and the disk
// views rebuilt after a controller rescan.
//
// Scenario two_controllers.scenario: A (slot 3) with disks 0-3, B
// (embedded) with disks 0-1.
#include "NRXPhyslocStandin.h"
#include "provider_host.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

using tptest::autostartPath;
using tptest::ProviderHost;

std::string const provider = "NRXTesselon";

template <class Fn>
Fn exported(ProviderHost &h, char const *name)
{
    return reinterpret_cast<Fn>(h.symbol(name));
}

size_t discoveries()
{
    std::vector<std::string> log = zksim::log();
    return std::count_if(log.begin(), log.end(),
                         [](std::string const &l) { return l.rfind("discover ", 0) == 0; });
}

// The provider of an MI's table, through the base every MI of a chain shares.
template <class Kind, class MI>
CmpiCpp::CmpiProvider *providerOf(MI *mi)
{
    return mi ? static_cast<Kind *>(const_cast<void *>(mi->hdl)) : nullptr;
}

TEST(TesselonEntryPoints, TheFourExportsHandOutOneChainAndOneReferenceEach)
{
    ProviderHost h;
    h.freshCopy();
    CMPIBroker const *mb = h.server().broker();
    CMPIContext *ctx = h.server().newContext();
    auto instanceMI = exported<CMPIGenericInstanceMIFactory>(h, "_Generic_Create_InstanceMI");
    auto associationMI =
        exported<CMPIGenericAssociationMIFactory>(h, "_Generic_Create_AssociationMI");
    auto methodMI = exported<CMPIGenericMethodMIFactory>(h, "_Generic_Create_MethodMI");
    auto indicationMI = exported<CMPIGenericIndicationMIFactory>(h, "_Generic_Create_IndicationMI");
    ASSERT_TRUE(instanceMI && associationMI && methodMI && indicationMI);

    // Other names: nothing, nothing logged, nothing kept.
    for (char const *other : {"NRXBaseServer", "NRXTesselonX", ""}) {
        EXPECT_EQ(instanceMI(mb, ctx, other, nullptr), nullptr) << other;
        EXPECT_EQ(associationMI(mb, ctx, other, nullptr), nullptr) << other;
        EXPECT_EQ(methodMI(mb, ctx, other, nullptr), nullptr) << other;
        EXPECT_EQ(indicationMI(mb, ctx, other, nullptr), nullptr) << other;
    }
    EXPECT_TRUE(h.log().empty());

    CmpiCpp::CmpiProvider *chain =
        providerOf<CmpiCpp::CmpiInstanceProvider>(instanceMI(mb, ctx, "NRXTesselon", nullptr));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(providerOf<CmpiCpp::CmpiAssociationProvider>(
                  associationMI(mb, ctx, "NRXTesselon", nullptr)),
              chain);
    EXPECT_EQ(providerOf<CmpiCpp::CmpiMethodProvider>(methodMI(mb, ctx, "NRXTesselon", nullptr)),
              chain);
    EXPECT_EQ(
        providerOf<CmpiCpp::CmpiIndicationProvider>(indicationMI(mb, ctx, "NRXTesselon", nullptr)),
        chain);
    EXPECT_EQ(chain->getRefcount(), 4);

    // CIM names ignore case: another spelling reaches the same chain.
    EXPECT_EQ(providerOf<CmpiCpp::CmpiMethodProvider>(methodMI(mb, ctx, "nrxtesselon", nullptr)),
              chain);
    EXPECT_EQ(chain->getRefcount(), 5);
    ctx->ft->release(ctx);

    // Only the outer layers exist yet: the storage provider waits for a request.
    EXPECT_EQ(h.count(provider, "provider cxtor()"), 1u);
    EXPECT_EQ(h.count(provider, "cxtor()"), 0u);
    EXPECT_EQ(h.count(provider + ":NRX_AutoStartTesselon", "cxtor()"), 1u);
    EXPECT_EQ(discoveries(), 0u);
}

TEST(TesselonProvider, StartsOnTheFirstPerformWorkAndBalancesTheLocationService)
{
    ProviderHost h;
    ASSERT_TRUE(h.load());
    cimhost::Reply autostart = h.enumInstances("root/qvq:NRX_AutoStartTesselon");
    EXPECT_EQ(autostart.rc, CMPI_RC_OK);
    EXPECT_EQ(autostart.items.size(), 1u);
    EXPECT_EQ(discoveries(), 0u);
    EXPECT_EQ(physloc_standin::init_count(255), 0);

    cimhost::Reply work = h.performWork();
    EXPECT_EQ(work.rc, CMPI_RC_OK) << work.message;
    ASSERT_EQ(work.items.size(), 1u);
    EXPECT_EQ(work.items[0].render(), "0");
    EXPECT_EQ(discoveries(), 2u);  // the software-RAID and the native driver, once

    // The provider's own lines, in order, up to its controller walk.
    std::vector<std::string> lines = h.messages(provider);
    auto start = std::find(lines.begin(), lines.end(), "cxtor()");
    ASSERT_NE(start, lines.end());
    std::vector<std::string> const want = {
        "cxtor()",
        "_cmpiManagedInstanceFactory",
        "all logicals right after getFirst: 1",
        "all physicals right after getFirst: 4",
        "previous paths for physical right after getFirst 0: 1",
        "previous paths for physical right after getFirst 1: 1",
        "previous paths for physical right after getFirst 2: 1",
        "previous paths for physical right after getFirst 3: 1",
        "previous physicals for logical right after getFirst 0: 0",  // a fresh copy
        "previous paths for enclosure right after getFirst 0: 1",
        "before _createAllEnclosureInstances",
        "_createAllEnclosureInstances",
        "driveCagePaths size 1:",
        "managedInstances size 13:",
    };
    ASSERT_GE(static_cast<size_t>(lines.end() - start), want.size());
    EXPECT_EQ(std::vector<std::string>(start, start + want.size()), want);

    // The provider, the data library's entry and its event monitor each
    // opened the location service once.
    EXPECT_EQ(physloc_standin::init_count(255), 3);
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(discoveries(), 2u);
    h.unload();
    EXPECT_EQ(physloc_standin::close_count(255), 3);
    EXPECT_EQ(physloc_standin::unbalanced_closes(), 0);
}

TEST(TesselonProvider, NoControllerStillStarts)
{
    ProviderHost h(tptest::scenarioFile("no_controllers.scenario"));
    ASSERT_TRUE(h.load());
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    bool logged = false;
    for (tptest::LogLine const &l : h.log())
        logged |= l.source == provider && l.level == "ERROR" &&
                  l.message == "failed to _internalZKControllerMRA::getFirstData()";
    EXPECT_TRUE(logged);
    tptest::ViewCounts views = h.views();
    EXPECT_EQ(views.controllers + views.firmware + views.batteries + views.volumes + views.extents,
              0);
}

// Which views a controller gets: a battery view only for a cache known to
// have a battery, a volume view per logical drive, an extent per disk.
TEST(TesselonProvider, ViewsMadeForEachController)
{
    struct Case {
        char const *what, *edit;
        int batteries, volumes, extents;
    } const cases[] = {
        {"as the scenario has them", "", 1, 2, 6},
        {"A's cache not readable", "controller A\nset pws.cache_config_status 1", 0, 2, 6},
        {"B without logical drives", "controller B\nremove ld 0", 1, 1, 6},
        {"A without disks", "controller A\nremove ld 0\nremove pd 0\nremove pd 1\n"
                            "remove pd 2\nremove pd 3", 1, 1, 2},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        ProviderHost h;
        zksim::Scenario s = zksim::current_scenario();
        std::string error;
        ASSERT_TRUE(s.apply(c.edit, error)) << error;
        zksim::install(s);
        ASSERT_TRUE(h.load());
        tptest::ViewCounts views = h.views();
        EXPECT_EQ(views.controllers, 2);
        EXPECT_EQ(views.firmware, 2);
        EXPECT_EQ(views.batteries, c.batteries);
        EXPECT_EQ(views.volumes, c.volumes);
        EXPECT_EQ(views.extents, c.extents);
    }
}

TEST(TesselonProvider, PathsNotHeld)
{
    ProviderHost h;
    ASSERT_TRUE(h.load());
    std::string const missing =
        "root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\","
        "Name=\"vmwControllerQVZK3\"";
    EXPECT_EQ(h.get(missing).rc, CMPI_RC_ERR_NOT_FOUND);
    // The mutex is free again at once.
    cimhost::Reply held = h.get("root/cimv2:QVVC_ZKController.CreationClassName="
                                "\"QVVC_ZKController\",Name=\"vmwControllerQVZK1\"");
    EXPECT_EQ(held.rc, CMPI_RC_OK);
    EXPECT_EQ(held.items.size(), 1u);

    // Methods: "Identify" on a disk drive not held (A has no disk 9), and on
    // a view, is 17; "PerformWork" runs the worker on any path.
    struct Case {
        char const *path, *method, *value;
    } const cases[] = {
        {"root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID="
         "\"ZKSIMZS300SAS-ZKSAP9\",SystemCreationClassName=\"NRX_ZKArraySystem\","
         "SystemName=\"ZKS1A0B00117\"",
         "Identify", "17"},
        {"root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\","
         "Name=\"vmwControllerQVZK1\"",
         "Identify", "17"},
        {"root/cimv2:QVVC_ZKController.CreationClassName=\"QVVC_ZKController\","
         "Name=\"vmwControllerQVZK1\"",
         "PerformWork", "0"},
    };
    for (auto const &c : cases) {
        cimhost::Reply r = h.invoke(c.path, c.method, {"Duration=uint32:5"});
        EXPECT_EQ(r.rc, CMPI_RC_OK) << c.method << " " << r.message;
        ASSERT_EQ(r.items.size(), 1u) << c.method;
        EXPECT_EQ(r.items[0].render(), c.value) << c.method << " on " << c.path;
    }
}

// A method call names its object without a host, as a CIM-XML server hands
// it on: "Identify" still reaches A's disk drive, volume and array system,
// and each blinks its disks for ten times the Duration.
TEST(TesselonProvider, IdentifyReachesObjectsNamedWithoutAHost)
{
    ProviderHost h;
    ASSERT_TRUE(h.load(provider, {"NRX_ZKDiskDrive", "NRX_ZKStorageVolume", "NRX_ZKArraySystem"}));
    std::string const onA =
        "SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS1A0B00117\"";
    struct Case {
        char const *what;
        std::string path;
        std::string blink;
    } const cases[] = {
        {"disk drive",
         "root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID="
         "\"ZKSIMZS300SAS-ZKSAP0\"," + onA,
         "blink node A set 0 duration 50"},
        {"volume",
         "root/qvq:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\",DeviceID="
         "\"600508b1001c0a1a5a4b4c4400000001\"," + onA,
         "blink node A set 0,1,2 duration 50"},
        {"array system",
         "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\","
         "Name=\"ZKS1A0B00117\"",
         "blink node A set 0,1,2,3 duration 50"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        zksim::clear_log();
        cimhost::Reply r = h.invoke(c.path, "Identify", {"Duration=uint32:5"});
        EXPECT_EQ(r.rc, CMPI_RC_OK) << r.message;
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].render(), "0");
        std::vector<std::string> blinks;
        for (std::string const &line : zksim::log())
            if (line.rfind("blink ", 0) == 0)
                blinks.push_back(line);
        EXPECT_EQ(blinks, std::vector<std::string>{c.blink});
    }
}

// The classes of the controller's arrays and logical drives read sums,
// counts and their one logical disk where the controller keeps them, and a
// volume view counts its members' paths without making them: an
// enumeration logs the objects it delivers and no end of a copy made only
// to be read (a logical disk's copy carries copies of its member disks).
TEST(TesselonProvider, ArrayAndVolumeClassesLogNoCopiesTheyRead)
{
    std::vector<std::string> const classes = {
        "NRX_ZKStoragePool",          "NRX_ZKPrimordialPool",
        "NRX_ZKStorageCapabilities",  "NRX_ZKStoragePoolStorageVolume",
        "NRX_ZKPrimordialPoolStoragePool", "NRX_ZKStorageVolume",
        "NRX_ZKStorageSetting",
    };
    ProviderHost h;
    ASSERT_TRUE(h.load(provider, classes));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    // The view builds its one logical disk value from the current page.
    std::vector<std::pair<std::string, size_t>> paths = {{"root/cimv2:QVVC_ZKStorageVolume", 1}};
    for (std::string const &cls : classes)
        paths.emplace_back("root/qvq:" + cls, 0);
    for (auto const &[path, valuesPerInstance] : paths) {
        SCOPED_TRACE(path);
        h.clearLog();
        cimhost::Reply r = h.enumInstances(path);
        ASSERT_EQ(r.rc, CMPI_RC_OK) << r.message;
        EXPECT_FALSE(r.items.empty());
        std::vector<std::string> ends;
        for (tptest::LogLine const &line : h.log())
            if (line.message == "dxtor()")
                ends.push_back(line.source);
        EXPECT_EQ(ends, std::vector<std::string>(valuesPerInstance * r.items.size(), ""));
    }
}

// The heartbeat goes out only while indications are on (and heartbeats
// are switched on by their root-owned file, read when the provider starts).
TEST(TesselonProvider, IndicationSwitchesDecideTheHeartbeat)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the switch file must be owned by root";
    ProviderHost h;
    h.fixture.write("/tmp/NRX.heartbeats", "");
    ASSERT_TRUE(h.load());
    struct Step {
        char const *operation;  // null: none before the pass
        bool heartbeat;
    } const steps[] = {
        {nullptr, false},   {"activate", true}, {"deactivate", true},
        {"disable", false}, {"enable", true},
    };
    size_t delivered = 0;
    for (auto const &s : steps) {
        SCOPED_TRACE(s.operation ? s.operation : "none");
        if (s.operation) {
            EXPECT_EQ(h.indications(s.operation).rc, CMPI_RC_OK);
        }
        EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
        auto now = h.server().deliveries();
        EXPECT_EQ(now.size(), delivered + (s.heartbeat ? 1 : 0));
        for (size_t i = delivered; i < now.size(); ++i)
            EXPECT_NE(now[i].second.find("NRX_TesselonIndication"), std::string::npos);
        delivered = now.size();
    }
}

// A significant event for controller 1 and the reader's idle pass rescan it;
// the next worker pass replaces its disk views, and only its own.
TEST(TesselonProvider, ARescanReplacesTheDiskViewsOfThatControllerOnce)
{
    ProviderHost h;
    ASSERT_TRUE(h.load());
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_EQ(h.views().extents, 6);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));

    zksim::Scenario s = zksim::current_scenario();
    std::string error;
    ASSERT_TRUE(s.apply("controller A\nremove pd 1", error)) << error;
    zksim::install(s);
    unsigned const entries = zkbroker_standin::entries();
    std::uint8_t const lun[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
    zkbroker_standin::Item event;
    event.record = zkbroker_standin::make_event("/dev/qvdzk0", lun, 1, 0, 0, 0, 0, 0, 0,
                                                "Physical drive 1 removed");
    zkbroker_standin::queue(event);
    // Two idle passes: the first may come from the reader's own timeout.
    zkbroker_standin::Item marker;
    marker.kind = zkbroker_standin::Item::Kind::Timeout;
    zkbroker_standin::queue(marker);
    zkbroker_standin::queue(marker);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(entries + 3, 20));

    std::string const extent = provider + ":QVVC_ZKStorageExtent";
    h.clearLog();
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.count(extent, "cxtor()"), 3u);
    EXPECT_EQ(h.count(extent, "dxtor()"), 4u);
    EXPECT_EQ(h.count(provider + ":QVVC_ZKController", "Internal controller 1 needs rescan.\n"),
              1u);
    EXPECT_EQ(h.count(provider + ":QVVC_ZKController", "Internal controller 2 needs rescan.\n"),
              0u);
    EXPECT_EQ(h.views().extents, 5);

    h.clearLog();
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.count(extent, "cxtor()"), 0u);
    EXPECT_EQ(h.count(extent, "dxtor()"), 0u);
}

}  // namespace
