// Bounded fuzzing of the reply readers: random, lying replies (fixed seeds,
// fixed rounds), first straight into the readers, then through the
// simulated HBAs into whole refresh passes. Under AddressSanitizer a read
// or write past any buffer ends the test.
#include "sas_internal.h"
#include "sashba_sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills one heap block of exactly `size` bytes with random values and hands it out as a T. No
// constructor runs, so T has to be plain data. Callers pass a larger `size` for records that end
// in a variable number of entries; the block ends right where `size` says, so AddressSanitizer
// notices the first byte read beyond it.
template <typename T>
std::unique_ptr<T, void (*)(void *)> random_record(std::mt19937 &rng, std::size_t size = sizeof(T))
{
    auto *p = static_cast<unsigned char *>(std::malloc(size));
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(rng());
    // The memory came from malloc, so the pointer carries free as its deleter; the default deleter
    // would call delete on it.
    return {reinterpret_cast<T *>(p), &std::free};
}

// A count that is usually near the bounds that matter.
ULONG count(std::mt19937 &rng, ULONG around)
{
    // The subtraction is unsigned and wraps when `around` is less than the random step: 3 - 5
    // becomes a value near the top of the range. Such huge counts are wanted here, as a reader
    // that adds or multiplies before comparing would stumble over them.
    switch (rng() % 4) {
    case 0:
        return around + static_cast<ULONG>(rng() % 8);
    case 1:
        return around - static_cast<ULONG>(rng() % 8);
    case 2:
        return static_cast<ULONG>(rng());
    // The + 1 lets `around` itself come up and keeps the divisor from being zero when `around` is
    // 0, as happens when `asked` is 0. `around` must therefore stay below the largest ULONG.
    default:
        return static_cast<ULONG>(rng() % (around + 1));
    }
}

