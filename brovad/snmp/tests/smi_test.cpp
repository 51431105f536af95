/*
 * Pins down how the SMI value types parse, print, compare and assign: OIDs, octet strings, 32-bit
 * integers, time ticks and 64-bit counters. Each object has a validity state besides its data, and
 * many cases check both, because an assignment that is refused shows it only there. Assigning
 * through an SnmpSyntax reference decides by the source's syntax at run time, which is why the
 * cases cast to that base so often. Printed text belongs to its object and may be replaced by a
 * later change or print.
 */
#include "smi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace vuredev {
namespace {

TEST(OidText, ParsesAndPrints) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: empty and invalid
    unsigned count;
  } cases[] = {
      {"1.3.6.1.4.1.232", "1.3.6.1.4.1.232", 7},
      {".1.3", "1.3", 2},
      {"1..3", "1.0.3", 3},
      {"1.3.", "1.3.0", 3},
      {"4294967295", "4294967295", 1},
      {"4294967296", "0", 1},  // wraps modulo 2^32
      {"1.3.a", nullptr, 0},
      {"1.3 .6", nullptr, 0},
      {"1.-3", nullptr, 0},
      {"", nullptr, 0},
      {nullptr, nullptr, 0},
  };
  // A missing arc reads as 0, in the middle or at the end, so "1.3." has three arcs, but one
  // leading dot is skipped. A character that is neither digit nor dot empties the whole Oid; the
  // arcs before it are not kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    Oid o(c.text);
    EXPECT_EQ(o.len(), c.count);
    if (c.printed) {
      EXPECT_TRUE(o.valid());
      EXPECT_STREQ(o.get_printable(), c.printed);
    } else {
      EXPECT_FALSE(o.valid());
      EXPECT_STREQ(o.get_printable(), "");
    }
  }
  EXPECT_FALSE(Oid().valid());
}

TEST(OidText, HighArcsPrintUnsignedAndSurviveAppend) {
  // 3000000000 is above the signed maximum of 2147483647, so an arc handled as signed anywhere in
  // parsing, appending or printing would show.
  Oid o("1.3.3000000000");
  o += ".1";
  EXPECT_STREQ(o.get_printable(), "1.3.3000000000.1");
  o += 7u;
  Oid tail("8.9");
  o += tail;
  EXPECT_STREQ(o.get_printable(), "1.3.3000000000.1.7.8.9");
  // One argument counts arcs from the end. Two arguments are a start counted from 1 and a length:
  // (2, 3) gives arcs 2 to 4. There are seven arcs, so (8), and (7, 2) which needs an eighth, give
  // empty text.
  EXPECT_STREQ(o.get_printable(2), "8.9");
  EXPECT_STREQ(o.get_printable(2, 3), "3.3000000000.1");
  EXPECT_STREQ(o.get_printable(0), "");
  EXPECT_STREQ(o.get_printable(8), "");
  EXPECT_STREQ(o.get_printable(7, 2), "");  // runs past the end

  Oid bad("1.3");
  bad += "x";  // the combined text does not parse
  EXPECT_FALSE(bad.valid());
  Oid empty;
  empty += "1.3.6";
  EXPECT_STREQ(empty.get_printable(), "1.3.6");
  empty += empty.get_printable(2);  // its own text, which the append replaces
  EXPECT_STREQ(empty.get_printable(), "1.3.6.3.6");
}

TEST(OidCompare, OrderAndEquality) {
  // Arcs compare as numbers from the left, and a prefix sorts before its extension. Length alone
  // decides nothing: 1.4 is greater than 1.3.6.
  EXPECT_TRUE(Oid("1.3") < Oid("1.3.6"));
  EXPECT_TRUE(Oid("1.4") > Oid("1.3.6"));
  EXPECT_TRUE(Oid("1.3.6") == "1.3.6");
  EXPECT_TRUE(Oid("1.3.6") != "1.3.6.0");
  EXPECT_TRUE(Oid("1.3.6") < "1.3.6.0");
  EXPECT_TRUE(Oid("2") > Oid("1.9.9"));
  EXPECT_TRUE(Oid() < Oid("1"));
  EXPECT_TRUE(Oid() == Oid());
  EXPECT_TRUE(Oid() == "bad text");  // an unparsable text is the empty Oid
  EXPECT_TRUE(Oid("1.3.4000000000") > Oid("1.3.5"));  // unsigned arcs
  // nCompare looks at the first n arcs, and an Oid that runs out before n sorts first, as 1.3 does
  // against 1.3.7. RnCompare aligns the two at their ends: one arc compares 6 with 6, three bring
  // 3 against 9.
  EXPECT_EQ(Oid("1.3.6").nCompare(2, Oid("1.3.7")), 0);
  EXPECT_EQ(Oid("1.3").nCompare(3, Oid("1.3.7")), -1);
  EXPECT_EQ(Oid("1.3.6").RnCompare(1, Oid("9.6")), 0);
  EXPECT_EQ(Oid("1.3.6").RnCompare(3, Oid("9.6")), -1);
}

