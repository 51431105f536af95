/*
 * Checks the BER encoder and decoder, first the single primitives and then whole SNMP messages.
 * Each primitive works on a pointer and a count of octets left, and returns the position after
 * what it wrote or read, or null when it refuses. The message tests run snmp_build and snmp_parse
 * on a record from snmp_pdu_create, which each test must release with snmp_free_pdu. Expected
 * octets are written out rather than round-tripped, so a mistake shared by encoder and decoder
 * would still show.
 */
#include "asn1.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vuredev {
namespace {

using Bytes = std::vector<u_char>;

// Turns octets into text so that a mismatch between messages prints readably. Each part takes two
// digits, a blank and the terminator, hence four characters.
std::string hex(const Bytes& b) {
  std::string s;
  char part[4];
  for (u_char c : b) {
    std::snprintf(part, sizeof part, "%02X ", c);
    s += part;
  }
  return s;
}

// Runs one builder on a 64-octet buffer and returns what it wrote; an empty result means the
// builder refused. It also checks that the room count fell by exactly the number of octets
// written.
template <typename Build>
Bytes encode(Build build) {
  u_char buf[64];
  int left = sizeof buf;
  u_char* end = build(buf, &left);
  if (!end) return {};
  EXPECT_EQ(left, static_cast<int>(sizeof buf - (end - buf)));
  return Bytes(buf, end);
}

// Integers take the fewest octets that keep their sign. 128 needs a leading 00, since 80 alone
// would read as -128, and -129 needs FF 7F.
TEST(BerEncode, IntegerWidths) {
  struct Case {
    std::int32_t v;
    Bytes out;
  } cases[] = {
      {0, {0x02, 0x01, 0x00}},
      {127, {0x02, 0x01, 0x7F}},
      {128, {0x02, 0x02, 0x00, 0x80}},
      {-1, {0x02, 0x01, 0xFF}},
      {-128, {0x02, 0x01, 0x80}},
      {-129, {0x02, 0x02, 0xFF, 0x7F}},
      {2147483647, {0x02, 0x04, 0x7F, 0xFF, 0xFF, 0xFF}},
      {INT32_MIN, {0x02, 0x04, 0x80, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_int(b, l, 0x02, &c.v, 4); }), c.out);
  }
  const std::int32_t v = 1;
  // The size argument must match the 32-bit value; 8 is refused.
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_int(b, l, 0x02, &v, 8); }), Bytes{});
}