TEST(SasReplyFuzz, ReadersTakeOnlyWhatTheReplyHolds)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated. The
    // generator is shared by the whole loop: adding or removing one draw changes the data of
    // everything after it.
    std::mt19937 rng(4711);
    for (int round = 0; round < 4000; ++round) {
        auto phys = random_record<CSMI_SAS_PHY_INFO_BUFFER>(rng);
        const int n = SasPhyCount(*phys);
        ASSERT_LE(n, CSMI_SAS_MAX_PHYS);

        auto ssp = random_record<CSMI_SAS_SSP_PASSTHRU_BUFFER>(rng);
        // A plain random byte is zero once in 256 times. Setting both fields by hand makes them
        // zero together in 9 of 16 rounds, so the combination is common instead of rare.
        ssp->Status.bConnectionStatus = rng() % 4 == 0 ? 1 : 0;
        ssp->Status.bStatus = rng() % 4 == 0 ? 2 : 0;
        const ULONG asked = rng() % 300;
        // In one round of eight the record states a length unrelated to what the caller asked for,
        // so the two sizes the reader could rely on disagree.
        ssp->Parameters.uDataLength = rng() % 8 == 0 ? static_cast<ULONG>(rng()) : asked;
        ssp->Status.uDataBytes = count(rng, asked);
        // Starts at 1 so that the check for 0 in the failure branch shows that the reader itself
        // cleared the count. Starting at 0 would let a reader pass that leaves it untouched.
        ULONG bytes = 1;
        if (SasSspStatus(*ssp, asked, &bytes) == 0) {
            // The limit is the size the caller asked for, which is the size of the caller's
            // buffer, and not the length the record claims.
            ASSERT_LE(bytes, asked);
        } else {
            ASSERT_EQ(bytes, 0u);
        }

        auto stp = random_record<CSMI_SAS_STP_PASSTHRU_BUFFER>(rng);
        stp->Parameters.uDataLength = asked;
        stp->Status.uDataBytes = count(rng, asked);
        // Only success is checked here: the byte count after a refused STP reply is not part of
        // what this test demands.
        if (SasStpStatus(*stp, asked, &bytes) == 0) {
            ASSERT_LE(bytes, asked);
        }

        auto smp = random_record<CSMI_SAS_SMP_PASSTHRU_BUFFER>(rng);
        smp->Parameters.bConnectionStatus = rng() % 4 == 0 ? 1 : 0;
        smp->Parameters.Response.bFunctionResult = rng() % 4 == 0 ? 0x10 : 0;
        smp->Parameters.uResponseBytes = count(rng, sizeof(CSMI_SAS_SMP_RESPONSE));
        if (SasSmpStatus(*smp, &bytes) == 0) {
            // This has to come before the copy below, which takes `bytes` bytes from the response
            // and would itself run past it if the count were too large.
            ASSERT_LE(bytes, sizeof(CSMI_SAS_SMP_RESPONSE));
            // A frame of exactly the bytes held.
            std::vector<BYTE> frame(reinterpret_cast<const BYTE *>(&smp->Parameters.Response),
                                    reinterpret_cast<const BYTE *>(&smp->Parameters.Response) + bytes);
            BYTE np = 0;
            SMP_Discover d;
            // The check goes one way only. An accepted frame must hold at least the minimum size,
            // but the decoder may still refuse a longer one. Since the frame was copied to its own
            // heap block, reading past `bytes` is caught even where the original record goes on.
            if (SasDecodeReportGeneral(frame.data(), bytes, &np)) {
                ASSERT_GE(bytes, kReportGeneralBytes);
            }
            if (SasDecodeDiscover(frame.data(), bytes, &d)) {
                ASSERT_GE(bytes, kDiscoverBytes);
                ASSERT_LE(d.bAttachedDeviceType, 7);
            }
        }

        // A serial-number page of random length into a destination of
        // random size, each exactly as large as it says.
        const ULONG page_bytes = rng() % 260;
        auto page = random_record<BYTE>(rng, page_bytes + 1);
        // Between 1 and 80, so there is room for the terminator at least. With a size of 1 the
        // only string that fits is the empty one.
        const ULONG size = 1 + rng() % 80;
        std::unique_ptr<char[]> serial(new char[size]);
        SasDecodeSerialNumber(page.get(), page_bytes, serial.get(), size);
        // The destination was not initialised, so this also demands that the decoder terminates
        // the string for short or senseless pages, a length of 0 included.
        ASSERT_LT(std::strlen(serial.get()), size);

        auto connectors = random_record<CSMI_SAS_CONNECTOR_INFO_BUFFER>(rng);
        char id[4];
        // Drawn around the size of the table, so the index itself is often equal to the limit,
        // just past it, or wrapped to a huge number.
        const ULONG phy = count(rng, CSMI_SAS_MAX_PHYS);
        if (SasDecodeConnectorName(*connectors, phy, id)) {
            ASSERT_LT(phy, static_cast<ULONG>(CSMI_SAS_MAX_PHYS));
        }
        // Stands outside the condition on purpose: `id` starts uninitialised, so the decoder has
        // to leave a terminated string of at most three characters even when it returns false.
        ASSERT_LT(std::strlen(id), 4u);

        // The bytes held run from the fixed part alone up to one byte short of three identifiers.
        // With room for two and a half, the reader may count two at most.
        const ULONG held = kLocationFixedBytes + rng() % (3 * sizeof(CSMI_SAS_LOCATION_IDENTIFIER));
        // The block is never smaller than the declared struct, although `held` may be. An overrun
        // of `held` can thus stay inside the allocation, which is why the next line checks the
        // count by arithmetic instead of leaving it to AddressSanitizer.
        auto loc = random_record<CSMI_SAS_GET_LOCATION_BUFFER>(rng, std::max<ULONG>(held, sizeof(CSMI_SAS_GET_LOCATION_BUFFER)));
        ASSERT_LE(kLocationFixedBytes + SasLocationCount(*loc, held) * sizeof(CSMI_SAS_LOCATION_IDENTIFIER), held);

        const ULONG raid_held = kRaidConfigFixedBytes + rng() % (3 * sizeof(CSMI_SAS_RAID_DRIVES));
        auto raid = random_record<CSMI_SAS_RAID_CONFIG_BUFFER>(rng, std::max<ULONG>(raid_held, sizeof(CSMI_SAS_RAID_CONFIG_BUFFER)));
        ASSERT_LE(kRaidConfigFixedBytes + SasRaidDriveCount(*raid, raid_held) * sizeof(CSMI_SAS_RAID_DRIVES),
                  raid_held);
    }
}

