#include "kesta_dc.h"

#include "kesta_globals.h"

#include "ending_agent.h"
#include "fixture_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {

// One collector second is 10 ms here.
const int kScaled = ::setenv("KESTA_TIME_SCALE", "100", 1);

using kesta::testing::FixtureHost;
namespace fs = std::filesystem;

// The schedule's passes take no time unless a test says otherwise.
std::time_t frozen_clock()
{
    return 0;
}
int tick(std::time_t now)
{
    return kesta_dc_tick(now, frozen_clock);
}

int g_ide_calls = 0;
int g_ide_arg = -1;
int g_bb_calls = 0;

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)kScaled;
        kesta_running = 1;
        isVMwareESXi_5 = 4;
        isVMwareClassic = 0;
        ESXi60U0WA = 0;
        g_ide_calls = 0;
        g_ide_arg = -1;
        g_bb_calls = 0;
        kesta_dc_producers p;
        p.ide = [](int wa) {
            ++g_ide_calls;
            g_ide_arg = wa;
            kesta::touch_marker(IDEdone);
        };
        p.bb_driver = [] { ++g_bb_calls; };
        p.bb_service = [] { ++g_bb_calls; };
        kesta_dc_set_producers(p);
    }

    FixtureHost host;
};

TEST_F(CollectorTest, StartupProducesEverySourceOncePerTickInPriorityOrder)
{
    const std::time_t t0 = 1000000;
    kesta_dc_reset_schedule(t0);
    get_usage();  // the one-shot sample; its marker stays unconsumed
    ASSERT_TRUE(host.exists(BBdone));

    struct Step {
        int tick;
        int source;
        const char *marker;  // created by this tick, null when none
    };
    const Step steps[] = {
        // Usage's marker is still there: postponed 10 s, which costs no
        // tick, so NIC is produced in the same one.
        {1, 3, NICdone},  {2, 4, FCdone},   {3, 5, SASdone},   {4, 6, IDEdone},
        {5, 7, ENTdone},  {6, 8, HFSYSdone}, {7, 9, HCSWdone}, {8, 10, HHSWdone},
        {9, 11, nullptr},  // static-data request: no request file
        {10, 0, nullptr},
        {11, 2, nullptr},  // usage again, 10 s after it was postponed
        {12, 0, nullptr},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(tick(t0 + s.tick), s.source) << "tick " << s.tick;
        if (s.marker) {
            EXPECT_TRUE(host.exists(s.marker)) << s.marker;
        }
    }
    EXPECT_EQ(g_ide_calls, 1);
    EXPECT_EQ(g_ide_arg, 0);

    // Every data file of the sources above is there.
    for (const char *f : {vswFile, ipFile, ipv4File, ipv6File, routeFile, niclist, fcFile,
                          sasFile, sas2File, entFile, hostFsysFile, hostSwrunFile, hrSwrunFile})
        EXPECT_TRUE(kesta::work_file_trusted(f)) << f;
    EXPECT_EQ(host.read(fcFile).find("vmhba0"), std::string::npos);
    EXPECT_NE(host.read(fcFile).find("vmhba2    qlnativefc"), std::string::npos);
    EXPECT_NE(host.read(sas2File).find("vmhba4    mpt3sas"), std::string::npos);
    EXPECT_EQ(host.read(routeFile), host.read("/fixture/cmd/localcli/network_ip_route_ipv4_list.out"));
    EXPECT_NE(host.read(entFile).find("IPv4 : [{'Address': u'192.0.2.21'"), std::string::npos);
    EXPECT_NE(host.read(entFile).find("VersionGet:"), std::string::npos);

}

const char *const kPeriodicMarkers[] = {USBdone,   BBdone,    NICdone,  FCdone,  SASdone,
                                        IDEdone,   ENTdone,   HFSYSdone, HCSWdone, HHSWdone};

// Ticks once a second over [from, to] with every periodic marker consumed
// before each tick, as busy consumers would; returns the ticks at which
// `source` was handled.
std::vector<std::time_t> run_consumed(const FixtureHost &host, std::time_t from, std::time_t to,
                                      int source)
{
    std::vector<std::time_t> at;
    for (std::time_t t = from; t <= to; ++t) {
        for (const char *m : kPeriodicMarkers)
            fs::remove(host.at(m));
        if (tick(t) == source)
            at.push_back(t);
    }
    return at;
}

