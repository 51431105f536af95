// The change monitor while another thread keeps refreshing its controller,
// as the data library's event reader does: run under ThreadSanitizer too.
// Whatever refresh lands during a pass, the pass after the last refresh
// stores the controller's last state and nothing stays unconsumed.
#include "LoggerCapture.h"
#include "NRXUtil.h"
#include "NRX_ZKArrayController.h"
#include "cimhost.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class MonitorThreads : public controller_test::ControllerTest {
protected:
    MonitorThreads() : rawCtx_(server.newContext()), ctx(rawCtx_)
    {
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker(server.broker()));
        host_.write("/var/lib/nrx-standin/mpmra.txt", "TrapResult=0\n");
        nrxlog::setSink([](nrxlog::Record const &) {});
    }
    ~MonitorThreads() override
    {
        nrxlog::clearSink();
        NRX::NRXUtil::setBroker(CmpiCpp::CmpiBroker());
        rawCtx_->ft->release(rawCtx_);
    }

    cimhost::Server server;
    CMPIContext *rawCtx_;
    CmpiCpp::CmpiContext ctx;
};

TEST_F(MonitorThreads, PassesDuringRefreshesLoseNoRefresh)
{
    std::unique_ptr<TesselonController> b = handOut(controller_test::startB());
    NRX::NRX_ZKArrayController monitor(logger_, "root/qvq", 2, b.get());
    NRX::TesselonChangeLists lists;
    monitor.manageDynamic(true, ctx, lists);

    // Logical disk 1 fails and comes back, drive 4 leaves and returns,
    // one rescan after the other.
    constexpr int refreshes = 40;
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        for (int i = 0; i < refreshes; ++i) {
            zksim::Scenario s = zksim::current_scenario();
            std::string error;
            bool const odd = i % 2 == 1;
            std::string const edit = std::string("controller B\nld 1\nset status.status ") +
                                     (odd ? "1" : "0") + (odd ? "\nremove pd 4" : "\npd 4");
            EXPECT_TRUE(s.apply(edit, error)) << error;
            zksim::install(s);
            monitor_.count_significant_event(controller_test::kNodeB, controller_test::kLunB);
            EXPECT_EQ(refresh(*b), 0);
        }
        done = true;
    });
    int passes = 0;
    while (!done) {
        lists.clear();
        monitor.manageDynamic(true, ctx, lists);
        ++passes;
    }
    refresher.join();
    lists.clear();
    monitor.manageDynamic(true, ctx, lists);
    EXPECT_GT(passes, 0);

    // The last refresh (an odd one: volume 1 failed, drive 4 gone) is what
    // the snapshots hold, and both counts are consumed.
    EXPECT_EQ(b->getConsumedDiskVectorCount(), b->getDiskVectorCount());
    EXPECT_EQ(b->getConsumedControllerDataCount(), b->getControllerDataCount());
    std::vector<TesselonLogicalDisk> last;
    b->getLastLogicalDisks(last);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[1].getStatus(), LD_STATUS_FAILED);
    EXPECT_EQ(b->getLastAllPhysicalDisks().size(), 9u);
    // A pass now finds nothing to do.
    lists.clear();
    monitor.manageDynamic(true, ctx, lists);
    EXPECT_TRUE(lists.newPhysicalDisks.empty());
    EXPECT_TRUE(lists.removedPhysicalDisks.empty());
}

}  // namespace