// N is deduced from the array, so the field's real size is checked and a plain pointer does not
// compile. strnlen returns N when no terminator is found, hence the strict comparison. EXPECT lets
// the remaining fields be checked after a failure.
template <std::size_t N>
void expect_text(const char (&field)[N], const char *what)
{
    EXPECT_LT(strnlen(field, N), N) << what;
}

// Checks what must hold for the records after any pass, whatever the replies said: terminated
// strings, a bounded number of expanders, and tape drives in ascending order of index. It knows
// nothing of the topology, so it suits each round.
void check_records(const SAS_LL_HEAD &head)
{
    for (const SAS_LL_HBA *h = head.pHead; h != nullptr; h = h->pNext) {
        expect_text(h->Data.HWLocation, "HWLocation");
        expect_text(h->Data.FirmwareVersion, "FirmwareVersion");
        expect_text(h->Data.BIOSVersion, "BIOSVersion");
        expect_text(h->Data.SerialNumber, "SerialNumber");
        expect_text(h->Data.driverName, "driverName");
        expect_text(h->Data.driverDesc, "driverDesc");
        expect_text(h->Data.driverVersion, "driverVersion");
        int expanders = 0;
        for (const SAS_LL_EXPANDER *e = h->pExpanderHead; e != nullptr; e = e->pNext)
            ++expanders;
        EXPECT_LE(expanders, kMaxExpanders);
        ULONG last = 0;
        for (const SAS_LL_TAPE_DRV *t = h->pTapeDrvHead; t != nullptr; t = t->pNext) {
            EXPECT_GE(t->Data.Index, last);
            last = t->Data.Index;
            expect_text(t->Data.Name, "Name");
            expect_text(t->Data.FWRev, "FWRev");
            expect_text(t->Data.SerialNumber, "tape SerialNumber");
            expect_text(t->Data.LocationString, "tape LocationString");
        }
        EXPECT_GE(h->Data.OverallCondition, kCondOther);
        EXPECT_LE(h->Data.OverallCondition, kCondFailed);
    }
}

// The marks stand at the end of a block, so lines put in their place belong to the block above
// them. The tape drives sit at three depths: on an HBA phy, behind the first expander, and behind
// the second. Faults at %EXPANDER% and %TAPE% go to the first expander and the first tape drive.
const char *const kBase = "hba mpt2ctl 0\n"
                          "  address 500605b000000100\n"
                          "  board 0x00421590\n"
                          "  connector 0-7 \"1I\"\n"
                          "  phy 0 -> 5003048000000001\n"
                          "  phy 1 -> 5000e11100000001\n"
                          "  phy 2\n"
                          "%HBA%"
                          "expander 5003048000000001\n"
                          "  phy 0 -> 500605b000000100\n"
                          "  phy 3 -> 5000e11100000002\n"
                          "  phy 5 -> 5003048000000002\n"
                          "%EXPANDER%"
                          "expander 5003048000000002\n"
                          "  phy 1 -> 5000e11100000003\n"
                          "tape 5000e11100000001\n"
                          "  vendor \"ACME\"\n"
                          "  product \"TAPE-9\"\n"
                          "  inquiry-byte 41 0x0c\n"
                          "  serial \"T1\"\n"
                          "  page 0xcc vendor \"VANTREL\" product \"X\"\n"
                          "%TAPE%"
                          "tape 5000e11100000002\n"
                          "  vendor \"ACME\"\n"
                          "tape 5000e11100000003\n"
                          "  vendor \"ACME\"\n";

// Replaces the first occurrence only. The mark must be in the text: otherwise find gives npos and
// replace throws std::out_of_range. The text is taken by value, so the calls can be nested and the
// base topology stays as it is.
std::string with(std::string text, const std::string &mark, const std::string &lines)
{
    text.replace(text.find(mark), mark.size(), lines);
    return text;
}

