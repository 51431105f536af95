#include "syslog_capture.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kesta::testing {

SyslogCapture::SyslogCapture(const FixtureHost &host)
{
    std::filesystem::create_directories(host.at("/dev"));
    std::string p = host.at("/dev/log");
    sockaddr_un sa{};
    if (p.size() >= sizeof sa.sun_path)
        throw std::runtime_error("log socket path too long");
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path, p.c_str(), p.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        throw std::runtime_error("cannot bind the log socket");
}

SyslogCapture::~SyslogCapture()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SyslogCapture::next()
{
    char buf[8192];
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace kesta::testing
