// The feeder's records from the collector's files, the lists the collector
// makes for it, and the status check, against the simulated processor.
#include "bb_test_util.h"

#include "kesta_dc.h"
#include "pci.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using bbtest::SimHost;

namespace {

// A usage sample as the collector writes it.
std::string usage_sample(int cpus, int kernel = 1120, int nonkernel = 20877, int cos = 0,
                         int listed_lines = -1)
{
    // By default the sample lists as many processors as its cpus line claims. A different
    // listed_lines makes the two disagree, such as a claim of 5000 with 10 lines.
    if (listed_lines < 0)
        listed_lines = cpus;
    std::string s = "cartels 6\r\nworlds 11\r\nloadavg1 5\r\nloadavg5 250\r\nloadavg15 150\r\n"
                    "totalMBytes 65439\r\nfreeMBytes 43442\r\n";
    s += "kernelMBytes " + std::to_string(kernel) + "\r\n";
    s += "nonKernelMBytes " + std::to_string(nonkernel) + "\r\n";
    s += "cosMBytes " + std::to_string(cos) + "\r\nkrsvdMBytes 2934\r\nkursvdMBytes 59105\r\n";
    s += "cpus " + std::to_string(cpus) + "\r\n";
    // Used values start at 100 and utilisation values at 200, so each number in a record tells
    // which field and which processor it came from: 203 is cpuUtil3.
    for (int i = 0; i < listed_lines; ++i)
        s += "cpuUsed" + std::to_string(i) + " " + std::to_string(100 + i) + "\r\n";
    s += "cpus " + std::to_string(cpus) + "\r\n";
    for (int i = 0; i < listed_lines; ++i)
        s += "cpuUtil" + std::to_string(i) + " " + std::to_string(200 + i) + "\r\n";
    s += "cores 0\r\n";
    return s;
}

// Reads n bytes of the record's hex text, from byte offset `byte`, as a little-endian number. The
// loop goes from the last byte to the first: "4a01" gives 0x01, then 0x01 << 8 | 0x4a = 330. Text
// that is too short makes substr or stoul throw, which fails the test.
uint64_t le(const std::string &hex, std::size_t byte, std::size_t n)
{
    uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;)
        v = v << 8 | std::stoul(hex.substr(2 * (byte + i), 2), nullptr, 16);
    return v;
}

// The host's package database holds these n packages only.
void write_vibs(kesta::testing::FixtureHost &h, int n)
{
    // The old entries go first, so packages of the fixture are not counted, and the table is read
    // again afterwards. A caller releases it with deinit_sw_installed_table(). n may be 9 at most,
    // as the day is built from a 0 and one digit.
    std::filesystem::remove_all(h.at("/var/db/esximg/vibs"));
    for (int i = 0; i < n; ++i)
        h.write("/var/db/esximg/vibs/v" + std::to_string(i) + ".xml",
                "<vib>\n<name>pkg" + std::to_string(i) + "</name><version>1." + std::to_string(i) +
                    "</version><vendor>VMW</vendor>\n<installdate>2017-01-0" + std::to_string(i + 1) +
                    "</installdate>\n</vib>\n");
    init_sw_installed_table();
}