using SasWalkFuzz = kesta::testing::SasListTest;

TEST_F(SasWalkFuzz, PassesOverRandomRepliesStayWithinTheirRecords)
{
    // The three lists follow the blocks that the faults are written to. Their lengths 5, 2 and 3
    // are repeated as divisors in the switch below and must be changed along with them.
    const char *hba_commands[] = {"phy-info", "config", "driver-info", "status", "connector-info"};
    const char *expander_commands[] = {"report-general", "discover"};
    const char *tape_commands[] = {"inquiry", "vpd-80", "vpd-cc"};
    const char *kinds[] = {"noise", "noise", "noise", "bytes"};
    std::mt19937 rng(1213);
    auto line = [&](const char *command) {
        const char *kind = kinds[rng() % 4];
        long value = std::string(kind) == "bytes" ? static_cast<long>(rng() % 2100) : static_cast<long>(rng() % 100000);
        return std::string("  fail ") + command + " " + kind + " " + std::to_string(value) + "\n";
    };
    // The simulator is created once, without faults. Later rounds only rewrite its topology and
    // keep `head_`, so each pass works on records left by the passes before it and not on an empty
    // list.
    ASSERT_EQ(create(with(with(with(kBase, "%HBA%", ""), "%EXPANDER%", ""), "%TAPE%", ""), 1), 0);
    for (int round = 0; round < 60; ++round) {
        std::string h, e, t;
        // Zero, one or two faults. About a third of the rounds have none, which lets good replies
        // meet records made from bad ones.
        for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
            switch (rng() % 3) {
            case 0: h += line(hba_commands[rng() % 5]); break;
            case 1: e += line(expander_commands[rng() % 2]); break;
            default: t += line(tape_commands[rng() % 3]); break;
            }
        }
        sim_->rewrite(with(with(with(kBase, "%HBA%", h), "%EXPANDER%", e), "%TAPE%", t));
        pass();
        check_records(head_);
    }

    // Every SMP request answered with noise, whatever its address: the
    // replies keep naming new expanders, and the walk still ends.
    sim_->rewrite(with(with(with(kBase, "%HBA%", "  fail smp noise 99\n"), "%EXPANDER%", ""), "%TAPE%", ""));
    pass();
    check_records(head_);
    int expanders = 0;
    for (const SAS_LL_EXPANDER *x = hba()->pExpanderHead; x != nullptr; x = x->pNext)
        ++expanders;
    // Equality, where check_records only asks for no more than the limit: it shows that the limit
    // ended the walk and not a lack of further expanders.
    EXPECT_EQ(expanders, kMaxExpanders);
    // The rounds were answered with noise indeed.
    EXPECT_GT(sim_->commands("-> noise").size(), 200u);
}

}  // namespace

namespace {

// A buffer of exactly n random bytes: a read past it ends the test under
// AddressSanitizer.
std::vector<BYTE> random_bytes(std::mt19937 &rng, std::size_t n)
{
    std::vector<BYTE> v(n);
    for (BYTE &b : v)
        b = static_cast<BYTE>(rng());
    return v;
}

// An SES page of `n` bytes whose length field and descriptors are mostly
// plausible, to reach past the first checks.
std::vector<BYTE> ses_page(std::mt19937 &rng, std::size_t n)
{
    std::vector<BYTE> p = random_bytes(rng, n);
    // In a quarter of the pages the random length stays. Otherwise it is drawn near n - 4, the
    // bytes after the four-byte header, and stored high byte first: for n = 300, a length of 296
    // is written as 0x01, 0x28. The test for n >= 4 keeps both the subtraction and the two writes
    // in range.
    if (n >= 4 && rng() % 4 != 0) {
        const ULONG len = static_cast<ULONG>(count(rng, static_cast<ULONG>(n - 4)) & 0xFFFF);
        p[2] = static_cast<BYTE>(len >> 8);
        p[3] = static_cast<BYTE>(len);
    }
    // Goes from descriptor to descriptor and stops by chance at one in eight, leaving the rest of
    // the page as noise.
    for (std::size_t o = 8; o + 2 <= n && rng() % 8 != 0;) {
        // Three times in four the length is 2, 4, 30, 32, 58 or 60: a short head and zero, one or
        // two parts of 28 bytes, for example 2 + 28 * 2 + 2 = 60. Otherwise it is any byte.
        p[o + 1] = static_cast<BYTE>(rng() % 4 == 0 ? rng() : 2 + 28 * (rng() % 3) + (rng() % 2) * 2);
        if (o + 4 <= n)
            p[o + 3 - (p[o] & 0x10 ? 0 : 1)] &= 0x3F;  // descriptor type 0, mostly
        // The step is at least 2, so the loop ends. It may jump beyond n, which leaves a last
        // descriptor that claims more than the page holds.
        o += p[o + 1] + 2;
    }
    return p;
}

}  // namespace

