/*
 * Runs the records' text conversion and their stored path and disk lists from several threads at
 * once, and counts results that no single finished write could have produced. The threads of a
 * test wait for each other on a latch so that their loops overlap, then repeat their calls. Wrong
 * results go into an atomic counter, which the main thread reads after the joins. The overlap
 * depends on timing, so a pass shows that no mix was seen, not that none can occur.
 */
#include "TesselonEnclosure.h"
#include "TesselonLogicalDisk.h"
#include "TesselonPhysicalDisk.h"
#include "mra_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using mra_test::path;

constexpr int ROUNDS = 2000;

TEST(RecordsThreads, EachThreadReadsItsOwnUnrecognizedText)
{
    std::latch start(2);
    std::atomic<int> wrong{0};
    // The text is read through the returned pointer while the other thread converts a different
    // code; a buffer shared by both threads could then hold the other's number and count as wrong.
    auto build = [&](int code, const char *expected) {
        start.arrive_and_wait();
        const auto reason = static_cast<TesselonPhysicalDiskLastFailureReasonEnum>(code);
        for (int i = 0; i < ROUNDS; ++i) {
            const char *text = TesselonPhysicalDisk::diskLastFailureReasonToStr(reason);
            if (std::string(text) != expected)
                ++wrong;
        }
    };
    std::thread a(build, 0x43, "Unrecognized(0x43)");
    std::thread b(build, 0x9a, "Unrecognized(0x9a)");
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// One writer alternates between two path lists while a reader and a copier
// take the list; each must see one of the two whole lists.
template <class Record>
void lastPathsSharedBetweenThreads(Record &record)
{
    // The lists differ in length and in ports, so a mix such as "1I,2E" or a lone "2E" matches
    // neither accepted text.
    const std::vector<TesselonPhysicalPath> one = {path("1I", 0)};
    const std::vector<TesselonPhysicalPath> two = {path("1E", 1), path("2E", 1)};
    auto whole = [&](const std::vector<TesselonPhysicalPath> &seen) {
        const std::string ports = pathsToPortStr(seen);
        // Empty passes because a reader may get in before the first write.
        return seen.empty() || ports == "1I" || ports == "1E,2E";
    };
    std::latch start(3);
    std::atomic<int> torn{0};
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS; ++i)
            record.setLastAllPhysicalPaths(i % 2 ? one : two);
    });
    std::thread reader([&] {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS; ++i) {
            if (!whole(record.getLastAllPhysicalPaths()))
                ++torn;
        }
    });
    std::thread copier([&] {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS / 4; ++i) {
            Record copy(record);
            if (!whole(copy.getLastAllPhysicalPaths()))
                ++torn;
        }
    });
    writer.join();
    reader.join();
    copier.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(RecordsThreads, DiskLastPathsGetAndSet)
{
    TesselonPhysicalDisk disk;
    lastPathsSharedBetweenThreads(disk);
}

TEST(RecordsThreads, EnclosureLastPathsGetAndSet)
{
    TesselonEnclosure enclosure;
    lastPathsSharedBetweenThreads(enclosure);
}

TEST(RecordsThreads, VolumeLastDisksAndParityGroups)
{
    TesselonLogicalDisk volume;
    volume.setDataDiskIDs({1, 2});
    TesselonPhysicalDisk d1;
    d1.setId(1);
    std::latch start(2);
    std::atomic<int> wrong{0};
    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS; ++i) {
            // Lengths cycle through 0, 1 and 2, so a size above 2 cannot come from a finished
            // write.
            volume.setLastAllPhysicalDisks(
                std::vector<TesselonPhysicalDisk>(static_cast<size_t>(i % 3), d1));
            // Drive 2 stays in group 1 while drive 1 moves between 0 and 1, so with either write
            // the last group is 1.
            volume.setBMICDriveToParityGroupTuples({{1, static_cast<uint16_t>(i % 2)}, {2, 1}});
        }
    });
    std::thread reader([&] {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS; ++i) {
            if (volume.getLastAllPhysicalDisks().size() > 2)
                ++wrong;
            const std::vector<unsigned short> groups = volume.getParityGroupIDs();
            if (!groups.empty() && groups.back() != 1)
                ++wrong;
            TesselonLogicalDisk copy(volume);
            if (copy.getLastAllPhysicalDisks().size() > 2)
                ++wrong;
        }
    });
    writer.join();
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
