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

template <typename T>
std::unique_ptr<T, void (*)(void *)> random_record(std::mt19937 &rng, std::size_t size = sizeof(T))
{
    auto *p = static_cast<unsigned char *>(std::malloc(size));
    for (std::size_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(rng());
    return {reinterpret_cast<T *>(p), &std::free};
}

// A count that is usually near the bounds that matter.
ULONG count(std::mt19937 &rng, ULONG around)
{
    switch (rng() % 4) {
    case 0:
        return around + static_cast<ULONG>(rng() % 8);
    case 1:
        return around - static_cast<ULONG>(rng() % 8);
    case 2:
        return static_cast<ULONG>(rng());
    default:
        return static_cast<ULONG>(rng() % (around + 1));
    }
}

TEST(SasReplyFuzz, ReadersTakeOnlyWhatTheReplyHolds)
{
    std::mt19937 rng(4711);
    for (int round = 0; round < 4000; ++round) {
        auto phys = random_record<CSMI_SAS_PHY_INFO_BUFFER>(rng);
        const int n = SasPhyCount(*phys);
        ASSERT_LE(n, CSMI_SAS_MAX_PHYS);

        auto ssp = random_record<CSMI_SAS_SSP_PASSTHRU_BUFFER>(rng);
        ssp->Status.bConnectionStatus = rng() % 4 == 0 ? 1 : 0;
        ssp->Status.bStatus = rng() % 4 == 0 ? 2 : 0;
        const ULONG asked = rng() % 300;
        ssp->Parameters.uDataLength = rng() % 8 == 0 ? static_cast<ULONG>(rng()) : asked;
        ssp->Status.uDataBytes = count(rng, asked);
        ULONG bytes = 1;
        if (SasSspStatus(*ssp, asked, &bytes) == 0) {
            ASSERT_LE(bytes, asked);
        } else {
            ASSERT_EQ(bytes, 0u);
        }

        auto stp = random_record<CSMI_SAS_STP_PASSTHRU_BUFFER>(rng);
        stp->Parameters.uDataLength = asked;
        stp->Status.uDataBytes = count(rng, asked);
        if (SasStpStatus(*stp, asked, &bytes) == 0) {
            ASSERT_LE(bytes, asked);
        }

        auto smp = random_record<CSMI_SAS_SMP_PASSTHRU_BUFFER>(rng);
        smp->Parameters.bConnectionStatus = rng() % 4 == 0 ? 1 : 0;
        smp->Parameters.Response.bFunctionResult = rng() % 4 == 0 ? 0x10 : 0;
        smp->Parameters.uResponseBytes = count(rng, sizeof(CSMI_SAS_SMP_RESPONSE));
        if (SasSmpStatus(*smp, &bytes) == 0) {
            ASSERT_LE(bytes, sizeof(CSMI_SAS_SMP_RESPONSE));
            // A frame of exactly the bytes held.
            std::vector<BYTE> frame(reinterpret_cast<const BYTE *>(&smp->Parameters.Response),
                                    reinterpret_cast<const BYTE *>(&smp->Parameters.Response) + bytes);
            BYTE np = 0;
            SMP_Discover d;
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
        const ULONG size = 1 + rng() % 80;
        std::unique_ptr<char[]> serial(new char[size]);
        SasDecodeSerialNumber(page.get(), page_bytes, serial.get(), size);
        ASSERT_LT(std::strlen(serial.get()), size);

        auto connectors = random_record<CSMI_SAS_CONNECTOR_INFO_BUFFER>(rng);
        char id[4];
        const ULONG phy = count(rng, CSMI_SAS_MAX_PHYS);
        if (SasDecodeConnectorName(*connectors, phy, id)) {
            ASSERT_LT(phy, static_cast<ULONG>(CSMI_SAS_MAX_PHYS));
        }
        ASSERT_LT(std::strlen(id), 4u);

        const ULONG held = kLocationFixedBytes + rng() % (3 * sizeof(CSMI_SAS_LOCATION_IDENTIFIER));
        auto loc = random_record<CSMI_SAS_GET_LOCATION_BUFFER>(rng, std::max<ULONG>(held, sizeof(CSMI_SAS_GET_LOCATION_BUFFER)));
        ASSERT_LE(kLocationFixedBytes + SasLocationCount(*loc, held) * sizeof(CSMI_SAS_LOCATION_IDENTIFIER), held);

        const ULONG raid_held = kRaidConfigFixedBytes + rng() % (3 * sizeof(CSMI_SAS_RAID_DRIVES));
        auto raid = random_record<CSMI_SAS_RAID_CONFIG_BUFFER>(rng, std::max<ULONG>(raid_held, sizeof(CSMI_SAS_RAID_CONFIG_BUFFER)));
        ASSERT_LE(kRaidConfigFixedBytes + SasRaidDriveCount(*raid, raid_held) * sizeof(CSMI_SAS_RAID_DRIVES),
                  raid_held);
    }
}

template <std::size_t N>
void expect_text(const char (&field)[N], const char *what)
{
    EXPECT_LT(strnlen(field, N), N) << what;
}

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

std::string with(std::string text, const std::string &mark, const std::string &lines)
{
    text.replace(text.find(mark), mark.size(), lines);
    return text;
}

using SasWalkFuzz = kesta::testing::SasListTest;

TEST_F(SasWalkFuzz, PassesOverRandomRepliesStayWithinTheirRecords)
{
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
    ASSERT_EQ(create(with(with(with(kBase, "%HBA%", ""), "%EXPANDER%", ""), "%TAPE%", ""), 1), 0);
    for (int round = 0; round < 60; ++round) {
        std::string h, e, t;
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
    EXPECT_EQ(expanders, kMaxExpanders);
    // The rounds were answered with noise indeed.
    EXPECT_GT(sim_->commands("-> noise").size(), 200u);
}

}  // namespace