TEST(BbFeeder, UsageRecordsFromTheSample)
{
    SimHost s("");
    s.host().write(bbUsage_file, usage_sample(4, 100, 200, 30));
    s.host().write(BBdone_file, "");
    BB_LOG_DYNAMIC();
    EXPECT_FALSE(s.host().exists(bbUsage_file));
    EXPECT_FALSE(s.host().exists(BBdone_file));

    auto os = s.logged(11);
    ASSERT_EQ(os.size(), 1u);
    std::string d = os[0].raw("data");
    EXPECT_EQ(le(d, 0, 4), 6u);
    EXPECT_EQ(le(d, 4, 4), 11u);
    EXPECT_EQ(le(d, 8, 4), 5u);
    EXPECT_EQ(le(d, 12, 4), 250u);
    EXPECT_EQ(le(d, 16, 4), 150u);
    auto mem = s.logged(12);
    ASSERT_EQ(mem.size(), 1u);
    d = mem[0].raw("data");
    EXPECT_EQ(le(d, 0, 8), 330u);  // kernel + non-kernel + console
    EXPECT_EQ(le(d, 8, 8), 43442u);
    EXPECT_EQ(le(d, 16, 8), 100u);
    EXPECT_EQ(le(d, 24, 8), 200u);
    auto cpu = s.logged(13);
    ASSERT_EQ(cpu.size(), 1u);
    // Each processor takes 8 bytes, the used value first and the utilisation second: 4 * 8 = 32.
    // Processor 3 therefore starts at byte 24 with 103 and 203.
    EXPECT_EQ(cpu[0].num("size"), 32);
    EXPECT_EQ(cpu[0].num("subtype"), 7);
    d = cpu[0].raw("data");
    EXPECT_EQ(le(d, 0, 4), 100u);
    EXPECT_EQ(le(d, 4, 4), 200u);
    EXPECT_EQ(le(d, 24, 4), 103u);
    EXPECT_EQ(le(d, 28, 4), 203u);

    // Not due again before a minute has passed.
    BB_LOG_DYNAMIC();
    EXPECT_EQ(s.logged(11).size(), 1u);
}

TEST(BbFeeder, CpuCountsOutOfRange)
{
    const struct {
        int cpus;
        int lines;
        // What totalCPUs must hold afterwards: zero and negative counts become 0, and counts above
        // the arrays' 1024 entries are cut to 1024.
        int held;
        bool record;
    } cases[] = {
        {0, 0, 0, false},
        {-3, 0, 0, false},
        {5000, 10, 1024, false},  // held to the arrays; too large for one record
        {120, 120, 120, true},    // 960 bytes: the largest that fits
    };
    for (const auto &c : cases) {
        SimHost s("");
        s.host().write(bbUsage_file, usage_sample(c.cpus, 1, 1, 1, c.lines));
        s.host().write(BBdone_file, "");
        BB_LOG_DYNAMIC();
        EXPECT_EQ(totalCPUs, c.held) << c.cpus;
        EXPECT_EQ(s.logged(13).size(), c.record ? 1u : 0u) << c.cpus;
        // A processor count that cannot be used costs only the processor record; the load record
        // is still sent.
        EXPECT_EQ(s.logged(11).size(), 1u);
    }
}

TEST(BbFeeder, SampleOfAnotherOwnerIsIgnored)
{
    SimHost s("");
    s.host().write(bbUsage_file, usage_sample(2));
    ASSERT_EQ(::chown(s.host().at(bbUsage_file).c_str(), 4242, 4242), 0);
    s.host().write(BBdone_file, "");
    // The sample says 5, so 77 still being there afterwards shows that no value was taken from it.
    loadAvg1 = 77;
    EXPECT_EQ(get_usage_data(), 0);
    EXPECT_EQ(loadAvg1, 77);
    EXPECT_FALSE(s.host().exists(BBdone_file));
}

