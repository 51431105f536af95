// Drives that go and come back, are replaced or change their serial numbers
// while they stay in their bays, over drive_changes.scenario, one worker
// pass a step: what every class serves afterwards, the links of the disks'
// extents to their logical disk's volume, pool and redundancy set, what a
// disk seen by both controllers keeps while it leaves one of them or moves
// from one to the other, and the objects the provider holds while it goes
// and comes back.
#include "worker_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using tptest::controllerA;
using tptest::controllerB;
using tptest::ProviderHost;
using tptest::scenarioFile;
using tptest::storageClasses;

std::string const provider = "NRXTesselon";

// The plug-in over the scenario after its first pass.
void start(ProviderHost &h)
{
    ASSERT_TRUE(h.load(provider, storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
}

void step(ProviderHost &h, tptest::Controller const &c, std::string const &statements)
{
    ASSERT_NO_FATAL_FAILURE(tptest::change(c, statements));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
}

// A delivered path as "root/qvq:...": no quotes, no host.
std::string withoutHost(std::string const &rendered)
{
    std::string text = rendered;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return std::regex_replace(text, std::regex("^//[^/]*/"), "");
}

std::vector<std::string> sortedNames(cimhost::Reply const &r)
{
    EXPECT_EQ(r.rc, CMPI_RC_OK) << r.message;
    std::vector<std::string> out;
    for (cimhost::Value const &item : r.items)
        out.push_back(withoutHost(item.render()));
    std::sort(out.begin(), out.end());
    return out;
}

// The instance names of every class, the views of root/cimv2 included.
std::map<std::string, std::vector<std::string>> everything(ProviderHost &h)
{
    std::vector<std::string> classes;
    for (std::string const &cls : storageClasses())
        classes.push_back("root/qvq:" + cls);
    for (char const *view : {"QVVC_ZKController", "QVVC_ZKControllerFirmware", "QVVC_ZKBattery",
                             "QVVC_ZKStorageVolume", "QVVC_ZKStorageExtent"})
        classes.push_back(std::string("root/cimv2:") + view);
    std::map<std::string, std::vector<std::string>> out;
    for (std::string const &cls : classes) {
        cimhost::PathHolder p(cls);
        out[cls] = sortedNames(h.server().enumInstanceNames(p.p));
    }
    return out;
}

void expectSame(std::map<std::string, std::vector<std::string>> const &now,
                std::map<std::string, std::vector<std::string>> const &before)
{
    for (auto const &[cls, names] : before) {
        auto it = now.find(cls);
        ASSERT_NE(it, now.end()) << cls;
        EXPECT_EQ(it->second, names) << cls;
    }
}

// The associator names of an object through one association class.
std::vector<std::string> linked(ProviderHost &h, std::string const &path, char const *assocClass)
{
    cimhost::PathHolder p(path);
    return sortedNames(h.server().associatorNames(p.p, assocClass, nullptr, nullptr, nullptr));
}

std::string const onA = "SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS1A0B00117\"";
std::string const onB = "SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS2B0B00233\"";
std::string const volumeA =
    "root/qvq:NRX_ZKStorageVolume.CreationClassName=\"NRX_ZKStorageVolume\",DeviceID=\"" +
    std::string("600508b1001c0a1a5a4b4c4400000001\",") + onA;
std::string const poolA = "root/qvq:NRX_ZKStoragePool.InstanceID=\"NRX_ZKStoragePool-1-1\"";
std::string const setA = "root/qvq:NRX_ZKStorageRedundancySet.InstanceID=\"NRX_ZKStorageRedundancySet-"
                         "600508b1001c0a1a5a4b4c4400000001\"";

// A's extent by its DeviceID ("<model>-<serial>", or "<box>:<bay>").
std::string extentA(std::string const &id)
{
    return "root/qvq:NRX_ZKStorageExtent.CreationClassName=\"NRX_ZKStorageExtent\",DeviceID=\"" +
           id + "\"," + onA;
}

// A data disk's extent belongs to the volume, the pool and the redundancy
// set of A's logical disk.
void expectMemberLinks(ProviderHost &h, std::string const &extent)
{
    EXPECT_EQ(linked(h, extent, "NRX_ZKStorageExtentStorageVolume"),
              std::vector<std::string>{volumeA});
    EXPECT_EQ(linked(h, extent, "NRX_ZKStoragePoolStorageExtent"), std::vector<std::string>{poolA});
    EXPECT_EQ(linked(h, extent, "NRX_ZKStorageRedundancySetStorageExtent"),
              std::vector<std::string>{setA});
}

// A data disk and the spare of A's RAID 5 logical disk pulled, one pass,
// and put back, one pass: the provider serves what it served before the
// pull, every link included.
TEST(TesselonDriveChanges, APulledDiskComesBackWithEveryLink)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    auto const before = everything(h);
    struct {
        char const *what;
        int drive;
    } const cases[] = {{"data disk", 1}, {"spare", 4}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        std::string const extent = extentA("ZKSIMZS300SAS-ZKSAP" + std::to_string(c.drive));
        ASSERT_NO_FATAL_FAILURE(step(h, controllerA, "remove pd " + std::to_string(c.drive)));
        auto const pulled = everything(h);
        EXPECT_EQ(std::count(pulled.at("root/qvq:NRX_ZKStorageExtent").begin(),
                             pulled.at("root/qvq:NRX_ZKStorageExtent").end(), extent),
                  0);
        ASSERT_NO_FATAL_FAILURE(step(h, controllerA,
                                     "pd " + std::to_string(c.drive) +
                                         "\nld 0 raid raid5 data 0,1,2,3 spares 4"));
        expectSame(everything(h), before);
    }
    expectMemberLinks(h, extentA("ZKSIMZS300SAS-ZKSAP1"));
    EXPECT_EQ(linked(h, extentA("ZKSIMZS300SAS-ZKSAP4"), "NRX_ZKSpareExtentStorageRedundancySet"),
              std::vector<std::string>{setA});
}

// A failed data disk pulled and a new one of another serial number put in
// its bay: the new disk's extent is a member of the volume, the pool and
// the redundancy set in the pass that brings it, and every class holds as
// many objects as before.
TEST(TesselonDriveChanges, AReplacedDiskIsAMemberInThePassThatBringsIt)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    auto const before = everything(h);
    ASSERT_NO_FATAL_FAILURE(step(h, controllerA, "pd 1\nset ipd.status_flags 0"));
    ASSERT_NO_FATAL_FAILURE(step(h, controllerA, "remove pd 1"));
    ASSERT_NO_FATAL_FAILURE(step(h, controllerA,
                                 "pd 1\nset ipd.serial_number ZKSNEW1\n"
                                 "ld 0 raid raid5 data 0,1,2,3 spares 4"));
    expectMemberLinks(h, extentA("ZKSIMZS300SAS-ZKSNEW1"));
    auto const after = everything(h);
    for (auto const &[cls, names] : before)
        EXPECT_EQ(after.at(cls).size(), names.size()) << cls;
    EXPECT_EQ(std::count(after.at("root/qvq:NRX_ZKStorageExtent").begin(),
                         after.at("root/qvq:NRX_ZKStorageExtent").end(),
                         extentA("ZKSIMZS300SAS-ZKSAP1")),
              0);
}

