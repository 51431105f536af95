#include "kesta_command.h"
#include "kesta_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kesta-cmd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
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
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), 0755);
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
    auto r = kesta::run_command({"echoargs", "a; touch /tmp/pwned", "$(id)", "*"});
    EXPECT_EQ(r.out, "[a; touch /tmp/pwned]\n[$(id)]\n[*]\n");
}

TEST_F(CommandTest, StatusesAndFailures)
{
    script("/bin/fail7", "exit 7");
    script("/bin/killself", "kill -TERM $$");
    EXPECT_EQ(kesta::run_command({"fail7"}).status, 7);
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
    std::ifstream in(root_ + "/tmp/out.txt");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "one\ntwo\n");
    // An output file that cannot be created fails the run before it starts.
    EXPECT_EQ(kesta::run_command({"say", "x"}, {.stdout_file = "/no/such/dir/f"}).status, -1);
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
    script("/bin/hang", "sleep 30 & wait");
    auto r = kesta::run_command({"hang"}, {.timeout_ms = 200});
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.ok());
}

TEST_F(CommandTest, CapturedOutputIsBounded)
{
    script("/bin/flood", "yes 0123456789 | head -c 100000");
    auto r = kesta::run_command({"flood"}, {.max_output = 1000});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 1000u);
}

}  // namespace