TEST(SasReplyFuzz, DriveEnclosureAndRaidReadersTakeOnlyWhatTheyHold)
{
    std::mt19937 rng(90210);
    for (int round = 0; round < 3000; ++round) {
        std::vector<BYTE> d = random_bytes(rng, rng() % 600);
        // data() of an empty vector may or may not be null, so null is passed explicitly; the
        // readers must cope with a null pointer and length 0.
        const BYTE *p = d.empty() ? nullptr : d.data();
        const ULONG n = static_cast<ULONG>(d.size());
        ULONG a = 0, b = 0;
        uint64_t ll = 0;
        if (SasDecodeReadCapacity10(p, n, &a, &b)) {
            ASSERT_GE(n, 8u);
        }
        if (SasDecodeReadCapacity16(p, n, &ll, &b)) {
            ASSERT_GE(n, 12u);
        }
        // Called whether or not the decoding succeeded, so `ll` and `b` need not belong together.
        // A 64-bit block number can mean far more than 32 bits of MiB: 2^63 blocks of 512 bytes
        // are 2^52 MiB.
        ASSERT_LE(SasCapacityMiB(ll, b), 0xFFFFFFFFu);
        const BYTE speed = SasDecodeRotationalSpeed(p, n);
        // These three readers have no way to report failure, so they must give a value from their
        // range even for an empty or senseless reply.
        ASSERT_TRUE(speed >= 1 && speed <= 4);
        const BYTE smart = SasDecodeSmartSupport(p, n);
        ASSERT_TRUE(smart >= 1 && smart <= 3);
        const BYTE failure = SasDecodePredictiveFailure(p, n);
        ASSERT_TRUE(failure >= 2 && failure <= 18);
        if (SasDecodeGrownDefects(p, n, &a)) {
            // 0xFFFF / 4 is 16383, the number of four-byte entries that a 16-bit length can cover.
            ASSERT_LE(a, 0xFFFFu / 4);
        }
        // The result is not looked at, here and in the calls below without an assertion: they are
        // made so that AddressSanitizer sees what they read.
        SasDecodeSupportedLogPages(p, n);
        SasWorkloadLog log;
        if (SasDecodeWorkloadLog(p, n, &log)) {
            ASSERT_GE(n, 68u);
            ASSERT_LE(log.ulPowerOnHours, 0xFFFFu);
        }
        USHORT rate = 0;
        SasDecodeMediaRotationRate(p, n, &rate);
        SasDecodeLogDirectoryHasWorkloadLog(p, n);
        BYTE app = 0, boot = 0;
        SasDecodeCarrierVersions(p, n, &app, &boot);

        // Enclosure pages of random lengths, exactly as large as returned.
        std::vector<BYTE> config = ses_page(rng, rng() % 300);
        // Its length is drawn independently of the configuration page, so the status page is often
        // too short for the elements the other one announces.
        std::vector<BYTE> status = ses_page(rng, rng() % 300);
        SasSesElements e;
        SasDecodeSesElements(config.empty() ? nullptr : config.data(), static_cast<ULONG>(config.size()),
                             status.empty() ? nullptr : status.data(), static_cast<ULONG>(status.size()), &e);
        for (int t = 0; t < 3; ++t) {
            // Must hold even if no element of this kind was found, as the values are passed
            // straight on to SasSesResult.
            ASSERT_TRUE(e.bBest[t] >= 1 && e.bBest[t] <= 5);
            ASSERT_TRUE(e.bWorst[t] >= 1 && e.bWorst[t] <= 5);
            // Both start at 0, outside the ranges checked below, so the assertion also shows that
            // SasSesResult has set them.
            BYTE st = 0, cond = 0;
            SasSesResult(static_cast<BYTE>(2 + t), e.bWorst[t], e.bBest[t], &st, &cond);
            ASSERT_TRUE(st >= 1 && st <= 5 && cond >= 1 && cond <= 4);
        }
        std::vector<BYTE> additional = ses_page(rng, rng() % 700);
        ULONG last = 0;
        SasForEachSlotPhy(additional.empty() ? nullptr : additional.data(), static_cast<ULONG>(additional.size()),
                          [&](const SasSesSlotPhy &phy) {
                              // Several phys may share a descriptor, so the number may repeat but
                              // not go back. A failed ASSERT leaves only the lambda, not the test;
                              // the failure is still recorded and the walk goes on.
                              ASSERT_GE(phy.ulDescriptor, last);
                              ASSERT_LE(phy.ulDescriptor, kMaxSesDeviceDescriptors);
                              // Only bits 4 to 6 may be set, so the type is handed over in its
                              // place and not shifted down: 0x10 passes, 0x01 does not.
                              ASSERT_EQ(phy.bDeviceType & 0x8F, 0);
                              last = phy.ulDescriptor;
                          });

        // RAID configurations and locations: every entry below the count
        // the readers give lies inside the buffer held.
        const ULONG raid_held = static_cast<ULONG>(sizeof(CSMI_SAS_RAID_CONFIG_BUFFER) + rng() % 1500);
        auto raid = random_record<CSMI_SAS_RAID_CONFIG_BUFFER>(rng, raid_held);
        const ULONG drives = SasRaidDriveCount(*raid, raid_held);
        // Reading the entries is the actual check; the sum only gives the values a use.
        ULONG sum = 0;
        for (ULONG i = 0; i < drives; ++i)
            sum += SasRaidDrive(*raid, i).bDriveStatus + SasRaidDrive(*raid, i).bSASAddress[7];
        const ULONG loc_held = static_cast<ULONG>(sizeof(CSMI_SAS_GET_LOCATION_BUFFER) + rng() % 1000);
        auto loc = random_record<CSMI_SAS_GET_LOCATION_BUFFER>(rng, loc_held);
        const ULONG ids = SasLocationCount(*loc, loc_held);
        for (ULONG i = 0; i < ids; ++i)
            sum += SasLocationIdentifier(*loc, i).bBayIdentifier;
        (void)sum;
    }
}