// The key values of one class that hold `text`.
std::vector<std::string> keysWith(std::vector<std::string> const &names, std::string const &key,
                                  std::string const &text)
{
    std::regex const value("[.,]" + key + "=\"([^\"]*)\"");
    std::vector<std::string> out;
    for (std::string const &name : names) {
        std::smatch m;
        if (std::regex_search(name, m, value) && m[1].str().find(text) != std::string::npos)
            out.push_back(m[1]);
    }
    return out;
}

// A's RAID member 1 and unassigned disk 6 report blank serial numbers and
// then their own again, each one pass: at each step every disk class holds
// each disk once, under its location while it is blank, the member's extent
// keeps its links, and the two blank disks of one model have views of
// their own; at the end everything is as it was.
TEST(TesselonDriveChanges, ASerialNumberThatGoesBlankAndReturnsKeepsTheDisk)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    auto const before = everything(h);
    struct Key {
        char const *cls, *key;
        std::string serial1, blank1, serial6, blank6;  // A's disks 1 and 6
    };
    std::vector<Key> const keys = {
        {"NRX_ZKDiskDrive", "DeviceID", "ZKSIMZS300SAS-ZKSAP1", "1-1:2", "ZKSIMZS300SAS-ZKSAP6",
         "1-1:7"},
        {"NRX_ZKStorageExtent", "DeviceID", "ZKSIMZS300SAS-ZKSAP1", "1:2", "ZKSIMZS300SAS-ZKSAP6",
         "1:7"},
        {"NRX_ZKDiskPhysicalPackage", "Tag", "NRX_ZKDiskPhysicalPackage-ZKSIMZS300SAS-ZKSAP1",
         "NRX_ZKDiskPhysicalPackage-1-1:2", "NRX_ZKDiskPhysicalPackage-ZKSIMZS300SAS-ZKSAP6",
         "NRX_ZKDiskPhysicalPackage-1-1:7"},
        {"NRX_ZKDiskDriveLocation", "PhysicalPosition", "ZKSAP1", "1-1:2", "ZKSAP6", "1-1:7"},
        {"NRX_ZKMediaAccessStatData", "InstanceID", "NRX_ZKMediaAccessStatData-ZKSIMZS300SAS-ZKSAP1",
         "NRX_ZKMediaAccessStatData-1-1:2", "NRX_ZKMediaAccessStatData-ZKSIMZS300SAS-ZKSAP6",
         "NRX_ZKMediaAccessStatData-1-1:7"},
        {"NRX_ZKTSASPort", "DeviceID", "ZKSIMZS300SAS-ZKSAP1:0", "1I:1:2:0",
         "ZKSIMZS300SAS-ZKSAP6:0", "1I:1:7:0"},
        {"NRX_ZKTSASSCSIProtocolEndpoint", "Name", "ZKSIMZS300SAS-ZKSAP1:0", "1I:1:2:0",
         "ZKSIMZS300SAS-ZKSAP6:0", "1I:1:7:0"},
        {"NRX_ZKDiskDriveFirmware", "InstanceID", "QVQ:NRX_ZKDiskDriveFirmware-ZKSAP1", "",
         "QVQ:NRX_ZKDiskDriveFirmware-ZKSAP6", ""},
    };
    auto expectKeys = [&](bool blank) {
        auto const now = everything(h);
        for (Key const &k : keys) {
            SCOPED_TRACE(k.cls);
            std::vector<std::string> const &names = now.at(std::string("root/qvq:") + k.cls);
            for (auto const &[serial, location] : {std::pair{k.serial1, k.blank1},
                                                   std::pair{k.serial6, k.blank6}}) {
                std::vector<std::string> want;
                if (!(blank ? location : serial).empty())
                    want.push_back(blank ? location : serial);
                std::vector<std::string> seen;
                for (std::string const &v : keysWith(names, k.key, ""))
                    if (v == serial || (!location.empty() && v == location))
                        seen.push_back(v);
                EXPECT_EQ(seen, want);
            }
        }
        expectMemberLinks(h, extentA(blank ? "1:2" : "ZKSIMZS300SAS-ZKSAP1"));
        std::vector<std::string> views =
            keysWith(now.at("root/cimv2:QVVC_ZKStorageExtent"), "DeviceID", "QVVC_ZKStorageExtent-");
        EXPECT_EQ(std::set<std::string>(views.begin(), views.end()).size(), views.size());
        for (std::string const &id :
             blank ? std::vector<std::string>{"QVVC_ZKStorageExtent-1-1:2", "QVVC_ZKStorageExtent-1-1:7"}
                   : std::vector<std::string>{"QVVC_ZKStorageExtent-ZKSIMZS300SAS-ZKSAP1",
                                              "QVVC_ZKStorageExtent-ZKSIMZS300SAS-ZKSAP6"})
            EXPECT_EQ(std::count(views.begin(), views.end(), id), 1) << id;
    };

    ASSERT_NO_FATAL_FAILURE(step(h, controllerA,
                                 "pd 1\nset ipd.serial_number \"    \"\n"
                                 "pd 6\nset ipd.serial_number \"    \""));
    {
        SCOPED_TRACE("blank");
        expectKeys(true);
    }
    ASSERT_NO_FATAL_FAILURE(step(h, controllerA,
                                 "pd 1\nset ipd.serial_number ZKSAP1\n"
                                 "pd 6\nset ipd.serial_number ZKSAP6"));
    {
        SCOPED_TRACE("back");
        expectKeys(false);
        expectSame(everything(h), before);
    }
}