// Frees a writer stuck in open() on the FIFO at `path` when the call under
// test has not come back after some seconds (by opening the reading end),
// so that a feeder that would block fails the test instead of hanging it.
class FifoRescue {
public:
    explicit FifoRescue(std::string path)
        : thread_([this, path = std::move(path)] {
              // Looks every 100 ms, 50 times, so the call under test has about 5 seconds to come
              // back by itself.
              for (int i = 0; i < 50 && !done_; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (done_)
                  return;
              needed_ = true;
              // Opening the reading end lets a writer blocked in open() go on. O_NONBLOCK makes
              // this open return without a writer and keeps the reads below from blocking, so the
              // loop keeps seeing done_ and finish() can join.
              int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              char buf[4096];
              // Keeps emptying the pipe until the call is over; a full pipe would stop the writer
              // again, this time in write().
              while (!done_) {
                  if (fd >= 0 && ::read(fd, buf, sizeof buf) <= 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    // A std::thread destroyed while joinable ends the program, so the thread is joined here too
    // when a test leaves early.
    ~FifoRescue() { finish(); }
    // Whether the call had to be freed.
    bool finish()
    {
        done_ = true;
        // finish() runs a second time from the destructor, when the thread is already joined.
        // needed_ is read after the join, when the thread can no longer change it.
        if (thread_.joinable())
            thread_.join();
        return needed_;
    }

private:
    // Declared before thread_ because members are initialised in this order: the thread reads the
    // flags as soon as it starts.
    std::atomic<bool> done_{false}, needed_{false};
    std::thread thread_;
};

// What another local user puts at the debug log's name while the log is on
// neither stops the records nor is written: the name gets the feeder's own
// file.
TEST(BbFeeder, DebugLogTakesNothingPlantedAtItsName)
{
    SimHost s("");
    const std::string log = s.host().at(dhxDebugLog);
    s.host().write("/etc/kept", "kept\n");
    bb_debug_log = true;
    enum class Plant { fifo, their_file, second_name };
    const struct {
        const char *what;
        Plant plant;
    } cases[] = {{"another user's FIFO", Plant::fifo},
                 {"another user's file", Plant::their_file},
                 {"a second name of a file", Plant::second_name}};
    std::size_t rounds = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log);
        int theirs = -1;
        switch (c.plant) {
        case Plant::fifo:
            ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
            ASSERT_EQ(::chown(log.c_str(), 12345, 12345), 0);
            break;
        case Plant::their_file:
            s.host().write(dhxDebugLog, "theirs\n");
            ASSERT_EQ(::chown(log.c_str(), 12345, 12345), 0);
            // This descriptor stays with the planted file even when the name is given to another
            // one, so its contents can be checked after the pass.
            theirs = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(theirs, 0);
            break;
        case Plant::second_name:
            // A hard link: writing through the log's name would change /etc/kept, which is
            // compared at the end.
            ASSERT_EQ(::link(s.host().at("/etc/kept").c_str(), log.c_str()), 0);
            break;
        }
        s.host().write(bbUsage_file, usage_sample(2));
        s.host().write(BBdone_file, "");
        // Makes the refresh due at once; otherwise the second and third case would fall within the
        // minute of the one before and log nothing.
        timeToRefresh = 0;
        FifoRescue rescue(log);
        BB_LOG_DYNAMIC();
        EXPECT_FALSE(rescue.finish()) << "the feeder waited on the FIFO";
        ++rounds;
        EXPECT_EQ(s.logged(11).size(), rounds);
        EXPECT_EQ(s.logged(13).size(), rounds);
        if (theirs >= 0) {
            char buf[64];
            ssize_t n = ::pread(theirs, buf, sizeof buf, 0);
            EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "theirs\n");
            ::close(theirs);
        }

        struct stat st {};
        ASSERT_EQ(::lstat(log.c_str(), &st), 0);
        // Reading the log below would block if the FIFO were still at the name, so the case ends
        // here.
        if (!S_ISREG(st.st_mode)) {
            ADD_FAILURE() << "the planted entry stays at the name";
            continue;
        }
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_nlink, 1u);
        // The log has to begin with this pass's first line, so nothing of the planted file stands
        // before it.
        EXPECT_EQ(s.host().read(dhxDebugLog).rfind("get_usage_data()::Enter\n", 0), 0u);
    }
    EXPECT_EQ(s.host().read("/etc/kept"), "kept\n");
    bb_debug_log = false;
}

TEST(BbFeeder, BootRecordOncePerMarker)
{
    SimHost s("");
    BB_LOG_OS_BOOT();
    EXPECT_EQ(s.logged(1).size(), 1u);
    EXPECT_TRUE(s.host().exists(dhxBootMarker));
    BB_LOG_OS_BOOT();
    EXPECT_EQ(s.logged(1).size(), 1u);
}

TEST(BbFeeder, DriverRecordsAndTheirFlags)
{
    const struct {
        const char *file;  // nullptr: no list
        // A missing list gives 1, like a logged one, while a list that is there but holds no
        // driver gives 0. bb_log_static_data() stops on that 0.
        int result;
        std::vector<long> flags;
    } cases[] = {
        {nullptr, 1, {}},
        {"", 0, {}},
        {"1\r\n", 0, {}},
        {"1\r\nntg3 |  /f | t | v | VMware | 0000:02:00:00\r\n", 1, {3}},
        {"3\r\na | f | t | v | x | \r\nb | f | t | v | x | \r\nc | f | t | v | x | \r\n", 1, {1, 1, 1}},
    };
    for (const auto &c : cases) {
        SimHost s("");
        if (c.file != nullptr)
            s.host().write(bbDriver_file, c.file);
        EXPECT_EQ(BB_LOG_DRIVER(), c.result) << (c.file ? c.file : "none");
        auto r = s.logged(5);
        ASSERT_EQ(r.size(), c.flags.size());
        for (std::size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(le(r[i].raw("data"), 0, 2), static_cast<uint64_t>(c.flags[i]));
        EXPECT_FALSE(s.host().exists(bbDriver_file));
    }
}

TEST(BbFeeder, DriverFieldsKeepTheirBlanksAndComeInRecordOrder)
{
    SimHost s("");
    s.host().write(bbDriver_file, "1\r\nntg3 |  /usr/lib/ntg3 | 2017-01-02 03:04 | 4.1 | VMware | 0000:02:00:00\r\n");
    BB_LOG_DRIVER();
    auto r = s.logged(5);
    ASSERT_EQ(r.size(), 1u);
    // Only the bar separates fields, so the blanks around it stay. The record puts the version
    // before the time stamp, while the list has the time stamp third and the version fourth.
    EXPECT_EQ(r[0].strings(), (std::vector<std::string>{"ntg3 ", "  /usr/lib/ntg3 ", " 4.1 ",
                                                        " 2017-01-02 03:04 ", " VMware ",
                                                        " 0000:02:00:00"}));
}

TEST(BbFeeder, ServiceRecords)
{
    SimHost s("");
    s.host().write(bbService_file,
                   "3\r\nkestad /opt/kesta/bin/kestad 2017-01-02 03:04:05.000000000 +0000\r\n"
                   "hostd hostd 2017-01-03 04:05:06.000000000 +0000\r\n"
                   "sfcb-nrx sfcb-nrx \r\n");
    EXPECT_EQ(BB_LOG_SERVICE(), 1);
    auto r = s.logged(6);
    ASSERT_EQ(r.size(), 3u);
    // The record takes the date and time from the list but drops the zone, and puts N/A between
    // the path and the stamp.
    EXPECT_EQ(r[0].strings(), (std::vector<std::string>{"kestad", "/opt/kesta/bin/kestad", "N/A",
                                                        "2017-01-02 03:04:05.000000000",
                                                        "Corvane Mirelle Enterprise"}));
    EXPECT_EQ(r[1].strings()[4], "VMware");
    EXPECT_EQ(r[1].strings()[3], "2017-01-03 04:05:06.000000000");
    // no time stamp: none, not the previous line's
    auto last = r[2].raw("data");
    EXPECT_NE(last.find("4e2f410000"), std::string::npos);  // "N/A", then an empty stamp
    for (const auto &x : r)
        EXPECT_EQ(le(x.raw("data"), 0, 2), 1u);
}

TEST(BbFeeder, SoftwareFlagsMarkFirstAndLast)
{
    SimHost s("");
    write_vibs(s.host(), 3);
    EXPECT_EQ(BB_LOG_SOFTWARE(), 1);
    auto r = s.logged(7);
    ASSERT_EQ(r.size(), 3u);
    // The value 1 marks the first package and 2 the last, so three packages give 1, 0 and 2.
    EXPECT_EQ(le(r[0].raw("data"), 0, 2), 1u);
    EXPECT_EQ(le(r[1].raw("data"), 0, 2), 0u);
    EXPECT_EQ(le(r[2].raw("data"), 0, 2), 2u);
    EXPECT_EQ(r[0].strings(), (std::vector<std::string>{"VMW", "pkg0", "1.0", "2017-01-01"}));
    deinit_sw_installed_table();
}

TEST(BbFeeder, StaticChainStopsAtTheFirstGroupNotLogged)
{
    SimHost s("default");
    get_hdist_data();
    write_vibs(s.host(), 1);
    s.host().write(KESTAdone_file, "");
    s.host().write(bbService_file, "1\r\nhostd hostd 2017-01-03 04:05:06.0 +0000\r\n");
    s.host().write(bbDriver_file, "1\r\n");  // a count but no driver
    // The groups go out in the order OS information, services, drivers, software. The driver list
    // gives 0, so the chain ends before the software records.
    EXPECT_EQ(bb_log_static_data(), 0);
    EXPECT_TRUE(s.host().exists(bbstatic_file));  // the request for fresh lists
    EXPECT_EQ(s.logged(3).size(), 1u);
    EXPECT_EQ(s.logged(6).size(), 1u);
    EXPECT_TRUE(s.logged(7).empty());

    // Missing lists count as logged.
    EXPECT_EQ(bb_log_static_data(), 1);
    // The first pass consumed both lists, so services and drivers now count as logged and the
    // chain reaches the software. It starts from the top again, which is why the OS information is
    // there twice.
    EXPECT_EQ(s.logged(7).size(), 1u);
    auto os = s.logged(3);
    ASSERT_EQ(os.size(), 2u);
    std::string d = os[0].raw("data");
    EXPECT_EQ(le(d, 0, 1), 5u);
    EXPECT_EQ(le(d, 1, 1), 5u);
    EXPECT_EQ(le(d, 2, 2), 64u);
    EXPECT_EQ(le(d, 4, 2), 6u);
    EXPECT_EQ(le(d, 6, 2), 5u);
    EXPECT_EQ(os[0].strings().size(), 2u);
    deinit_sw_installed_table();
}

TEST(BbFeeder, StatusCheckResendsAfterAClearOrAReset)
{
    SimHost s("default");
    get_hdist_data();
    write_vibs(s.host(), 1);
    // Logging a first record sets up the session, which also sends the descriptors; their count is
    // the unit for the checks below.
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));
    std::size_t descs = s.records("descriptor").size();