TEST(SasReplyFuzz, RaidConfigurationsMakeBoundedRecords)
{
    // Random configurations into a logical drive: ghosts for drives not
    // listed, lists of at most 16, whatever the entries say.
    SasResetProcessState();
    std::mt19937 rng(777);
    // Both records outlive the rounds, so the drive list keeps what earlier configurations added
    // and each update has to deal with it.
    SAS_LL_HBA hba{};
    hba.Data.Model = 10;
    SAS_LL_LOGDRV logdrv{};
    for (int round = 0; round < 400; ++round) {
        const ULONG held = static_cast<ULONG>(sizeof(CSMI_SAS_RAID_CONFIG_BUFFER) + rng() % 3000);
        auto raid = random_record<CSMI_SAS_RAID_CONFIG_BUFFER>(rng, held);
        // Mostly addresses and serial numbers seen before.
        for (ULONG i = 0; i < SasRaidDriveCount(*raid, held); ++i) {
            CSMI_SAS_RAID_DRIVES &e = SasRaidDrive(*raid, i);
            if (rng() % 2 == 0) {
                // Half of the entries get one of eight addresses, 0 to 7, so drives recur within a
                // configuration and between rounds. Eight random bytes would hardly ever repeat,
                // and finding a known drive would go untested.
                std::memset(e.bSASAddress, 0, 7);
                e.bSASAddress[7] = static_cast<BYTE>(rng() % 8);
            }
        }
        ASSERT_EQ(UpdateLogDrvData(&hba, &logdrv, raid.get(), held), 0);
        ASSERT_LE(logdrv.Data.DiskIds.NumEntries, 16u);
        ASSERT_LE(logdrv.Data.SpareIds.NumEntries, 16u);
        // Goes through the whole list in each round, drives from earlier configurations included.
        for (const SAS_LL_PHYDRV *d = hba.pPhyDrvHead; d != nullptr; d = d->pNext) {
            ASSERT_LT(strnlen(d->Data.Model, sizeof d->Data.Model), sizeof d->Data.Model);
            ASSERT_LT(strnlen(d->Data.FWRev, sizeof d->Data.FWRev), sizeof d->Data.FWRev);
            ASSERT_LT(strnlen(d->Data.SerialNumber, sizeof d->Data.SerialNumber), sizeof d->Data.SerialNumber);
        }
    }
    // The HBA is a local object and in no list, so its drives have to be freed by hand.
    FreePhysDrvList(hba.pPhyDrvHead);
    SasResetProcessState();
}