TEST(OidEdit, TrimCopyAssign) {
  Oid o("1.3.6.1");
  // Trimming more arcs than there are changes nothing, while trimming exactly all of them leaves
  // an empty, invalid Oid.
  o.trim(5);
  EXPECT_EQ(o.len(), 4u);
  o.trim(4);
  EXPECT_FALSE(o.valid());

  Oid a("1.2.3");
  Oid b(a);
  // Writes to the copy only; shared storage would change a as well.
  b[0] = 9;
  EXPECT_STREQ(a.get_printable(), "1.2.3");
  EXPECT_STREQ(b.get_printable(), "9.2.3");
  b[7] = 5;  // out of range: no write into the data
  EXPECT_STREQ(b.get_printable(), "9.2.3");
  a = a;
  EXPECT_STREQ(a.get_printable(), "1.2.3");

  // Through the base reference the source's kind is checked at run time: another Oid is copied,
  // but the OctetStr below makes the target invalid.
  SnmpSyntax& s = b;
  a = s;
  EXPECT_STREQ(a.get_printable(), "9.2.3");
  OctetStr str("x");
  SnmpSyntax& other = str;
  a = other;
  EXPECT_FALSE(a.valid());

  const std::uint32_t raw[] = {1, 3, 6};
  Oid r(raw, 3);
  EXPECT_STREQ(r.get_printable(), "1.3.6");
  EXPECT_FALSE(Oid(raw, 0).valid());
  r.set_data(raw, 2);
  EXPECT_STREQ(r.get_printable(), "1.3");
  std::unique_ptr<SnmpSyntax> c(r.clone());
  EXPECT_STREQ(c->get_printable(), "1.3");
}

TEST(OctetStrCompare, OrderAndEquality) {
  EXPECT_FALSE(OctetStr("ab") == OctetStr("abc"));
  EXPECT_TRUE(OctetStr("ab") < OctetStr("abc"));
  EXPECT_TRUE(OctetStr() < OctetStr("a"));
  EXPECT_TRUE(OctetStr() == "");
  // The cast gives the null pointer a text type, and a null text counts as the empty string.
  EXPECT_TRUE(OctetStr() == static_cast<const char*>(nullptr));
  const unsigned char hi[] = {0xFF};
  EXPECT_TRUE(OctetStr("z") < OctetStr(hi, 1));  // bytes compare unsigned
  // With n = 0 nothing is compared, so the two are equal. With n = 1 the side without a byte sorts
  // first, giving -1 or 1 depending on which side it is.
  EXPECT_EQ(OctetStr().nCompare(0, OctetStr("a")), 0);
  EXPECT_EQ(OctetStr().nCompare(1, OctetStr("a")), -1);
  EXPECT_EQ(OctetStr("a").nCompare(1, OctetStr()), 1);
  EXPECT_EQ(OctetStr("abc").nCompare(2, OctetStr("abd")), 0);
  EXPECT_EQ(OctetStr("abc").nCompare(3, OctetStr("abd")), -1);
}

