// The table pattern under a real net-snmp agent: a child process serves two
// small test tables (flag sets 1 and 31) and a revision group on a loopback
// port, and the test asks it with the net-snmp command-line tools.
#include "mibtable.h"

#include "kesta_command.h"
#include "mib_status.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// --- the test table, written as a module writes its tables ---------------------

struct testTable_entry {
    // Stays the first member, since net-snmp's containers treat a row as a netsnmp_index when they
    // compare and find it.
    netsnmp_index oid_index;
    oid testIndex;
    char testName[16];
    // Carries the length, as a name that fills the 16 bytes has no terminator after it.
    size_t testName_len;
    uint32_t testGeneration;  // Gauge32: the load that last wrote the row
    uint32_t testAddress;     // IpAddress, network order
};

// Set before the subagent is forked, so the child inherits the path. Later changes to the rows
// reach it through the file, as the two processes no longer share memory.
std::string g_source;  // file with "index name" lines
// Both tables count here, so a number names a load in the subagent, not a load of one table.
uint32_t g_generation = 0;

void testTable_freeEntry_cb(void *entry, void *) { std::free(entry); }

// Fills the answer for one cell. A column without a case gives an empty ColumnValue.
kesta::ColumnValue testTable_column(const void *row, unsigned column)
{
    const auto *e = static_cast<const testTable_entry *>(row);
    switch (column) {
    case 1: return kesta::ColumnValue::Integer(static_cast<long>(e->testIndex));
    case 2: return kesta::ColumnValue::Octets(e->testName, e->testName_len);
    case 3: return kesta::ColumnValue::Integer(e->testGeneration, ASN_GAUGE);
    case 4: return kesta::ColumnValue::IpAddress(e->testAddress);
    default: return {};
    }
}

// Updates rows in place by index and adds the missing ones, but removes none. Whether a row that
// left the file disappears is thus decided by the table's cache flags, not here.
int test_loader(netsnmp_container *container)
{
    // An unreadable file fails the load before the counter moves or a row is touched.
    std::ifstream in(g_source);
    if (!in)
        return -1;
    ++g_generation;
    oid index;
    std::string name;
    while (in >> index >> name) {
        auto *e = static_cast<testTable_entry *>(kesta::find_row(container, {index}));
        bool fresh = e == nullptr;
        if (fresh) {
            e = kesta::alloc_row<testTable_entry>();
            // Running out of memory skips this row and goes on; the load still reports success.
            if (e == nullptr)
                continue;
            e->testIndex = index;
            // Must come before the insertion below, because the container sorts and finds rows by
            // this index.
            kesta::set_row_index(e->oid_index, &e->testIndex, 1);
        }
        kesta::set_octets(e->testName, e->testName_len, name);
        e->testGeneration = g_generation;
        e->testAddress = htonl(0xC0000200u | static_cast<uint32_t>(index));
        // A row that was found is already in the container, and inserting it again would make a
        // duplicate.
        if (fresh)
            CONTAINER_INSERT(container, e);
    }
    return 0;
}

int testTable_handler(netsnmp_mib_handler *h, netsnmp_handler_registration *r,
                      netsnmp_agent_request_info *i, netsnmp_request_info *q)
{
    return kesta::table_handler(h, r, i, q);
}

// Declared ahead because the descriptors below name these callbacks, while their bodies name the
// descriptors.
int reload_cache_load(netsnmp_cache *c, void *m);
void reload_cache_free(netsnmp_cache *c, void *m);
int keep_cache_load(netsnmp_cache *c, void *m);
void keep_cache_free(netsnmp_cache *c, void *m);

// A cell's name is this oid, then 1 for the entry, the column and the row: column 2 of row 7 ends
// in 1.1.1.2.7.
const oid kReloadOid[] = {1, 3, 6, 1, 4, 1, 99999, 1, 1};
const oid kKeepOid[] = {1, 3, 6, 1, 4, 1, 99999, 2, 1};
// Seconds. The reload test sleeps past this value, so raising it makes that test longer.
constexpr int kTimeout = 2;