TEST_F(CollectorTest, UsbLogWaits120SecondsThenEveryPeriod)
{
    const std::time_t t0 = 2000;
    kesta_dc_reset_schedule(t0);
    host.write(usbdevname, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1");
    EXPECT_EQ(run_consumed(host, t0, t0 + 250, 1),
              (std::vector<std::time_t>{t0 + 120, t0 + 180, t0 + 240}));
}

TEST_F(CollectorTest, UnconsumedMarkerIsRetriedAfterTheRetryTimeNotThePeriod)
{
    const std::time_t t0 = 5000;
    kesta_dc_reset_schedule(t0);
    host.write(BBdone, "");
    // Usage is postponed to t0 + 10 without costing the tick: NIC runs.
    EXPECT_EQ(tick(t0), 3);
    EXPECT_EQ(tick(t0 + 1), 4);
    for (int t = 2; t < 10; ++t)
        tick(t0 + t);  // SAS .. running software, then static
    fs::remove(host.at(BBdone));
    EXPECT_EQ(tick(t0 + 10), 2);  // produced, next at t0 + 70

    std::string fresh = host.read(niclist);
    host.write(niclist, "consumer has not read this yet");
    EXPECT_EQ(tick(t0 + 61), 3);  // due, marker present: retry in 5
    EXPECT_EQ(host.read(niclist), "consumer has not read this yet");
    fs::remove(host.at(NICdone));
    EXPECT_NE(tick(t0 + 65), 3) << "NIC not due before the retry";
    EXPECT_EQ(tick(t0 + 66), 3);
    EXPECT_EQ(host.read(niclist), fresh);
}

TEST_F(CollectorTest, StaticDataOnlyOnRequestAndOnlyWhenThePreviousSetWasTaken)
{
    const std::time_t t0 = 7000;
    kesta_dc_reset_schedule(t0);
    run_consumed(host, t0, t0 + 130, 0);
    EXPECT_EQ(g_bb_calls, 0);
    EXPECT_FALSE(host.exists(KESTAdone));

    host.write(bbstr, "");
    host.write(KESTAdone, "");  // the feeder has not taken the last set
    run_consumed(host, t0 + 131, t0 + 260, 0);
    EXPECT_EQ(g_bb_calls, 0);
    EXPECT_TRUE(host.exists(bbstr));

    fs::remove(host.at(KESTAdone));
    std::time_t t = t0 + 261;
    while (g_bb_calls == 0 && t < t0 + 400)
        run_consumed(host, t, t, 0), ++t;
    EXPECT_LE(t - (t0 + 261), 60);
    EXPECT_EQ(g_bb_calls, 2);
    EXPECT_TRUE(host.exists(KESTAdone));
    EXPECT_FALSE(host.exists(bbstr));
}

// A host nobody polls: no marker is ever taken, so every source keeps
// coming due on its short retry. The static-data request, last in
// priority, must still get its turn.
TEST_F(CollectorTest, UnconsumedSourcesDoNotStarveTheStaticRequest)
{
    const std::time_t t0 = 9000;
    kesta_dc_reset_schedule(t0);
    for (std::time_t t = t0; t < t0 + 15; ++t)
        tick(t);  // every source produced once; markers stay
    const int before = g_bb_calls;
    host.write(bbstr, "");
    for (std::time_t t = t0 + 15; t < t0 + 200; ++t)
        tick(t);
    EXPECT_GT(g_bb_calls, before);
}

TEST_F(CollectorTest, UsageSampleAndMemoryFileFromEsxtopAndPs)
{
    get_usage();
    std::string u = host.read(bbUsageFile);
    std::string expect_head =
        "cartels 6\r\nworlds 11\r\nloadavg1 5\r\nloadavg5 250\r\nloadavg15 150\r\n"
        "totalMBytes 65439\r\nfreeMBytes 43442\r\nkernelMBytes 1120\r\n"
        "nonKernelMBytes 20877\r\ncosMBytes 0\r\nkrsvdMBytes 2934\r\nkursvdMBytes 59105\r\n"
        "cpus 8\r\ncpuUsed0 100\r\ncpuUsed1 425\r\n";
    EXPECT_EQ(u.substr(0, expect_head.size()), expect_head);
    EXPECT_NE(u.find("cpuUsed7 2375\r\ncpus 8\r\ncpuUtil0 50\r\n"), std::string::npos);
    EXPECT_NE(u.find("cpuUtil7 1800\r\ncores 8\r\ncoreUtil0 200\r\n"), std::string::npos);
    EXPECT_EQ(u.find("cpuUsed8"), std::string::npos);
    EXPECT_EQ(u.find("cpuUtil8"), std::string::npos);
    EXPECT_TRUE(u.ends_with("coreUtil7 1425\r\n"));
    EXPECT_TRUE(host.exists(BBdone));
    EXPECT_EQ(host.read(hostMemFile), "65439 43442 2934 59105\r\n");

    // The usage file is appended to until the feeder takes it.
    get_usage();
    EXPECT_EQ(host.read(bbUsageFile), u + u);
}

TEST_F(CollectorTest, EsxtopOutputVariants)
{
    struct Case {
        const char *name;
        std::string csv;
        const char *expect;  // a piece of the usage file; null: no sample
    };
    const std::string good = host.read("/fixture/cmd/esxtop/-c_%opt%kesta%esxtoprc_-b_-n_1.out");
    const Case cases[] = {
        {"empty output", "", nullptr},
        {"no line end", "\"a\",\"Cpu Load (1 Minute Avg)\"", nullptr},
        {"line ends without trailing comma",
         "\"t\",\"x\\Cpu Load (5 Minute Avg)\"\n\"now\",\"3.7\"\n", "loadavg5 370\r\n"},
        {"line ends with trailing comma",
         "\"t\",\"x\\Cpu Load (15 Minute Avg)\",\n\"now\",\"0.5\",\n", "loadavg15 50\r\n"},
        {"garbage values", "\"t\",\"Machine MBytes\"\n\"now\",\"abc\"\n", nullptr},
        {"a value missing", "\"t\",\"x\",\"Machine MBytes\"\n\"now\",\"1\"\n", nullptr},
        {"garbage text", "garbage\n", nullptr},
        {"a 1 MB line before the sample", std::string(1 << 20, 'x') + "\n" + good, nullptr},
        {"a NUL byte in the sample", std::string(good).insert(40, 1, '\0'), nullptr},
        {"negative value", "\"t\",\"Machine MBytes\"\n\"now\",\"-3\"\n", "totalMBytes -3\r\n"},
        {"util before processor time", "\"t\",\"% Util Time\",\"% Processor Time\"\n\"n\",\"1\",\"2\"\n",
         "cpus 0\r\ncpus 0\r\ncores 0\r\n"},
    };
    for (const Case &c : cases) {
        host.answer("esxtop", "-c_%opt%kesta%esxtoprc_-b_-n_1", c.csv);
        fs::remove(host.at(bbUsageFile));
        fs::remove(host.at(BBdone));
        fs::remove(host.at(hostMemFile));
        get_usage();
        if (c.expect == nullptr) {
            EXPECT_FALSE(host.exists(bbUsageFile)) << c.name;
            EXPECT_FALSE(host.exists(BBdone)) << c.name;
            EXPECT_FALSE(host.exists(hostMemFile)) << c.name;
        } else {
            EXPECT_NE(host.read(bbUsageFile).find(c.expect), std::string::npos) << c.name;
        }
    }
}

// A failed or cut sample is no sample, whichever of its commands failed:
// no usage record and no memory file come from it.
TEST_F(CollectorTest, UsageSampleOfAFailingCommandIsNoSample)
{
    get_usage();
    const std::string usage = host.read(bbUsageFile);
    fs::remove(host.at(bbUsageFile));
    fs::remove(host.at(BBdone));
    fs::remove(host.at(hostMemFile));
    struct Case {
        const char *command, *key;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"esxtop", "-c_%opt%kesta%esxtoprc_-b_-n_1", 1, ""},
        {"ps", "-C", 1, ""},
        {"ps", "_", 0, ""},
        {"ps", "-C", 0, std::string("garbage\0\n", 9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.key);
        const std::string good = host.read("/fixture/cmd/" + std::string(c.command) + "/" + c.key + ".out");
        host.answer(c.command, c.key, c.output, c.status);
        get_usage();
        EXPECT_FALSE(host.exists(bbUsageFile));
        EXPECT_FALSE(host.exists(BBdone));
        EXPECT_FALSE(host.exists(hostMemFile));
        host.answer(c.command, c.key, good);
        get_usage();
        EXPECT_EQ(host.read(bbUsageFile), usage);
        fs::remove(host.at(bbUsageFile));
        fs::remove(host.at(BBdone));
        fs::remove(host.at(hostMemFile));
    }
}

TEST_F(CollectorTest, MemoryFileWaitsForTheReadersLock)
{
    host.write(vqxhomemstr, "");
    std::thread t([] { get_usage(); });
    // The usage sample is out at once; the memory file waits for the lock.
    for (int i = 0; i < 200 && !host.exists(BBdone); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(host.exists(BBdone));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(host.exists(hostMemFile));
    fs::remove(host.at(vqxhomemstr));
    t.join();
    EXPECT_EQ(host.read(hostMemFile), "65439 43442 2934 59105\r\n");
}

// Every collector command line discards standard error: a host command that
// complains leaves nothing in the agent's error output and nothing of its
// complaint in the work files.
TEST_F(CollectorTest, CommandNoiseOnStandardErrorIsDiscarded)
{
    for (const auto &e : fs::recursive_directory_iterator(host.at("/fixture/cmd")))
        if (e.path().extension() == ".out") {
            fs::path err = e.path();
            err.replace_extension(".err");
            std::ofstream(err) << "noise from " << e.path().filename().string() << "\n";
        }
    host.write(usbdevname, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1\n");

    ::testing::internal::CaptureStderr();
    get_esxi60_update_version();
    get_hdist_data();
    get_usb_dev();
    read_usb_log();
    get_usage();
    get_nic_info();
    get_fc_data();
    get_sas_data();
    get_ent_data();
    get_hfsys_data();
    get_hcswrun_data();
    get_hhswrun_data();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");

    for (const char *f : {hostDistroFile, usbfile1, usbfile3, hostFsysFile, niclist, fcFile,
                          sas2File, entFile, hostSwrunFile})
        EXPECT_EQ(host.read(f).find("noise"), std::string::npos) << f;
    EXPECT_NE(host.read(hostFsysFile).find("datastore1"), std::string::npos);
}

TEST_F(CollectorTest, WorkFilesAndMarkersReplacePlantedLinks)
{
    host.write("/etc/precious", "keep me");
    fs::create_symlink(host.at("/etc/precious"), host.at(hostFsysFile));
    fs::create_symlink(host.at("/etc/precious"), host.at(HFSYSdone));
    fs::create_symlink(host.at("/etc/precious"), host.at(bbUsageFile));
    ::mkfifo(host.at(BBdone).c_str(), 0644);
    get_hfsys_data();
    get_usage();
    EXPECT_EQ(host.read("/etc/precious"), "keep me");
    for (const char *f : {hostFsysFile, HFSYSdone, bbUsageFile, BBdone})
        EXPECT_TRUE(kesta::work_file_trusted(f)) << f;
    EXPECT_NE(host.read(hostFsysFile).find("datastore1"), std::string::npos);
    EXPECT_TRUE(host.read(bbUsageFile).starts_with("cartels 6\r\n"));

    // A hard link under a fixed name is a second name of someone else's
    // file: the usage sample is not appended to it, and it is not read as
    // a work file.
    fs::remove(host.at(bbUsageFile));
    fs::create_hard_link(host.at("/etc/precious"), host.at(bbUsageFile));
    fs::remove(host.at(hostMemFile));
    fs::create_hard_link(host.at("/etc/precious"), host.at(hostMemFile));
    std::string out;
    EXPECT_EQ(kesta::read_work_file(hostMemFile, out), kesta::WorkFile::untrusted);
    fs::remove(host.at(BBdone));
    get_usage();
    EXPECT_EQ(host.read("/etc/precious"), "keep me");
    EXPECT_TRUE(host.read(bbUsageFile).starts_with("cartels 6\r\n"));
}

// The lines of `text` that contain `part`.
int count_lines_with(const std::string &text, const std::string &part)
{
    int n = 0;
    for (std::size_t pos = 0; (pos = text.find(part, pos)) != std::string::npos; pos += part.size())
        ++n;
    return n;
}

// A listing the command runner cut off is a failed read: the source's files
// stay as they were and no marker is made; the source is logged when its
// listings start being cut off and when they come whole again, not at every
// pass. One of each source's commands is made to write without end (its
// answer is /dev/zero) or to hang (a pipe nobody writes to).
TEST_F(CollectorTest, FailedReadsKeepTheLastFilesAndMakeNoMarker)
{
    struct Case {
        const char *source;
        void (*produce)();
        const char *answer;  // the fixture answer that goes wrong
        const char *marker;
        std::vector<const char *> files;
    };
    const Case cases[] = {
        {"file systems", get_hfsys_data, "df/_", HFSYSdone, {hostFsysFile}},
        {"running software", get_hcswrun_data, "localcli/system_process_list", HCSWdone, {hostSwrunFile}},
        {"HOST-RESOURCES running software", get_hhswrun_data, "localcli/system_process_list", HHSWdone,
         {hrSwrunFile}},
        // The last of six listings: none of the five before it is written.
        {"NIC", get_nic_info, "localcli/network_nic_list", NICdone,
         {vswFile, ipFile, ipv4File, ipv6File, routeFile, niclist}},
        // The first of six: none of the others is even run.
        {"NIC", get_nic_info, "localcli/network_vswitch_standard_list", NICdone,
         {vswFile, ipFile, ipv4File, ipv6File, routeFile, niclist}},
        {"Fibre Channel", get_fc_data, "localcli/storage_core_adapter_list", FCdone, {fcFile}},
        {"SAS", get_sas_data, "localcli/storage_core_path_list", SASdone, {sasFile, sas2File}},
        {"entity", get_ent_data, "python/%opt%kesta%intf-mgmt.py", ENTdone, {entFile}},
        {"USB device list", get_usb_dev, "localcli/storage_core_device_list", USBDdone, {usbfile1}},
    };
    // How each answer goes wrong, and what the log says of it.
    struct Failure {
        const char *name;
        void (*apply)(const std::string &answer);
        const char *logged;
    };
    const Failure failures[] = {
        {"endless output",
         [](const std::string &answer) { fs::create_symlink("/dev/zero", answer); },
         "was cut off at its size cap; the last one stays"},
        {"exit status 1",
         [](const std::string &answer) {
             std::ofstream(answer) << "partial line\n";
             std::ofstream(answer.substr(0, answer.size() - 4) + ".rc") << "1\n";
         },
         "failed with status 1; the last one stays"},
        {"NUL byte",
         [](const std::string &answer) { std::ofstream(answer) << std::string("vmhba0 \0 fc mpt\n", 15); },
         "cannot be read: it holds a NUL byte; the last one stays"},
    };
    for (const Failure &f : failures) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.source) + " " + c.answer + ": " + f.name);
            const std::string answer = host.at("/fixture/cmd/") + c.answer + ".out";
            const std::string rc = host.at("/fixture/cmd/") + c.answer + ".rc";
            c.produce();
            ASSERT_TRUE(host.exists(c.marker));
            std::vector<std::string> before;
            for (const char *file : c.files)
                before.push_back(host.read(file));
            fs::remove(host.at(c.marker));  // consumed

            fs::rename(answer, answer + ".away");
            f.apply(answer);
            ::testing::internal::CaptureStderr();
            c.produce();
            c.produce();
            std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(count_lines_with(log, std::string("kesta: ") + c.source + ": the listing of"), 1) << log;
            EXPECT_EQ(count_lines_with(log, f.logged), 1) << log;
            EXPECT_FALSE(host.exists(c.marker));
            for (std::size_t i = 0; i < c.files.size(); ++i)
                EXPECT_EQ(host.read(c.files[i]), before[i]) << c.files[i];

            // Whole again, with news: the files follow, the marker is made.
            fs::remove(answer);
            fs::remove(rc);
            fs::rename(answer + ".away", answer);
            const std::string good = host.read(std::string("/fixture/cmd/") + c.answer + ".out");
            std::ofstream(answer, std::ios::app) << "vmhba9 news fc mpt\n";
            ::testing::internal::CaptureStderr();
            c.produce();
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(log, std::string("kesta: ") + c.source + ": the listings come whole again\n");
            EXPECT_TRUE(host.exists(c.marker));
            bool news = false;
            for (std::size_t i = 0; i < c.files.size(); ++i)
                news = news || host.read(c.files[i]) != before[i];
            EXPECT_TRUE(news) << "the newer listing";
            fs::remove(host.at(c.marker));
            host.write(std::string("/fixture/cmd/") + c.answer + ".out", good);
        }
    }

    // A listing that never ends is cut at the collector's time limit, 120 s
    // of its clock.
    const std::string df = host.at("/fixture/cmd/df/_.out");
    const std::string before = host.read(hostFsysFile);
    fs::remove(df);
    ASSERT_EQ(::mkfifo(df.c_str(), 0644), 0);
    ::testing::internal::CaptureStderr();
    get_hfsys_data();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "kesta: file systems: the listing of \"df\" was cut off at its time limit; the last one stays\n");
    EXPECT_FALSE(host.exists(HFSYSdone));
    EXPECT_EQ(host.read(hostFsysFile), before);
}

