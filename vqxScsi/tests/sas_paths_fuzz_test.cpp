// Bounded fuzzing of the readers of the collector's SAS files: mutated
// copies of the fixture host's adapter and path lists through the adapter
// UID, path line and drive matching steps (fixed seed, fixed number of
// rounds; unit serial numbers from the host's reply folders).
#include "sas_vmware.h"

#include "fixture_host.h"
#include "kesta_dc.h"
#include "mibtable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Makes one to eight random edits on its own copy of the text. The loop also ends once the string
// is empty, because the next position is taken modulo its size.
std::string mutate(std::string s, std::mt19937 &rng)
{
    for (int e = 1 + static_cast<int>(rng() % 8); e > 0 && !s.empty(); --e) {
        std::size_t at = rng() % s.size();
        switch (rng() % 5) {
        case 0: s[at] = static_cast<char>(rng()); break;
        // Up to 39 characters go, and erase stops at the end of the string by itself.
        case 1: s.erase(at, rng() % 40); break;
        // Repeats one of the 12 characters that the lists use as separators or prefixes up to 299
        // times, which stretches fields far past their usual width.
        case 2: s.insert(at, std::string(rng() % 300, "-sas.( :\n)/x"[rng() % 12])); break;
        case 3: s.resize(at); break;
        default: s.insert(at, s.substr(rng() % s.size(), rng() % 200)); break;
        }
    }
    return s;
}

TEST(SasPathsFuzz, MutatedListsMatchWithinBounds)
{
    kesta::testing::FixtureHost host("sas");
    const std::string adapters = host.read("/fixture/cmd/localcli/storage_core_adapter_list.out");
    const std::string paths = host.read("/fixture/cmd/localcli/storage_core_path_list.out");
    VQX_SAS_PHYSICAL sas{}, sata{};
    kesta::set_text(sas.szSASAddress, "5000C500566E18FD");
    kesta::set_text(sas.SerialNumber, "S0V3AB12");
    kesta::set_text(sata.szSASAddress, "5001438000000E12");
    kesta::set_text(sata.SerialNumber, "WX41A0012345");
    // The standard fixes this generator's sequence, so a failing round comes back on the next run.
    std::mt19937 rng(5022);
    int matched = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string a = mutate(adapters, rng);
        for (std::string_view line : kesta::text_lines(a)) {
            std::string uid = vqxscsi::adapter_uid(line, 3, 0, 0, rng() % 2 == 0);
            EXPECT_LE(uid.size(), 16u);
            EXPECT_TRUE(uid.empty() || uid.rfind("sas.", 0) == 0) << uid;
        }
        const std::string p = mutate(paths, rng);
        const std::vector<vqxscsi::NumberedLine> lines = vqxscsi::sas_lines(p);
        for (const vqxscsi::NumberedLine &l : lines) {
            vqxscsi::PathLine out;
            // A rejected line is a valid outcome; the bounds below apply to accepted lines.
            if (!vqxscsi::parse_path_line(l.text, out))
                continue;
            EXPECT_LE(out.adapter.size(), 16u);
            EXPECT_EQ(out.device.find('/'), std::string::npos) << out.device;
            EXPECT_LE(out.device.size(), 235u);
            EXPECT_EQ(out.target.find_first_of("abcdef"), std::string::npos) << out.target;
        }
        for (const VQX_SAS_PHYSICAL *d : {&sas, &sata}) {
            std::string device = vqxscsi::match_device(lines, "sas.500605b0000a", *d);
            if (device.empty())
                continue;
            ++matched;
            // The name has to occur in the mutated text itself, so a device left over from another
            // round would fail here.
            EXPECT_NE(p.find(device), std::string::npos) << device;
            EXPECT_EQ(device.find('/'), std::string::npos) << device;
        }
    }
    // Without this, the test would also pass if no mutated list ever matched and the checks above
    // never ran.
    EXPECT_GT(matched, 0);
}

}  // namespace