// Shares loader, handler, columns and timeout with kKeep; a different fate of vanished rows
// therefore comes from the cache flags.
const kesta::TableDesc kReload = {
    .name = "testReloadTable", .table_oid = kReloadOid, .table_oid_len = OID_LENGTH(kReloadOid),
    .index_count = 1, .max_column = 4, .cache_timeout = kTimeout,
    .cache_flags = kesta::kCacheReload, .loader = test_loader, .handler = testTable_handler,
    .column = testTable_column, .free_row = testTable_freeEntry_cb,
    .cache_load = reload_cache_load, .cache_free = reload_cache_free};
const kesta::TableDesc kKeep = {
    .name = "testKeepTable", .table_oid = kKeepOid, .table_oid_len = OID_LENGTH(kKeepOid),
    .index_count = 1, .max_column = 4, .cache_timeout = kTimeout,
    .cache_flags = kesta::kCacheKeepRows, .loader = test_loader, .handler = testTable_handler,
    .column = testTable_column, .free_row = testTable_freeEntry_cb,
    .cache_load = keep_cache_load, .cache_free = keep_cache_free};

// net-snmp's cache callbacks have no argument for the descriptor, so each table needs its own pair
// that names it.
int reload_cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kReload, c, m); }
void reload_cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kReload, c, m); }
int keep_cache_load(netsnmp_cache *c, void *m) { return kesta::table_cache_load(kKeep, c, m); }
void keep_cache_free(netsnmp_cache *c, void *m) { kesta::table_cache_free(kKeep, c, m); }

const oid kRevOid[] = {1, 3, 6, 1, 4, 1, 99999, 3, 1};
// The first two numbers are answered as objects 1 and 2. The third is an index: object 3 answers
// element 14 of vqxHostMibHealthStatusArray, which the subagent sets to 3.
const kesta::RevisionGroup kRev = {1, 45, 14};
int testRev_handler(netsnmp_mib_handler *h, netsnmp_handler_registration *r,
                    netsnmp_agent_request_info *i, netsnmp_request_info *q)
{
    return kesta::scalar_group_handler(h, r, i, q);
}
const kesta::ScalarGroupDesc kRevGroup = {
    "testRev", kRevOid, OID_LENGTH(kRevOid), 1, 3, "unknown mode (%d) in testRev_handlery\n",
    "unknown object (%lu) in testRev_handler\n", kesta::revision_group_value, &kRev};

// Written by the signal handler and read by the main loop, hence the volatile sig_atomic_t.
volatile sig_atomic_t g_stop = 0;

// The tables are served by a subagent of a real snmpd, as in the agents.
[[noreturn]] void run_subagent(const std::string &agentx)
{
    // The handler just sets the flag, so the shutdown runs from the loop and not inside a signal.
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    ::setenv("MIBS", "", 1);  // no MIB files: numeric OIDs only
    // These three switches keep the host's own net-snmp configuration and saved state out of the
    // results.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    // Role 1 makes this process an AgentX subagent. Role and socket are set before init_agent and
    // init_snmp, which act on them.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 1);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_X_SOCKET, agentx.c_str());
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_STDERR, LOG_WARNING);
    init_agent("mibtabletest");
    vqxHostMibHealthStatusArray[14] = 3;
    // This is a forked child, so a failure ends it with an exit code instead of a test assertion.
    // The parent notices through SetUp, whose polling then gets no answer.
    if (kesta::register_table(kReload) != 0 || kesta::register_table(kKeep) != 0 ||
        kesta::register_scalar_group(kRevGroup, testRev_handler) != 0)
        _exit(3);
    // A second registration of a served table fails cleanly: it is
    // refused, what it built is freed once, and the first one still serves.
    if (kesta::register_table(kReload) != -1)
        _exit(4);
    // The status check finds the served table's cache, not a leftover of
    // the refused registration.
    std::time_t next_check = 0;
    // The callback uses the number of rows as the status, so a container with three rows reports
    // 3.
    kesta::check_table_status(next_check, 60, kReloadOid, OID_LENGTH(kReloadOid),
                              [](netsnmp_container *c) { return static_cast<int>(CONTAINER_SIZE(c)); });
    init_snmp("mibtabletest");
    while (!g_stop)
        agent_check_and_process(1);
    snmp_shutdown("mibtabletest");
    _exit(0);
}