TEST_F(CollectorTest, UsbLogCopiesOnlyATrustedPlainDeviceName)
{
    const std::string fixture_dev = "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1";
    const std::string log_copy =
        host.read("/fixture/cmd/dd/if=%vmfs%devices%disks%mpx.vmhba32:C0:T0:L1_bs=512_count=128.out");
    ASSERT_EQ(log_copy.size(), 65536u);
    struct Case {
        const char *name;
        std::string content;
        bool foreign_owner;
        bool copies;
        bool marker;
    };
    const Case cases[] = {
        {"device name", fixture_dev + "\n", false, true, true},
        {"device name then words", "  " + fixture_dev + " trailing words", false, true, true},
        {"shell text", "/dev/sda;rm -rf /", false, false, true},
        {"relative", "../../etc/shadow", false, false, true},
        {"dot dot", "/vmfs/devices/../../etc/shadow", false, false, true},
        {"empty file", "", false, false, true},
        {"other user's file", fixture_dev, true, false, false},
    };
    for (const Case &c : cases) {
        fs::remove(host.at(usbfile3));
        fs::remove(host.at(USBdone));
        host.write(usbdevname, c.content);
        if (c.foreign_owner && ::chown(host.at(usbdevname).c_str(), 4242, 4242) != 0)
            GTEST_SKIP() << "needs to run as root to hand a file to another user";
        read_usb_log();
        EXPECT_EQ(host.exists(usbfile3), c.copies) << c.name;
        EXPECT_EQ(host.exists(USBdone), c.marker) << c.name;
        if (c.copies) {
            EXPECT_EQ(host.read(usbfile3), log_copy);
        }
    }
    fs::remove(host.at(usbdevname));
    fs::remove(host.at(USBdone));
    read_usb_log();
    EXPECT_FALSE(host.exists(USBdone)) << "no device file: no marker";
}

