/*
 * Checks the shared helpers against a fixture host that stands in for the file system, a captured
 * syslog and a simulated management processor. The software table tests write package descriptions
 * and read back the parsed rows; the entity MIB tests change the simulator's addresses and compare
 * the file that results. The table, its mutex and the refresh timer belong to the process and
 * outlive a test, so the tests release the table when done and reset the timer before each refresh
 * that has to do work.
 */
#include "utils.h"

#include "fixture_host.h"
#include "kesta_channel.h"
#include "mpsim_process.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::MpsimProcess;

using LogSink = kesta::testing::SyslogCapture;

TEST(Utils, SyslogLinesCarryIdentPidAndAreBounded)
{
    FixtureHost host("");
    LogSink sink(host);
    kesta_syslog("kesta ver %s: Supported server detected.", "650.11.1.5-16");
    std::string line = sink.next();
    std::string pid = std::to_string(::getpid());
    // The priority is facility times 8 plus severity: 1 * 8 + 6 = 14.
    EXPECT_EQ(line.substr(0, 4), "<14>");  // user facility, info
    EXPECT_NE(line.find(" kestahelper[" + pid + "]: kesta ver 650.11.1.5-16: Supported server detected."),
              std::string::npos)
        << line;

    dhx_syslog("%s", "from the feeder");
    EXPECT_NE(sink.next().find(" kesta-dhx[" + pid + "]: from the feeder"), std::string::npos);

    std::string longtext(2000, 'x');
    kesta_syslog("%s", longtext.c_str());
    line = sink.next();
    // The text starts two characters after the position of ": x", which skips the colon and the
    // space. Of the 2000 characters 511 remain, the 512-byte buffer less its terminator.
    EXPECT_EQ(line.size() - line.find(": x") - 2, 511u);
    // Text from outside is an argument, never the format.
    kesta_syslog("%s", "%n%s%s");
    EXPECT_NE(sink.next().find(": %n%s%s"), std::string::npos);
}

TEST(Utils, CleanStr)
{
    // The edges of the rule: the first character stays even when it is a space or a newline, "~"
    // (0x7E) is just above the kept range, "}" (0x7D) is its last member, and a space inside the
    // text is not touched.
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"abc \r\n", "abc"}, {"  ", " "}, {"", ""}, {"a~", "a"}, {"x", "x"}, {"\n", "\n"},
        {"a b}", "a b}"},
    };
    for (const Case &c : cases) {
        // The function shortens the string in place, so it needs a writable copy of the literal.
        char buf[32];
        std::strcpy(buf, c.in);
        cleanStr(buf);
        EXPECT_STREQ(buf, c.out) << "[" << c.in << "]";
    }
    cleanStr(nullptr);
}

