// The storage provider's worker under concurrent use, run under
// ThreadSanitizer too: worker passes that remove and add objects (a disk of
// controller A comes and goes, its logical disk gains and loses a spare)
// while other threads enumerate, ask associators and invoke Identify, and
// the data library's event reader rescans the controller.
#include "worker_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using tptest::ProviderHost;

std::string const systemA = "root/qvq:NRX_ZKArraySystem.CreationClassName=\"NRX_ZKArraySystem\","
                            "Name=\"ZKS1A0B00117\"";
std::string const driveA0 =
    "root/qvq:NRX_ZKDiskDrive.CreationClassName=\"NRX_ZKDiskDrive\",DeviceID=\"ZKSIMZS300SAS-"
    "ZKSAP0\",SystemCreationClassName=\"NRX_ZKArraySystem\",SystemName=\"ZKS1A0B00117\"";

TEST(TesselonWorkerThreads, PassesWithChangesWhileOthersAskAndTheReaderRescans)
{
    ProviderHost h(tptest::scenarioFile("worker.scenario"));
    ASSERT_TRUE(h.load("NRXTesselon", tptest::storageClasses()));
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));
    size_t const drives = tptest::names(h, "NRX_ZKDiskDrive");

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> askers;
    askers.emplace_back([&] {
        while (!done)
            for (char const *cls : {"NRX_ZKDiskDrive", "NRX_ZKStorageExtent",
                                    "NRX_ZKSpareExtentStorageRedundancySet"}) {
                cimhost::PathHolder p(std::string("root/qvq:") + cls);
                failures += h.server().enumInstances(p.p).rc != CMPI_RC_OK;
            }
    });
    askers.emplace_back([&] {
        while (!done) {
            cimhost::PathHolder p(systemA);
            failures += h.server().associatorNames(p.p, nullptr, nullptr, nullptr, nullptr).rc !=
                        CMPI_RC_OK;
        }
    });
    askers.emplace_back([&] {
        while (!done)
            failures += h.invoke(driveA0, "Identify", {"Duration=uint32:1"}).rc != CMPI_RC_OK;
    });

    // Each round: a change of A, its rescan, one pass.
    char const *const rounds[] = {
        "remove pd 4",
        "pd 4",
        "ld 0 raid raid5 data 0,1,2 spares 3",
        "ld 0 raid raid5 data 0,1,2,3",
    };
    for (int i = 0; i < 2; ++i)
        for (char const *statements : rounds) {
            tptest::change(tptest::controllerA, statements);
            EXPECT_EQ(h.performWork().rc, CMPI_RC_OK) << statements;
        }
    done = true;
    for (auto &t : askers)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(tptest::names(h, "NRX_ZKDiskDrive"), drives);
    EXPECT_EQ(tptest::names(h, "NRX_ZKSpareExtentStorageRedundancySet"), 0u);
}

}  // namespace
