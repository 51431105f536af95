// One thread refreshes a controller while its drives change between two
// layouts; others read its views, data, snapshots and counters and blink
// its drives. Every view must be one whole refresh: one layout or the
// other, never a mix.
#include "TesselonController.h"
#include "controller_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kLunC[8] = {0, 0, 0, 0, 0, 0, 0, 9};

// The two layouts differ in drive count, model and array identifier, so a view that mixes two
// refreshes contradicts itself in at least one of them.
struct Layout {
    const char *model;  // of every drive
    std::vector<int> data, spares;
    // The data and spare drives together: 2 for the small layout, 4 + 1 = 5 for the large one. The
    // readers rely on this sum to recognise a layout from a logical disk or an array.
    size_t drives;
    const char *arrayID;
};

const Layout kSmall = {"SMALL", {0, 1}, {}, 2, "d0,1 s"};
const Layout kLarge = {"LARGE", {0, 1, 2, 3}, {4}, 5, "d0,1,2,3 s4"};

// Builds controller C with the drives, model and single logical drive of one layout. Node, LUN,
// board and the one box are the same for both, so the readers can expect a constant controller
// model and exactly one enclosure.
zksim::Scenario scenario(const Layout &layout)
{
    zksim::Scenario s;
    zksim::Controller &c = s.controller("C", zksim::Driver::SoftwareRaid);
    c.node = "/dev/qvdzk9";
    std::copy(kLunC, kLunC + 8, c.lun);
    c.identify.board_id.set(0x7A24103C);
    for (size_t d = 0; d < layout.drives; ++d)
        zksim::put(c.pd(static_cast<uint16_t>(d)).identify.model, layout.model);
    c.members(c.ld(0), layout.spares.empty() ? zksim::Raid::Raid1 : zksim::Raid::Raid5, layout.data, layout.spares);
    c.box(0);
    return s;
}

// Names the layout by its drive count alone: 2 is small, 5 is large, and any other count, such as
// 3, gives null and is counted as a failure.
const Layout *layoutOf(size_t drives)
{
    return drives == kSmall.drives ? &kSmall : drives == kLarge.drives ? &kLarge : nullptr;
}

class Threads : public controller_test::ControllerTest {
protected:
    Threads() : ControllerTest("") {}
};

