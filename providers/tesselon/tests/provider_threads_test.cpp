// The storage provider under concurrent use, run under ThreadSanitizer too:
// first calls of the entry points from several threads make one chain; and
// enumerations of the views from several threads while controller events
// keep the data library's reader rescanning a controller whose disks come
// and go, and worker passes rebuild its disk views. No enumeration may see
// a half-rebuilt set of disk views.
#include "provider_host.h"
#include "zk_eventbroker_standin.h"
#include "zksim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using tptest::ProviderHost;

TEST(TesselonProviderThreads, ConcurrentFirstCallsMakeOneChain)
{
    ProviderHost h;
    h.freshCopy();
    auto factory =
        reinterpret_cast<CMPIGenericInstanceMIFactory>(h.symbol("_Generic_Create_InstanceMI"));
    ASSERT_NE(factory, nullptr);
    constexpr int callers = 6;
    std::vector<CMPIInstanceMI *> got(callers, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            CMPIContext *ctx = h.server().newContext();
            while (!go)
                std::this_thread::yield();
            got[i] = factory(h.server().broker(), ctx, "NRXTesselon", nullptr);
            ctx->ft->release(ctx);
        });
    go = true;
    for (auto &t : threads)
        t.join();
    for (CMPIInstanceMI *mi : got)
        EXPECT_EQ(mi, got[0]);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(h.count("NRXTesselon", "provider cxtor()"), 1u);
    auto *chain = static_cast<CmpiCpp::CmpiInstanceProvider *>(const_cast<void *>(got[0]->hdl));
    EXPECT_EQ(static_cast<CmpiCpp::CmpiProvider *>(chain)->getRefcount(), callers);
}

TEST(TesselonProviderThreads, ViewsStayWholeWhileRescansRebuildThem)
{
    ProviderHost h;
    ASSERT_TRUE(h.load());
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    ASSERT_TRUE(zkbroker_standin::wait_for_entries(1, 20));

    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, enumerations{0};
    auto readers = [&](char const *cls, std::vector<size_t> allowed) {
        return [&, cls, allowed] {
            while (!done) {
                cimhost::Reply r = h.enumInstances(cls);
                bool whole = false;
                for (size_t n : allowed)
                    whole |= r.items.size() == n;
                if (r.rc != CMPI_RC_OK || !whole) {
                    ADD_FAILURE() << cls << ": status " << r.rc << " " << r.message << ", "
                                  << r.items.size() << " instances";
                    ++failures;
                }
                ++enumerations;
            }
        };
    };
    std::vector<std::thread> threads;
    // A's disk views: 4 or 3 (disk 1 present or not), never both sets at
    // once or none; B's 2 throughout.
    threads.emplace_back(readers("root/cimv2:QVVC_ZKStorageExtent", {6, 5}));
    threads.emplace_back(readers("root/cimv2:QVVC_ZKStorageExtent", {6, 5}));
    threads.emplace_back(readers("root/cimv2:QVVC_ZKStorageVolume", {2}));
    threads.emplace_back(readers("root/cimv2:QVVC_ZKController", {2}));
    threads.emplace_back([&] {
        while (!done) {
            cimhost::Reply r = h.performWork();
            if (r.rc != CMPI_RC_OK) {
                ADD_FAILURE() << "PerformWork: " << r.rc << " " << r.message;
                ++failures;
            }
        }
    });

    std::uint8_t const lunA[8] = {0, 0, 0, 0, 0, 0, 0x40, 0x00};
    zkbroker_standin::Item marker;
    marker.kind = zkbroker_standin::Item::Kind::Timeout;
    zksim::Scenario const full = zksim::current_scenario();
    std::string const view = "NRXTesselon:QVVC_ZKController";
    std::string const rescan = "Internal controller 1 needs rescan.\n";
    for (int round = 0; round < 12 && failures == 0; ++round) {
        size_t const rescans = h.count(view, rescan);
        zksim::Scenario s = full;
        std::string error;
        if (round % 2 == 0 && !s.apply("controller A\nremove pd 1", error)) {
            ADD_FAILURE() << error;
            break;
        }
        zksim::install(s);
        unsigned const entries = zkbroker_standin::entries();
        zkbroker_standin::Item event;
        event.record =
            zkbroker_standin::make_event("/dev/qvdzk0", lunA, 1, 0, 0, 0, 0, 0, 0, "drive change");
        zkbroker_standin::queue(event);
        zkbroker_standin::queue(marker);
        zkbroker_standin::queue(marker);
        if (!zkbroker_standin::wait_for_entries(entries + 3, 20)) {
            ADD_FAILURE() << "the reader took no idle pass";
            break;
        }
        // A worker pass takes the rescan in before the next round, however
        // slow the passes run (bounded): rounds faster than the passes would
        // fold several rescans into one.
        for (int i = 0; i < 2000 && h.count(view, rescan) == rescans; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(enumerations, 0);
    EXPECT_GE(h.count(view, rescan), 2u);

    // Settled: the last scenario has all four disks of A.
    zksim::install(full);
    ASSERT_EQ(h.performWork().rc, CMPI_RC_OK);
    EXPECT_EQ(h.views().extents, 6);
}

}  // namespace