// A copy of the USB boot device's log that failed is never scanned: no copy
// file, no marker, whatever dd did instead of copying the 128 sectors.
TEST_F(CollectorTest, FailedUsbLogCopyIsNeitherKeptNorMarked)
{
    const char key[] = "if=%vmfs%devices%disks%mpx.vmhba32:C0:T0:L1_bs=512_count=128";
    const std::string answer = host.at("/fixture/cmd/dd/") + key + ".out";
    const std::string good = host.read(std::string("/fixture/cmd/dd/") + key + ".out");
    host.write(usbdevname, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1");
    struct Case {
        const char *name;
        std::string output;
        int status;
        bool endless;
    };
    const Case cases[] = {
        {"exit status 1", "", 1, false},
        {"a read error after half the log", good.substr(0, 32768), 1, false},
        {"garbage", "garbage\n", 0, false},
        {"a long line", std::string(70000, 'x') + "\n", 0, false},
        {"endless output", "", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.answer("dd", key, good);
        read_usb_log();
        ASSERT_EQ(host.read(usbfile3), good);
        ASSERT_TRUE(host.exists(USBdone));
        fs::remove(host.at(usbfile3));  // consumed
        fs::remove(host.at(USBdone));

        host.answer("dd", key, c.output, c.status);
        if (c.endless) {
            fs::remove(answer);
            fs::create_symlink("/dev/zero", answer);
        }
        read_usb_log();
        EXPECT_FALSE(host.exists(usbfile3));
        EXPECT_FALSE(host.exists(USBdone));
        fs::remove(answer);
    }
    host.answer("dd", key, good);
}

// A source whose pass was cut off waits behind the sources that came due
// while it ran. Here both the USB log's copy and the usage sample hang until
// the collector's time limit (120 s of its clock): without that rule they
// would take turns for good and no other source would run.
TEST_F(CollectorTest, CutPassWaitsBehindTheSourcesThatWaitedForIt)
{
    host.write(usbdevname, "/vmfs/devices/disks/mpx.vmhba32:C0:T0:L1");
    for (const char *key : {"esxtop/-c_%opt%kesta%esxtoprc_-b_-n_1",
                            "dd/if=%vmfs%devices%disks%mpx.vmhba32:C0:T0:L1_bs=512_count=128"}) {
        const std::string answer = host.at("/fixture/cmd/") + key + ".out";
        fs::remove(answer);
        ASSERT_EQ(::mkfifo(answer.c_str(), 0644), 0);
    }
    const std::time_t t0 = 9000;
    kesta_dc_reset_schedule(t0);
    // The clock tells how long the hung passes took.
    EXPECT_EQ(kesta_dc_tick(t0), 2);        // usage, cut off after 120 s
    EXPECT_EQ(kesta_dc_tick(t0 + 200), 1);  // the USB log, due since t0 + 120
    std::vector<int> turns;
    for (std::time_t t = t0 + 400; t < t0 + 410; ++t)
        turns.push_back(tick(t));
    // Usage and the USB log are due again, and wait behind the rest.
    EXPECT_EQ(turns, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 2}));
}