// Unsigned values also gain a leading 00 when their top bit is set, so 0xFFFFFFFF takes five
// content octets and the largest 64-bit value nine.
TEST(BerEncode, UnsignedAndCounter64) {
  struct Case {
    std::uint32_t v;
    Bytes out;
  } cases[] = {
      {0, {0x43, 0x01, 0x00}},
      {127, {0x43, 0x01, 0x7F}},
      {128, {0x43, 0x02, 0x00, 0x80}},
      {0xFFFFFFFFu, {0x43, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode([&](u_char* b, int* l) {
                return asn_build_unsigned_int(b, l, 0x43, &c.v, 4);
              }),
              c.out);
  }
  // The halves are high first, then low: {1, 0} is 2 to the power 32 and encodes as 01 followed by
  // four zero octets.
  const counter64 all{0xFFFFFFFFu, 0xFFFFFFFFu}, zero{0, 0}, mid{1, 0};
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_unsigned_int64(b, l, 0x46, &all, 8); }),
            (Bytes{0x46, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_unsigned_int64(b, l, 0x46, &zero, 8); }),
            (Bytes{0x46, 0x01, 0x00}));
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_unsigned_int64(b, l, 0x46, &mid, 8); }),
            (Bytes{0x46, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

TEST(BerEncode, IdentifiersLengthsAndRoom) {
  // The first two arcs share one octet, 1 * 40 + 3 = 43 = 0x2B. The arc 232 is 1 * 128 + 104,
  // giving 81 68 with the continuation bit on the first octet.
  const oid ent[] = {1, 3, 6, 1, 4, 1, 232};
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_objid(b, l, 0x06, ent, 7); }),
            (Bytes{0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x68}));
  // A single arc cannot form the shared first octet; the encoder writes one zero octet instead.
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_objid(b, l, 0x06, ent, 1); }),
            (Bytes{0x06, 0x01, 0x00}));
  // The largest arc needs five octets of seven bits: the top four bits give 8F, and the other 28
  // fill FF FF FF 7F.
  const oid big[] = {1, 3, 0xFFFFFFFFu};
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_objid(b, l, 0x06, big, 3); }),
            (Bytes{0x06, 0x06, 0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}));

  struct Len {
    int length;
    Bytes out;
  } lens[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x81, 0x80}}, {255, {0x81, 0xFF}},
              {256, {0x82, 0x01, 0x00}}, {65535, {0x82, 0xFF, 0xFF}}};
  // Lengths take the shortest form: one octet up to 127, 81 and one octet up to 255, 82 and two
  // octets up to 65535.
  for (const auto& c : lens) {
    EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_length(b, l, c.length); }), c.out);
  }
  // Would need a third length octet, which the builder does not write.
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_length(b, l, 65536); }), Bytes{});
  // A sequence header always has the 82 form, even for a length of 5, so its size is known before
  // its contents are.
  EXPECT_EQ(encode([&](u_char* b, int* l) { return asn_build_sequence(b, l, 0x30, 5); }),
            (Bytes{0x30, 0x82, 0x00, 0x05}));

  // No room: nothing returned, room count untouched.
  u_char small[3];
  // One octet short for the integer 128, which encodes as 02 02 00 80. The sequence header also
  // needs four octets and the identifier nine.
  int left = 3;
  const std::int32_t v = 128;
  EXPECT_EQ(asn_build_int(small, &left, 0x02, &v, 4), nullptr);
  EXPECT_EQ(left, 3);
  EXPECT_EQ(asn_build_sequence(small, &left, 0x30, 1), nullptr);
  EXPECT_EQ(asn_build_objid(small, &left, 0x06, ent, 7), nullptr);
  EXPECT_EQ(left, 3);
}

// The length in the binding's header counts only what follows it. Here the name takes 5 octets and
// the value 12, so the length is 17 and the whole binding 21.
TEST(BerEncode, BindingKeepsFourOctetHeader) {
  const oid name[] = {1, 3, 6, 1};
  u_char buf[64];
  int left = sizeof buf;
  const u_char* end = snmp_build_var_op(buf, name, 4, 0x04, 10, "0123456789", &left);
  ASSERT_NE(end, nullptr);
  Bytes out(buf, const_cast<u_char*>(end));
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], 0x30);
  EXPECT_EQ(out[1], 0x82);
  EXPECT_EQ(out[2], 0x00);
  EXPECT_EQ(out[3], out.size() - 4);
  // The first call used up part of the count, so it is reset; the second call must fail because of
  // its tag and not for lack of room.
  left = sizeof buf;
  EXPECT_EQ(snmp_build_var_op(buf, name, 4, 0x09, 0, nullptr, &left), nullptr);  // unknown tag
}

