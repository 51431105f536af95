// The HBA-API loader over the stand-in vendor library: the hba.conf lines,
// the order of the configuration files, the trust checks on them and on
// the libraries, the library slots and statuses, the merged adapter list
// with its handles, the forwarding calls and the maker's extra entry.
#include "FcHbaApi.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
namespace fs = std::filesystem;

// Fixture for the tests that go through HBA_LoadLibrary: a test installs libraries with library(),
// names them in a configuration file with trusted(), then loads. The loader keeps its slots and
// adapter list in globals, so a test must not leave them behind for the next one.
struct Loader : ::testing::Test {
    FixtureHost host{""};

    // Runs after a failed ASSERT too, and must cope with a test that loaded nothing or has already
    // freed the libraries itself.
    void TearDown() override { HBA_FreeLibrary(); }

    // A file the agent trusts: ours, written by nobody else.
    void trusted(const std::string &fixed, const std::string &content, mode_t mode = 0644)
    {
        // The mode is set by a chmod after the write, since a mode given at creation would be cut
        // by the umask: under 022, 0666 would become 0644 and the file would no longer be writable
        // by others.
        host.write(fixed, content);
        ::chmod(host.at(fixed).c_str(), mode);
    }
    // The stand-in library built as `variant`, installed as
    // /opt/vendor/<name>.so with its answers.
    void library(const std::string &name, const std::string &answers, const char *variant = "qvfc",
                 mode_t mode = 0755)
    {
        // Each name gets its own copy of the file. The dynamic linker returns the library already
        // loaded when the same file is opened again, so two names on one file would share their
        // static data.
        std::string to = host.at("/opt/vendor/" + name + ".so");
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(std::string(KESTA_BINARY_DIR) + "/lib/lib" + variant + ".so", to,
                      fs::copy_options::overwrite_existing);
        ::chmod(to.c_str(), mode);
        // The answers are named after the installed library, not the variant, so two copies of one
        // variant can behave differently in the same test.
        trusted("/fixture/hbaapi/" + name + ".conf", answers);
    }
    std::string calls(const std::string &name) { return host.read("/fixture/hbaapi/" + name + ".calls"); }
    std::string name_of(HBA_UINT32 index)
    {
        // The preset text shows up in the comparison if the call returns OK without writing a
        // name.
        char name[256] = "untouched";
        EXPECT_EQ(HBA_GetAdapterName(index, name), HBA_STATUS_OK);
        return name;
    }
};

constexpr char kTwoAdapters[] = "adapter a0\nadapter a1\n";

// A TAB anywhere decides where the name ends, which is why "lib qv" keeps its space; without a TAB
// the first space does. The path starts after the blanks and ends at the first character other
// than a letter, a digit or one of "-./_", so "/opt/qv/lib;rm" gives "/opt/qv/lib". A line is
// dropped when it is a comment, has no separator or has an empty name, but an empty path is kept.
TEST(HbaConfLine, NameAndPath)
{
    struct Case {
        const char *line;
        bool kept;
        const char *name, *path;
    } cases[] = {
        {"libqv\t/opt/qv/libqv.so\n", true, "libqv", "/opt/qv/libqv.so"},
        {"libqv\t   /opt/qv/libqv.so\n", true, "libqv", "/opt/qv/libqv.so"},
        {"libqv \t /opt/qv/libqv.so\n", true, "libqv ", "/opt/qv/libqv.so"},  // the TAB decides
        {"lib qv\t/opt/qv/libqv.so\n", true, "lib qv", "/opt/qv/libqv.so"},
        {"libqv /opt/qv/libqv.so # the vendor's\n", true, "libqv", "/opt/qv/libqv.so"},
        {"libqv /opt/qv/libqv.so\r\n", true, "libqv", "/opt/qv/libqv.so"},
        {"libqv /opt/qv/lib;rm -rf /\n", true, "libqv", "/opt/qv/lib"},
        {"libqv /opt/q-v_2/lib.1.so", true, "libqv", "/opt/q-v_2/lib.1.so"},
        {"libqv \n", true, "libqv", ""},
        {"# libqv /opt/qv/libqv.so\n", false, "", ""},
        {"\n", false, "", ""},
        {"\r\n", false, "", ""},
        {"libqv\n", false, "", ""},
        {"\t/opt/qv/libqv.so\n", false, "", ""},
        {" /opt/qv/libqv.so\n", false, "", ""},
    };
    for (const Case &c : cases) {
        char name[64] = "", path[256] = "";
        EXPECT_EQ(kesta::hba::parse_conf_line(c.line, name, path), c.kept) << c.line;
        // For a dropped line only the return value counts; what is left in the two buffers is not
        // checked.
        if (c.kept) {
            EXPECT_STREQ(name, c.name) << c.line;
            EXPECT_STREQ(path, c.path) << c.line;
        }
    }
}

