/*
 * Runs the simulator program as a child process for tests and wraps the SAS list built against it.
 * SasHbaSim writes the topology, spawns the child, waits for its ready file and stops it on
 * destruction; its log file is what tests query. SasListTest ties one simulator to one list head,
 * and its lookups walk the linked lists that CreateSasLists hangs on that head. Apart from hba(n),
 * they look only at the first HBA and give null or 0 when the list is empty.
 */
#include "sashba_sim.h"

#include "sas_internal.h"

#include <cctype>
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
    // A leftover ready file would end the wait below at once, before the new child serves
    // anything.
    fs::remove(ready);
    std::vector<std::string> args = {std::string(KESTA_BINARY_DIR) + "/bin/sashbasim", "--root=" + host.root(),
                                     "--log=" + log_, "--ready=" + ready};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start sashbasim");
    // Up to 500 polls 5 ms apart, so at least 2.5 seconds before giving up.
    for (int i = 0; i < 500 && !fs::exists(ready); ++i) {
        int st;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            // The child is already reaped, so its pid must not be signalled or waited for again.
            pid_ = -1;
            throw std::runtime_error("sashbasim exited at start (is the topology valid?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!fs::exists(ready)) {
        // A constructor that throws gets no destructor call, so the child has to be stopped here.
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
    // kill() with 0 or -1 would signal a whole process group or every process it may reach.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    // A simulator that does not stop within a few seconds is killed.
    for (int i = 0; i < 300; ++i) {
        int st;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        // An error other than EINTR means there is no child left to wait for.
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

namespace sas_topology {

std::string hba_block(const char *board, const std::string &lines)
{
    return std::string("hba mpt2ctl 0\n  address 500605b000000100\n  board ") + board +
           "\n  connector 0-7 \"1I\"\n" + lines;
}

std::string disk(const std::string &address, const std::string &lines, const char *flags)
{
    return "disk " + address + flags + "\n  vendor \"ACME\"\n  product \"DISK-X600\"\n  revision \"HPD3\"\n" +
           "  serial \" SN " + address + " \"\n" + lines;
}

}  // namespace sas_topology

void SasListTest::restart()
{
    FreeSasList(&head_);
    SasResetProcessState();
    // Zeroed so that neither the next create() nor the destructor sees the freed nodes.
    head_ = SAS_LL_HEAD{};
    sim_.reset();
}

LONG SasListTest::create(const std::string &topology, int hosts)
{
    // The new simulator starts before the assignment destroys an old one, so call restart() first
    // between cases.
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

namespace {

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

PSAS_LL_PHYDRV SasListTest::drive(const std::string &address) const
{
    for (PSAS_LL_PHYDRV d = hba() != nullptr ? hba()->pPhyDrvHead : nullptr; d != nullptr; d = d->pNext)
        if (upper(address) == d->Data.szSASAddress)
            return d;
    return nullptr;
}

PSAS_LL_LOGDRV SasListTest::logical_drive(ULONG number) const
{
    for (PSAS_LL_LOGDRV l = hba() != nullptr ? hba()->pLogDrvHead : nullptr; l != nullptr; l = l->pNext)
        if (l->Data.Index == number)
            return l;
    return nullptr;
}

PSAS_LL_BOX SasListTest::box(const std::string &address) const
{
    for (PSAS_LL_BOX b = hba() != nullptr ? hba()->pBoxHead : nullptr; b != nullptr; b = b->pNext)
        if (upper(address) == b->szSASAddress)
            return b;
    return nullptr;
}

int SasListTest::drive_count() const
{
    int n = 0;
    for (PSAS_LL_PHYDRV d = hba() != nullptr ? hba()->pPhyDrvHead : nullptr; d != nullptr; d = d->pNext)
        ++n;
    return n;
}

}  // namespace kesta::testing