// A v1 trap message of known fields, byte for byte.
TEST(BerMessage, V1TrapLayout) {
  snmp_pdu* pdu = snmp_pdu_create(PDU_V1TRAP);
  oid ent[] = {1, 3, 6, 1, 4, 1, 232};
  // Points at a local array, so it has to be detached before snmp_free_pdu runs.
  pdu->enterprise = ent;
  pdu->enterprise_length = 7;
  pdu->agent_addr.sin_addr.s_addr = inet_addr("10.0.0.5");
  pdu->trap_type = 6;
  pdu->specific_type = 6061;
  // The top bit is set, which makes the time-stamp take five content octets.
  pdu->time = 0xFFFFFFFFu;
  const oid name[] = {1, 3, 6, 1, 2, 1, 1, 5, 0};
  SmiVALUE v{};
  v.syntax = SMI_SYNTAX_INTEGER32;
  v.value.sNumber = 5;
  ASSERT_EQ(snmp_add_var(pdu, name, 9, &v), 0);

  u_char out[MAX_MESSAGE];
  int len = sizeof out;
  ASSERT_EQ(snmp_build(pdu, out, &len, 0, reinterpret_cast<const u_char*>("public"), 6), 0);
  pdu->enterprise = nullptr;  // lent, not owned
  pdu->enterprise_length = 0;
  snmp_free_pdu(pdu);

  // The length 0x0D is 10 octets of name and 3 of value; with its header the binding has 17.
  const Bytes binding = {0x30, 0x82, 0x00, 0x0D, 0x06, 0x08, 0x2B, 0x06, 0x01, 0x02,
                         0x01, 0x01, 0x05, 0x00, 0x02, 0x01, 0x05};
  Bytes body = {0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x68,  // enterprise
                0x40, 0x04, 10, 0, 0, 5,                                // agent address
                0x02, 0x01, 0x06,                                       // generic
                0x02, 0x02, 0x17, 0xAD,                                 // specific 6061
                0x43, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,               // time-stamp
                0x30, static_cast<u_char>(binding.size())};
  body.insert(body.end(), binding.begin(), binding.end());
  // The PDU body is 31 octets of fields and list header plus the 17 of the binding, 48 in all, so
  // its length still fits one octet.
  Bytes message = {0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c', 0xA4,
                   static_cast<u_char>(body.size())};
  message.insert(message.end(), body.begin(), body.end());
  // The outer sequence and the binding use the four-octet header, while the PDU and the binding
  // list use the short form. The 61 octets counted here make a message of 65.
  Bytes expect = {0x30, 0x82, 0x00, static_cast<u_char>(message.size())};
  expect.insert(expect.end(), message.begin(), message.end());
  EXPECT_EQ(hex(Bytes(out, out + len)), hex(expect));
}

TEST(BerMessage, OuterLengthCoversWhatFollowsForLongCommunities) {
  // The two sizes lie on either side of the change in length form: 127 fits one length octet,
  // while 130 needs 81 82. The outer length must allow for the additional octet.
  for (int clen : {127, 130}) {
    SCOPED_TRACE(clen);
    snmp_pdu* pdu = snmp_pdu_create(PDU_V2TRAP);
    const std::string community(static_cast<std::size_t>(clen), 'c');
    u_char out[MAX_MESSAGE];
    int len = sizeof out;
    ASSERT_EQ(snmp_build(pdu, out, &len, 1, reinterpret_cast<const u_char*>(community.data()),
                         clen),
              0);
    snmp_free_pdu(pdu);
    EXPECT_EQ(out[0], 0x30);
    EXPECT_EQ(out[1], 0x82);
    // The two length octets are big-endian and leave out the four octets of the header itself.
    EXPECT_EQ((out[2] << 8) | out[3], len - 4);
    // The version integer follows the header as 02 01 01, so its value is at offset 6.
    EXPECT_EQ(out[4], 0x02);
    EXPECT_EQ(out[6], 0x01);  // SNMPv2c
  }
}

TEST(BerMessage, TooBigFailsWithoutTouchingLength) {
  snmp_pdu* pdu = snmp_pdu_create(PDU_V2TRAP);
  const oid name[] = {1, 3, 6, 1};
  std::string big(400, 'x');
  SmiVALUE v{};
  v.syntax = SMI_SYNTAX_OCTET_STRING;
  v.value.string.len = static_cast<SmiUINT32>(big.size());
  v.value.string.ptr = reinterpret_cast<SmiLPBYTE>(big.data());
  // Four values of 400 octets exceed the message limit. The output buffer has 4000, so it is not
  // its size that makes the build fail.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(snmp_add_var(pdu, name, 4, &v), 0);
  u_char out[4000];
  int len = sizeof out;
  EXPECT_EQ(snmp_build(pdu, out, &len, 1, reinterpret_cast<const u_char*>("public"), 6), -1);
  EXPECT_EQ(len, static_cast<int>(sizeof out));
  snmp_free_pdu(pdu);
}