TEST(Utils, TimeAndUptime)
{
    // The microseconds are printed without leading zeros, hence one to six digits.
    EXPECT_TRUE(std::regex_match(std::string(_getTime()),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{1,6})")));
    // A failed call returns 0, so a positive value also shows that the call succeeded.
    EXPECT_GT(_get_kern_uptime(), 0);
}

TEST(Utils, SystemCmdRunsFixedTextThroughTheShell)
{
    FixtureHost host("");
    EXPECT_EQ(kesta_systemCmd("exit 3"), 3);
    // The shell sees the real file system, so the command needs the full path from host.at, while
    // exists takes the path as seen on the host.
    EXPECT_EQ(kesta_systemCmd(("touch " + host.at("/tmp/made")).c_str()), 0);
    EXPECT_TRUE(host.exists("/tmp/made"));
    EXPECT_EQ(kesta_systemCmd(nullptr), -1);
}

std::string vib(const std::string &body) { return "<vib>\n" + body + "</vib>\n"; }

TEST(Utils, SoftwareTable)
{
    FixtureHost host("");
    const std::string d1 = "/var/db/esximg/vibs/", d2 = "/locker/packages/var/db/locker/vibs/";
    // Written before a-tools.xml so that the order checked below must come from sorting. The name
    // elements stand on separate lines because one line gives at most one value for a tag.
    host.write(d1 + "b-driver.xml",
               vib("<name>first</name>\n<name>net-igb</name><version>5.2</version>\n"
                   "<vendor>VMW</vendor><tag>driver</tag>\n"
                   "<installdate>2017-01-02T03:04:05</installdate>\n"
                   "<release-date>2016-12-01</release-date><acceptance-level>certified</acceptance-level>\n"
                   "<description>" + std::string(300, 'd') + "</description>\n"
                   "<summary>split\n</summary>\n"));
    // Of these four files only a-tools.xml counts; the others are left out for "orig", ".sig" and
    // the leading dot in their names.
    host.write(d1 + "a-tools.xml", vib("<name>tools</name>\n"));
    host.write(d1 + "a-tools.xml.orig", vib("<name>orig</name>\n"));
    host.write(d1 + "b-driver.xml.sig", "sig");
    host.write(d1 + ".hidden", vib("<name>hidden</name>\n"));

    init_sw_installed_table();
    ASSERT_EQ(lock_swtbl_mutex(), 0);
    EXPECT_EQ(lock_swtbl_mutex(), EDEADLK);  // the same thread: an error, not a hang
    int count = -1;
    // This rebuilds the table rather than returning the one made by init, which is why the lock is
    // held around it and around the use of t.
    sw_table *t = get_software_installed_table(&count);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(t[0].name, "tools");  // alphabetical
    EXPECT_STREQ(t[0].swtag, "");
    EXPECT_STREQ(t[1].name, "net-igb");  // the later name element wins
    EXPECT_STREQ(t[1].version, "5.2");
    EXPECT_STREQ(t[1].vendor, "VMW");
    EXPECT_STREQ(t[1].swtag, "driver");
    EXPECT_STREQ(t[1].installdate, "2017-01-02T03:04:05");
    EXPECT_STREQ(t[1].releasedate, "2016-12-01");
    EXPECT_STREQ(t[1].acceptancelevel, "certified");
    // 300 characters are cut to 255, the field size less the terminator.
    EXPECT_EQ(std::string(t[1].description), std::string(255, 'd'));
    EXPECT_STREQ(t[1].summary, "");  // tags split over lines are not seen
    EXPECT_EQ(unlock_swtbl_mutex(), 0);

    sw_table e{};
    // The lookup takes the mutex itself, so it has to come after the unlock above; called with the
    // lock held by this thread it would return 0.
    EXPECT_EQ(get_sw_entry("net-igb", &e), 1);
    EXPECT_STREQ(e.version, "5.2");
    // Names are compared whole, so a prefix finds nothing.
    EXPECT_EQ(get_sw_entry("net-ig", &e), 0);
    EXPECT_EQ(get_sw_entry(nullptr, &e), 0);

    // The second folder adds its packages after the first's.
    host.write(d2 + "z.xml", vib("<name>locker</name>\n"));
    ASSERT_EQ(lock_swtbl_mutex(), 0);
    // The rebuild frees the old array, so t has to be taken anew.
    t = get_software_installed_table(&count);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(t[2].name, "locker");
    unlock_swtbl_mutex();
    deinit_sw_installed_table();
    EXPECT_EQ(pSW_installed_table, nullptr);
    EXPECT_EQ(SW_installed_count, 0);
}

TEST(Utils, SoftwareTableEmpty)
{
    FixtureHost host("");
    init_sw_installed_table();
    EXPECT_EQ(pSW_installed_table, nullptr);
    // With no packages there is no array at all, and the lookup has to cope with the null pointer.
    sw_table e{};
    EXPECT_EQ(get_sw_entry("x", &e), 0);
    deinit_sw_installed_table();
}

// The whole file with its address left open. It has to agree with update_ent_mib_xml byte for
// byte, line breaks included, as the tests compare the complete text.
const char *kExpectedXml =
    "<vmw_ent_mib version=\"1.0\">\n<logical>\n<Descr>BMC SNMP Management Agent</Descr>\n"
    "<Type>1.3.6.1.2.1</Type>\n<Community>public</Community>\n<TAddress>%s</TAddress>\n"
    "<TDomain>1.3.6.1.2.1.100.1.1</TDomain>\n<ContextEngineID>None</ContextEngineID>\n"
    "<ContextName>None</ContextName>\n</logical>\n</vmw_ent_mib>\n";

std::string expected_xml(const char *addr)
{
    char buf[1024];
    std::snprintf(buf, sizeof buf, kExpectedXml, addr);
    return buf;
}

TEST(Utils, EntityMibFile)
{
    FixtureHost host("");
    std::filesystem::create_directories(host.at("/etc/config/ent_mib"));
    {
        // No processor: the IPv4 request fails, nothing is written.
        reset_ent_mib_timer();
        // The failed attempt has already started the waiting period, which is why the next call
        // does nothing although a processor now answers.
        EXPECT_EQ(update_ent_mib_xml(), 1);
        EXPECT_FALSE(host.exists(ent_mib_file));
    }
    MpsimProcess sim({"--ipv4=172.16.1.10"});
    EXPECT_EQ(update_ent_mib_xml(), 0);  // within the period: nothing to do
    // The return value is 0 both when nothing was due and when the file was written, so only the
    // file tells the two apart.
    EXPECT_FALSE(host.exists(ent_mib_file));

    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_EQ(host.read(ent_mib_file), expected_xml("172.16.1.10"));

    // 0.0.0.0 falls back to the IPv6 address.
    ASSERT_EQ(sim.ctl("net ipv4 0.0.0.0"), "ok");
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_EQ(host.read(ent_mib_file), expected_xml("fe80::0210:18ff:fe00:0001"));

    // An all-zero IPv6 address is written as such.
    ASSERT_EQ(sim.ctl("net ipv6 ::"), "ok");
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_EQ(host.read(ent_mib_file), expected_xml("::"));

    // The community comes from its setting, escaped for XML.
    host.write(ent_mib_community_file, "our<mgmt>\n");
    // A usable IPv4 address again, so this step depends on the community alone; the line break
    // that ends the setting must not reach the file.
    ASSERT_EQ(sim.ctl("net ipv4 10.0.0.1"), "ok");
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_NE(host.read(ent_mib_file).find("<Community>our&lt;mgmt&gt;</Community>\n"),
              std::string::npos);

    // The file cannot be created.
    std::filesystem::remove_all(host.at("/etc/config/ent_mib"));
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 1);
}