// A source's next run is counted from the end of its pass.
TEST_F(CollectorTest, NextRunCountsFromTheEndOfThePass)
{
    const std::time_t t0 = 11000;
    kesta_dc_reset_schedule(t0);
    std::vector<std::time_t> at;
    for (std::time_t t = t0; t <= t0 + 400; ++t) {
        for (const char *m : kPeriodicMarkers)
            fs::remove(host.at(m));
        // Each pass takes 50 s of the clock.
        if (kesta_dc_tick(t, [] {
                static std::time_t clock = 0;
                return clock += 50;
            }) == 8)
            at.push_back(t);
    }
    // File systems, period 120: runs at t0 + 7 (after the six before it),
    // ends 50 s later, is due 120 s after that.
    ASSERT_GE(at.size(), 2u);
    EXPECT_GE(at[1] - at[0], 170);
}

// Until a USB device list has been read, the collector tries again at the
// USB log's period; once one was read it is not listed again.
TEST_F(CollectorTest, UsbDeviceListTriedAgainUntilOneReads)
{
    const std::string good = host.read("/fixture/cmd/localcli/storage_core_device_list.out");
    host.answer("localcli", "storage_core_device_list", "", 1);
    get_usb_dev();
    EXPECT_FALSE(host.exists(USBDdone));
    EXPECT_FALSE(host.exists(usbfile1));

    const std::time_t t0 = 13000;
    kesta_dc_reset_schedule(t0);
    for (const char *m : kPeriodicMarkers)
        host.write(m, "");
    host.write(KESTAdone, "");
    EXPECT_EQ(tick(t0 + 59), 11);  // the static-data check, nothing for the list
    EXPECT_EQ(tick(t0 + 60), 1);   // tried again, failed again
    EXPECT_FALSE(host.exists(USBDdone));
    host.answer("localcli", "storage_core_device_list", good);
    EXPECT_NE(tick(t0 + 61), 1);
    EXPECT_FALSE(host.exists(USBDdone));
    EXPECT_EQ(tick(t0 + 120), 1);
    EXPECT_TRUE(host.exists(USBDdone));
    EXPECT_EQ(host.read(usbfile1), good);

    fs::remove(host.at(USBDdone));
    host.answer("localcli", "storage_core_device_list", "", 1);
    for (std::time_t t = t0 + 121; t < t0 + 400; ++t)
        tick(t);
    EXPECT_EQ(host.read(usbfile1), good) << "not listed again";
}

