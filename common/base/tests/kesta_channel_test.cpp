#include "kesta_channel.h"

#include "fixture_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening stand-in for one channel device.
class FakeDevice {
public:
    FakeDevice(const kesta::testing::FixtureHost &host, int n)
        : path_(host.at(kesta::channel_device_path(n)))
    {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        listen_fd_ = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        struct sockaddr_un sa {};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, path_.c_str(), sizeof sa.sun_path - 1);
        EXPECT_EQ(::bind(listen_fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        EXPECT_EQ(::listen(listen_fd_, 4), 0);
    }
    ~FakeDevice()
    {
        if (peer_ >= 0)
            ::close(peer_);
        stop_listening();
    }
    FakeDevice(const FakeDevice &) = delete;
    FakeDevice &operator=(const FakeDevice &) = delete;

    int accept_client() { return peer_ = ::accept(listen_fd_, nullptr, nullptr); }
    void stop_listening()
    {
        if (listen_fd_ >= 0)
            ::close(listen_fd_);
        listen_fd_ = -1;
    }
    void drop_client()
    {
        ::close(peer_);
        peer_ = -1;
    }
    int peer() const { return peer_; }

private:
    std::string path_;
    int listen_fd_ = -1;
    int peer_ = -1;
};

TEST(Channel, PacketBoundariesAndEmptyReads)
{
    kesta::testing::FixtureHost host("");
    FakeDevice dev(host, 3);
    int fd = kesta::channel_open(3);
    ASSERT_GE(fd, 0);
    ASSERT_GE(dev.accept_client(), 0);

    pkt_hdr req{8, 0xDEAD, 0x0032, 0};
    EXPECT_EQ(kesta::channel_write(fd, &req, sizeof req), 8);
    unsigned char got[64];
    ASSERT_EQ(::recv(dev.peer(), got, sizeof got, 0), 8);
    EXPECT_EQ(std::memcmp(got, "\x08\x00\xad\xde\x32\x00\x00\x00", 8), 0);

    unsigned char buf[kesta::kChannelReadSize];
    errno = 0;
    EXPECT_EQ(kesta::channel_read(fd, buf), -1);
    EXPECT_EQ(errno, EAGAIN);

    // Two packets queued come back one per read, each whole.
    ASSERT_EQ(::send(dev.peer(), "abcdefghij", 10, 0), 10);
    ASSERT_EQ(::send(dev.peer(), "xyz", 3, 0), 3);
    EXPECT_EQ(kesta::channel_read(fd, buf), 10);
    EXPECT_EQ(std::memcmp(buf, "abcdefghij", 10), 0);
    EXPECT_EQ(kesta::channel_read(fd, buf), 3);
    EXPECT_EQ(kesta::channel_read(fd, buf), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(kesta::channel_close(fd), 0);
}

TEST(Channel, GonePeerReadsAndWritesAsDeviceGone)
{
    kesta::testing::FixtureHost host("");
    FakeDevice dev(host, 0);
    int fd = kesta::channel_open(0);
    ASSERT_GE(fd, 0);
    ASSERT_GE(dev.accept_client(), 0);
    dev.drop_client();

    unsigned char buf[kesta::kChannelReadSize];
    EXPECT_EQ(kesta::channel_read(fd, buf), -1);
    EXPECT_EQ(errno, ENODEV);
    pkt_hdr h{8, 0, 0x32, 0};
    EXPECT_EQ(kesta::channel_write(fd, &h, sizeof h), -1);  // and no SIGPIPE
    EXPECT_EQ(errno, ENODEV);
    kesta::channel_close(fd);
}

TEST(Channel, OpenFailures)
{
    kesta::testing::FixtureHost host("");
    struct Case {
        const char *what;
        int device;
        int want_errno;
    } cases[] = {
        {"missing device", 5, ENOENT},
        {"held device", 6, EBUSY},
        {"number out of range", 16, ENODEV},
        {"negative number", -1, ENODEV},
    };
    FakeDevice held(host, 6);
    held.stop_listening();  // the simulator stops listening while a client holds it
    for (const Case &c : cases) {
        errno = 0;
        EXPECT_EQ(kesta::channel_open(c.device), -1) << c.what;
        EXPECT_EQ(errno, c.want_errno) << c.what;
    }
    unsigned char buf[kesta::kChannelReadSize];
    EXPECT_EQ(kesta::channel_read(-1, buf), -1);
    EXPECT_EQ(kesta::channel_write(-1, buf, 1), -1);
    EXPECT_EQ(kesta::channel_close(-1), -1);
}

// A descriptor closed behind the layer's back and reused for the other
// kind is still read and written the way it is now.
TEST(Channel, StaleDescriptorKindIsLookedAtAgain)
{
    kesta::testing::FixtureHost host("");
    unsigned char buf[kesta::kChannelReadSize];

    // A socket device's descriptor, closed without channel_close, comes back
    // as /dev/null: read as a device, which refuses the read request.
    FakeDevice dev(host, 2);
    int fd = kesta::channel_open(2);
    ASSERT_GE(fd, 0);
    ::close(fd);
    int null_fd = ::open("/dev/null", O_RDWR);
    ASSERT_EQ(null_fd, fd);
    errno = 0;
    EXPECT_EQ(kesta::channel_read(null_fd, buf), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(kesta::channel_write(null_fd, "x", 1), 1);
    ::close(null_fd);

    // A device's descriptor (a plain file here), closed the same way, comes
    // back as one end of a socket pair: read as a socket.
    host.write(kesta::channel_device_path(4), "");
    fd = kesta::channel_open(4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv), 0);
    int sock = sv[0] == fd ? sv[0] : sv[1];
    int other = sock == sv[0] ? sv[1] : sv[0];
    ASSERT_EQ(sock, fd);
    ASSERT_EQ(::send(other, "ping", 4, 0), 4);
    EXPECT_EQ(kesta::channel_read(sock, buf), 4);
    EXPECT_EQ(std::memcmp(buf, "ping", 4), 0);
    ::close(sv[0]);
    ::close(sv[1]);
}

TEST(Channel, DevicePathFormat)
{
    EXPECT_EQ(kesta::channel_device_path(13), "/vmfs/devices/char/vmkdriver/qvlumo-d0ccb13");
}

}  // namespace