// Returns the child's pid, or -1 when the fork fails. A program that cannot be started still
// yields a valid pid; its child ends with 127.
pid_t spawn(const std::vector<std::string> &argv)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        // The pointers borrow the strings in argv, which stay alive in the child until exec
        // replaces it.
        std::vector<char *> a;
        for (const std::string &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        ::execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

// Waits until the child is reaped, then resets the pid so that a second call does nothing. The
// check for a positive pid matters: kill with -1 would signal every process the user may reach.
void stop(pid_t &pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int st = 0;
        ::waitpid(pid, &st, 0);
        pid = -1;
    }
}

int free_udp_port()
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed port asks the kernel to choose a free one, which getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Gives each test its own directory, port, snmpd and subagent. The subagent is forked anew from
// the test process, so its caches and load counter start afresh.
class MibTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char dir[] = "/tmp/kesta-mibtable-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        g_source = dir_ + "/rows.txt";
        write_rows("9 nine\n3 three\n7 seven\n");
        port_ = free_udp_port();
        std::string agentx = "unix:" + dir_ + "/agentx";
        std::ofstream(dir_ + "/snmpd.conf")
            << "agentaddress udp:127.0.0.1:" << port_ << "\n"
            << "master agentx\nagentXSocket " << agentx << "\n"
            << "rocommunity public 127.0.0.1\n";
        // With -f snmpd stays in the foreground, so the pid from spawn remains the one to stop. -C
        // and -c limit it to the file written above, and the leading minus leaves the listed
        // modules out.
        snmpd_ = spawn({"snmpd", "-f", "-C", "-c", dir_ + "/snmpd.conf", "-Ln", "-I",
                        "-ifTable,hrSWRunTable", "-p", dir_ + "/snmpd.pid", "-M", "/dev/null",
                        "-m", ""});
        // Waits up to 5 seconds (100 times 50 ms) for the master's socket, which the subagent
        // connects to. If it never appears, the polling further down reports the failure.
        for (int i = 0; i < 100 && ::access((dir_ + "/agentx").c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0)
            run_subagent(agentx);
        for (int i = 0; i < 100; ++i) {
            // Asks for the revision group because it is registered after both tables. Timeouts and
            // "No Such Object" replies lack the word INTEGER, so they lead to another try.
            if (snmp("snmpget", "1.3.6.1.4.1.99999.3.1.1.0").find("INTEGER") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "test agent did not answer";
    }
    void TearDown() override
    {
        // The subagent goes first, while its master is still there to close the session with.
        // GoogleTest also calls this after a failed SetUp, where a pid may still be -1.
        stop(pid_);
        stop(snmpd_);
        std::filesystem::remove_all(dir_);
    }

    void write_rows(const std::string &rows)
    {
        // The temporary stream closes at the end of the statement, so the rows are on file before
        // the next query.
        std::ofstream(g_source, std::ios::trunc) << rows;
    }

    // One of the net-snmp tools against the test agent, numeric output.
    std::string snmp(const char *tool, const std::string &oid) const
    {
        kesta::CommandOptions o;
        // Well above the tool's own limit: -t 2 with -r 1 gives up on an unanswered request after
        // two tries, about 4 seconds.
        o.timeout_ms = 20000;
        // The tools print timeouts and errors to stderr; merged, they appear in the compared text.
        o.merge_stderr = true;
        return kesta::run_command({tool, "-v2c", "-c", "public", "-r", "1", "-t", "2", "-On",
                                   "-m", "", "udp:127.0.0.1:" + std::to_string(port_), oid},
                                  o)
            .out;
    }

    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    pid_t snmpd_ = -1;
};

TEST_F(MibTableTest, GetNextAndWalkOrder)
{
    // The file lists 9, 3, 7, so getting row 3 first shows the sorting by index.
    EXPECT_EQ(snmp("snmpgetnext", "1.3.6.1.4.1.99999.1.1"),
              ".1.3.6.1.4.1.99999.1.1.1.1.3 = INTEGER: 3\n");
    // A walk goes column by column, and by row within a column. Comparing the whole output also
    // shows that nothing follows the last cell.
    EXPECT_EQ(snmp("snmpwalk", "1.3.6.1.4.1.99999.1.1"),
              ".1.3.6.1.4.1.99999.1.1.1.1.3 = INTEGER: 3\n"
              ".1.3.6.1.4.1.99999.1.1.1.1.7 = INTEGER: 7\n"
              ".1.3.6.1.4.1.99999.1.1.1.1.9 = INTEGER: 9\n"
              ".1.3.6.1.4.1.99999.1.1.1.2.3 = STRING: \"three\"\n"
              ".1.3.6.1.4.1.99999.1.1.1.2.7 = STRING: \"seven\"\n"
              ".1.3.6.1.4.1.99999.1.1.1.2.9 = STRING: \"nine\"\n"
              ".1.3.6.1.4.1.99999.1.1.1.3.3 = Gauge32: 2\n"
              ".1.3.6.1.4.1.99999.1.1.1.3.7 = Gauge32: 2\n"
              ".1.3.6.1.4.1.99999.1.1.1.3.9 = Gauge32: 2\n"
              ".1.3.6.1.4.1.99999.1.1.1.4.3 = IpAddress: 192.0.2.3\n"
              ".1.3.6.1.4.1.99999.1.1.1.4.7 = IpAddress: 192.0.2.7\n"
              ".1.3.6.1.4.1.99999.1.1.1.4.9 = IpAddress: 192.0.2.9\n");
}

TEST_F(MibTableTest, ColumnsOutsideTheRangeAreNoSuchObject)
{
    // Columns 0 and 5 lie just outside 1 to 4, while rows 3 and 9 exist, so the column is what is
    // refused.
    for (const char *o : {"1.3.6.1.4.1.99999.1.1.1.0.3", "1.3.6.1.4.1.99999.1.1.1.5.3",
                          "1.3.6.1.4.1.99999.2.1.1.5.9"})
        EXPECT_NE(snmp("snmpget", o).find("No Such Object"), std::string::npos) << o;
    // The reverse case: column 2 is valid but row 4 is missing, which SNMP reports as an instance
    // error.
    EXPECT_NE(snmp("snmpget", "1.3.6.1.4.1.99999.1.1.1.2.4").find("No Such Instance"),
              std::string::npos);
}

TEST_F(MibTableTest, ReloadsOncePerTimeoutAndFlagSetsTreatVanishedRowsDifferently)
{
    const std::string name7 = "1.3.6.1.4.1.99999.1.1.1.2.7";
    const std::string keep7 = "1.3.6.1.4.1.99999.2.1.1.2.7";
    const std::string gen3 = "1.3.6.1.4.1.99999.1.1.1.3.3";
    // Keeps the whole output line, so the test need not know which load number it holds.
    std::string first = snmp("snmpget", gen3);
    // Drops row 7 and renames row 3 in one write, so a single reload shows both effects.
    write_rows("9 nine\n3 drei\n");
    // Within the timeout: no reload, the same values.
    EXPECT_EQ(snmp("snmpget", gen3), first);
    EXPECT_NE(snmp("snmpget", name7).find("\"seven\""), std::string::npos);

    // 2 * 1000 + 700 gives 2700 ms, which leaves a margin past the 2-second timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTimeout * 1000 + 700));
    // Flags 1 rebuild the table: row 7 is gone, row 3 has its new name.
    EXPECT_NE(snmp("snmpget", name7).find("No Such Instance"), std::string::npos);
    EXPECT_NE(snmp("snmpget", "1.3.6.1.4.1.99999.1.1.1.2.3").find("\"drei\""), std::string::npos);
    EXPECT_NE(snmp("snmpget", gen3), first);
    // Flags 31 keep the vanished row with its last values.
    EXPECT_NE(snmp("snmpget", keep7).find("\"seven\""), std::string::npos);
    // Keeping rows does not freeze them: the loader finds row 3 by its index and overwrites the
    // name.
    EXPECT_NE(snmp("snmpget", "1.3.6.1.4.1.99999.2.1.1.2.3").find("\"drei\""), std::string::npos);
}

TEST_F(MibTableTest, RevisionGroupAnswersRevisionAndHealthByte)
{
    EXPECT_EQ(snmp("snmpwalk", "1.3.6.1.4.1.99999.3.1"),
              ".1.3.6.1.4.1.99999.3.1.1.0 = INTEGER: 1\n"
              ".1.3.6.1.4.1.99999.3.1.2.0 = INTEGER: 45\n"
              ".1.3.6.1.4.1.99999.3.1.3.0 = INTEGER: 3\n");
    // Object 4 is one past the group's last object, so it is refused like an unknown column.
    EXPECT_NE(snmp("snmpget", "1.3.6.1.4.1.99999.3.1.4.0").find("No Such Object"),
              std::string::npos);
}

TEST(EnterpriseTrap, CommonShapeAndConditionFlags)
{
    const oid col[] = {1, 3, 6, 1, 4, 1, 232, 14, 2, 4, 1, 1, 9};
    // In these pairs the flags are four times the condition: 2 gives 8, 3 gives 12 and 4 gives 16.
    for (auto [cond, flags] : {std::pair{2, 8}, {3, 12}, {4, 16}}) {
        kesta::EnterpriseTrap t(cond);
        t.add(col, OID_LENGTH(col), {2, 5}, kesta::ColumnValue::Integer(cond));
        const netsnmp_variable_list *v = t.varbinds();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(snmp_oid_compare(v->name, v->name_length, kesta::kSysNameOid,
                                   OID_LENGTH(kesta::kSysNameOid)),
                  0);
        // The type alone is checked, as the system name depends on the host.
        EXPECT_EQ(v->type, ASN_OCTET_STR);
        v = v->next_variable;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(snmp_oid_compare(v->name, v->name_length, kesta::kTrapFlagsOid,
                                   OID_LENGTH(kesta::kTrapFlagsOid)),
                  0);
        EXPECT_EQ(v->type, ASN_INTEGER);
        EXPECT_EQ(*v->val.integer, flags);
        v = v->next_variable;
        ASSERT_NE(v, nullptr);
        // The column oid followed by the row index {2, 5}, which add joins into one name.
        const oid want[] = {1, 3, 6, 1, 4, 1, 232, 14, 2, 4, 1, 1, 9, 2, 5};
        EXPECT_EQ(snmp_oid_compare(v->name, v->name_length, want, OID_LENGTH(want)), 0);
        EXPECT_EQ(*v->val.integer, cond);
        // The added value ends the list, so the trap holds three varbinds: system name, flags and
        // this one.
        EXPECT_EQ(v->next_variable, nullptr);
    }
}

TEST(SetOctets, CutsToTheBufferAndSetsTheLength)
{
    char buf[6];
    // A wrong start value shows that the length is written by the call.
    size_t len = 99;
    kesta::set_octets(buf, len, "94:18:82:01:02:03");
    EXPECT_EQ(len, 6u);
    // The 17 characters are cut to the 6 that fit and leave no room for a terminator, so the text
    // is built from the length.
    EXPECT_EQ(std::string(buf, len), "94:18:");
    kesta::set_octets(buf, len, "ab");
    EXPECT_EQ(len, 2u);
    // Two characters leave room in the buffer, and here the text can be read as a C string.
    EXPECT_STREQ(buf, "ab");
    char text[4];
    // Unlike set_octets, this reserves a byte for the terminator: four bytes hold "abc".
    kesta::set_text(text, "abcdef");
    EXPECT_STREQ(text, "abc");
}

}  // namespace
