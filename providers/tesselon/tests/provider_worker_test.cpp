// The storage provider's worker in-process, over worker.scenario: which
// passes scan and build, and what a pass logs and keeps when a builder throws (the mutex released, the
// objects not yet added freed, the exception passed on to the chain).
#include "worker_host.h"

#include "LoggerCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tptest::controllerA;
using tptest::ProviderHost;
using tptest::scenarioFile;
using tptest::storageClasses;

std::string const provider = "NRXTesselon";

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

}  // namespace