// The disk both controllers see (A's drive 5, B's drive 2, in an
// authenticated carrier): its package, firmware, carrier firmware, location
// and statistics have no controller in their keys, and the two controllers'
// drives and array systems link to the same ones.
std::string const carrier = "\nset ipd.carrier_auth_marker 0x80\nset ipd.carrier_auth_result 1";
std::string const sharedBackOnA = "pd 5" + carrier;
std::string const sharedBackOnB = "pd 2\nset ipd.serial_number ZKSAP5" + carrier;
std::string const sharedPackage = "root/qvq:NRX_ZKDiskPhysicalPackage.CreationClassName=\"NRX_"
                                  "ZKDiskPhysicalPackage\",Tag=\"NRX_ZKDiskPhysicalPackage-"
                                  "ZKSIMZS300SAS-ZKSAP5\"";
std::string const sharedFirmware =
    "root/qvq:NRX_ZKDiskDriveFirmware.InstanceID=\"QVQ:NRX_ZKDiskDriveFirmware-ZKSAP5\"";
std::string const sharedLocation =
    "root/qvq:NRX_ZKDiskDriveLocation.Name=\"NRX_ZKDiskDriveLocation\",PhysicalPosition=\"ZKSAP5\"";
std::string const sharedStatistics = "root/qvq:NRX_ZKMediaAccessStatData.InstanceID=\"NRX_"
                                     "ZKMediaAccessStatData-ZKSIMZS300SAS-ZKSAP5\"";