    s.host().write(KESTAdone_file, "");
    bb_check_dhx_status();  // nothing happened: nothing re-sent
    EXPECT_TRUE(s.logged(3).empty());
    EXPECT_EQ(s.records("status").size(), 1u);
    bb_check_dhx_status();  // not again within the minute
    EXPECT_EQ(s.records("status").size(), 1u);

    s.ctl("dhx cleared");
    timeToPollDHXstatus = 0;
    bb_check_dhx_status();
    EXPECT_EQ(s.logged(3).size(), 1u);
    EXPECT_EQ(s.records("descriptor").size(), 2 * descs);
    EXPECT_FALSE(s.host().exists(KESTAdone_file));

    // A channel failure notes a reset; it is cleared once all is re-sent.
    s.host().write(KESTAdone_file, "");
    // A reply code other than 0 makes bb_write_read() run close_bb(1), which forgets the handles
    // and notes a reset, so the same check registers and sends everything again.
    s.ctl("dhx fail status 3");
    timeToPollDHXstatus = 0;
    bb_check_dhx_status();
    EXPECT_EQ(Lumo_reset, 0);
    EXPECT_EQ(s.logged(3).size(), 2u);
    EXPECT_EQ(s.records("descriptor").size(), 3 * descs);
    deinit_sw_installed_table();
}