// Only the memory reader's own lock is waited on: an entry of another user
// at its name does not hold the memory sample up.
TEST_F(CollectorTest, MemoryLockOfAnotherUserIsNotWaitedOn)
{
    host.write(vqxhomemstr, "");
    if (::chown(host.at(vqxhomemstr).c_str(), 4242, 4242) != 0)
        GTEST_SKIP() << "needs to run as root to hand a file to another user";
    ::testing::internal::CaptureStderr();
    get_usage();
    EXPECT_EQ(host.read(hostMemFile), "65439 43442 2934 59105\r\n");
    fs::remove(host.at(hostMemFile));
    get_usage();
    EXPECT_EQ(host.read(hostMemFile), "65439 43442 2934 59105\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kesta: /tmp/vqxhomem is not the memory reader's lock; not waited on\n");
    EXPECT_TRUE(host.exists(vqxhomemstr)) << "not ours to remove";
}

// A start-up asks for the version listing twice within moments: when asked
// to, the probe's listing serves the next OS-version listing once, and only
// a listing that came back is kept.
TEST_F(CollectorTest, VersionProbeListingServesTheNextDistroListingWhenAsked)
{
    const std::string first = "VersionGet:\n   Product: VMware ESXi\n   Version: 6.5.0\n";
    const std::string second = "VersionGet:\n   Product: VMware ESXi\n   Version: 6.7.0\n";
    auto listed = [&](const std::string &listing) {
        return host.read(hostDistroFile).rfind(listing, 0) == 0;
    };

    host.answer("localcli", "system_version_get", first);
    kesta_keep_version_listing();
    get_esxi60_update_version();
    host.answer("localcli", "system_version_get", second);
    get_hdist_data();
    EXPECT_TRUE(listed(first)) << host.read(hostDistroFile);
    get_hdist_data();  // kept for one listing only
    EXPECT_TRUE(listed(second)) << host.read(hostDistroFile);

    // Not asked: the probe keeps nothing.
    host.answer("localcli", "system_version_get", first);
    get_esxi60_update_version();
    host.answer("localcli", "system_version_get", second);
    get_hdist_data();
    EXPECT_TRUE(listed(second)) << host.read(hostDistroFile);

    // A failed listing is kept as well: a start-up waits on a listing that
    // fails once, not twice. Without it the kernel line is served alone, and
    // the collector tries the listing again at its period until it reads.
    const std::string kernel = host.read("/fixture/cmd/uname/-a.out");
    fs::remove(host.at(hostDistroFile));
    fs::remove(host.at(HDISTdone));
    host.answer("localcli", "system_version_get", "", 1);
    kesta_keep_version_listing();
    get_esxi60_update_version();
    host.answer("localcli", "system_version_get", first);
    get_hdist_data();
    EXPECT_EQ(host.read(hostDistroFile), kernel);
    EXPECT_TRUE(host.exists(HDISTdone));

    const std::time_t t0 = 7000;
    kesta_dc_reset_schedule(t0);
    host.answer("localcli", "system_version_get", std::string("VersionGet:\n   Product: \0\n", 26));
    std::vector<std::time_t> tried = run_consumed(host, t0, t0 + 239, 12);
    ASSERT_EQ(tried.size(), 1u) << "tried again once in its period";
    EXPECT_GE(tried[0], t0 + 120);
    EXPECT_LE(tried[0], t0 + 140) << "after the sources due with it";
    EXPECT_EQ(host.read(hostDistroFile), kernel) << "a listing with a NUL byte is no listing";
    host.answer("localcli", "system_version_get", second);
    EXPECT_EQ(run_consumed(host, t0 + 240, t0 + 600, 12).size(), 1u) << "read: not tried again";
    EXPECT_EQ(host.read(hostDistroFile), second + kernel);

    // A listing that fails later never replaces one read before.
    host.answer("localcli", "system_version_get", "", 1);
    get_hdist_data();
    EXPECT_EQ(host.read(hostDistroFile), second + kernel);
    host.answer("localcli", "system_version_get", first);
    get_hdist_data();
}