// The buffers hold 63 and 255 characters plus the terminator. One character more drops the whole
// line instead of cutting the field, since a cut path would name a different file.
TEST(HbaConfLine, FieldBounds)
{
    char name[64], path[256];
    const std::string n63(63, 'n'), p255 = "/" + std::string(254, 'p');
    EXPECT_TRUE(kesta::hba::parse_conf_line((n63 + "\t" + p255 + "\n").c_str(), name, path));
    EXPECT_EQ(std::string(name), n63);
    EXPECT_EQ(std::string(path), p255);
    EXPECT_FALSE(kesta::hba::parse_conf_line((n63 + "n\t/p\n").c_str(), name, path));
    EXPECT_FALSE(kesta::hba::parse_conf_line(("n\t" + p255 + "p\n").c_str(), name, path));
    // A long comment after the path does not count against it.
    EXPECT_TRUE(kesta::hba::parse_conf_line(("n\t/p " + std::string(300, 'c')).c_str(), name, path));
    EXPECT_STREQ(path, "/p");
}

TEST(HbaConfLine, Fuzz)
{
    // The fixed seed makes every run try the same lines, so a failure can be repeated.
    std::mt19937 rng(115);
    // Separators, comment signs and line ends are frequent here, so that many lines get past the
    // name and into the path scan.
    const std::string alphabet = "lib/qv.so_-\t #\r\n;$`";
    for (int i = 0; i < 50000; ++i) {
        // Up to 519 characters, enough to overrun the name and path buffers together (64 + 256 =
        // 320).
        std::string line(rng() % 520, ' ');
        // The random bytes run from 1 to 255: a zero would end the line early, as the parser gets
        // it as a C string.
        for (char &ch : line)
            ch = rng() % 16 == 0 ? static_cast<char>(rng() % 255 + 1) : alphabet[rng() % alphabet.size()];
        char name[64], path[256];
        if (!kesta::hba::parse_conf_line(line.c_str(), name, path))
            continue;
        // The buffers are not preset, so this also relies on the parser having terminated both
        // fields of a kept line.
        ASSERT_GT(std::strlen(name), 0u);
        for (const char *p = path; *p; ++p)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(*p)) || std::strchr("-./_", *p)) << line;
    }
}

TEST_F(Loader, FirstConfigurationFileThatOpensEndsTheSearch)
{
    EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_ERROR);  // none of the three
    library("liba", kTwoAdapters);
    trusted("/opt/zezo/hba.conf", "liba\t/opt/vendor/liba.so\n");
    // This empty file comes before /opt/zezo/hba.conf in the search. It opens, so the search ends
    // there: the load succeeds with no adapters although the later file names a working library.
    trusted("/opt/qve/qve-fc/qve-hba.conf", "");
    EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 0u);
    EXPECT_EQ(librarytable[0].LibraryName[0], '\0');

    // The second load follows without a free in between and must read the configuration again.
    host.write("/opt/qve/qve-fc/qve-hba.conf", "liba\t/opt/vendor/liba.so\n");
    ::chmod(host.at("/opt/qve/qve-fc/qve-hba.conf").c_str(), 0644);
    EXPECT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 2u);
}