TEST(BbFeeder, ResetDuringTheResendIsKeptForTheNextCheck)
{
    SimHost s("default");
    get_hdist_data();
    write_vibs(s.host(), 2);
    ASSERT_TRUE(LogRecord(BB_CODE_KESTA_OS_BOOT, nullptr, 0, nullptr));

    // A reset was seen; while the records go out again the processor
    // refuses the first software record (the OS information goes first).
    Lumo_reset = 1;
    s.host().write(KESTAdone_file, "");
    // One log request passes and the next is refused with code 5.
    s.ctl("dhx fail log 5 1 1");
    bb_check_dhx_status();
    auto sw = s.logged(7);
    // Both packages were tried: the refusal of pkg0 does not end the list, and pkg1 goes out over
    // a reopened channel.
    ASSERT_EQ(sw.size(), 2u);
    EXPECT_EQ(sw[0].num("rc"), 5);
    EXPECT_EQ(sw[1].num("rc"), 0);
    // The refusal itself ran the reset hook. Clearing the flag at the end of the pass would lose
    // that, and pkg0 would stay unsent.
    EXPECT_EQ(Lumo_reset, 1) << "the reset of this pass was forgotten with pkg0's record";

    s.host().write(KESTAdone_file, "");
    timeToPollDHXstatus = 0;
    bb_check_dhx_status();
    sw = s.logged(7);
    ASSERT_EQ(sw.size(), 4u);
    EXPECT_EQ(sw[2].num("rc"), 0);
    EXPECT_EQ(sw[2].strings()[1], "pkg0");
    EXPECT_EQ(Lumo_reset, 0);
    deinit_sw_installed_table();
}