TEST(OctetStrText, PrintableOrHexDump) {
  // Carriage return and line feed still count as printable. A tab, a zero byte or 0x7F further
  // down turns the whole value into a hex dump.
  EXPECT_STREQ(OctetStr("line\r\n").get_printable(), "line\r\n");
  EXPECT_STREQ(OctetStr().get_printable(), "");
  EXPECT_STREQ(OctetStr().get_printable_hex(), "");

  const unsigned char three[] = {0x41, 0x42, 0x01};
  // A dump line has two spaces, sixteen columns of three characters, three spaces and the text.
  // Three bytes leave 13 columns to pad, and the unprintable 0x01 shows as a dot.
  std::string expect = "  41 42 01 " + std::string(13 * 3, ' ') + "   AB.\r\n";
  EXPECT_EQ(OctetStr(three, 3).get_printable(), expect);

  EXPECT_NE(std::string(OctetStr("a\tb").get_printable()).find("61 09 62"), std::string::npos);
  const unsigned char nul[] = {'a', 0, 'b'};
  EXPECT_NE(std::string(OctetStr(nul, 3).get_printable()).find("61 00 62"), std::string::npos);

  unsigned char seventeen[17];
  // The letters A to Q, of which 0x7F then replaces the first to force a dump. Seventeen bytes are
  // one more than a line holds, so Q, 0x51, goes on a second line.
  for (int i = 0; i < 17; ++i) seventeen[i] = static_cast<unsigned char>('A' + i);
  seventeen[0] = 0x7F;
  // Copied into a string, because the temporary that owns the text is gone after this statement.
  std::string dump = OctetStr(seventeen, 17).get_printable();
  std::string first = "  7F";
  // Splits each byte into its two hex digits: i = 15 gives 0x50, printed as 50.
  for (int i = 1; i < 16; ++i) first += " " + std::string(1, "0123456789ABCDEF"[(0x41 + i) >> 4]) +
                                         "0123456789ABCDEF"[(0x41 + i) & 15];
  first += "    .BCDEFGHIJKLMNOP\r\n";
  std::string second = "  51 " + std::string(15 * 3, ' ') + "   Q\r\n";
  EXPECT_EQ(dump, first + second);
}

TEST(OctetStrEdit, AssignAppendAndAnyValue) {
  OctetStr s("ab");
  s += "cd";
  s += static_cast<unsigned char>('e');
  // The source is the buffer being extended, so its five bytes must survive until they are copied.
  s += s;
  EXPECT_EQ(s, "abcdeabcde");
  s += static_cast<const char*>(nullptr);
  EXPECT_EQ(s.len(), 10u);
  s[0] = 'X';
  s[99] = 'Y';  // out of range: no write
  EXPECT_EQ(s, "Xbcdeabcde");

  OctetStr copy(s);
  copy[1] = 'Z';
  EXPECT_EQ(s, "Xbcdeabcde");

  SnmpInt32 n(5);
  SnmpSyntax& any = n;
  OctetStr t("keep");
  // An integer is no source for an octet string: the old content is dropped and the object becomes
  // invalid. The next proper assignment makes it valid again.
  t = any;
  EXPECT_FALSE(t.valid());
  EXPECT_EQ(t.len(), 0u);
  OctetStr u("new");
  t = u;
  EXPECT_TRUE(t.valid());
  EXPECT_EQ(t, "new");

  // The null pointer outweighs the length of 4; the result is empty and nothing is read.
  t.set_data(nullptr, 4);
  EXPECT_EQ(t.len(), 0u);
  EXPECT_EQ(t.data(), nullptr);
}

TEST(Integers, TextAndAssignmentRules) {
  EXPECT_STREQ(SnmpUInt32(4294967295u).get_printable(), "4294967295");
  EXPECT_STREQ(SnmpInt32(-5).get_printable(), "-5");
  EXPECT_STREQ(SnmpInt32(INT32_MIN).get_printable(), "-2147483648");

  SnmpInt32 minus(-1);
  SnmpUInt32 u;
  // The number is taken over bit for bit, so -1 becomes 4294967295 and the target stays valid.
  u = static_cast<SnmpSyntax&>(minus);
  EXPECT_TRUE(u.valid());
  EXPECT_EQ(static_cast<std::uint32_t>(u), 4294967295u);

  // Which source codes each target takes.
  struct Case {
    std::unique_ptr<SnmpSyntax> target;
    std::unique_ptr<SnmpSyntax> source;
    int valid_after;
    const char* text_after;  // the old number stays when the source is refused
  };
  Case cases[6] = {
      {std::make_unique<Counter32>(7u), std::make_unique<Gauge32>(9u), 0, "7"},
      {std::make_unique<Gauge32>(7u), std::make_unique<Counter32>(9u), 1, "9"},
      {std::make_unique<TimeTicks>(7u), std::make_unique<SnmpUInt32>(9u), 1, "0:00:00.09"},
      {std::make_unique<SnmpInt32>(7), std::make_unique<OctetStr>("9"), 0, "7"},
      {std::make_unique<Counter64>(7u), std::make_unique<SnmpUInt32>(9u), 1, "0"},
      {std::make_unique<Counter64>(7u), std::make_unique<Gauge32>(9u), 1, "9"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.target->get_syntax());
    *c.target = *c.source;
    EXPECT_EQ(c.target->valid(), c.valid_after);
    EXPECT_STREQ(c.target->get_printable(), c.text_after);
  }

  Counter32 c(7u);
  Gauge32 g(9u);
  c = static_cast<SnmpSyntax&>(g);
  EXPECT_FALSE(c.valid());
  c = 5u;  // the number only: still invalid
  EXPECT_FALSE(c.valid());
  EXPECT_EQ(static_cast<std::uint32_t>(c), 5u);
  Counter32 fresh(c);  // copies are always valid
  EXPECT_TRUE(fresh.valid());
  std::unique_ptr<SnmpSyntax> cl(c.clone());
  EXPECT_TRUE(cl->valid());
  EXPECT_EQ(cl->get_syntax(), SMI_SYNTAX_COUNTER32);
  SnmpUInt32 plain(1u);
  plain = static_cast<SnmpSyntax&>(g);
  plain = static_cast<SnmpSyntax&>(g);
  EXPECT_FALSE(plain.valid());
  plain = 3u;  // SnmpUInt32's own number assignment makes it valid again
  EXPECT_TRUE(plain.valid());
}

