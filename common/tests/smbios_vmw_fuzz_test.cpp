// Bounded fuzzing of the agents' SMBIOS reader: mutated copies of the
// default fixture host's image (fixed seed, fixed number of rounds) are
// loaded and every decodable type is asked for, which runs every decoder
// and the firmware table over whatever the walk lets through.
#include "smbios_vmw.h"

#include "fixture_host.h"
#include "kesta_smbios.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace {

TEST(SmbiosReaderFuzz, MutatedImagesDecodeWithoutFault)
{
    kesta::smbios::set_log_sink([](const char *) {});
    std::ifstream in(std::string(KESTA_FIXTURE_HOSTS) + "/default" + kesta::smbios::kDevicePath,
                     std::ios::binary);
    const std::string seed(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(seed.size(), 100u);
    kesta::testing::FixtureHost host("");
    const int types[] = {0, 1, 9, 41, 195, 203, 204, 222, 240};

    std::mt19937 rng(7919);
    int decoded = 0;
    for (int round = 0; round < 400; ++round) {
        std::string img = seed;
        for (int e = 1 + static_cast<int>(rng() % 6); e > 0 && !img.empty(); --e) {
            const std::size_t at = rng() % img.size();
            switch (rng() % 3) {
            case 0: img[at] = static_cast<char>(rng()); break;
            case 1: img.resize(at); break;
            default:
                // A zero from byte 31 on, where the image still reaches it.
                if (img.size() > 31)
                    img[31 + at % (img.size() - 31)] = 0;
                break;
            }
        }
        host.write(kesta::smbios::kDevicePath, img);
        if (SmBiosInit() != 0)
            continue;
        for (int type : types) {
            unsigned char *raw = nullptr;
            int count = 0;
            if (getSmbiosRecordsByType(type, &raw, &count) == 0)
                decoded += count;
            std::free(raw);
        }
        char version[128] = "";
        getFwVersionfromBios(2, 0, version);
        SmBiosDeinit();
    }
    EXPECT_GT(decoded, 0);
    kesta::smbios::set_log_sink(nullptr);
}

}  // namespace