TEST_F(Loader, UntrustedFilesAreNeitherReadNorLoaded)
{
    library("liba", kTwoAdapters);
    // In 0757 the last digit lets others write, which alone keeps the library from being loaded.
    library("libw", kTwoAdapters, "qvfc", 0757);
    // Writable by others: passed over, the next file is read.
    trusted("/opt/qv/qv-fc/qv-hba.conf", "liba\t/opt/vendor/liba.so\n", 0666);
    trusted("/opt/qve/qve-fc/qve-hba.conf", "libw\t/opt/vendor/libw.so\nliba\t/opt/vendor/liba.so\n", 0664);
    trusted("/opt/zezo/hba.conf", "libw\t/opt/vendor/libw.so\nliba\t/opt/vendor/liba.so\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    // The first file would have put liba into slot 0, so finding libw here shows that it was
    // passed over.
    EXPECT_STREQ(librarytable[0].LibraryName, "libw");
    EXPECT_EQ(librarytable[0].status, HBA_LIBRARY_UNKNOWN);  // its slot kept, not loaded
    EXPECT_EQ(librarytable[1].status, HBA_LIBRARY_LOADED);
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 2u);
    EXPECT_EQ(calls("libw"), "");
    // Shows that a load does leave a line in the log; without this the empty log of libw would
    // prove nothing.
    EXPECT_NE(calls("liba").find("load"), std::string::npos);
}

// A library counts as loaded only when registration, version and load all succeed. A step that
// runs but gives a bad result leaves NOT_LOADED; a missing registration or a null version or load
// handler leaves UNKNOWN.
TEST_F(Loader, LibraryStatusFromRegistration)
{
    struct Case {
        const char *answers;
        const char *variant;
        HBA_LIBRARY_STATUS status;
    } cases[] = {
        {"", "qvfc", HBA_LIBRARY_LOADED},
        {"", "qvfc_noreg", HBA_LIBRARY_UNKNOWN},
        {"register 1\n", "qvfc", HBA_LIBRARY_NOT_LOADED},
        {"version 0\n", "qvfc", HBA_LIBRARY_NOT_LOADED},
        {"null GetVersionHandler\n", "qvfc", HBA_LIBRARY_UNKNOWN},
        {"null LoadLibraryHandler\n", "qvfc", HBA_LIBRARY_UNKNOWN},
        {"load 1\n", "qvfc", HBA_LIBRARY_NOT_LOADED},
    };
    std::string conf;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "lib" + std::to_string(i);
        // Every library offers an adapter, the failing ones too, so the count of 1 below shows
        // that theirs are left out. Line i of the configuration fills slot i, which ties each slot
        // to its case.
        library(name, std::string(cases[i].answers) + "adapter " + name + "-a\n", cases[i].variant);
        conf += name + "\t/opt/vendor/" + name + ".so\n";
    }
    trusted("/opt/qv/qv-fc/qv-hba.conf", conf);
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(librarytable[i].status, cases[i].status) << i;
        EXPECT_EQ(librarytable[i].hLibrary != nullptr, cases[i].status == HBA_LIBRARY_LOADED) << i;
    }
    // Only the loaded library takes part.
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    EXPECT_EQ(name_of(0), "lib0-a");
    EXPECT_EQ(adaptertable[0].libraryindex, 0u);
}