// A link planted at the file's name, to a file of someone else's or to
// nowhere, is replaced by the agent's file; its target is never written.
TEST(Utils, EntityMibFileReplacesALinkAtItsName)
{
    FixtureHost host("");
    std::filesystem::create_directories(host.at("/etc/config/ent_mib"));
    host.write("/etc/passwd", "root:x:0:0::/root:/bin/sh\n");
    MpsimProcess sim({"--ipv4=172.16.1.10"});
    for (const char *target : {"/etc/passwd", "/etc/created-by-the-agent"}) {
        SCOPED_TRACE(target);
        // The first round leaves a regular file at the name, and a symbolic link cannot be created
        // over an existing one.
        std::filesystem::remove(host.at(ent_mib_file));
        std::filesystem::create_symlink(host.at(target), host.at(ent_mib_file));
        reset_ent_mib_timer();
        EXPECT_EQ(update_ent_mib_xml(), 0);
        EXPECT_FALSE(std::filesystem::is_symlink(host.at(ent_mib_file)));
        EXPECT_EQ(host.read(ent_mib_file), expected_xml("172.16.1.10"));
    }
    EXPECT_EQ(host.read("/etc/passwd"), "root:x:0:0::/root:/bin/sh\n");
    // The second target did not exist beforehand: opening the link for writing would have created
    // it.
    EXPECT_FALSE(host.exists("/etc/created-by-the-agent"));
}

// The file holds the SNMP community: a mode and owner an administrator
// gave it stay through every rewrite; a new file is 0644, the agent's.
TEST(Utils, EntityMibFileKeepsItsModeAndOwner)
{
    FixtureHost host("");
    std::filesystem::create_directories(host.at("/etc/config/ent_mib"));
    MpsimProcess sim({"--ipv4=172.16.1.10"});
    const std::string file = host.at(ent_mib_file);
    const struct {
        mode_t mode;
        uid_t uid;
        // Giving the file to ids 12345 and 12346 needs the privilege to change owners. Mode 0444
        // shows that a file without write permission is replaced too.
        gid_t gid;
    } cases[] = {{0600, ::geteuid(), ::getegid()}, {0640, 12345, 12346}, {0444, ::geteuid(), ::getegid()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::oct << c.mode);
        host.write(ent_mib_file, "old");
        ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        reset_ent_mib_timer();
        EXPECT_EQ(update_ent_mib_xml(), 0);
        EXPECT_EQ(host.read(ent_mib_file), expected_xml("172.16.1.10"));
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
    }
    std::filesystem::remove(file);
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(Utils, EntityMibFileNotWrittenWithoutAnyAddress)
{
    FixtureHost host("");
    std::filesystem::create_directories(host.at("/etc/config/ent_mib"));
    host.write(ent_mib_file, "old");
    MpsimProcess sim({"--ipv4=0.0.0.0"});
    ASSERT_EQ(sim.ctl("net silent-ipv6 1"), "ok");
    reset_ent_mib_timer();
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_EQ(host.read(ent_mib_file), "old");
    // The next try waits for the period, even after a failure: no request
    // reaches the processor. Only requests count: the simulator logs the
    // channel's close whenever it notices it, which may be later.
    auto requests = [&sim] {
        std::size_t n = 0;
        // Adds 1 for a line that begins with "rx "; the comparison with 0 accepts a match at the
        // start only.
        for (const std::string &l : sim.log_lines())
            n += l.rfind("rx ", 0) == 0;
        return n;
    };
    std::size_t asked = requests();
    EXPECT_EQ(asked, 2u);  // the IPv6 request, then the IPv4 one
    EXPECT_EQ(update_ent_mib_xml(), 0);
    EXPECT_EQ(requests(), asked);

    ASSERT_EQ(sim.ctl("net silent 1"), "ok");  // the IPv4 request fails too
    reset_ent_mib_timer();
    // Differs from the case above in that the IPv4 request itself fails, which is reported as 1.
    EXPECT_EQ(update_ent_mib_xml(), 1);
    EXPECT_EQ(host.read(ent_mib_file), "old");
}

}  // namespace