std::string const sharedCarrierApp = "root/qvq:NRX_ZKPellanCarrierAppFirmware.InstanceID=\"QVQ:"
                                     "NRX_ZKPellanCarrierAppFirmware-ZKSAP5\"";
std::string const sharedCarrierBoot = "root/qvq:NRX_ZKPellanCarrierBootldrFirmware.InstanceID="
                                      "\"QVQ:NRX_ZKPellanCarrierBootldrFirmware-ZKSAP5\"";

// A device of one controller's array system: class, key and value.
std::string onSystem(std::string const &cls, std::string const &key, std::string const &value,
                     std::string const &system)
{
    return "root/qvq:" + cls + ".CreationClassName=\"" + cls + "\"," + key + "=\"" + value +
           "\"," + system;
}

// What `before` holds but the names that hold every text of one of `gone`.
std::map<std::string, std::vector<std::string>>
without(std::map<std::string, std::vector<std::string>> const &before,
        std::vector<std::vector<std::string>> const &gone)
{
    auto holds = [](std::string const &name, std::vector<std::string> const &texts) {
        return std::all_of(texts.begin(), texts.end(), [&name](std::string const &text) {
            return name.find(text) != std::string::npos;
        });
    };
    std::map<std::string, std::vector<std::string>> out;
    for (auto const &[cls, names] : before)
        for (std::string const &name : names)
            if (std::none_of(gone.begin(), gone.end(),
                             [&](auto const &texts) { return holds(name, texts); }))
                out[cls].push_back(name);
    return out;
}

