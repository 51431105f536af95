/*
 * Runs kesta::run_command and run_shell on small shell scripts in a throwaway host root and checks
 * the output, the status and the flags of a run cut short. The fixture points KESTA_ROOT at a
 * fresh directory, script() puts executables there, and the tests read the result or the files
 * left behind. Two tests that end a command early let the script record the pid of a background
 * child, which expect_gone() then watches, so a kill that reached the shell alone would fail them.
 */
#include "kesta_command.h"
#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kesta-cmd-XXXXXX";
        // mkdtemp writes the final name into its argument, so the template must be a writable
        // array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The scripts read this variable too: the hanging ones write their child's pid under it.
        setenv("KESTA_ROOT", root_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("KESTA_ROOT");
        fs::remove_all(root_);
    }
    void script(const std::string &fixed, const std::string &body)
    {
        fs::path p = root_ + fixed;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement: the script is complete,
        // and no longer open for writing, before it is run.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), 0755);
    }
    static std::string read(const std::string &p)
    {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static pid_t read_pid(const std::string &p)
    {
        // A missing or empty file gives 0, which expect_gone() rejects.
        return static_cast<pid_t>(std::atoi(read(p).c_str()));
    }
    // A process the command started has gone with it (not a child of the
    // test, so a zombie left for its new parent counts as gone).
    static void expect_gone(pid_t pid)
    {
        // Without this check a pid of 0 would pass as gone, since /proc has no entry for it.
        ASSERT_GT(pid, 0);
        // Polls for about two seconds (100 times 20 ms), as a killed process may take a moment to
        // disappear.
        for (int i = 0; i < 100; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            // The state letter follows the command name's closing parenthesis, so ") Z " marks a
            // zombie; a failed read means the process has left /proc.
            if (!std::getline(stat, line) || line.find(") Z ") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "process " << pid << " outlived its command";
        ::kill(pid, SIGKILL);
    }
    std::string root_;
};

TEST_F(CommandTest, FixtureCommandsWinOverTheHost)
{
    script("/sbin/localcli", "echo fixture \"$@\"");
    auto r = kesta::run_command({"/sbin/localcli", "hardware", "pci", "list"});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, "fixture hardware pci list\n");

    // A bare name is found in the root's command folders as well.
    auto bare = kesta::run_command({"localcli", "x"});
    EXPECT_EQ(bare.out, "fixture x\n");

    // A fixed shell text finds the same fixture command.
    auto sh = kesta::run_shell("localcli a | tr a-z A-Z");
    EXPECT_EQ(sh.out, "FIXTURE A\n");
}

TEST_F(CommandTest, ArgumentsAreNeverInterpretedByAShell)
{
    script("/bin/echoargs", "for a in \"$@\"; do echo \"[$a]\"; done");
    // A shell would run the touch, substitute the output of id and expand the star; here each must
    // arrive as one literal argument.
    auto r = kesta::run_command({"echoargs", "a; touch /tmp/pwned", "$(id)", "*"});
    EXPECT_EQ(r.out, "[a; touch /tmp/pwned]\n[$(id)]\n[*]\n");
}

TEST_F(CommandTest, StatusesAndFailures)
{
    script("/bin/fail7", "exit 7");
    script("/bin/killself", "kill -TERM $$");
    EXPECT_EQ(kesta::run_command({"fail7"}).status, 7);
    // Death by a signal reads as 128 plus its number, so SIGTERM gives 143; -1 below stands for a
    // command that never ran.
    EXPECT_EQ(kesta::run_command({"killself"}).status, 128 + 15);
    EXPECT_EQ(kesta::run_command({"no-such-command-here"}).status, -1);
    EXPECT_EQ(kesta::run_command({}).status, -1);
}

TEST_F(CommandTest, OutputToAFileUnderTheRoot)
{
    script("/bin/say", "echo \"$1\"");
    fs::create_directories(root_ + "/tmp");
    EXPECT_TRUE(kesta::run_command({"say", "one"}, {.stdout_file = "/tmp/out.txt"}).ok());
    EXPECT_TRUE(kesta::run_command({"say", "two"}, {.stdout_file = "/tmp/out.txt", .append = true}).ok());
    EXPECT_EQ(read(root_ + "/tmp/out.txt"), "one\ntwo\n");
    // An output file that cannot be written fails the run.
    EXPECT_EQ(kesta::run_command({"say", "x"}, {.stdout_file = "/no/such/dir/f"}).status, -1);
    // Output the runner cut leaves the file as it was.
    script("/bin/hang", "echo partial; sleep 30");
    // Neither append nor a finished run here: opening the target with truncation at the start
    // would already have lost both lines.
    auto r = kesta::run_command({"hang"}, {.stdout_file = "/tmp/out.txt", .timeout_ms = 200});
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(read(root_ + "/tmp/out.txt"), "one\ntwo\n");
}

TEST_F(CommandTest, AnOutputFileReplacesALinkAtItsName)
{
    script("/bin/say", "echo \"$1\"");
    fs::create_directories(root_ + "/opt/kesta");
    const std::string existing = root_ + "/victim.txt", dangling = root_ + "/created.txt";
    std::ofstream(existing) << "keep me\n";
    // Writing through the link would overwrite the first target and create the second, so both
    // kinds are tried.
    for (const std::string &target : {existing, dangling}) {
        SCOPED_TRACE(target);
        const std::string at = root_ + "/opt/kesta/pcilist.txt";
        // Clears the regular file left by the first round, as create_symlink fails on a name
        // already taken.
        fs::remove(at);
        fs::create_symlink(target, at);
        EXPECT_TRUE(kesta::run_command({"say", "listing"}, {.stdout_file = "/opt/kesta/pcilist.txt"}).ok());
        EXPECT_FALSE(fs::is_symlink(at));
        EXPECT_EQ(read(at), "listing\n");
    }
    EXPECT_EQ(read(existing), "keep me\n");
    EXPECT_FALSE(fs::exists(dangling));
}

TEST_F(CommandTest, StandardErrorIsInheritedMergedOrDiscarded)
{
    script("/bin/noisy", "echo data; echo noise >&2");
    struct Case {
        const char *what;
        kesta::CommandOptions opts;
        const char *out, *caller_stderr;
    } cases[] = {
        {"inherited", {}, "data\n", "noise\n"},
        {"merged", {.merge_stderr = true}, "data\nnoise\n", ""},
        {"discarded", {.discard_stderr = true}, "data\n", ""},
        {"merge wins", {.merge_stderr = true, .discard_stderr = true}, "data\nnoise\n", ""},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        auto r = kesta::run_command({"noisy"}, c.opts);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.ok()) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(err, c.caller_stderr) << c.what;
    }
}

