// The reverse link's states as the main loop drives them, and the copy's
// handling of a link that cannot take a whole PDU at once.
#include "kestad_rev.h"

#include "fixture_host.h"
#include "syslog_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using kesta::testing::FixtureHost;
using kesta::testing::SyslogCapture;

const char kMarker[] = "/opt/kesta/brova_rev.text";
const char kConnected[] = "Connected to BROVA Reverse Proxy.";
const char kDisconnected[] = "Disconnected from BROVA Reverse Proxy.";

// brovad's reverse proxy: a listening socket at /var/agentx/brovad.
class Proxy {
public:
    explicit Proxy(const FixtureHost &host)
    {
        host.write("/var/agentx/.keep", "");
        std::string path = host.at("/var/agentx/brovad");
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strcpy(sa.sun_path, path.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
    }
    ~Proxy() { ::close(fd_); }
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

    // The next connection waiting; -1 when none.
    int accept_one() { return ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }

private:
    int fd_ = -1;
};

// The line last written to syslog, "" when none; ours end in a line end.
std::string last_line(SyslogCapture &log)
{
    std::string last;
    for (std::string l = log.next(); !l.empty(); l = log.next())
        last = l;
    return last;
}

bool says(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

class RevLink : public ::testing::Test {
protected:
    void TearDown() override { brova_rev_close(); }
    FixtureHost host{""};
    SyslogCapture log{host};
};

TEST_F(RevLink, FollowsTheMarkerAndSaysSoOncePerChange)
{
    // No marker: nothing is opened, nothing said.
    brova_rev_upkeep();
    EXPECT_EQ(brova_sockfd, -1);
    EXPECT_EQ(last_line(log), "");
    EXPECT_STREQ(brova_rev_file, kMarker);

    // The marker before the proxy listens: each pass fails silently.
    host.write(kMarker, "");
    for (int pass = 0; pass < 3; ++pass) {
        brova_rev_upkeep();
        EXPECT_EQ(brova_sockfd, -1);
        EXPECT_EQ(rev_connect, -1);
    }
    EXPECT_EQ(last_line(log), "");

    // The proxy listens: the next pass connects, once.
    Proxy proxy(host);
    brova_rev_upkeep();
    EXPECT_NE(brova_sockfd, -1);
    EXPECT_EQ(rev_connect, 0);
    EXPECT_TRUE(says(last_line(log), kConnected));
    int fd = brova_sockfd;
    brova_rev_upkeep();
    EXPECT_EQ(brova_sockfd, fd);
    EXPECT_EQ(last_line(log), "");
    int peer = proxy.accept_one();
    ASSERT_GE(peer, 0);

    // The marker goes: closed at the next pass, said once.
    ::unlink(host.at(kMarker).c_str());
    brova_rev_upkeep();
    EXPECT_EQ(brova_sockfd, -1);
    EXPECT_EQ(rev_connect, -1);
    EXPECT_TRUE(says(last_line(log), kDisconnected));
    brova_rev_upkeep();
    EXPECT_EQ(last_line(log), "");
    char c;
    EXPECT_EQ(::read(peer, &c, 1), 0) << "the proxy still has a connection";
    ::close(peer);

    // Back again: a new connection and a new message.
    host.write(kMarker, "");
    brova_rev_upkeep();
    EXPECT_EQ(rev_connect, 0);
    EXPECT_TRUE(says(last_line(log), kConnected));
}

TEST_F(RevLink, CopyIsTheWholePduOrNothing)
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    int small = 4096;
    ASSERT_EQ(::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    brova_sockfd = sv[0];
    rev_connect = 0;

    // A PDU that fits arrives as it is.
    const char pdu[] = "\x01\x0c\x00\x00 notify bytes";
    brova_rev_copy(pdu, sizeof pdu);
    char got[sizeof pdu] = {};
    ASSERT_EQ(::recv(sv[1], got, sizeof got, MSG_DONTWAIT), static_cast<ssize_t>(sizeof pdu));
    EXPECT_EQ(std::memcmp(got, pdu, sizeof pdu), 0);

    // The proxy stops reading: copies that find no room are dropped whole
    // (the proxy reads only whole PDUs afterwards) and the link stays.
    constexpr int kCopies = 10000;
    for (int i = 0; i < kCopies; ++i)
        brova_rev_copy(pdu, sizeof pdu);
    EXPECT_EQ(brova_sockfd, sv[0]);
    std::vector<char> drain(1 << 20);
    std::size_t total = 0;
    for (ssize_t n; (n = ::recv(sv[1], drain.data(), drain.size(), MSG_DONTWAIT)) > 0;)
        total += static_cast<std::size_t>(n);
    EXPECT_LT(total, kCopies * sizeof pdu) << "no copy was dropped";
    EXPECT_EQ(total % sizeof pdu, 0u);

    // One larger than the room left goes out in part: the proxy could not
    // find the next PDU's start, so the link is given up (the next pass
    // connects again) and that is said.
    std::vector<char> big(256 * 1024, 'x');
    big[1] = 12;
    brova_rev_copy(big.data(), big.size());
    EXPECT_EQ(brova_sockfd, -1);
    EXPECT_EQ(rev_connect, -1);
    EXPECT_TRUE(says(last_line(log), "cut short"));
    ::close(sv[1]);
}

TEST_F(RevLink, CopyToAProxyGoneAwayDoesNotEndTheProcess)
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    ::close(sv[1]);
    brova_sockfd = sv[0];
    rev_connect = 0;
    const char pdu[] = "\x01\x0c\x00\x00 notify bytes";
    // A broken pipe without SIGPIPE: this test process would die of it.
    brova_rev_copy(pdu, sizeof pdu);
    brova_rev_copy(pdu, sizeof pdu);
    // The link stays as it is until the marker goes.
    EXPECT_EQ(brova_sockfd, sv[0]);
}

}  // namespace