// The shared disk leaves one controller only, one pass, and comes back, one
// pass. A's copies of the shared objects, made first, are the ones held;
// after the disk comes back to A, B's are. So B leaves, then A twice, then
// B: each leaves once while the other's copies are held and once while its
// own are. While the disk is away, the leaving controller's drive, extent,
// drive-side port and endpoint go with every link that names them, and so
// do the links of its drive cage and array system to the package and the
// carrier firmware; the other controller's drive and array system keep
// theirs, the package keeps its location, and every shared object is
// served. Back, everything is as before.
TEST(TesselonDriveChanges, ADiskLeavingOneOfItsTwoControllersKeepsItsSharedObjects)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    auto const before = everything(h);
    struct Side {
        char const *name;
        tptest::Controller const &controller;
        std::string leave, back;
        std::string system, arraySystem, cage;
    };
    std::string const arraySystem =
        "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\",Name=";
    std::string const cage = "root/qvq:NRX_ZKDriveCage.CreationClassName=\"NRX_ZKDriveCage\",Tag=";
    Side const a{"A", controllerA, "remove pd 5", sharedBackOnA, onA,
                 arraySystem + "\"ZKS1A0B00117\"", cage + "\"NRX_ZKDriveCage-1-1\""};
    Side const b{"B", controllerB, "remove pd 2", sharedBackOnB, onB,
                 arraySystem + "\"ZKS2B0B00233\"", cage + "\"NRX_ZKDriveCage-2-1\""};
    auto drive = [](Side const &s) {
        return onSystem("NRX_ZKDiskDrive", "DeviceID", "ZKSIMZS300SAS-ZKSAP5", s.system);
    };
    using Leave = std::pair<Side const &, Side const &>;
    for (auto const &[leaving, staying] : {Leave{b, a}, Leave{a, b}, Leave{a, b}, Leave{b, a}}) {
        SCOPED_TRACE(std::string("leaves ") + leaving.name);
        ASSERT_NO_FATAL_FAILURE(step(h, leaving.controller, leaving.leave));
        std::vector<std::vector<std::string>> const gone = {
            {drive(leaving)},
            {onSystem("NRX_ZKStorageExtent", "DeviceID", "ZKSIMZS300SAS-ZKSAP5", leaving.system)},
            {onSystem("NRX_ZKTSASPort", "DeviceID", "ZKSIMZS300SAS-ZKSAP5:0", leaving.system)},
            {onSystem("NRX_ZKTSASSCSIProtocolEndpoint", "Name", "ZKSIMZS300SAS-ZKSAP5:0",
                      leaving.system)},
            {leaving.cage, sharedPackage},
            {leaving.arraySystem, sharedCarrierApp},
            {leaving.arraySystem, sharedCarrierBoot},
        };
        expectSame(everything(h), without(before, gone));
        std::string const stays = drive(staying);
        EXPECT_EQ(linked(h, stays, "NRX_ZKDiskPhysicalPackageDiskDrive"),
                  std::vector<std::string>{sharedPackage});
        EXPECT_EQ(linked(h, stays, "NRX_ZKDiskDriveDiskDriveFirmware"),
                  std::vector<std::string>{sharedFirmware});
        EXPECT_EQ(linked(h, stays, "NRX_ZKDiskDriveMediaAccessStatData"),
                  std::vector<std::string>{sharedStatistics});
        EXPECT_EQ(linked(h, stays, "NRX_ZKPellnCarrierAppElementFirmwareIdentity"),
                  std::vector<std::string>{sharedCarrierApp});
        EXPECT_EQ(
            linked(h, sharedCarrierBoot, "NRX_ZKPellnCarrierBootldrInstalledFirmwareIdentity"),
            std::vector<std::string>{staying.arraySystem});
        EXPECT_EQ(linked(h, sharedPackage, "NRX_ZKDiskPhysicalPackageDiskDrive"),
                  std::vector<std::string>{stays});
        EXPECT_EQ(linked(h, sharedPackage, "NRX_ZKDriveCageDiskPhysicalPackage"),
                  std::vector<std::string>{staying.cage});
        EXPECT_EQ(linked(h, sharedPackage, "NRX_ZKDiskPhysicalPackageDiskDriveLocation"),
                  std::vector<std::string>{sharedLocation});
        for (std::string const &path : {sharedPackage, sharedFirmware, sharedLocation,
                                        sharedStatistics, sharedCarrierApp, sharedCarrierBoot})
            EXPECT_EQ(h.get(path).rc, CMPI_RC_OK) << path;

        ASSERT_NO_FATAL_FAILURE(step(h, leaving.controller, leaving.back));
        expectSame(everything(h), before);
    }
}

