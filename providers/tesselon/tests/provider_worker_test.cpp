// The storage provider's worker in-process, over worker.scenario: which
// passes scan and build, and what a pass logs and keeps when a builder throws (the mutex released, the
// objects not yet added freed, the exception passed on to the chain); the
// drive-side port and endpoint of a path that goes and comes back, and of a
// new path that a refresh brings in the middle of a pass.
#include "worker_host.h"

#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using tptest::controllerA;
using tptest::ProviderHost;
using tptest::scenarioFile;
using tptest::storageClasses;

std::string const provider = "NRXTesselon";

// The values of one key of the instance names of a class that hold `text`,
// sorted.
std::vector<std::string> keysWith(ProviderHost &h, std::string const &cls, std::string const &key,
                                  std::string const &text)
{
    cimhost::PathHolder p("root/qvq:" + cls);
    cimhost::Reply r = h.server().enumInstanceNames(p.p);
    EXPECT_EQ(r.rc, CMPI_RC_OK) << cls;
    std::regex const value("[.,]" + key + "=\"([^\"]*)\"");
    std::vector<std::string> out;
    for (cimhost::Value const &item : r.items) {
        std::smatch m;
        std::string const path = item.render();
        if (std::regex_search(path, m, value) && m[1].str().find(text) != std::string::npos)
            out.push_back(m[1]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The plug-in over worker.scenario after its first pass, the reader waiting
// for its next event.
void start(ProviderHost &h)
{
    ASSERT_TRUE(h.load(provider, storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
}

// The count of instance names of every class.
std::map<std::string, size_t> allNames(ProviderHost &h)
{
    std::map<std::string, size_t> out;
    for (std::string const &cls : storageClasses())
        out[cls] = tptest::names(h, cls);
    return out;
}

// A pass without new or removed items runs no scan and no builder, but
// still the roll-ups; a new disk makes the scan and the three builders run.
TEST(TesselonWorker, OnlyNewOrRemovedItemsStartTheScanAndTheBuilders)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_TRUE(h.load(provider, storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
    struct {
        char const *statements;  // none: no change
        size_t scans;
    } const cases[] = {{nullptr, 0}, {"pd 5", 1}};
    for (auto const &c : cases) {
        if (c.statements)
            tptest::change(controllerA, c.statements);
        h.clearLog();
        ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
        SCOPED_TRACE(c.statements ? c.statements : "no change");
        EXPECT_EQ(h.count(provider, "found zkArraySystem"), c.scans);
        for (char const *line : {"calling createEnclosure", "calling createPhysical",
                                 "calling createLogical"})
            EXPECT_EQ(h.count(provider, line), c.scans) << line;
        EXPECT_EQ(h.count(provider, "starting array system manage dynamic"), 1u);
    }
}

// A builder that throws: the pass logs it, frees what it made but had not
// added yet, releases the provider mutex (the next request is served) and
// passes the exception on to the chain, which logs it.
TEST(TesselonWorker, AThrowingBuilderLeavesNothingHeldOrLeaked)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_TRUE(h.load(provider, storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
    size_t const before = tptest::names(h, "NRX_ZKDiskDrive");

    // The log sink throws where the disk builder makes the new disk's
    // extent: its drive and the drive's link are made by then.
    std::mutex mutex;
    std::vector<tptest::LogLine> lines;
    std::atomic<bool> armed{true};
    nrxlog::setSink([&](nrxlog::Record const &r) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back({nrxlog::levelName(r.level), r.source, r.message});
        }
        if (armed && r.message == "cxtor()" && r.source == provider + ":NRX_ZKStorageExtent") {
            armed = false;
            throw CmpiCpp::CmpiStatus(CMPI_RC_ERR_FAILED, "builder failed");
        }
    });
    auto count = [&](std::string const &source, std::string const &message) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(lines.begin(), lines.end(), [&](tptest::LogLine const &l) {
            return l.source == source && l.message == message;
        });
    };
    tptest::change(controllerA, "pd 5");
    cimhost::Reply failed = h.performWork();
    EXPECT_EQ(failed.rc, CMPI_RC_ERR_FAILED);
    EXPECT_FALSE(armed);
    EXPECT_EQ(count(provider, "caught exception in manageDynamic"), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](tptest::LogLine const &l) {
                                    return l.source == provider &&
                                           l.message.rfind("invokeMethod() exception: ", 0) == 0 &&
                                           l.message.find("builder failed") != std::string::npos;
                                }),
                  1);
    }
    // The new disk's drive and its link to the array system were made and
    // freed again; none of them joined the collection.
    std::string const drive = provider + ":NRX_ZKDiskDrive";
    std::string const link = provider + ":NRX_ZKArraySystemDiskDrive";
    EXPECT_EQ(count(drive, "cxtor()"), 1);
    EXPECT_EQ(count(drive, "dxtor()"), 1);
    EXPECT_EQ(count(link, "cxtor()"), 1);
    EXPECT_EQ(count(link, "dxtor()"), 1);

    // The mutex is free: requests and the next pass are served.
    EXPECT_EQ(tptest::names(h, "NRX_ZKDiskDrive"), before);
    EXPECT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(count(provider, "caught exception in manageDynamic"), 1);
    nrxlog::clearSink();
}

// B's disk 2 gains a second path; the path then goes and comes back three
// times. It keeps the one port and endpoint it got, with their links, and
// nothing is made twice; a path on another port later takes the next index.
TEST(TesselonWorker, AReturningPathKeepsItsPortAndEndpoint)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    std::string const disk = "ZKSIMZS300SAS-ZKSBP2:";
    auto step = [&](char const *statements) {
        tptest::change(tptest::controllerB, std::string("pd 2\n") + statements);
        ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    };
    auto expectPaths = [&](std::vector<std::string> const &ids) {
        EXPECT_EQ(keysWith(h, "NRX_ZKTSASPort", "DeviceID", disk), ids);
        EXPECT_EQ(keysWith(h, "NRX_ZKTSASSCSIProtocolEndpoint", "Name", disk), ids);
    };

    step("set ipd.path_present 3\nset ipd.path_ports 1I2I\nset ipd.path_boxes 0101");
    expectPaths({disk + "0", disk + "1"});
    std::map<std::string, size_t> const twoPaths = allNames(h);
    for (int flap = 1; flap <= 3; ++flap) {
        SCOPED_TRACE(flap);
        step("set ipd.path_present 1");
        expectPaths({disk + "0", disk + "1"});
        step("set ipd.path_present 3");
        expectPaths({disk + "0", disk + "1"});
        EXPECT_EQ(allNames(h), twoPaths);
    }
    step("set ipd.path_present 1");
    step("set ipd.path_present 3\nset ipd.path_ports 1I3I");
    expectPaths({disk + "0", disk + "1", disk + "2"});
    // Nothing was made twice, not even to be refused.
    for (std::string const &m : h.messages(provider + ":CmpiManagedInstanceCollection"))
        EXPECT_EQ(m.rfind("createInstance() refused", 0), std::string::npos) << m;
}