TEST_F(CollectorTest, Esxi60Update0ProbeAndItsEffects)
{
    struct Case {
        const char *listing;
        int wa;
    };
    const Case cases[] = {
        {"VersionGet:\n   Product: VMware ESXi\n   Version: 6.0.0\n   Build: Releasebuild-2494585\n"
         "   Update: 0\n   Patch: 0\n", 1},
        {"VersionGet:\n   Product: VMware ESXi\n   Version: 6.0.0\n   Build: Releasebuild-5050593\n"
         "   Update: 3\n   Patch: 55\n", 0},
        {"VersionGet:\n   Product: VMware ESXi\n   Version: 6.0.0\n", 1},  // no update line
        {"VersionGet:\n   Product: VMware ESXi\n   Version: 6.5.0\n   Update: 0\n", 0},
        {"", 0},
    };
    // The agent probes at its start, before its run flag is set.
    kesta_running = 0;
    for (const Case &c : cases) {
        host.answer("localcli", "system_version_get", c.listing);
        get_esxi60_update_version();
        EXPECT_EQ(ESXi60U0WA, c.wa) << c.listing;
    }
    kesta_running = 1;

    // Under the flag the hanging listings are skipped and SAS runs only
    // while its path list from an earlier run is there.
    host.answer("localcli", "system_version_get", cases[0].listing);
    host.write(sasFile, "old path list");
    host.write("/tmp/kesta-other.txt", "x");
    host.write(NICdone, "");
    kesta_clear_data("all");
    EXPECT_EQ(ESXi60U0WA, 1);
    EXPECT_TRUE(host.exists(sasFile));
    EXPECT_FALSE(host.exists(NICdone));
    get_usb_dev();
    EXPECT_FALSE(host.exists(usbfile1));
    EXPECT_TRUE(host.exists(USBDdone));

    kesta_dc_reset_schedule(100);
    EXPECT_EQ(run_consumed(host, 100, 110, 5), (std::vector<std::time_t>{103}));
    EXPECT_EQ(host.read(sasFile), "old path list");
    EXPECT_EQ(g_ide_calls, 0) << "no device list from an earlier run";

    fs::remove(host.at(sasFile));
    fs::remove(host.at(sas2File));
    host.write(sataDevFile, "devices");
    run_consumed(host, 111, 240, 0);
    EXPECT_FALSE(host.exists(sas2File)) << "no path list: SAS not produced";
    EXPECT_GE(g_ide_calls, 1);
    EXPECT_EQ(g_ide_arg, 1);
}