// A's unassigned disk 6 taken out and put in B's bay 4, both in one pass:
// B's drive links to the disk's package, firmware and statistics, and the
// package to B's drive and cage alone, though A's copies went in the same
// pass.
TEST(TesselonDriveChanges, ADiskMovedToTheOtherControllerInOnePassKeepsItsLinks)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    ASSERT_NO_FATAL_FAILURE(tptest::change(controllerA, "remove pd 6"));
    ASSERT_NO_FATAL_FAILURE(tptest::change(controllerB, "pd 3\nset ipd.serial_number ZKSAP6"));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    std::string const drive = onSystem("NRX_ZKDiskDrive", "DeviceID", "ZKSIMZS300SAS-ZKSAP6", onB);
    std::string const package = "root/qvq:NRX_ZKDiskPhysicalPackage.CreationClassName=\"NRX_"
                                "ZKDiskPhysicalPackage\",Tag=\"NRX_ZKDiskPhysicalPackage-"
                                "ZKSIMZS300SAS-ZKSAP6\"";
    EXPECT_EQ(linked(h, drive, "NRX_ZKDiskPhysicalPackageDiskDrive"),
              std::vector<std::string>{package});
    EXPECT_EQ(linked(h, drive, "NRX_ZKDiskDriveDiskDriveFirmware"),
              std::vector<std::string>{"root/qvq:NRX_ZKDiskDriveFirmware.InstanceID=\"QVQ:NRX_"
                                       "ZKDiskDriveFirmware-ZKSAP6\""});
    EXPECT_EQ(linked(h, drive, "NRX_ZKDiskDriveMediaAccessStatData"),
              std::vector<std::string>{"root/qvq:NRX_ZKMediaAccessStatData.InstanceID=\"NRX_"
                                       "ZKMediaAccessStatData-ZKSIMZS300SAS-ZKSAP6\""});
    EXPECT_EQ(linked(h, package, "NRX_ZKDiskPhysicalPackageDiskDrive"),
              std::vector<std::string>{drive});
    EXPECT_EQ(linked(h, package, "NRX_ZKDriveCageDiskPhysicalPackage"),
              std::vector<std::string>{"root/qvq:NRX_ZKDriveCage.CreationClassName=\"NRX_"
                                       "ZKDriveCage\",Tag=\"NRX_ZKDriveCage-2-1\""});
    EXPECT_EQ(h.get(package).rc, CMPI_RC_OK);
}

// The CIM objects alive now: made ("cxtor()") and not yet freed ("dxtor()").
long liveObjects(ProviderHost &h)
{
    long live = 0;
    for (tptest::LogLine const &l : h.log()) {
        if (l.source.rfind(provider + ":NRX_ZK", 0) != 0 &&
            l.source.rfind(provider + ":QVVC_ZK", 0) != 0)
            continue;
        if (l.message == "cxtor()")
            ++live;
        else if (l.message == "dxtor()")
            --live;
    }
    return live;
}

// B's drive 2 is the disk A sees as its drive 5; its package, location,
// statistics and firmware have the keys of A's (no controller in them).
// Pulled and put back on B, then on A, four times: the provider holds as
// many objects after each cycle as after the first, and B's drive links to
// the one package and firmware each time.
TEST(TesselonDriveChanges, ADiskOfTwoControllersGoingAndComingBackHoldsNothingMore)
{
    ProviderHost h(scenarioFile("drive_changes.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    std::string const driveB =
        "root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"ZKSIMZS300SAS-"
        "ZKSAP5\"," +
        onB;
    long held = 0;
    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_NO_FATAL_FAILURE(step(h, controllerB, "remove pd 2"));
        ASSERT_NO_FATAL_FAILURE(step(h, controllerB, sharedBackOnB));
        ASSERT_NO_FATAL_FAILURE(step(h, controllerA, "remove pd 5"));
        ASSERT_NO_FATAL_FAILURE(step(h, controllerA, sharedBackOnA));
        EXPECT_EQ(linked(h, driveB, "NRX_ZKDiskPhysicalPackageDiskDrive"),
                  std::vector<std::string>{
                      "root/qvq:NRX_ZKDiskPhysicalPackage.CreationClassName=\"NRX_"
                      "ZKDiskPhysicalPackage\",Tag=\"NRX_ZKDiskPhysicalPackage-ZKSIMZS300SAS-ZKSAP5\""});
        EXPECT_EQ(linked(h, driveB, "NRX_ZKDiskDriveDiskDriveFirmware"),
                  std::vector<std::string>{
                      "root/qvq:NRX_ZKDiskDriveFirmware.InstanceID=\"QVQ:NRX_ZKDiskDriveFirmware-ZKSAP5\""});
        long const now = liveObjects(h);
        if (cycle == 1)
            held = now;
        EXPECT_EQ(now, held);
    }
}

}  // namespace