TEST_F(CommandTest, AHangingCommandIsKilledAtItsTimeout)
{
    // The sleep runs in the background so that its pid can be recorded, and wait keeps the shell
    // alive until the time-out.
    script("/bin/hang", "sleep 30 & echo $! > \"$KESTA_ROOT/child\"; wait");
    auto r = kesta::run_command({"hang"}, {.timeout_ms = 200});
    EXPECT_TRUE(r.timed_out);
    EXPECT_TRUE(r.cut());
    EXPECT_FALSE(r.ok());
    expect_gone(read_pid(root_ + "/child"));
}

TEST_F(CommandTest, OutputPastTheCapIsCutAndTheCommandEnded)
{
    // head -c ends the stream at an exact byte count, so the output can be made to meet the cap
    // precisely.
    script("/bin/flood", "yes 0123456789 | head -c \"$1\"");
    // Exactly the cap is whole.
    auto whole = kesta::run_command({"flood", "1000"}, {.max_output = 1000});
    EXPECT_TRUE(whole.ok());
    EXPECT_FALSE(whole.cut());
    EXPECT_EQ(whole.out.size(), 1000u);

    auto cut = kesta::run_command({"flood", "100000"}, {.max_output = 1000});
    // SIGKILL is 9, so the status is 137: the runner ended the command instead of letting it
    // finish.
    EXPECT_EQ(cut.status, 128 + SIGKILL);
    EXPECT_TRUE(cut.truncated);
    EXPECT_FALSE(cut.ok());
    EXPECT_EQ(cut.out.size(), 1000u);

    // A writer without end is ended at the cap, long before its time-out.
    script("/bin/endless", "exec yes 0123456789");
    auto t0 = std::chrono::steady_clock::now();
    auto endless = kesta::run_command({"endless"}, {.timeout_ms = 60000, .max_output = 1u << 20});
    EXPECT_TRUE(endless.truncated);
    EXPECT_FALSE(endless.timed_out);
    // Half the 60-second time-out, so a run that ended only by timing out fails here as well.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}

// The caller's stop, due at a set time: asked before the start and while
// the command runs.
std::chrono::steady_clock::time_point g_stop_at;
// Reads the global deadline, so a test must set g_stop_at before it passes this function on.
bool keep() { return std::chrono::steady_clock::now() < g_stop_at; }

TEST_F(CommandTest, ACommandIsEndedWithItsGroupWhenTheCallerStops)
{
    script("/bin/hang", "sleep 30 & echo $! > \"$KESTA_ROOT/child\"; wait");
    // Leaves the script 300 ms to start and record its child before the stop falls due.
    g_stop_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // No time-out: only the caller's stop ends it.
    auto r = kesta::run_command({"hang"}, {.timeout_ms = 0, .keep_running = keep});
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.timed_out);
    EXPECT_FALSE(r.ok());
    expect_gone(read_pid(root_ + "/child"));

    // Once stopped, nothing more is started.
    script("/bin/mark", "touch \"$KESTA_ROOT/ran\"");
    // The deadline set above has passed by now, so keep() is false the first time it is asked.
    auto none = kesta::run_command({"mark"}, {.keep_running = keep});
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.status, -1);
    // The missing file shows that the script never ran, which the status alone would not prove.
    EXPECT_FALSE(fs::exists(root_ + "/ran"));
}

}  // namespace