namespace {

// Disks (SAS, a SATA SSD, one in an enclosure slot only), an enclosure on
// an HBA phy and one behind the expander's virtual phy, a RAID set, SCSI
// generic devices.
const char *const kDrives = "hba mpt2ctl 0\n"
                            "  address 500605b000000100\n"
                            "  board 0x00421590\n"
                            "  host 2\n"
                            "  connector 0-7 \"1I\"\n"
                            "  phy 0 -> 5003048000000001\n"
                            "  phy 1 -> 5000c50000000001\n"
                            "  phy 2 -> 5001438000000e00\n"
                            "%HBA%"
                            "expander 5003048000000001\n"
                            "  phy 0 -> 500605b000000100\n"
                            "  phy 1 -> 5000c50000000002\n"
                            "  phy 2 -> 5000c50000000003\n"
                            "  phy 6 -> 5001438000000f00 virtual\n"
                            "disk 5000c50000000001\n"
                            "  vendor \"ACME\"\n"
                            "  serial \"D1\"\n"
                            "  scsi 5\n  bay 3\n  i2c-handle 4\n  carrier 1 2 3\n"
                            "%DISK%"
                            "disk 5000c50000000002 sata ssd\n"
                            "  vendor \"ACME\"\n"
                            "  serial \"D2\"\n"
                            "  workload 2000 300\n"
                            "%SATA%"
                            "disk 5000c50000000003 ssd\n"
                            "  vendor \"ACME\"\n"
                            "  workload 2000 300\n"
                            "disk 5000c50000000004\n"
                            "  vendor \"ACME\"\n"
                            "enclosure 5001438000000e00\n"
                            "  vendor \"QV\"\n"
                            "  inquiry-byte 54 4\n"
                            "  element 2 ok ok critical\n"
                            "  element 3 ok ok\n"
                            "  slot 1 -> 5000c50000000004\n"
                            "  slot 2 -> 5000c50000000001 status noncritical\n"
                            "%BOX%"
                            "enclosure 5001438000000f00\n"
                            "  vendor \"QV\"\n"
                            "  slot 1 -> 5000c50000000002\n"
                            "  slot 2 -> 5000c50000000003 no-index\n"
                            "raid 0\n"
                            "  scsi 40\n"
                            "  drive 5000c50000000001\n"
                            "  drive 5000c50000000002 usage 2\n"
                            "  drive 5000c500000000ff\n"
                            "%RAID%"
                            "sg 0 2 0 40 0\n"
                            "sg 1 2 0 5 0\n"
                            "%SG%";

}  // namespace

