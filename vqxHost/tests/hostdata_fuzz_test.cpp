// Bounded fuzzing of the host module's parsers of collector files: the df
// listing, the process listings, the memory line and the OS version
// listing, each fed mutated copies of a realistic file (fixed seed, fixed
// number of rounds). They must never crash or over-read, and the rows they
// build must stay inside their buffers.
#include "distro.h"
#include "hostdata.h"

#include "fixture_host.h"
#include "kesta_dc.h"
#include "kesta_globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kesta::testing::FixtureHost;

// Applies one to eight random edits to a copy of the text. Every draw advances the shared
// generator, so adding or reordering edits changes all later inputs of the run.
std::string mutate(std::string s, std::mt19937 &rng)
{
    static const char kPieces[] = " \t\n\r-.0123456789\"%,IdNameSecurityCommand";
    std::uniform_int_distribution<int> op(0, 5);
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        // The position may equal the size, which insert, resize and erase accept as the end of the
        // text. The byte flip wraps it back into range.
        std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (op(rng)) {
        case 0:  // flip a byte
            if (!s.empty())
                s[at % s.size()] = static_cast<char>(rng());
            break;
        case 1:  // insert a telling character
            // The size less one keeps the array's terminator out of the choice.
            s.insert(at, 1, kPieces[rng() % (sizeof kPieces - 1)]);
            break;
        case 2:  // cut the file short
            s.resize(at);
            break;
        case 3:  // erase a run
            s.erase(at, rng() % 64);
            break;
        case 4:  // a very long run of one character
            // Up to 4000 characters, well past the 1023-byte line limit and the 127-character
            // fields of the process reader.
            s.insert(at, 1 + rng() % 4000, static_cast<char>(" x9\t"[rng() % 4]));
            break;
        default:  // duplicate a piece
            // substr returns a separate string, so the text is not inserted from its own changing
            // buffer.
            s.insert(at, s.substr(rng() % (s.size() + 1), rng() % 200));
            break;
        }
    }
    return s;
}

netsnmp_container *fresh_container()
{
    netsnmp_container_init_list();
    return netsnmp_container_find("fuzz:table_container");
}

// Clearing a container does not free its rows by itself, so the callback does it, with the same
// std::free the process tables use for their entries.
void clear(netsnmp_container *c)
{
    CONTAINER_CLEAR(c, [](void *p, void *) { std::free(p); }, nullptr);
}

// The cast is unchecked: Entry must be the type of row the last load put into the container.
template <class Entry, class Check>
void each_row(netsnmp_container *c, Check check)
{
    netsnmp_iterator *it = CONTAINER_ITERATOR(c);
    for (void *p = ITERATOR_FIRST(it); p; p = ITERATOR_NEXT(it))
        check(*static_cast<Entry *>(p));
    ITERATOR_RELEASE(it);
}

const char kDf[] =
    "Filesystem   Bytes          Used        Available     Use% Mounted on\n"
    "VMFS-6       590826536960   12574523392 578252013568    2% /vmfs/volumes/datastore1\n"
    "vfat         4293591040     80740352    4212850688      2% /vmfs/volumes/OSDATA\n"
    "vfat         261853184      172507136   89346048       66% /vmfs/volumes/BOOTBANK1\n";

// The columns must line up with the header: the name starts at 18, the security domain at 36 and
// the command at 53, which gives a name width of 17.
const char kPs[] =
    "Id       Cartel   Name              Security Domain  Command\n"
    "-------  -------  ----------------  ---------------  -------\n"
    "2097152  2097152  init              superDom         /bin/init\n"
    "2099218  2099218  hostd             hostd            hostd ++min=0,swapscope=system "
    "/etc/vmware/hostd/config.xml\n"
    "2100341  2100341  kestahelper       superDom         /opt/kesta/bin/kestahelper -f\n";