TEST_F(CollectorTest, ClearDataRemovesStaleFilesOnly)
{
    for (const char *f : {"/tmp/kesta-fsys.txt", "/tmp/kesta-x.txt", "/tmp/kestanic.done",
                          "/tmp/bbFile1.txt", "/tmp/bbstatic", "/tmp/vqxhomem", "/tmp/other.txt",
                          "/opt/kesta/esxi60U0.txt", "/opt/kesta/pcilist.txt"})
        host.write(f, "x");
    kesta_clear_data("all");
    for (const char *gone : {"/tmp/kesta-fsys.txt", "/tmp/kesta-x.txt", "/tmp/kestanic.done",
                             "/tmp/bbFile1.txt", "/tmp/bbstatic"})
        EXPECT_FALSE(host.exists(gone)) << gone;
    for (const char *kept : {"/tmp/vqxhomem", "/tmp/other.txt", "/opt/kesta/pcilist.txt"})
        EXPECT_TRUE(host.exists(kept)) << kept;
    EXPECT_EQ(host.read("/opt/kesta/esxi60U0.txt"), "   Version: 6.5.0\n");

    kesta_clear_data("other.txt");
    EXPECT_FALSE(host.exists("/tmp/other.txt"));
    kesta_clear_data("../opt/kesta/pcilist.txt");
    EXPECT_TRUE(host.exists("/opt/kesta/pcilist.txt"));
}

TEST(Hundredths, FromTheFraction)
{
    struct Case {
        const char *text;
        int value;
    };
    const Case cases[] = {{"0.05", 5},  {"1.50", 150}, {"2.5", 250},   {"17", 1700},
                          {"12.345", 1234}, {"0", 0},  {"", 0},        {"abc", 0},
                          {"3.", 300},  {".75", 75},   {"99999999999", 2147483647}, {"4.2\"", 420}};
    for (const Case &c : cases)
        EXPECT_EQ(kesta::hundredths(c.text), c.value) << c.text;
}

TEST(WorkFileOwner, IsTheTestUserUnderATestRoot)
{
    {
        FixtureHost host;
        EXPECT_EQ(kesta::work_file_owner(), ::geteuid());
        host.write("/tmp/f", "data");
        std::string out;
        EXPECT_EQ(kesta::read_work_file("/tmp/f", out), kesta::WorkFile::ok);
        EXPECT_EQ(out, "data");
        EXPECT_EQ(kesta::read_work_file("/tmp/none", out), kesta::WorkFile::missing);
        fs::create_symlink(host.at("/tmp/f"), host.at("/tmp/link"));
        EXPECT_EQ(kesta::read_work_file("/tmp/link", out), kesta::WorkFile::untrusted);
    }
    EXPECT_EQ(kesta::work_file_owner(), 0u);
}

void stop_handler(int) { kesta_running = 0; }

TEST_F(CollectorTest, CollectorProcessStopsOnSigtermWithStatusZero)
{
    struct sigaction sa {};
    struct sigaction old {};
    sa.sa_handler = stop_handler;
    ::sigaction(SIGTERM, &sa, &old);
    pid_t pid = kesta_collector_daemon();
    ASSERT_GT(pid, 0);
    // It has done its one-shot work once the version listing is there.
    for (int i = 0; i < 500 && !host.exists(HDISTdone); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(host.exists(HDISTdone));
    EXPECT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    pid_t r = 0;
    for (int i = 0; i < 500 && (r = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (r == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "collector did not stop";
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The agent that stopped it removes the work files, not the collector.
    EXPECT_TRUE(host.exists(hostDistroFile));
    ::sigaction(SIGTERM, &old, nullptr);

    kesta_running = 0;
    EXPECT_EQ(kesta_collector_daemon(), -1);
}

// An agent that ends without its stop: the collector stops by itself and
// removes the work files as the agent's stop would, and nothing else.
TEST_F(CollectorTest, CollectorOfAnAgentThatEndedRemovesItsWorkFiles)
{
    host.write("/tmp/kesta-left.txt", "x");
    host.write("/tmp/other.txt", "x");
    auto r = kesta::testing::run_ending_agent(
        [this](int) {
            if (kesta_collector_daemon() <= 0)
                return;
            // The agent ends once the collector has written its first files.
            for (int i = 0; i < 3000 && !host.exists(HDISTdone); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        60);
    ASSERT_TRUE(r.all_ended) << "the collector runs on without its agent";
    EXPECT_TRUE(host.exists(HDISTdone));  // it did run
    for (const char *gone : {hostDistroFile, "/tmp/kesta-left.txt"})
        EXPECT_FALSE(host.exists(gone)) << gone;
    EXPECT_TRUE(host.exists("/tmp/other.txt"));
}

}  // namespace