TEST_F(SasWalkFuzz, DrivesEnclosuresAndRaidSetsOverRandomReplies)
{
    // Ties each mark in the topology to the commands that may fail in its block. The position in
    // this table is also the index into `lines` below, so a new block needs only an entry here and
    // its mark in kDrives.
    struct Target {
        const char *mark;
        std::vector<const char *> commands;
    } const targets[] = {
        {"%HBA%", {"raid-info", "raid-config", "location", "scsi-address", "cadrel-info", "i2c", "host-info", "stp",
                   "ssp"}},
        {"%DISK%", {"read-capacity", "read-capacity-16", "mode-04", "mode-1c", "log-2f", "log-00", "defects",
                    "vpd-80", "inquiry"}},
        {"%SATA%", {"identify", "log-ext-00", "log-ext-b6", "vpd-80"}},
        {"%BOX%", {"inquiry", "diag-01", "diag-02", "diag-0a", "carrier-regs", "vpd-80", "manufacturer"}},
        {"%RAID%", {"raid-config"}},
        {"%SG%", {"sg-id"}},
    };
    const char *kinds[] = {"noise", "noise", "noise", "bytes"};
    std::mt19937 rng(4242);
    auto topology = [&](int faults) {
        std::string text = kDrives;
        std::vector<std::string> lines(std::size(targets));
        for (int k = 0; k < faults; ++k) {
            // The block is drawn first and the command second, so commands in short lists fail
            // more often: sg-id is drawn once in 6 times, each of the nine HBA commands once in
            // 54.
            const std::size_t t = rng() % std::size(targets);
            const char *command = targets[t].commands[rng() % targets[t].commands.size()];
            const char *kind = kinds[rng() % 4];
            const long value =
                std::string(kind) == "bytes" ? static_cast<long>(rng() % 2100) : static_cast<long>(rng() % 100000);
            lines[t] += std::string("  fail ") + command + " " + kind + " " + std::to_string(value) + "\n";
        }
        // Marks without faults are replaced too, by nothing, so that none is left in the text
        // given to the simulator.
        for (std::size_t t = 0; t < std::size(targets); ++t)
            text = with(text, targets[t].mark, lines[t]);
        return text;
    };
    ASSERT_EQ(create(topology(0), 1), 0);
    pass();
    // The pass without faults must yield an enclosure and a logical drive; otherwise the loops
    // over these lists below might have nothing to check.
    ASSERT_NE(hba()->pBoxHead, nullptr);
    ASSERT_NE(hba()->pLogDrvHead, nullptr);
    for (int round = 0; round < 60; ++round) {
        // One to four faults, so no round is free of them. The records are carried from one round
        // to the next here as well.
        sim_->rewrite(topology(1 + static_cast<int>(rng() % 4)));
        pass();
        check_records(head_);
        // Covers the lists that check_records does not visit: physical drives, logical drives and
        // enclosures.
        for (const SAS_LL_HBA *h = head_.pHead; h != nullptr; h = h->pNext) {
            for (const SAS_LL_PHYDRV *d = h->pPhyDrvHead; d != nullptr; d = d->pNext) {
                expect_text(d->Data.Model, "Model");
                expect_text(d->Data.SerialNumber, "SerialNumber");
                expect_text(d->Data.LocationString, "LocationString");
                expect_text(d->Data.OsName, "OsName");
                expect_text(d->Data.vqxSSboxSerialNumber, "box SerialNumber");
                EXPECT_LE(d->Data.Condition, kCondFailed);
            }
            for (const SAS_LL_LOGDRV *l = h->pLogDrvHead; l != nullptr; l = l->pNext) {
                EXPECT_LE(l->Data.DiskIds.NumEntries, 16u);
                EXPECT_LE(l->Data.SpareIds.NumEntries, 16u);
                expect_text(l->Data.OsName, "logical OsName");
            }
            for (const SAS_LL_BOX *b = h->pBoxHead; b != nullptr; b = b->pNext) {
                expect_text(b->SsBox.RegStorSys.vqxSSboxLocationString, "box LocationString");
                expect_text(b->SsBox.RegStorSys.vqxSSboxModel, "box Model");
                expect_text(b->SsBox.RegStorSys.vqxSSboxLocalManageIpAddress, "box address");
            }
        }
    }
    EXPECT_GT(sim_->commands("-> noise").size(), 100u);
}
