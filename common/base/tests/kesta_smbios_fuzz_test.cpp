// Bounded fuzzing of the SMBIOS walker: mutated images (fixed seed, fixed
// number of rounds) are located and walked, and every field and string of
// every structure handed out is read. Each image sits in a buffer of exactly
// its size, so the sanitizer build catches any read past it.
#include "kesta_smbios.h"

#include "smbiosgen.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

void quiet(const char *) {}

const char *const kSeed = R"SEED(
record 0 0x0000
  str "Vendor"
  str "1.0"
  u16 0xE800
  str "01/01/2020"
  u8 0x3F
  u64 0x0000000000000080
  u8 0x03
  u8 0x0F
record 1 0x0100
  str "QV"
  str "Server"
  str "1"
  str "SN0001"
  uuid 00112233-4455-6677-8899-aabbccddeeff
  u8 6
  str "SKU"
  str "Family"
record 4 0x0400
  str "1/2/3"
  bytes 03 B3 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 41
record 203 0xCB00
  u16 0x0900
  bytes 00 00 E4 14 65 16 3C 10 3C 22 02 00 00 00 00 00 00 00 01 01 01 00 01 00
  str "PciRoot(0x0)"
  str "NIC.Slot.1"
  str "Adapter"
  str "Slot 1"
  u16 0x0900
record 127 0xFFFF
)SEED";

TEST(SmbiosWalkerFuzz, MutatedImagesNeverReadOutsideTheirBytes)
{
    kesta::smbios::set_log_sink(quiet);
    std::vector<std::uint8_t> seed;
    std::string error;
    ASSERT_TRUE(kesta::smbiosgen::generate(kSeed, seed, error)) << error;

    std::mt19937 rng(20240611);
    unsigned structures = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> v = seed;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:  // flip a byte
                v[rng() % v.size()] = static_cast<std::uint8_t>(rng());
                break;
            case 1:  // cut the image
                v.resize(rng() % (v.size() + 1));
                break;
            case 2:  // lie about a length: the table's or a record's
                if (v.size() > 23)
                    v[22 + rng() % 2] = static_cast<std::uint8_t>(rng());
                if (v.size() > 32)
                    v[32] = static_cast<std::uint8_t>(rng());
                break;
            default:  // drop NULs so string sets run on
                for (auto &b : v)
                    if (b == 0 && rng() % 3 == 0)
                        b = 'x';
                break;
            }
            if (v.empty())
                break;
        }
        auto exact = std::make_unique<std::uint8_t[]>(v.size() + (v.empty() ? 1 : 0));
        std::copy(v.begin(), v.end(), exact.get());
        std::span<const std::uint8_t> img(exact.get(), v.size());

        auto loc = kesta::smbios::locate_table(img);
        if (!loc)
            continue;
        ASSERT_LE(loc->offset + loc->length, img.size());
        kesta::smbios::Walker w(img.subspan(loc->offset, loc->length));
        kesta::smbios::Structure s;
        unsigned sink = 0;
        while (w.next(s)) {
            ++structures;
            for (std::size_t off = 0; off < 260; ++off) {
                sink += s.u8(off) + s.u16(off) + s.u32(off) + static_cast<unsigned>(s.u64(off));
                if (auto t = s.text_at(off))
                    for (char c : *t)
                        sink += static_cast<unsigned char>(c);
            }
            for (unsigned n = 0; n < 260; ++n)
                if (auto t = s.string(n))
                    sink += static_cast<unsigned>(t->size());
        }
        (void)sink;
    }
    EXPECT_GT(structures, 0u);
    kesta::smbios::set_log_sink(nullptr);
}

}  // namespace