TEST_F(Loader, AdaptersNumberedLibraryByLibraryWithTheirHandles)
{
    // This handle needs more than 16 bits, so the loader's own handle cannot carry all of it.
    library("liba", "adapter a0 handle=0x12345\nadapter a1\n");
    library("libb", "adapter b0\nadapter b1 handle=0x7\n");
    trusted("/opt/qv/qv-fc/qv-hba.conf",
            "# vendor libraries\nmissing\t/opt/vendor/missing.so\nliba\t/opt/vendor/liba.so\n"
            "libb /opt/vendor/libb.so\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    // The library that does not load keeps its slot.
    EXPECT_STREQ(librarytable[0].LibraryName, "missing");
    EXPECT_EQ(librarytable[0].status, HBA_LIBRARY_UNKNOWN);
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 4u);
    EXPECT_EQ(name_of(0), "a0");
    EXPECT_EQ(name_of(1), "a1");
    EXPECT_EQ(name_of(2), "b0");
    EXPECT_EQ(name_of(3), "b1");
    char name[256] = "untouched";
    EXPECT_EQ(HBA_GetAdapterName(4, name), HBA_STATUS_ERROR_ILLEGAL_INDEX);
    EXPECT_STREQ(name, "untouched");

    char a0[] = "a0", b1[] = "b1", nobody[] = "nobody";
    // The loader's handle has the library slot in the upper 16 bits. The missing library holds
    // slot 0, so liba is slot 1, and 0x12345 & 0xFFFF leaves 0x2345.
    HBA_HANDLE ha = HBA_OpenAdapter(a0);
    EXPECT_EQ(ha, (1u << 16) | 0x2345u);  // the vendor handle's low 16 bits
    HBA_HANDLE hb = HBA_OpenAdapter(b1);
    EXPECT_EQ(hb, (2u << 16) | 0x7u);
    EXPECT_EQ(HBA_OpenAdapter(nobody), 0u);

    // Calls reach the owning library with the full vendor handle.
    HBA_ADAPTERATTRIBUTES attrs{};
    EXPECT_EQ(HBA_GetAdapterAttributes(ha, &attrs), HBA_STATUS_OK);
    HBA_CloseAdapter(ha);
    // The log is in decimal: 74565 is 0x12345.
    EXPECT_EQ(calls("liba"), "load\nopen a0 74565\nattributes 74565\nclose 74565\n");

    char path[256] = "";
    HBA_HANDLE vendor = 0;
    // The index counts adapters, not libraries: adapter 3 is b1, which belongs to slot 2. The
    // handle returned is the vendor's 7, not the loader's 0x20007.
    EXPECT_EQ(HBA_GetLibraryPath(3, path, &vendor), librarytable[2].hLibrary);
    EXPECT_STREQ(path, "/opt/vendor/libb.so");
    EXPECT_EQ(vendor, 7u);
    EXPECT_EQ(HBA_GetLibraryPath(4, path, &vendor), nullptr);

    EXPECT_EQ(HBA_FreeLibrary(), HBA_STATUS_OK);
    EXPECT_EQ(librarytable[1].status, HBA_LIBRARY_NOT_LOADED);
    EXPECT_EQ(librarytable[1].hLibrary, nullptr);
    EXPECT_NE(calls("libb").find("free\n"), std::string::npos);
    // A handle from before the free still names a slot in range, but that slot is no longer
    // loaded, hence the general error.
    EXPECT_EQ(HBA_GetAdapterAttributes(hb, &attrs), HBA_STATUS_ERROR);
}