TEST_F(Threads, ReadersSeeWholeRefreshes)
{
    zksim::install(scenario(kSmall));
    std::unique_ptr<TesselonController> c =
        handOut(controller_test::startData("/dev/qvdzk9", kLunC, 0, TESSELON_ADDRESS_DEVICE_NODE));
    ASSERT_EQ(c->getAllPhysicalDisks().size(), kSmall.drives);

    constexpr int kRefreshes = 24;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // Takes the condition that must hold and counts when it does not. It does not end the pass, so
    // the readers guard their own indexing after a failed size check.
    auto fail = [&failures](bool ok) {
        if (!ok)
            ++failures;
    };

    std::thread refresher([&] {
        for (int i = 1; i <= kRefreshes; ++i) {
            // Odd rounds install the large layout and even ones the small, so round 24 ends on the
            // small one. Installing and refreshing on the same thread keeps the scenario still
            // during a refresh.
            zksim::install(scenario(i % 2 ? kLarge : kSmall));
            // Every third refresh a rescan, the others copy what rarely changes.
            if (i % 3 == 0)
                monitor_.count_significant_event("/dev/qvdzk9", kLunC);
            fail(refresh(*c) == 0);
        }
        done = true;
    });

    std::vector<std::thread> readers;
    std::atomic<int> passes{0};
    readers.emplace_back([&] {
        // The loop tests its condition last, so each reader makes at least one pass even if the
        // refreshes finish first.
        do {
            std::vector<TesselonPhysicalDisk> disks = c->getAllPhysicalDisks();
            const Layout *layout = layoutOf(disks.size());
            fail(layout != nullptr);
            for (const TesselonPhysicalDisk &d : disks)
                fail(layout && d.getModel() == layout->model);
            // One element: of one layout or the other, as the page flips.
            std::optional<TesselonPhysicalDisk> first = c->getPhysicalDisk(0);
            fail(first && (first->getModel() == kSmall.model || first->getModel() == kLarge.model));
            // Index 5 is past the end of both layouts.
            fail(!c->getPhysicalDisk(kLarge.drives));
            std::optional<TesselonLogicalDisk> volume = c->getLogicalDisk(0);
            fail(volume && layoutOf(volume->getDataDiskIDs().size() + volume->getSpareDiskIDs().size()));
            std::vector<TesselonLogicalDisk> logical = c->getAllLogicalDisks();
            fail(logical.size() == 1);
            if (logical.size() == 1) {
                std::vector<uint32_t> data = logical[0].getDataDiskIDs();
                const Layout *of = layoutOf(data.size() + logical[0].getSpareDiskIDs().size());
                fail(of && data == std::vector<uint32_t>(of->data.begin(), of->data.end()));
            }
            ++passes;
        } while (!done);
    });
    readers.emplace_back([&] {
        do {
            std::vector<TesselonZCUArray> arrays;
            c->getZCUArrays(arrays);
            fail(arrays.size() == 1 &&
                 (arrays[0].getArrayID() == kSmall.arrayID || arrays[0].getArrayID() == kLarge.arrayID));
            if (!arrays.empty()) {
                // The page may flip between the two calls, yet an array must still give the drives
                // of the layout it was read from.
                std::vector<TesselonPhysicalDisk> members = c->ZCUArrayToPhysicals(arrays[0]);
                const Layout *layout = layoutOf(members.size());
                fail(layout != nullptr && arrays[0].getArrayID() == layout->arrayID);
                for (const TesselonPhysicalDisk &d : members)
                    fail(layout && d.getModel() == layout->model);
            }
            fail(c->getAllEnclosures().size() == 1);
            fail(c->identifyAllPhysicalDisks(1) == 0);
            ++passes;
        } while (!done);
    });
    readers.emplace_back([&] {
        uint32_t lastData = 0;
        do {
            std::string model;
            c->getZKData().getModel(model);
            fail(model == "Tesselon T420i");
            uint32_t data = c->getControllerDataCount();
            // The data count is read first. A refresh caught between its two increments can leave
            // the disk count one behind, for instance 5 and 4, but no further.
            fail(data >= lastData && c->getDiskVectorCount() >= data - 1);
            lastData = data;
            // Only this thread stores the consumed count and the snapshots, so it must read back
            // what it has just written.
            c->setConsumedControllerDataCount(data);
            fail(c->getConsumedControllerDataCount() == data);
            c->setLastAllPhysicalDisks(c->getAllPhysicalDisks());
            fail(layoutOf(c->getLastAllPhysicalDisks().size()) != nullptr);
            // With a blank serial number the search goes by box and bay. Finding nothing is
            // accepted; a drive that is found must have one of the two models.
            std::optional<TesselonPhysicalDisk> seen = c->getLastPhysicalDisk("", 0, 1);
            fail(!seen || seen->getModel() == kSmall.model || seen->getModel() == kLarge.model);
            c->setLastZKData(c->getZKData());
            TesselonControllerData last;
            c->getLastZKData(last);
            std::vector<TesselonLogicalDisk> logical = c->getAllLogicalDisks();
            c->setLastLogicalDisks(logical);
            // Reads into the vector that already holds one logical disk, so a size of 1 also shows
            // that the getter replaces the contents.
            c->getLastLogicalDisks(logical);
            fail(logical.size() == 1);
            if (logical.size() == 1)
                fail(c->getLastLogicalDisk(logical[0].getSerialNumber()).has_value());
            c->getSupportsCadrelAuthentication();
            ++passes;
        } while (!done);
    });

    // The refresher sets done after its last refresh, which lets the readers leave their loops;
    // the totals are read only when all threads have ended.
    refresher.join();
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(passes.load(), 3);
    EXPECT_EQ(c->getControllerDataCount(), 1u + kRefreshes);
    EXPECT_EQ(c->getDiskVectorCount(), 1u + kRefreshes);
    // One rescan in handOut and 24 / 3 = 8 in the loop give 9.
    EXPECT_EQ(c->getPossibleSignificantDiskVectorChangeCount(), 1u + kRefreshes / 3);
    // The last refresh was of the small layout.
    EXPECT_EQ(c->getAllPhysicalDisks().size(), kSmall.drives);
}

}  // namespace
