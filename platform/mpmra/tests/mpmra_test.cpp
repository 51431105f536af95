// The trap record builders keep within the record's room, and the
// management processor's stand-in answers and records what it was handed.
#include "MPMRA.h"
#include "MPMRAStandin.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Eight components, which is why the tests expect an OID length of 8 and zeros from component 8
// onward.
constexpr std::uint32_t sysName[] = {1, 3, 6, 1, 2, 1, 1, 5};

// Both indexes name the first unused slot, so callers pass the counts in use: 4 and 8 for a
// four-byte integer under sysName.
bool zeroFrom(varbind const &v, size_t valueByte, size_t oidComponent)
{
    for (size_t i = valueByte; i < sizeof v.value; ++i)
        if (v.value[i] != 0)
            return false;
    for (size_t i = oidComponent; i < 24; ++i)
        if (v.oid[i] != 0)
            return false;
    return true;
}

TEST(Varbind, TextsAreCutToFitTheirNul)
{
    // The lengths straddle the limit: 47 bytes still leave room for the NUL in the 48-byte value,
    // while 48 loses its last byte.
    struct Case {
        size_t length;
        size_t kept;
    } const cases[] = {{0, 0}, {2, 2}, {47, 47}, {48, 47}, {64, 47}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'k');
        varbind v = textVarbind(sysName, text);
        EXPECT_EQ(v.type, 4);
        EXPECT_EQ(v.oidLength, 8u);
        EXPECT_EQ(v.oid[7], 5u);
        EXPECT_EQ(v.valueLength, c.kept);
        EXPECT_EQ(std::string(reinterpret_cast<char const *>(v.value), c.kept),
                  std::string(c.kept, 'k'));
        // Starting at the kept length makes this check cover the terminating NUL as well as the
        // padding behind it.
        EXPECT_TRUE(zeroFrom(v, c.kept, 8));
    }
}

TEST(Varbind, IntegersAndLongOids)
{
    varbind v = integerVarbind(sysName, -12);
    std::int32_t n = 0;
    // The value is a plain byte array, so it is copied out in the host's byte order, as the
    // builder copied it in.
    std::memcpy(&n, v.value, sizeof n);
    EXPECT_EQ(v.type, 2);
    EXPECT_EQ(v.valueLength, 4u);
    EXPECT_EQ(n, -12);
    EXPECT_TRUE(zeroFrom(v, 4, 8));

    // A 16-bit value takes two bytes and counts two.
    varbind s = integer16Varbind(sysName, 0x0203);
    std::uint16_t h = 0;
    std::memcpy(&h, s.value, sizeof h);
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.valueLength, 2u);
    EXPECT_EQ(h, 0x0203);
    EXPECT_TRUE(zeroFrom(s, 2, 8));

    // Components run from 1 to 30, so after the cut to 24 the last one kept, at index 23, holds
    // 24.
    std::uint32_t longOid[30];
    for (std::uint32_t i = 0; i < 30; ++i)
        longOid[i] = i + 1;
    varbind l = varbindFor(4, longOid);
    EXPECT_EQ(l.oidLength, 24u);
    EXPECT_EQ(l.oid[23], 24u);
}

TEST(MPMRAStandin, TrapResultsAndTheirRecord)
{
    kesta::testing::FixtureHost host{""};
    Logger logger("test");
    unsigned int const trap = 11003;
    // The quote in the text is there to be escaped: the traps file shows it as \x22, directly
    // followed by the 1.
    std::vector<varbind> records{textVarbind(sysName, "vm\"1"), integerVarbind(sysName, 12),
                                 integer16Varbind(sysName, 0x0203)};
    std::vector<mpmra_standin::PassedTrap> passed;
    // The lambda holds a reference to the local vector, so the sink has to be cleared before that
    // vector goes away.
    mpmra_standin::setTrapSink([&](mpmra_standin::PassedTrap const &t) { passed.push_back(t); });
    {
        MPMRASMIF mp(logger);
        EXPECT_EQ(mp.sentSnmpTrapPassThrough(trap, records), 1);  // no processor
    }
    // The processor's file now exists but has no TrapResult key, and the expected answer changes
    // from 1 to 0.
    host.write("/var/lib/nrx-standin/mpmra.txt", "HostNameResult=0\n");
    EXPECT_EQ(MPMRASMIF(logger).sentSnmpTrapPassThrough(trap, {}), 0);
    // Cleared before the third trap, which therefore reaches the traps file but not the vector.
    mpmra_standin::clearTrapSink();

    // The sink saw both traps, their records exactly as they were handed over.
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].number, trap);
    EXPECT_EQ(passed[0].result, 1);
    ASSERT_EQ(passed[0].records.size(), records.size());
    // The record has no padding (12 + 96 + 48 = 156 bytes), so comparing raw memory also covers
    // the unused components and value bytes.
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(std::memcmp(&passed[0].records[i], &records[i], sizeof(varbind)), 0) << i;
    EXPECT_EQ(passed[1].result, 0);
    EXPECT_TRUE(passed[1].records.empty());
    host.write("/var/lib/nrx-standin/mpmra.txt", "TrapResult=3\n");

    // Records our builders never make show what is wrong with them.
    varbind dirty = integerVarbind(sysName, 7);
    // Component 20 lies past the OID length of 8, which earns the "not zero-filled" note.
    dirty.oid[20] = 9;
    // Type 9 is neither INTEGER nor OCTET STRING, so all 48 value bytes are expected in hex: ab,
    // then 94 zeros.
    varbind other = varbindFor(9, sysName);
    other.value[0] = 0xab;
    varbind oversized = textVarbind(sysName, "x");
    // Both lengths exceed their arrays; the expected line prints 24 components and 48 bytes and
    // marks each excess.
    oversized.oidLength = 30;
    oversized.valueLength = 60;
    EXPECT_EQ(MPMRASMIF(logger).sentSnmpTrapPassThrough(6025, {dirty, other, oversized}), 3);

    // The oversized text shows all 48 bytes: its "x" and 47 NULs.
    std::string nuls;
    for (int i = 0; i < 47; ++i)
        nuls += "\\x00";
    // The whole file is compared, so order counts too; 0x0203 appears as 515.
    EXPECT_EQ(host.read("/var/lib/nrx-standin/mpmra-traps.txt"),
              "trap 11003 result 1\n"
              "  4 1.3.6.1.2.1.1.5 (8) length 4 \"vm\\x221\"\n"
              "  2 1.3.6.1.2.1.1.5 (8) length 4 12\n"
              "  2 1.3.6.1.2.1.1.5 (8) length 2 515\n"
              "trap 11003 result 0\n"
              "trap 6025 result 3\n"
              "  2 1.3.6.1.2.1.1.5 (8) length 4 7 not zero-filled\n"
              "  9 1.3.6.1.2.1.1.5 (8) length 0 ab" +
                  std::string(94, '0') +
                  "\n"
                  "  4 1.3.6.1.2.1.1.5.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0 (30) over 24 length 60 \"x" +
                  nuls + "\" over 48\n");
}

}  // namespace
