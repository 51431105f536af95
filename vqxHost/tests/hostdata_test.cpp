#include "distro.h"
#include "hostdata.h"

#include "fixture_host.h"
#include "kesta_dc.h"
#include "kesta_globals.h"
#include "mibtable.h"
#include "registered_tables.h"
#include "table_rows.h"
#include "vqxHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
namespace fs = std::filesystem;

using kesta::testing::rows;

netsnmp_container *new_container()
{
    netsnmp_container_init_list();
    return netsnmp_container_find("test:table_container");
}

struct Container {
    netsnmp_container *c = new_container();
    Container() = default;
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;
    ~Container()
    {
        CONTAINER_CLEAR(c, [](void *p, void *) { std::free(p); }, nullptr);
        CONTAINER_FREE(c);
    }
    void clear() { CONTAINER_CLEAR(c, [](void *p, void *) { std::free(p); }, nullptr); }
};

// --- OS identity -----------------------------------------------------------------

// getDistro keeps its record for the process, so each case runs in a child.
distro_id_t distro_in_child(const std::string &listing, bool foreign_owner = false,
                            int calls = 1, const char *kernel_line = nullptr)
{
    int fd[2];
    EXPECT_EQ(::pipe(fd), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        FixtureHost host;
        host.answer("localcli", "system_version_get", listing);
        if (kernel_line)
            host.answer("uname", "-a", kernel_line);
        if (foreign_owner) {
            // Produce the file once and hand it to another user; the
            // collector's rewrite then replaces it with our own again, so
            // the listing command is made to fail to leave it in place.
            get_hdist_data();
            if (::chown(host.at(hostDistroFile).c_str(), 4242, 4242) != 0)
                _exit(2);
            host.answer("localcli", "system_version_get", "", 1);
        }
        distro_id_t d;
        std::memset(&d, 0x5a, sizeof d);
        for (int i = 0; i < calls; ++i)
            getDistro(&d);
        ssize_t n = ::write(fd[1], &d, sizeof d);
        _exit(n == sizeof d ? 0 : 1);
    }
    ::close(fd[1]);
    distro_id_t d{};
    EXPECT_EQ(::read(fd[0], &d, sizeof d), static_cast<ssize_t>(sizeof d));
    ::close(fd[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    return d;
}

// The kernel line of the fixture's uname -a, without its line end.
const char kFixtureKernel[] = "VMkernel esx-fixture01.example.com 6.5.0 #1 SMP Release build-4564106 "
                              "Oct 26 2016 22:25:03 x86_64 x86_64 x86_64 ESXi";

std::string listing(int update, int patch)
{
    return "VersionGet:\n   Product: VMware ESXi\n   Version: 6.5.0\n"
           "   Build: Releasebuild-4564106\n   Update: " +
           std::to_string(update) + "\n   Patch: " + std::to_string(patch) + "\n";
}

TEST(Distro, BuiltFromTheVersionListing)
{
    struct Case {
        int update, patch;
        const char *description, *version;
    };
    const Case cases[] = {
        {0, 0, "VMware ESXi 6.5.0 Build-4564106", "6.5.0 Build-4564106"},
        {1, 2, "VMware ESXi 6.5.0 Build-4564106 Update 1 Patch 2",
         "6.5.0 Build-4564106 Update 1 Patch 2"},
        {0, 2, "VMware ESXi 6.5.0 Build-4564106 Patch 2", "6.5.0 Build-4564106 Patch 2"},
        {3, 0, "VMware ESXi 6.5.0 Build-4564106 Update 3", "6.5.0 Build-4564106 Update 3"},
    };
    for (const Case &c : cases) {
        distro_id_t d = distro_in_child(listing(c.update, c.patch));
        EXPECT_STREQ(d.Description, c.description);
        EXPECT_STREQ(d.LongDistro, c.description);
        EXPECT_STREQ(d.VersionString, c.version);
        EXPECT_STREQ(d.Vendor, "VMware ESXi");
        EXPECT_STREQ(d.Role, "Server");
        EXPECT_STREQ(d.Code, "Server_3");
        EXPECT_EQ(d.Version, 6);
        EXPECT_EQ(d.SubVersion, 5);
        EXPECT_EQ(d.BuildNumber, 4564106);
        EXPECT_EQ(d.ServicePack, 0);
        // The kernel line of the fixture's uname -a, without its line end.
        EXPECT_STREQ(d.SysDescr,
                     "VMkernel esx-fixture01.example.com 6.5.0 #1 SMP Release build-4564106 "
                     "Oct 26 2016 22:25:03 x86_64 x86_64 x86_64 ESXi");
    }
}

TEST(Distro, GarbledTruncatedOrForeignListings)
{
    distro_id_t untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);

    // Wrong header: no listing, so the kernel line alone is served.
    distro_id_t d = distro_in_child("Error: Unknown command\n   Version: 6.5.0\n");
    EXPECT_STREQ(d.SysDescr, kFixtureKernel);
    EXPECT_STREQ(d.VersionString, "");
    EXPECT_STREQ(d.Vendor, "");
    EXPECT_STREQ(d.Role, "Server");  // constants, whatever the listing says
    EXPECT_STREQ(d.Code, "Server_3");
    EXPECT_EQ(d.Version, 0);

    // Truncated after the version line: what is there is used.
    d = distro_in_child("VersionGet:\n   Product: VMware ESXi\n   Version: 6.7.0\n");
    EXPECT_STREQ(d.VersionString, "6.7.0 Build-0");
    EXPECT_EQ(d.Version, 6);
    EXPECT_EQ(d.SubVersion, 7);

    // Both listing commands printed nothing: nothing is known, and nothing
    // is built for good (the next test shows the later listing taken).
    d = distro_in_child("", false, 1, "");
    distro_id_t zero{};
    EXPECT_EQ(std::memcmp(&d, &zero, sizeof d), 0);

    // A kernel line cut short before its line end loses no character.
    d = distro_in_child(listing(0, 0), false, 1, "VMkernel esx 6.5.0");
    EXPECT_STREQ(d.SysDescr, "VMkernel esx 6.5.0");
    d = distro_in_child(listing(0, 0), false, 1, "VMkernel esx 6.5.0\r\n");
    EXPECT_STREQ(d.SysDescr, "VMkernel esx 6.5.0");
}

// A version listing that fails (a command of a moment, or one that hangs
// and is cut off) leaves the kernel line served alone; later calls run no
// command and take the listing once the collector's later pass wrote it.
TEST(Distro, KernelLineServedUntilALaterPassBringsTheListing)
{
    for (const char *failure : {"exit 1", "NUL byte"}) {
        SCOPED_TRACE(failure);
        pid_t pid = ::fork();
        if (pid == 0) {
            FixtureHost host;
            if (std::string_view(failure) == "exit 1")
                host.answer("localcli", "system_version_get", "", 1);
            else
                host.answer("localcli", "system_version_get",
                            std::string("VersionGet:\n   Product: VMware\0 ESXi\n   Version: 6.5.0\n", 47));
            distro_id_t d;
            getDistro(&d);
            bool ok = std::string_view(d.SysDescr) == kFixtureKernel && d.VersionString[0] == 0 &&
                      d.Description[0] == 0;
            // The listing reads again, but only the collector runs it.
            host.answer("localcli", "system_version_get", listing(1, 0));
            getDistro(&d);
            ok = ok && d.VersionString[0] == 0;
            get_hdist_data();  // the collector's later pass
            getDistro(&d);
            ok = ok && std::string_view(d.VersionString) == "6.5.0 Build-4564106 Update 1" &&
                 std::string_view(d.SysDescr) == kFixtureKernel && d.Version == 6;
            // Built for good now.
            host.answer("localcli", "system_version_get", "", 1);
            get_hdist_data();
            getDistro(&d);
            ok = ok && std::string_view(d.VersionString) == "6.5.0 Build-4564106 Update 1";
            _exit(ok ? 0 : 1);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
}

// --- file systems ----------------------------------------------------------------

class HostData : public ::testing::Test {
protected:
    void SetUp() override
    {
        isVMwareESXi_5 = 4;
        // The memory reader remembers a foreign-owned memory file from one
        // call to the next; this host has no memory file, so one read
        // forgets what an earlier test left (its "gone" note is not ours).
        ::testing::internal::CaptureStderr();
        update_mem_info();
        ::testing::internal::GetCapturedStderr();
    }
    FixtureHost host;
    Container c;
};

TEST_F(HostData, FileSystemsFromDfAndKeptWhenNoFreshListing)
{
    host.write(hostFsysFile,
               "Filesystem Bytes Used Available Use% Mounted on\n"
               "VMFS-6 4398046511104 1048576 4398045462528 1% /vmfs/volumes/big\n"
               "short line\n"
               "vfat 1048576000 786432000 262144000 75% /vmfs/volumes/boot\n");
    host.write(HFSYSdone, "");
    ASSERT_EQ(netsnmp_arch_filesys_table_container_load(c.c), 0);
    EXPECT_FALSE(host.exists(hostFsysFile));
    EXPECT_FALSE(host.exists(HFSYSdone));
    auto r = rows<netsnmp_fsys_info>(c.c);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->idx, 0u);
    EXPECT_STREQ(r[0]->path, "VMFS-6");
    EXPECT_STREQ(r[0]->device, "/vmfs/volumes/big");
    EXPECT_EQ(r[0]->size, 4194304u);
    EXPECT_EQ(r[1]->idx, 1u);
    EXPECT_EQ(r[1]->size, 1000u);
    EXPECT_EQ(r[1]->avail, 250u);

    // The cache empties the table before the next load; no fresh listing
    // is there, and the rows come back from the last good one.
    c.clear();
    ASSERT_EQ(netsnmp_arch_filesys_table_container_load(c.c), 0);
    EXPECT_EQ(rows<netsnmp_fsys_info>(c.c).size(), 2u);

    // Nor does a df that printed nothing empty the table.
    host.write(hostFsysFile, "");
    host.write(HFSYSdone, "");
    c.clear();
    ASSERT_EQ(netsnmp_arch_filesys_table_container_load(c.c), 0);
    EXPECT_EQ(rows<netsnmp_fsys_info>(c.c).size(), 2u);
    EXPECT_FALSE(host.exists(hostFsysFile));
    EXPECT_FALSE(host.exists(HFSYSdone));
}

TEST_F(HostData, FileSystemsInKilobytesOnOlderHosts)
{
    isVMwareESXi_5 = 0;
    host.write(hostFsysFile, "Filesystem 1K-blocks Used Available Use% Mounted on\n"
                             "/dev/sda1 2048 1024 1024 50% /\n");
    host.write(HFSYSdone, "");
    ASSERT_EQ(netsnmp_arch_filesys_table_container_load(c.c), 0);
    auto r = rows<netsnmp_fsys_info>(c.c);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->size, 2u);
}

// --- memory ------------------------------------------------------------------------

TEST_F(HostData, MemoryFileReadOnceUnderTheLock)
{
    host.write(hostMemFile, "65439 43442 2934 59105\r\n");
    update_mem_info();
    EXPECT_EQ(TotalPhysMemSz, 65439);
    EXPECT_EQ(FreePhysMemSz, 43442);
    EXPECT_EQ(TotalPagingMemSz, 2934);
    EXPECT_EQ(FreePagingMemSz, 59105);
    EXPECT_FALSE(host.exists(hostMemFile));
    EXPECT_FALSE(host.exists(vqxhomemstr));

    update_mem_info();  // no file: the last values stay
    EXPECT_EQ(TotalPhysMemSz, 65439);

    host.write(hostMemFile, "1 2\n");  // fewer numbers set only those
    update_mem_info();
    EXPECT_EQ(TotalPhysMemSz, 1);
    EXPECT_EQ(FreePhysMemSz, 2);
    EXPECT_EQ(TotalPagingMemSz, 2934);

    if (::geteuid() == 0) {
        host.write(hostMemFile, "7 7 7 7\n");
        ASSERT_EQ(::chown(host.at(hostMemFile).c_str(), 4242, 4242), 0);
        update_mem_info();
        EXPECT_EQ(TotalPhysMemSz, 1) << "a foreign memory file is ignored";
        EXPECT_TRUE(host.exists(hostMemFile)) << "and left in place";
    }
}

TEST_F(HostData, ForeignMemoryFileIsLoggedOnceWhenItAppearsAndOnceWhenItGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to hand a file to another user";
    auto count = [](const std::string &log, const std::string &what) {
        std::size_t n = 0;
        for (std::size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1))
            ++n;
        return n;
    };
    host.write(hostMemFile, "7 7 7 7\n");
    ASSERT_EQ(::chown(host.at(hostMemFile).c_str(), 4242, 4242), 0);
    ::testing::internal::CaptureStderr();
    for (int get = 0; get < 5; ++get)
        update_mem_info();
    std::string foreign = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(foreign, "not owned by root"), 1u) << foreign;
    EXPECT_TRUE(host.exists(hostMemFile));

    fs::remove(host.at(hostMemFile));
    host.write(hostMemFile, "8 9 10 11\n");
    ::testing::internal::CaptureStderr();
    for (int get = 0; get < 3; ++get)
        update_mem_info();
    std::string replaced = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(replaced, "foreign-owned /tmp/kesta-mem.txt is gone"), 1u) << replaced;
    EXPECT_EQ(count(replaced, "not owned by root"), 0u) << replaced;
    EXPECT_EQ(TotalPhysMemSz, 8);
    EXPECT_EQ(FreePagingMemSz, 11);

    // A second foreign file is a new failure: logged again, once.
    host.write(hostMemFile, "1 1 1 1\n");
    ASSERT_EQ(::chown(host.at(hostMemFile).c_str(), 4242, 4242), 0);
    ::testing::internal::CaptureStderr();
    update_mem_info();
    update_mem_info();
    EXPECT_EQ(count(::testing::internal::GetCapturedStderr(), "not owned by root"), 1u);
}