TEST(TimeTicksText, Durations) {
  struct Case {
    std::uint32_t ticks;
    const char* text;
  } cases[] = {
      {0, "0:00:00.00"},
      {123456, "0:20:34.56"},
      {8640000, "1 day 0:00:00.00"},
      {17280000, "2 days, 0:00:00.00"},
      {4294967295u, "497 days, 2:27:52.95"},
  };
  // Ticks are hundredths of a second: 123456 is 1234.56 seconds, or 20 minutes 34.56, and 8640000
  // make a day. One day is written without a comma, several with one. The largest value is 497
  // days and 887295 ticks, which is 2:27:52.95.
  for (const auto& c : cases) EXPECT_STREQ(TimeTicks(c.ticks).get_printable(), c.text);
}

TEST(Counter64Value, ArithmeticTextAndOrder) {
  // The constructor takes the high half first. Adding 1 to a full low half must carry, giving high
  // 1 and low 0.
  Counter64 sum = Counter64(0, 4294967295u) + Counter64(1u);
  EXPECT_EQ(sum.high(), 1u);
  EXPECT_EQ(sum.low(), 0u);
  EXPECT_STREQ(sum.get_printable(), "0x100000000");
  // Once the high half is not zero the text turns to hex, with the low half padded to eight
  // digits: AB and 12 print as 0xAB00000012. Otherwise it is decimal.
  EXPECT_STREQ(Counter64(0xAB, 0x12).get_printable(), "0xAB00000012");
  EXPECT_STREQ(Counter64(0, 3000000000u).get_printable(), "3000000000");
  EXPECT_TRUE(Counter64(1, 0) > Counter64(0, 4294967295u));
  EXPECT_TRUE(Counter64(1, 0) != Counter64(0, 1));

  Counter64 big(0x12345678, 0x9ABCDEF0);
  EXPECT_EQ((big * Counter64(2u)).value64(), 0x2468ACF13579BDE0ull);
  EXPECT_EQ((big / Counter64(0x10u)).value64(), 0x0123456789ABCDEFull);
  EXPECT_EQ((big - Counter64(0x9ABCDEF0u)).value64(), 0x1234567800000000ull);
  EXPECT_EQ((5u + Counter64(1u)).low(), 6u);
  // Dividing by zero yields 0 instead of stopping the program.
  EXPECT_EQ((big / Counter64()).value64(), 0u);
  // The largest value survives only where long double has at least 64 mantissa bits, as on x86
  // Linux; with 53 bits it would round up to 2^64.
  EXPECT_EQ(Counter64::ld_to_c64(Counter64::c64_to_ld(Counter64(0xFFFFFFFF, 0xFFFFFFFF))).value64(),
            0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(Counter64::ld_to_c64(-1.0L).value64(), 0u);

  Counter64 c(5, 5);
  SnmpInt32 i(-1);
  // The -1 fills the low half only, with no sign extension, and the old high half of 5 is cleared.
  c = static_cast<SnmpSyntax&>(i);
  EXPECT_EQ(c.high(), 0u);
  EXPECT_EQ(c.low(), 4294967295u);
  EXPECT_EQ(c.valid(), 1);
}

}  // namespace
}  // namespace vuredev