// ---- the collector's side ----

TEST(BbLists, DriverListFromModuleListings)
{
    kesta::testing::FixtureHost h("default");
    h.write("/tmp/.keep", "");
    // A name from command output reaches localcli as one argument.
    h.answer("localcli", "system_module_list",
             "Name  Is Loaded\n----  ---------\nntg3 true\nnone true\nx;touch${IFS}pwned true\n");
    // This module's details name no module file, so it gets no line in the list.
    h.answer("localcli", "system_module_get_-m_none", "   Module: none\n   Version: 1\n");
    // In a shell the semicolon would end the command and ${IFS} would stand for a blank, so touch
    // would create a file named pwned.
    h.answer("localcli", "system_module_get_-m_x;touch${IFS}pwned",
             "   Module File: /usr/lib/vmware/vmkmod/ntg3\n   Version: 9\n");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    timespec t[2] = {{1483326245, 7}, {1483326245, 7}};  // 2017-01-02 03:04:05
    ASSERT_EQ(::utimensat(AT_FDCWD, h.at("/usr/lib/vmware/vmkmod/ntg3").c_str(), t, 0), 0);
    PCIinit();
    BB_GET_DRIVER_DATA();
    PCI_deInit();
    // The leading count is 3 although two lines follow: the module called none is counted but has
    // no file to list. The oddly named one has no PCI device, so its last field is empty.
    std::string got = h.read(bbDriver_file);
    // Header and column rule skipped: ntg3, none and the odd name remain.
    EXPECT_EQ(got,
              "3\r\n"
              "ntg3 |  /usr/lib/vmware/vmkmod/ntg3 | 2017-01-02 03:04:05.000000007 +0000 |  "
              "4.1.3.0-1vmw.650.1.26.5969303 | VMware | 0000:02:00:00 0000:02:00:01 0000:02:00:02 "
              "0000:02:00:03\r\n"
              "x;touch${IFS}pwned |  /usr/lib/vmware/vmkmod/ntg3 | 2017-01-02 03:04:05.000000007 +0000 "
              "|  9 | VMware | \r\n")
        << got;
    EXPECT_FALSE(h.exists("/pwned"));
    for (const auto &e : std::filesystem::directory_iterator(h.at("/tmp")))
        EXPECT_EQ(e.path().filename().string().rfind("bb", 0), std::string::npos) << e.path();
}