// --- running software --------------------------------------------------------------

TEST(ProcessListing, HeaderAndLineParsing)
{
    char header[] = "Id       Cartel  Name      Security Domain  Command";
    int namecol = -1, namelen = -1;
    int cmdcol = get_command_name_column_num(header, &namecol, &namelen);
    EXPECT_EQ(namecol, 17);
    EXPECT_EQ(namelen, 9);
    EXPECT_EQ(cmdcol, 44);

    struct Case {
        const char *command;
        const char *path, *params;
    };
    const Case cases[] = {
        {"/bin/foo -a -b      ", "/bin/foo", "-a -b"},
        {"/bin/foo", "/bin/foo", ""},
        {"/bin/foo  -x", "/bin/foo", ""},
        {"", "", ""},
        {" leading", "", ""},
    };
    for (const Case &c : cases) {
        std::string line = "2099218  2099218 hostd     hostd            ";
        line += c.command;
        int pid = 0;
        char cid[128], name[128], dom[128], path[128], prm[128];
        get_process_info(line.data(), cmdcol, namecol, namelen, &pid, cid, name, dom, path, prm);
        EXPECT_EQ(pid, 2099218);
        EXPECT_STREQ(cid, "2099218");
        EXPECT_STREQ(name, "hostd    ");
        EXPECT_STREQ(dom, "hostd");
        EXPECT_STREQ(path, c.path) << c.command;
        EXPECT_STREQ(prm, c.params) << c.command;
    }
    char shortline[] = "12";
    int pid = 0;
    char name[128], path[128], prm[128];
    get_process_info(shortline, cmdcol, namecol, namelen, &pid, nullptr, name, nullptr, path, prm);
    EXPECT_EQ(pid, 12);
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(path, "");
}