// A length is checked against the input that remains before anything is copied. The long form is
// accepted even when a shorter one would do, as in 84 00 00 00 02 for a length of 2.
TEST(BerDecode, LengthsAreBoundedAndRefusedForms) {
  struct Case {
    Bytes in;
    bool ok;
  } cases[] = {
      {{0x04, 0x02, 'a', 'b'}, true},
      {{0x04, 0x03, 'a', 'b'}, false},                              // past the input
      {{0x04, 0x84, 0x00, 0x00, 0x00, 0x02, 'a', 'b'}, true},       // long form, 4 octets
      {{0x04, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}, false},           // huge length
      {{0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false},           // would wrap signed
      {{0x04, 0x80, 'a', 0x00, 0x00}, false},                       // indefinite
      {{0x04, 0x85, 0, 0, 0, 0, 1, 'a'}, false},                    // 5 length octets
      {{0x04, 0x82, 0x00}, false},                                  // cut length field
      {{0x1F, 0x01, 0x00}, false},                                  // multi-octet tag
      {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    u_char out[8];
    // On entry the room in the output buffer; the call receives it by pointer, so each case starts
    // with a fresh one.
    int cap = sizeof out;
    int left = static_cast<int>(c.in.size());
    u_char type = 0;
    const u_char* p = asn_parse_string(c.in.data(), &left, &type, out, &cap);
    EXPECT_EQ(p != nullptr, c.ok);
    if (p) {
      // An accepted string must use up its input exactly.
      EXPECT_EQ(left, 0);
    }
  }
}

// A signed integer may fill at most four octets, so 00 80 00 00 00 is refused as an INTEGER but
// accepted as the unsigned 2147483648. An empty value is refused for both.
TEST(BerDecode, Numbers) {
  struct Case {
    Bytes in;
    bool ok;
    std::uint32_t value;
  } ints[] = {
      {{0x02, 0x01, 0xFF}, true, 0xFFFFFFFFu},
      {{0x02, 0x02, 0x00, 0x80}, true, 128},
      {{0x02, 0x05, 0x00, 0x80, 0, 0, 0}, false, 0},
      {{0x02, 0x00}, false, 0},
  };
  for (const auto& c : ints) {
    int left = static_cast<int>(c.in.size());
    u_char t;
    std::int32_t v = 0;
    EXPECT_EQ(asn_parse_int(c.in.data(), &left, &t, &v, 4) != nullptr, c.ok);
    if (c.ok) {
      // Compared as unsigned, so that -1 matches 0xFFFFFFFF in the table.
      EXPECT_EQ(static_cast<std::uint32_t>(v), c.value);
    }
  }
  // Five octets are allowed only when the first is 00; any other first octet would exceed 32 bits,
  // and six octets are refused even when the number is small.
  Case uints[] = {
      {{0x43, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00}, true, 2147483648u},
      {{0x43, 0x01, 0xFF}, true, 0xFF},  // no sign extension
      {{0x43, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}, false, 0},
      {{0x43, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false, 0},
      {{0x43, 0x00}, false, 0},
  };
  for (const auto& c : uints) {
    int left = static_cast<int>(c.in.size());
    u_char t;
    std::uint32_t v = 0;
    EXPECT_EQ(asn_parse_unsigned_int(c.in.data(), &left, &t, &v, 4) != nullptr, c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  // The 32-bit unsigned parser above reads this same FF as 255. The 64-bit one extends the sign
  // bit through both halves.
  const Bytes ff = {0x46, 0x01, 0xFF};
  int left = 3;
  u_char t;
  counter64 c{};
  ASSERT_NE(asn_parse_unsigned_int64(ff.data(), &left, &t, &c, 8), nullptr);
  EXPECT_EQ(c.high, 0xFFFFFFFFu);  // sign-extended
  EXPECT_EQ(c.low, 0xFFFFFFFFu);
  // The leading 00 is dropped, and the eight octets after it fill high and then low.
  const Bytes nine = {0x46, 0x09, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  left = static_cast<int>(nine.size());
  ASSERT_NE(asn_parse_unsigned_int64(nine.data(), &left, &t, &c, 8), nullptr);
  EXPECT_EQ(c.high, 0x01020304u);
  EXPECT_EQ(c.low, 0x05060708u);

  // A NULL must have length 0.
  const Bytes null = {0x05, 0x01, 0x00};
  left = 3;
  EXPECT_EQ(asn_parse_null(null.data(), &left, &t), nullptr);
  // A bit string begins with its count of unused bits, so an empty one is malformed.
  const Bytes bits = {0x03, 0x00};
  left = 2;
  u_char buf[4];
  int cap = 4;
  EXPECT_EQ(asn_parse_bitstring(bits.data(), &left, &t, buf, &cap), nullptr);
}

// One octet packs the first two arcs: 0x27 is 39 and gives 0.39, 0x50 is 80 and gives 2.0. An
// empty identifier decodes to the single arc 0. With room for four arcs the seven-arc identifier
// is cut to its first four and the call still succeeds.
TEST(BerDecode, Identifiers) {
  struct Case {
    Bytes in;
    int capacity;
    bool ok;
    std::vector<oid> arcs;
  } cases[] = {
      {{0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x68}, 64, true, {1, 3, 6, 1, 4, 1, 232}},
      {{0x06, 0x07, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0x68}, 4, true, {1, 3, 6, 1}},
      {{0x06, 0x00}, 64, true, {0}},
      {{0x06, 0x01, 0x27}, 64, true, {0, 39}},
      {{0x06, 0x01, 0x50}, 64, true, {2, 0}},
      {{0x06, 0x02, 0x2B, 0x81}, 64, false, {}},                          // unterminated
      {{0x06, 0x07, 0x2B, 0x90, 0x80, 0x80, 0x80, 0x80, 0x00}, 64, false, {}},  // > 32 bits
      {{0x06, 0x06, 0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 64, true, {1, 3, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    oid out[64];
    // Holds the capacity in arcs on entry and the number of arcs stored on return.
    int n = c.capacity;
    int left = static_cast<int>(c.in.size());
    u_char t;
    const u_char* p = asn_parse_objid(c.in.data(), &left, &t, out, &n);
    EXPECT_EQ(p != nullptr, c.ok);
    if (p) {
      EXPECT_EQ(std::vector<oid>(out, out + n), c.arcs);
    }
  }
}

// A message as a peer may send it, built by hand.
Bytes v1_message(const Bytes& bindings, u_char version = 0) {
  Bytes pdu = {0x06, 0x03, 0x2B, 0x06, 0x01, 0x40, 0x04, 10, 0, 0, 1, 0x02, 0x01, 0x06,
               0x02, 0x01, 0x07, 0x43, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00,
               0x30, static_cast<u_char>(bindings.size())};
  pdu.insert(pdu.end(), bindings.begin(), bindings.end());
  Bytes msg = {0x02, 0x01, version, 0x04, 0x01, 'p', 0xA4, static_cast<u_char>(pdu.size())};
  msg.insert(msg.end(), pdu.begin(), pdu.end());
  Bytes out = {0x30, static_cast<u_char>(msg.size())};
  out.insert(out.end(), msg.begin(), msg.end());
  return out;
}

// A binding whose value tag is unknown must not end the parse. It stays in the list with its type
// and length but a null value, and the bindings after it are read as usual.
TEST(BerParse, V1TrapFieldsAndOddBindings) {
  const Bytes bindings = {
      0x30, 0x06, 0x06, 0x01, 0x2B, 0x09, 0x01, 0x00,  // value tag 0x09: unknown
      0x30, 0x06, 0x06, 0x01, 0x2B, 0x02, 0x01, 0x2A,  // INTEGER 42
      0x30, 0x08, 0x06, 0x01, 0x2B, 0x02, 0x03, 1, 2, 3};  // INTEGER 0x010203
  const Bytes msg = v1_message(bindings);
  snmp_pdu* pdu = snmp_pdu_create(0);
  u_char community[255];
  int clen = sizeof community;
  // Starts at -1, so the 0 checked below must come from the parser.
  int version = -1;
  ASSERT_EQ(snmp_parse(pdu, msg.data(), community, &clen, &version, static_cast<int>(msg.size())), 0);
  EXPECT_EQ(version, 0);
  EXPECT_EQ(clen, 1);
  EXPECT_EQ(pdu->command, PDU_V1TRAP);
  EXPECT_EQ(pdu->time, 2147483648u);
  EXPECT_EQ(pdu->trap_type, 6);
  EXPECT_EQ(pdu->specific_type, 7);
  EXPECT_EQ(pdu->enterprise_length, 4);
  EXPECT_EQ(pdu->agent_addr.sin_addr.s_addr, inet_addr("10.0.0.1"));
  variable_list* v = pdu->variables;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->type, 0x09);
  EXPECT_EQ(v->val.string, nullptr);
  EXPECT_EQ(v->val_len, 1);
  v = v->next_variable;
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v->val.integer, 42);
  v = v->next_variable;
  ASSERT_NE(v, nullptr);
  // Three content octets are widened to a full integer, most significant first.
  EXPECT_EQ(*v->val.integer, 0x010203);
  EXPECT_EQ(v->next_variable, nullptr);
  snmp_free_pdu(pdu);
}

// Each message differs from an accepted one in a single respect. The edited offsets follow from
// v1_message: 0 is the outer tag, 8 the PDU tag, 34 the tag of the binding list and 38 the tag of
// the first binding's name.
TEST(BerParse, RefusedMessages) {
  const Bytes one = {0x30, 0x06, 0x06, 0x01, 0x2B, 0x02, 0x01, 0x2A};
  Bytes v3 = v1_message(one, 3);
  Bytes v2 = v1_message(one, 2);
  Bytes bad_outer = v1_message(one);
  bad_outer[0] = 0x31;
  Bytes bad_pdu = v1_message(one);
  bad_pdu[8] = 0xA9;  // not a PDU tag
  // The outer length now reaches one octet past the input.
  Bytes cut = v1_message(one);
  cut.resize(cut.size() - 1);
  Bytes bad_list = v1_message(one);
  bad_list[34] = 0x31;  // binding list not a SEQUENCE
  Bytes bad_name = v1_message(one);
  bad_name[38] = 0x04;  // binding name not an identifier
  // The binding claims 7 octets, but after its two-octet header the list has only 6 left.
  Bytes binding_past_list = v1_message({0x30, 0x07, 0x06, 0x01, 0x2B, 0x02, 0x01, 0x2A});
  for (const Bytes* m : {&v3, &v2, &bad_outer, &bad_pdu, &cut, &bad_list, &bad_name,
                         &binding_past_list}) {
    // A fresh record for each message, since a refused parse may have filled part of it.
    // snmp_free_pdu has to cope with a record in that state.
    snmp_pdu* pdu = snmp_pdu_create(0);
    u_char community[255];
    int clen = sizeof community;
    int version = 0;
    EXPECT_EQ(snmp_parse(pdu, m->data(), community, &clen, &version, static_cast<int>(m->size())),
              -1)
        << testing::PrintToString(*m);
    snmp_free_pdu(pdu);
  }

  // A community longer than 255 octets.
  Bytes longc = {0x30, 0x82, 0x01, 0x08, 0x02, 0x01, 0x00, 0x04, 0x82, 0x01, 0x00};
  longc.resize(longc.size() + 256, 'c');
  const Bytes tail = {0xA2, 0x0B, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x00};
  longc.insert(longc.end(), tail.begin(), tail.end());
  snmp_pdu* pdu = snmp_pdu_create(0);
  u_char community[300];
  int clen = sizeof community;
  int version = 0;
  EXPECT_EQ(snmp_parse(pdu, longc.data(), community, &clen, &version, static_cast<int>(longc.size())),
            -1);
  snmp_free_pdu(pdu);
}

// A parsed message with too long a name fails as a whole, whereas asn_parse_objid alone cuts an
// identifier to the capacity it is given.
TEST(BerParse, NameOfMoreThan64ArcsIsRefused) {
  Bytes name = {0x2B};
  // The first octet stands for two arcs and the other 63 for one each, so 64 octets make 65 arcs.
  name.resize(64, 0x01);  // 65 arcs
  Bytes binding = {0x06, static_cast<u_char>(name.size())};
  binding.insert(binding.end(), name.begin(), name.end());
  binding.push_back(0x05);
  binding.push_back(0x00);
  // The binding has 68 octets and the list 70, so the single-octet lengths that v1_message writes
  // still hold.
  Bytes seq = {0x30, static_cast<u_char>(binding.size())};
  seq.insert(seq.end(), binding.begin(), binding.end());
  const Bytes msg = v1_message(seq);
  snmp_pdu* pdu = snmp_pdu_create(0);
  u_char community[255];
  int clen = sizeof community;
  int version = 0;
  EXPECT_EQ(snmp_parse(pdu, msg.data(), community, &clen, &version, static_cast<int>(msg.size())), -1);
  snmp_free_pdu(pdu);
}

}  // namespace
}  // namespace vuredev
