#include "kesta_workfile.h"

#include "kesta_fd.h"
#include "kesta_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kesta {

uid_t work_file_owner()
{
    return root().empty() ? 0 : ::geteuid();
}

namespace {

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A work file is written by one process alone, under one name: a second
// name (a hard link planted in /tmp) means the file is someone else's.
bool trusted(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == work_file_owner() && st.st_nlink == 1;
}

// A new file next to `target`, created exclusively (never through a link).
int create_temp_beside(const std::string &target, std::string &tmp)
{
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    tmp = dir + "/.kesta-work.XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd >= 0)
        ::fchmod(fd, 0644);
    return fd;
}

}  // namespace

WorkFile read_work_file(std::string_view fixed, std::string &out, std::size_t max)
{
    out.clear();
    std::string p = path(fixed);
    UniqueFd f(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (f.get() < 0)
        return errno == ENOENT ? WorkFile::missing
               : errno == ELOOP ? WorkFile::untrusted
                                : WorkFile::unreadable;
    struct stat st {};
    if (::fstat(f.get(), &st) != 0)
        return WorkFile::unreadable;
    if (!trusted(st))
        return WorkFile::untrusted;
    char buf[8192];
    while (out.size() < max) {
        ssize_t n = ::read(f.get(), buf, std::min(sizeof buf, max - out.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return WorkFile::unreadable;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return WorkFile::ok;
}

bool work_file_trusted(std::string_view fixed)
{
    struct stat st {};
    return ::lstat(path(fixed).c_str(), &st) == 0 && trusted(st);
}

bool file_exists(std::string_view fixed)
{
    struct stat st {};
    return ::lstat(path(fixed).c_str(), &st) == 0;
}

void remove_file(std::string_view fixed)
{
    ::unlink(path(fixed).c_str());
}

int done_wait(std::string_view marker)
{
    return file_exists(marker) ? 0 : 1;
}

namespace {

// `content` in a new file renamed over `target`; with `keep`, the new file
// first takes the mode and owner of the regular file at the name.
bool replace_file(const std::string &target, std::string_view content, bool keep)
{
    struct stat old {};
    keep = keep && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string tmp;
    int fd = create_temp_beside(target, tmp);
    if (fd < 0)
        return false;
    bool ok = true;
    {
        UniqueFd f(fd);
        // Before the content, which the new file must not show to more
        // readers than the old one did; the owner before the mode, as a
        // change of owner may clear mode bits.
        if (keep)
            ok = ::fchown(f.get(), old.st_uid, old.st_gid) == 0 && ::fchmod(f.get(), old.st_mode & 0777) == 0;
        ok = ok && write_all(f.get(), content);
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0)
        return true;
    int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return false;
}

}  // namespace

bool write_work_file(std::string_view fixed, std::string_view content)
{
    return replace_file(path(fixed), content, false);
}

bool write_kept_file(std::string_view fixed, std::string_view content)
{
    return replace_file(path(fixed), content, true);
}

bool append_work_file(std::string_view fixed, std::string_view content)
{
    std::string p = path(fixed);
    // O_NONBLOCK: a FIFO under the name must not block the collector.
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        UniqueFd f(::open(p.c_str(), flags, 0644));
        if (f.get() >= 0) {
            struct stat st {};
            if (::fstat(f.get(), &st) == 0 && trusted(st))
                return write_all(f.get(), content);
        } else if (errno != ELOOP && errno != ENXIO) {
            return false;
        }
        // Not ours (a link, a device, another user's file): replace it.
        ::unlink(p.c_str());
        flags |= O_EXCL;
    }
    errno = EEXIST;
    return false;
}

bool touch_marker(std::string_view fixed)
{
    if (work_file_trusted(fixed))
        return true;
    return write_work_file(fixed, "");
}

}  // namespace kesta