TEST_F(HostData, RunningSoftwareTablesFromTheFixtureListing)
{
    kesta_dc_producers none;
    kesta_dc_set_producers(none);
    get_hhswrun_data();
    get_hcswrun_data();
    ASSERT_EQ(netsnmp_arch_hrSWRun_container_load(c.c), 0);
    auto hr = rows<hrSWRunTable_entry>(c.c);
    ASSERT_EQ(hr.size(), 5u);
    EXPECT_EQ(hr[0]->hrSWRunIndex, 2097152u);
    EXPECT_EQ(std::string(hr[2]->hrSWRunPath, hr[2]->hrSWRunPath_len), "hostd");
    EXPECT_EQ(std::string(hr[2]->hrSWRunParameters, hr[2]->hrSWRunParameters_len),
              "++min=0,swapscope=system /etc/vmware/hostd/config.xml");
    EXPECT_EQ(hr[2]->hrSWRunID_len, 2u);
    EXPECT_EQ(hr[2]->hrSWRunType, 4);
    EXPECT_EQ(hr[2]->hrSWRunStatus, 1);
    EXPECT_FALSE(host.exists(hrSwrunFile));
    EXPECT_FALSE(host.exists(HHSWdone));

    Container v;
    ASSERT_EQ(netsnmp_arch_swrun_table_container_load(v.c), 0);
    auto sw = rows<netsnmp_swrun_entry_t>(v.c);
    ASSERT_EQ(sw.size(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(sw[i]->hrSWRun_index, i + 1);
    EXPECT_STREQ(sw[4]->hrSWRun_Identifier, "2100341");
    EXPECT_EQ(std::string(sw[4]->hrSWRun_name).substr(0, 11), "kestahelper");

    // A garbled listing is consumed and the last good rows stay.
    host.write(hostSwrunFile, "garbage\n");
    host.write(HCSWdone, "");
    v.clear();
    netsnmp_arch_swrun_table_container_load(v.c);
    EXPECT_FALSE(host.exists(hostSwrunFile));
    EXPECT_FALSE(host.exists(HCSWdone));
    EXPECT_EQ(rows<netsnmp_swrun_entry_t>(v.c).size(), 5u);

    // An empty listing (the command failed) is consumed; the last good
    // rows stay.
    host.write(hrSwrunFile, "");
    host.write(HHSWdone, "");
    c.clear();
    EXPECT_EQ(netsnmp_arch_hrSWRun_container_load(c.c), 0);
    EXPECT_EQ(rows<hrSWRunTable_entry>(c.c).size(), 5u);
    EXPECT_FALSE(host.exists(hrSwrunFile));
    EXPECT_FALSE(host.exists(HHSWdone));
}

TEST_F(HostData, ProcessIdZeroHasNoHrSWRunRow)
{
    // hrSWRunIndex runs from 1 to 2147483647.
    host.write(hrSwrunFile,
               "Id       Cartel  Name                           Security Domain  Command\n"
               "-------  ------  -----------------------------  ---------------  -------\n"
               "0        0       idle                           superDom         idle\n"
               "1        1       init                           superDom         /bin/init\n"
               "2147483647 2147483647 last                      superDom         /bin/last\n");
    host.write(HHSWdone, "");
    ASSERT_EQ(netsnmp_arch_hrSWRun_container_load(c.c), 0);
    std::vector<oid> indexes;
    for (const hrSWRunTable_entry *e : rows<hrSWRunTable_entry>(c.c))
        indexes.push_back(e->hrSWRunIndex);
    EXPECT_EQ(indexes, (std::vector<oid>{1, 2147483647}));
}

// The host module's tables as registered: cache times and flag sets.
TEST_F(HostData, TablesRegisterTheirCacheTimesAndFlags)
{
    kesta::testing::start_agent_library();
    init_vqxHost();
    kesta::testing::expect_table_caches({
        {"vqxHoFileSysTable", {1, 3, 6, 1, 4, 1, 232, 11, 2, 4, 1}, 120, 1},
        {"hrSWRunTable", {1, 3, 6, 1, 2, 1, 25, 4, 2}, 120, 1},
        {"vqxHoSwRunning", {1, 3, 6, 1, 4, 1, 232, 11, 2, 6, 1}, 120, 1},
        {"hrSWInstalledTable", {1, 3, 6, 1, 2, 1, 25, 6, 3}, 120, 1},
        {"vqxHoSwVer", {1, 3, 6, 1, 4, 1, 232, 11, 2, 7, 2}, 120, 1},
    });
}

}  // namespace