TEST_F(Loader, ForwardingChecksTheHandleAndTheEntry)
{
    // Unlike the version and load handlers, a null attributes handler does not stop the library
    // from loading; only calls that need it fail.
    library("liba", "null GetAdapterAttributesHandler\nadapter a0\nport wwn=1\n");
    trusted("/opt/qv/qv-fc/qv-hba.conf", "liba\t/opt/vendor/liba.so\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 1u);
    char a0[] = "a0";
    HBA_HANDLE h = HBA_OpenAdapter(a0);
    ASSERT_NE(h, 0u);

    HBA_ADAPTERATTRIBUTES attrs;
    std::memset(&attrs, 0x5A, sizeof attrs);
    EXPECT_EQ(HBA_GetAdapterAttributes(h, &attrs), HBA_STATUS_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(attrs.NumberOfPorts, 0x5A5A5A5Au);  // untouched
    unsigned char rsp[64];
    EXPECT_EQ(HBA_SendCTPassThru(h, rsp, 8, rsp, sizeof rsp), HBA_STATUS_ERROR_NOT_SUPPORTED);
    HBA_RefreshInformation(h);  // no entry: nothing happens

    HBA_PORTATTRIBUTES port{};
    EXPECT_EQ(HBA_GetAdapterPortAttributes(h, 0, &port), HBA_STATUS_OK);
    EXPECT_EQ(port.PortWWN.wwn[7], 1);
    // Slot 32 is one past the last of the 32 slots, so the handle itself is invalid; slot 5 is in
    // range but empty and gives the general error.
    EXPECT_EQ(HBA_GetAdapterPortAttributes(32u << 16, 0, &port), HBA_STATUS_ERROR_INVALID_HANDLE);
    EXPECT_EQ(HBA_GetAdapterPortAttributes(5u << 16, 0, &port), HBA_STATUS_ERROR);  // no such library
    // Preset to 9 so that the 0 below must have been written by the call; the other output may be
    // null.
    HBA_UINT32 index = 9;
    EXPECT_EQ(HBA_CheckLibrary(h, &index, nullptr), HBA_STATUS_OK);
    EXPECT_EQ(index, 0u);
}

TEST_F(Loader, AtMostSixtyFourAdaptersAndThirtyTwoLibraries)
{
    std::string adapters;
    for (int i = 0; i < 70; ++i)
        adapters += "adapter x" + std::to_string(i) + "\n";
    library("liba", adapters);
    std::string conf = "liba\t/opt/vendor/liba.so\n";
    // Libraries that fail to load still use up slots: 40 lines fill slots 0 to 31, the rest are
    // ignored, and the load still succeeds.
    for (int i = 1; i < 40; ++i)
        conf += "lib" + std::to_string(i) + "\t/opt/vendor/missing.so\n";
    trusted("/opt/qv/qv-fc/qv-hba.conf", conf);
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    EXPECT_STREQ(librarytable[31].LibraryName, "lib31");
    EXPECT_EQ(HBA_GetNumberOfAdapters(), 64u);
    // The surplus is dropped from the end: x0 to x63 stay in order, x64 to x69 are left out.
    EXPECT_EQ(name_of(63), "x63");
}

TEST_F(Loader, ExtraEntryForThePciIdentity)
{
    // With the device in bits 7-3 and the function in bits 2-0, 0x0a is device 1, function 2.
    library("liba", "adapter a0 subsystem=0x1957103C bus=0xd8 devfn=0x0a domain=255\n"
                    "adapter a1 handle=0x3c extra=5\n");
    library("libn", "adapter n0\n", "qvfc_noextra");
    trusted("/opt/qv/qv-fc/qv-hba.conf", "liba\t/opt/vendor/liba.so\nlibn\t/opt/vendor/libn.so\n");
    ASSERT_EQ(HBA_LoadLibrary(), HBA_STATUS_OK);
    ASSERT_EQ(HBA_GetNumberOfAdapters(), 3u);

    char path[256], status[256], a0[] = "a0", a1[] = "a1";
    HBA_HANDLE vendor = 0;
    HBA_UINT32 subsystem = 0;
    HBA_UINT8 bus = 0, devfn = 0, domain = 0;
    ASSERT_NE(HBA_OpenAdapter(a0), 0u);
    void *lib = HBA_GetLibraryPath(0, path, &vendor);
    EXPECT_EQ(getRubahPCIInfo(lib, vendor, &subsystem, &bus, &devfn, &domain, status), 0);
    EXPECT_STREQ(status, "pass");
    EXPECT_EQ(subsystem, 0x1957103Cu);
    EXPECT_EQ(bus, 0xd8);
    EXPECT_EQ(devfn, 0x0a);
    // The call passes 255 through unchanged; it is the adapter table that holds 0 for it.
    EXPECT_EQ(domain, 255);

    ASSERT_NE(HBA_OpenAdapter(a1), 0u);
    lib = HBA_GetLibraryPath(1, path, &vendor);
    EXPECT_EQ(getRubahPCIInfo(lib, vendor, &subsystem, &bus, &devfn, &domain, status), -3);
    // The text carries the vendor's handle, 0x3c, and the vendor's own status, while the caller
    // gets -3 for any failing status.
    EXPECT_STREQ(status, "fail to read adapter attribs, adapterHandle 0x3c, retStatus 0x5");

    // This adapter was never opened, which does not matter here: the entry is looked up before the
    // vendor handle is used.
    lib = HBA_GetLibraryPath(2, path, &vendor);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(getRubahPCIInfo(lib, vendor, &subsystem, &bus, &devfn, &domain, status), -2);
    EXPECT_STREQ(status, "unable to dlsym for VQXFC_GetAdapterAttributes2");
    // No library handle is never a lookup in the agent itself.
    EXPECT_EQ(getRubahPCIInfo(nullptr, 0, &subsystem, &bus, &devfn, &domain, status), -2);
}

}  // namespace