TEST(BbLists, ServiceListFromTheProcessListing)
{
    kesta::testing::FixtureHost h("default");
    h.write("/tmp/.keep", "");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    timespec t[2] = {{1483326245, 0}, {1483326245, 0}};
    // hostd and vobd are listed by bare name, yet their stamps come from /etc/init.d/hostd and
    // /sbin/vobd.
    for (const char *f : {"/etc/init.d/hostd", "/sbin/vobd", "/opt/kesta/bin/kestad",
                          "/usr/lib/vmware/vmsyslog/bin/vmsyslogd"})
        ASSERT_EQ(::utimensat(AT_FDCWD, h.at(f).c_str(), t, 0), 0) << f;
    isVMwareClassic = 0;
    isVMwareESXi_5 = 4;
    // The time-stamp look-ups of sfcb-nrx find no file: stat's complaints
    // are discarded with the listing's own standard error.
    h.write("/fixture/cmd/ps/-Ccu.err", "ps: noise\n");
    ::testing::internal::CaptureStderr();
    BB_GET_SERVICE_DATA();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::string stamp = "2017-01-02 03:04:05.000000000 +0000";
    EXPECT_EQ(h.read(bbService_file), "5\r\n"
                                      "vmsyslogd /usr/lib/vmware/vmsyslog/bin/vmsyslogd " + stamp + "\r\n"
                                      "hostd hostd " + stamp + "\r\n"
                                      "vobd vobd " + stamp + "\r\n"
                                      "kestad /opt/kesta/bin/kestad " + stamp + "\r\n"
                                      "sfcb-nrx sfcb-nrx \r\n");
    isVMwareESXi_5 = 0;
}

// A list whose listing failed or was cut off is no list: the request is
// answered with the last list that read well, never with an empty one that
// would tell the management processor the host has no drivers or services.
TEST(BbLists, FailingListingsAnswerWithTheLastGoodList)
{
    kesta::testing::FixtureHost h("default");
    isVMwareClassic = 0;
    isVMwareESXi_5 = 4;
    struct Case {
        const char *name;
        void (*produce)();
        const char *file;
        const char *answer;  // the listing that goes wrong
    };
    const Case cases[] = {
        {"driver list", BB_GET_DRIVER_DATA, bbDriver_file, "localcli/system_module_list"},
        {"driver list, one module", BB_GET_DRIVER_DATA, bbDriver_file, "localcli/system_module_get_-m_ntg3"},
        {"service list", BB_GET_SERVICE_DATA, bbService_file, "ps/-Ccu"},
    };
    for (const Case &c : cases) {
        for (bool endless : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (endless ? ", endless" : ", exit 1"));
            const std::string answer = h.at(std::string("/fixture/cmd/") + c.answer + ".out");
            const std::string rc = h.at(std::string("/fixture/cmd/") + c.answer + ".rc");
            PCIinit();
            c.produce();
            const std::string good = h.read(c.file);
            // The comparison below would prove nothing if the first list were already empty.
            ASSERT_NE(good.rfind("0\r\n", 0), 0u) << good;
            std::filesystem::remove(h.at(c.file));  // taken by the feeder

            std::filesystem::rename(answer, answer + ".away");
            // /dev/zero never reaches an end or a newline, so the reader has to stop by a limit of
            // its own.
            if (endless)
                std::filesystem::create_symlink("/dev/zero", answer);
            else
                h.write(std::string("/fixture/cmd/") + c.answer + ".rc", "1\n");
            c.produce();
            PCI_deInit();
            EXPECT_EQ(h.read(c.file), good);
            // One of these two files is absent in each round; remove() then just returns false.
            // The renamed answer goes back so that the next round starts from a working listing.
            std::filesystem::remove(answer);
            std::filesystem::remove(rc);
            std::filesystem::rename(answer + ".away", answer);
        }
    }
    isVMwareESXi_5 = 0;
}

TEST(BbLists, TimeStampsAndTrim)
{
    kesta::testing::FixtureHost h("");
    // An empty, null or unknown path gives an empty stamp, which is how the service list gets a
    // line without one.
    EXPECT_EQ(fileTimeStamp(""), "");
    EXPECT_EQ(fileTimeStamp(nullptr), "");
    EXPECT_EQ(fileTimeStamp("/no/such/file"), "");
    // Only the ends are stripped; the blank inside stays, and text of blanks alone becomes empty.
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim(" \r\n"), "");
}

}  // namespace