TEST(HostDataFuzz, MutatedListingsNeverBreakTheLoaders)
{
    FixtureHost host;
    isVMwareESXi_5 = 4;
    std::mt19937 rng(20261221);
    netsnmp_container *c = fresh_container();
    ASSERT_NE(c, nullptr);
    for (int round = 0; round < 1500; ++round) {
        // The three loaders share one container but insert different row types, so it must be
        // emptied before each load.
        clear(c);
        host.write(hostFsysFile, mutate(kDf, rng));
        host.write(HFSYSdone, "");
        netsnmp_arch_filesys_table_container_load(c);
        // A failed ASSERT in this lambda leaves just the lambda; the failure is recorded and the
        // remaining rows are still checked.
        each_row<netsnmp_fsys_info>(c, [](const netsnmp_fsys_info &e) {
            ASSERT_LT(strnlen(e.path, sizeof e.path), sizeof e.path);
            ASSERT_LT(strnlen(e.device, sizeof e.device), sizeof e.device);
        });

        clear(c);
        host.write(hrSwrunFile, mutate(kPs, rng));
        // Without the marker the loader would not open the mutated file. Its result is ignored,
        // since -1 is a proper answer until a first listing has been accepted; after that, a
        // rejected mutation brings back the last good rows.
        host.write(HHSWdone, "");
        netsnmp_arch_hrSWRun_container_load(c);
        each_row<hrSWRunTable_entry>(c, [](const hrSWRunTable_entry &e) {
            // These strings are counted by length and may fill the whole field, hence "at most".
            // The terminated strings of the other tables must stay strictly below it.
            ASSERT_LE(e.hrSWRunName_len, sizeof e.hrSWRunName);
            ASSERT_LE(e.hrSWRunPath_len, sizeof e.hrSWRunPath);
            ASSERT_LE(e.hrSWRunParameters_len, sizeof e.hrSWRunParameters);
        });

        clear(c);
        host.write(hostSwrunFile, mutate(kPs, rng));
        host.write(HCSWdone, "");
        netsnmp_arch_swrun_table_container_load(c);
        each_row<netsnmp_swrun_entry_t>(c, [](const netsnmp_swrun_entry_t &e) {
            ASSERT_LT(strnlen(e.hrSWRun_name, sizeof e.hrSWRun_name), sizeof e.hrSWRun_name);
        });

        host.write(hostMemFile, mutate("65439 43442 2934 59105\r\n", rng));
        update_mem_info();
        // Whatever the memory line held, vqxhomemstr must not be left behind.
        ASSERT_FALSE(host.exists(vqxhomemstr));
    }
    // The rows go first, because freeing the container does not release them.
    clear(c);
    CONTAINER_FREE(c);
}

TEST(HostDataFuzz, MutatedVersionListingsBuildABoundedRecordOrNone)
{
    std::mt19937 rng(4564106);
    const std::string good =
        "VersionGet:\n   Product: VMware ESXi\n   Version: 6.5.0\n"
        "   Build: Releasebuild-4564106\n   Update: 0\n   Patch: 0\n";
    // The record is built once per process, so every round runs in a child.
    for (int round = 0; round < 80; ++round) {
        // Mutated in the parent, so that its generator moves on each round and a failure message
        // can show the listing.
        std::string listing = mutate(good, rng);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FixtureHost host;
            host.answer("localcli", "system_version_get", listing);
            // This draws from the child's copy of the generator, so it does not shift the listings
            // of later rounds.
            host.answer("uname", "-a", mutate("VMkernel esx 6.5.0 #1 SMP x86_64 ESXi\n", rng));
            distro_id_t d;
            // A zeroed record counts as bounded, so a listing that yields no record passes as
            // well.
            std::memset(&d, 0, sizeof d);
            getDistro(&d);
            getDistro(&d);
            bool bounded = strnlen(d.Vendor, sizeof d.Vendor) < sizeof d.Vendor &&
                           strnlen(d.Description, sizeof d.Description) < sizeof d.Description &&
                           strnlen(d.LongDistro, sizeof d.LongDistro) < sizeof d.LongDistro &&
                           strnlen(d.VersionString, sizeof d.VersionString) < sizeof d.VersionString &&
                           strnlen(d.SysDescr, sizeof d.SysDescr) < sizeof d.SysDescr;
            // _exit does not flush stdio buffers, so output written in the child would be lost
            // without this.
            std::fflush(nullptr);
            _exit(bounded ? 0 : 3);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        // A crash ends the child by a signal and fails here, while an unterminated field gives
        // exit status 3 and fails at the next check.
        ASSERT_TRUE(WIFEXITED(st)) << "round " << round << " died: " << listing;
        ASSERT_EQ(WEXITSTATUS(st), 0) << "round " << round << ": " << listing;
    }
}

}  // namespace
