#include "sashba_sim.h"

#include "sas_internal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace kesta::testing {

SasHbaSim::SasHbaSim(const FixtureHost &host, const std::string &topology) : host_(host)
{
    rewrite(topology);
    log_ = host.at("/sashbasim.log");
    const std::string ready = host.at("/sashbasim.ready");
    // A simulator started before in this root leaves its files behind.
    fs::remove(log_);
    fs::remove(ready);
    std::vector<std::string> args = {std::string(KESTA_BINARY_DIR) + "/bin/sashbasim", "--root=" + host.root(),
                                     "--log=" + log_, "--ready=" + ready};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start sashbasim");
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) {
        int st;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("sashbasim exited at start (is the topology valid?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!fs::exists(ready)) {
        stop();
        throw std::runtime_error("sashbasim did not come up");
    }
}

SasHbaSim::~SasHbaSim()
{
    stop();
}

void SasHbaSim::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // A simulator that does not stop within a few seconds is killed.
    for (int i = 0; i < 300; ++i) {
        int st;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_ || (r < 0 && errno != EINTR)) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    int st;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

void SasHbaSim::rewrite(const std::string &topology) const
{
    host_.write("/fixture/sas/topology", topology);
}

std::vector<std::string> SasHbaSim::log() const
{
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::vector<std::string> SasHbaSim::commands(const std::string &text) const
{
    std::vector<std::string> out;
    for (const std::string &l : log())
        if (l.rfind("cmd ", 0) == 0 && l.find(text) != std::string::npos)
            out.push_back(l);
    return out;
}

SasListTest::SasListTest()
{
    SasResetProcessState();
}

SasListTest::~SasListTest()
{
    FreeSasList(&head_);
    SasResetProcessState();
}

LONG SasListTest::create(const std::string &topology, int hosts)
{
    sim_ = std::make_unique<SasHbaSim>(host_, topology);
    return CreateSasLists(&head_, hosts);
}

PSAS_LL_HBA SasListTest::hba(int n) const
{
    PSAS_LL_HBA h = head_.pHead;
    while (h != nullptr && n-- > 0)
        h = h->pNext;
    return h;
}

}  // namespace kesta::testing