// A's disk 4 gains a second path in a refresh that the data library's
// reader makes after the worker has begun A's pass and before A's change
// monitor reads the disk-vector count: the pass still gets the new path's
// port and endpoint.
TEST(TesselonWorker, ARefreshInsideThePassStillBringsTheNewPath)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    std::string const disk = "ZKSIMZS300SAS-ZKSAP4:";
    ASSERT_EQ(keysWith(h, "NRX_ZKTSASPort", "DeviceID", disk),
              std::vector<std::string>{disk + "0"});

    // The first controller's monitor logs this between its two passes.
    std::thread::id const pass = std::this_thread::get_id();
    std::atomic<bool> armed{true};
    nrxlog::setSink([&](nrxlog::Record const &r) {
        if (r.message == "after controller check" && std::this_thread::get_id() == pass &&
            armed.exchange(false))
            tptest::change(controllerA, "pd 4\nset ipd.path_present 3\nset ipd.path_ports 1I2I\n"
                                        "set ipd.path_boxes 0101");
    });
    cimhost::Reply r = h.performWork();
    nrxlog::clearSink();
    ASSERT_EQ(r.rc, CMPI_RC_OK);
    EXPECT_FALSE(armed);
    std::vector<std::string> const both{disk + "0", disk + "1"};
    EXPECT_EQ(keysWith(h, "NRX_ZKTSASPort", "DeviceID", disk), both);
    EXPECT_EQ(keysWith(h, "NRX_ZKTSASSCSIProtocolEndpoint", "Name", disk), both);
}

// Each logical disk's members as the pass before left them against those
// now: A's logical disk gains drive 4 as its spare and loses it again, B's
// stays as it is; a pass without change finds no member new or gone.
TEST(TesselonWorker, EachLogicalDiskCountsItsMembersAgainstThePassBefore)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    auto counts = [](int previous, int current, int joined, int left) {
        return std::vector<std::string>{
            "previous physicals for logical 0: " + std::to_string(previous),
            "current physicals for logical 0: " + std::to_string(current),
            "new physicals for logical 0: " + std::to_string(joined),
            "removed physicals for logical 0: " + std::to_string(left)};
    };
    struct {
        char const *what, *statements;  // none: no change
        std::vector<std::string> a, b;
    } const cases[] = {
        {"no change", nullptr, counts(4, 4, 0, 0), counts(2, 2, 0, 0)},
        {"drive 4 a spare", "ld 0 raid raid5 data 0,1,2,3 spares 4", counts(4, 5, 1, 0),
         counts(2, 2, 0, 0)},
        {"no change after it", nullptr, counts(5, 5, 0, 0), counts(2, 2, 0, 0)},
        {"the spare gone", "ld 0 raid raid5 data 0,1,2,3", counts(5, 4, 0, 1), counts(2, 2, 0, 0)},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.statements)
            tptest::change(controllerA, c.statements);
        h.clearLog();
        ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
        std::vector<std::string> seen;
        for (std::string const &m : h.messages(provider))
            if (m.find(" physicals for logical ") != std::string::npos)
                seen.push_back(m);
        std::vector<std::string> expected = c.a;
        expected.insert(expected.end(), c.b.begin(), c.b.end());
        EXPECT_EQ(seen, expected);
    }
}

// A pass without change looks at each controller's disks without copies
// of its own: from "handling controller" to the next controller, the first
// controller's part of the pass drops one object, the monitor's copy of
// the last-seen controller data, and no disk, path, logical disk or
// enclosure.
TEST(TesselonWorker, APassWithoutChangeDropsNoCopyOfADisk)
{
    ProviderHost h(scenarioFile("worker.scenario"));
    ASSERT_NO_FATAL_FAILURE(start(h));
    h.clearLog();
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    std::vector<tptest::LogLine> const lines = h.log();
    auto handling = [](tptest::LogLine const &l) {
        return l.source == provider && l.message == "handling controller";
    };
    auto first = std::find_if(lines.begin(), lines.end(), handling);
    ASSERT_NE(first, lines.end());
    auto end = std::find_if(first + 1, lines.end(), handling);
    ASSERT_NE(end, lines.end());
    EXPECT_EQ(std::count_if(first, end,
                            [](tptest::LogLine const &l) {
                                return l.message == "return manageDynamic";
                            }),
              1);
    EXPECT_EQ(std::count_if(first, end,
                            [](tptest::LogLine const &l) { return l.message == "dxtor()"; }),
              1);
}

}  // namespace
