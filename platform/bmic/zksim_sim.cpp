// The controller simulator's state: the scenario in force, faults, the log,
// and how a command finds its controller.
#include "zksim_sim.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "kesta_paths.h"
#include "standin_text.h"
#include "vmkmgmt_standin.h"

namespace zksim {

namespace detail {

namespace {

constexpr std::size_t kLogLimit = 200000;  // lines kept in memory

bool make_node_file(const std::string &node)
{
    if (kesta::root().empty())
        return false;  // never create device nodes on the real machine
    std::string real = kesta::path(node);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0)
        return true;
    std::size_t slash = real.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !standin_text::make_dirs(node.substr(0, node.rfind('/'))))
        return false;
    // The file stays empty: resolve compares only device and inode, so it just has to exist.
    // Without O_EXCL, a file that appeared since the stat still counts as success.
    int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A node that can't be made is not reported here; resolve then fails to stat it and passes that
// controller over.
void make_node_files(const Scenario &s)
{
    for (const auto &c : s.controllers)
        if (!c.node.empty() && c.createNode)
            make_node_file(c.node);
}

}  // namespace

Sim &Sim::get()
{
    static Sim *sim = new Sim;  // lives as long as the process: called from other libraries' teardown
    return *sim;
}

void Sim::log_line(const std::string &line)
{
    // At 200000 lines the oldest 100000 go in one erase, so the costly shift happens once per
    // 100000 lines and not on every append.
    if (log_.size() >= kLogLimit)
        log_.erase(log_.begin(), log_.begin() + kLogLimit / 2);
    log_.push_back(line);
    append_log_file(line);
}

const Scenario &Sim::scenario()
{
    // An installed scenario hides the file, which isn't even checked for changes until use_fixture
    // or reset.
    if (installed_)
        return *installed_;
    FileStamp now = stamp_of(kScenarioFile);
    if (!(now == fileStamp_)) {
        // Stored before parsing, so a broken file is reported once and tried again only when its
        // stamp changes or is cleared.
        fileStamp_ = now;
        // Parsing fills a separate object, so a failure halfway can't spoil the scenario in force.
        // With no file, this one keeps its defaults and takes over.
        Scenario fresh;
        std::string text;
        bool ok = true;
        if (now.exists) {
            FILE *f = std::fopen(kesta::path(kScenarioFile).c_str(), "r");
            if (f) {
                char buf[4096];
                std::size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    text.append(buf, n);
                std::fclose(f);
            }
            std::string error;
            ok = fresh.apply(text, error);
            if (!ok) {
                log_line("scenario error " + error);
                std::fprintf(stderr, "zksim: %s %s\n", kScenarioFile, error.c_str());
            }
        }
        // A broken file keeps the scenario that was in force.
        if (ok) {
            make_node_files(fresh);
            // This frees the previous scenario: references from earlier calls, and controller
            // pointers that resolve took from it, dangle from here.
            fromFile_ = std::make_unique<Scenario>(std::move(fresh));
        }
    }
    if (!fromFile_)
        fromFile_ = std::make_unique<Scenario>();
    return *fromFile_;
}

void Sim::install(const Scenario &s)
{
    make_node_files(s);
    installed_ = std::make_unique<Scenario>(s);
}

// fromFile_ is kept, so if the file turns out broken when it is read again, the last good one
// applies; reset drops that too.
void Sim::use_fixture()
{
    installed_.reset();
    fileStamp_ = FileStamp{};
}

void Sim::reset()
{
    installed_.reset();
    fromFile_.reset();
    fileStamp_ = FileStamp{};
    faults_ = FaultSet{};
    log_.clear();
    counts_ = Counts{};
}

std::optional<Fault> Sim::fault(const std::string &command, const std::string &key)
{
    return faults_.take(command, key);
}

// Call it with the mutex held, and finish with target.controller before anything calls scenario()
// or install again.
Target Sim::resolve(const Transport &t)
{
    Target target;
    const Scenario &s = scenario();
    if (t.native) {
        unsigned number = vmkmgmt_standin::handle_number(t.handle);
        if (number == 0 || vmkmgmt_standin::handle_api(t.handle) != kNativeApi) {
            target.transport = "handle ?";
            return target;
        }
        target.transport = "handle " + std::to_string(number);
        // The handle number only labels the target; driver kind and slot pick the controller, and
        // the first match wins.
        for (const auto &c : s.controllers)
            if (c.driver == Driver::Native && c.slot == t.slot) {
                target.controller = &c;
                break;
            }
        return target;
    }
    target.transport = "node";
    struct stat fdStat;
    if (t.fd < 0 || ::fstat(t.fd, &fdStat) != 0)
        return target;
    for (const auto &c : s.controllers) {
        if (c.node.empty())
            continue;
        struct stat nodeStat;
        // Device and inode identify the file, so a descriptor opened through a symlink still
        // matches.
        if (::stat(kesta::path(c.node).c_str(), &nodeStat) != 0 || nodeStat.st_dev != fdStat.st_dev ||
            nodeStat.st_ino != fdStat.st_ino)
            continue;
        // Controllers may share a node. Without a lun the first one on it answers; otherwise all 8
        // bytes must agree or the search goes on.
        if (t.lun == nullptr || std::memcmp(t.lun, c.lun, 8) == 0) {
            target.controller = &c;
            break;
        }
    }
    return target;
}

}  // namespace detail

using detail::Sim;

// The public functions take the lock and Sim's methods don't. The mutex isn't recursive, so code
// already holding it must call Sim directly.
void install(const Scenario &scenario)
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.install(scenario);
}

void use_fixture_scenario()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.use_fixture();
}

Scenario current_scenario()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.scenario();
}

std::uint64_t add_fault(const std::string &command, const std::string &key, const std::string &effect, bool once)
{
    Fault f;
    std::string error;
    // The arguments become one line of fault text; a line that parse_fault rejects gives 0 and
    // adds nothing.
    if (!parse_fault("fault 1 " + command + " " + key + " " + effect + (once ? " once" : ""), f, error))
        return 0;
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.faults().add(f);
}

void clear_faults()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.faults().clear();
}

std::vector<std::string> log()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.log_lines();
}

void clear_log()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.clear_log();
}

Counts counts()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    return sim.counts();
}

void reset()
{
    Sim &sim = Sim::get();
    std::lock_guard<std::mutex> lock(sim.mutex);
    sim.reset();
}

}  // namespace zksim
