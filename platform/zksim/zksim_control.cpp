/*
 * Keeps the files through which separate processes steer and watch the simulator: a shared log, a
 * counter and a list of faults. A FaultSet merges faults added in-process with those parsed from
 * the faults file, and take() rereads that file when its stamp has changed before it picks a
 * match. Paths for the system calls here go through kesta::path, so they follow the current root.
 * Trouble with a file is not thrown: a log line is dropped, next_id returns 0, and a bad fault
 * line is reported on stderr and skipped.
 */
#include "zksim_control.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kesta_paths.h"
#include "standin_text.h"

namespace zksim {

bool control_folder_exists()
{
    struct stat st;
    return ::stat(kesta::path(kControlFolder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void append_log_file(const std::string &line)
{
    if (!control_folder_exists())
        return;
    // One write per line, so lines of several threads or processes do not
    // interleave.
    std::string text = line + "\n";
    int fd = ::open(kesta::path(kLogFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

std::vector<std::string> read_log_file()
{
    std::vector<std::string> out;
    std::ifstream in(kesta::path(kLogFile));
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The lock covers both the read and the write back, so two processes cannot read the same last
// number. A file holding "41" gives 42 and then holds "42"; a new, empty file gives 1.
std::uint64_t next_id()
{
    if (!control_folder_exists())
        return 0;
    int fd = ::open(kesta::path(kNextIdFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    std::uint64_t id = 0;
    if (::flock(fd, LOCK_EX) == 0) {
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::uint64_t last = 0;
        if (n > 0) {
            std::string text(buf, static_cast<std::size_t>(n));
            while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
                text.pop_back();
            standin_text::parse_u64(text, last);
        }
        id = last + 1;
        std::string out = std::to_string(id) + "\n";
        // The old text goes first, so no stale digits can follow the new ones. A number that could
        // not be stored is not handed out.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size()))
            id = 0;
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return id;
}

// A path on which stat fails keeps the default stamp, so two looks at a missing file compare equal
// and cause no reread.
FileStamp stamp_of(const char *fixed_path)
{
    FileStamp s;
    struct stat st;
    if (::stat(kesta::path(fixed_path).c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

std::string Fault::effect_text() const
{
    switch (effect) {
    case Effect::Result: return "result=" + std::to_string(value);
    case Effect::Status: return "status=" + std::to_string(value);
    case Effect::Short: return "short=" + std::to_string(value);
    case Effect::Null: return "null";
    }
    return "?";
}

std::string Fault::line() const
{
    return "fault " + std::to_string(id) + " " + command + " " + key + " " + effect_text() +
           (once ? " once" : " always");
}

// out is assigned only after the whole line has passed, so a malformed line leaves the caller's
// fault as it was. "result=-1" splits at "=" into kind and value; "result=0" and "short=-1" are
// refused.
bool parse_fault(const std::string &line, Fault &out, std::string &error)
{
    std::vector<std::string> w = standin_text::words(line);
    if (w.size() < 5 || w.size() > 6 || w[0] != "fault") {
        error = "expected: fault <id> <command> <key> <effect> [once|always]";
        return false;
    }
    Fault f;
    if (!standin_text::parse_u64(w[1], f.id) || f.id == 0) {
        error = "bad fault id " + w[1];
        return false;
    }
    f.command = w[2];
    f.key = w[3];
    const std::string &e = w[4];
    std::size_t eq = e.find('=');
    std::int64_t v = 0;
    if (e == "null") {
        f.effect = Fault::Effect::Null;
    } else if (eq != std::string::npos && standin_text::parse_i64(e.substr(eq + 1), v) && v >= INT32_MIN &&
               v <= INT32_MAX) {
        std::string kind = e.substr(0, eq);
        f.value = static_cast<int>(v);
        if (kind == "result" && v != 0) {
            f.effect = Fault::Effect::Result;
        } else if (kind == "status") {
            f.effect = Fault::Effect::Status;
        } else if (kind == "short" && v >= 0) {
            f.effect = Fault::Effect::Short;
        } else {
            error = "bad effect " + e;
            return false;
        }
    } else {
        error = "bad effect " + e;
        return false;
    }
    if (w.size() == 6) {
        if (w[5] != "once" && w[5] != "always") {
            error = "expected once or always, not " + w[5];
            return false;
        }
        f.once = w[5] == "once";
    }
    out = f;
    return true;
}

// "A" covers "A:3" but not "AB", and "A:3" does not cover "A:30", because the character after the
// prefix must be a colon.
bool key_matches(const std::string &faultKey, const std::string &callKey)
{
    if (faultKey == "*" || faultKey == callKey)
        return true;
    // "A" covers "A:3"
    return callKey.size() > faultKey.size() && callKey.compare(0, faultKey.size(), faultKey) == 0 &&
           callKey[faultKey.size()] == ':';
}

std::uint64_t FaultSet::add(Fault fault)
{
    fault.id = nextLocal_++;
    local_.push_back(fault);
    return fault.id;
}

void FaultSet::clear()
{
    local_.clear();
    firedLocal_.clear();
}

// The file's fired ids outlive a reread: a once-fault that has fired stays spent after a rewrite
// unless its line gets a new id. When the file vanishes the stamp changes too, and its faults are
// dropped.
void FaultSet::refresh_file()
{
    FileStamp now = stamp_of(kFaultsFile);
    if (now == fileStamp_)
        return;
    fileStamp_ = now;
    file_.clear();
    std::vector<standin_text::Line> lines;
    if (!standin_text::read_lines(kFaultsFile, lines))
        return;
    for (const auto &l : lines) {
        Fault f;
        std::string error;
        if (parse_fault(l.text, f, error))
            file_.push_back(f);
        else
            std::fprintf(stderr, "zksim: %s line %d: %s\n", kFaultsFile, l.number, error.c_str());
    }
}

// In-process faults are searched before those of the file, each list in order. A spent once-fault
// is passed over rather than ending the search, so a later match can still answer.
std::optional<Fault> FaultSet::take(const std::string &command, const std::string &key)
{
    refresh_file();
    for (auto *list : {&local_, &file_}) {
        std::set<std::uint64_t> &fired = list == &local_ ? firedLocal_ : firedFile_;
        for (const Fault &f : *list) {
            if (f.command != command || !key_matches(f.key, key))
                continue;
            if (f.once) {
                if (fired.count(f.id))
                    continue;
                fired.insert(f.id);
            }
            return f;
        }
    }
    return std::nullopt;
}

}  // namespace zksim
