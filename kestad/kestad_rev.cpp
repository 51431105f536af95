#include "kestad_rev.h"

#include "utils.h"

#include "kesta_paths.h"

#include "kesta_snmp.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

int brova_sockfd = -1;
int rev_connect = -1;
const char brovaRevFile[] = "brova_rev.text";
char brova_rev_file[256];

namespace {

const char kKestaDir[] = "/opt/kesta";
const char kRevSocket[] = "/var/agentx/brovad";

// The peer address is given with the full size of the Unix address.
static_assert(sizeof(struct sockaddr_un) == 110);

void close_link()
{
    if (brova_sockfd != -1)
        ::close(brova_sockfd);
    brova_sockfd = -1;
    rev_connect = -1;
}

}  // namespace

int brova_rev_running()
{
    std::snprintf(brova_rev_file, sizeof brova_rev_file, "%s/%s", kKestaDir, brovaRevFile);
    struct stat st {};
    return ::stat(kesta::path(brova_rev_file).c_str(), &st) == 0 ? 1 : 0;
}

int brovad_rev_connect()
{
    DEBUGMSGTL(("kestad-rev", "brovad_rev_connect: start.\n"));
    if (brova_sockfd == -1) {
        DEBUGMSGTL(("kestad-rev", "brovad_rev_connect: Open socket...\n"));
        // Non-blocking: a proxy that does not accept (its backlog full)
        // fails the connect instead of holding the agent.
        brova_sockfd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (brova_sockfd == -1)
            return 0;
    }
    if (rev_connect != -1)
        return 0;
    struct sockaddr_un sa {};
    sa.sun_family = AF_UNIX;
    std::string path = kesta::path(kRevSocket);
    DEBUGMSGTL(("kestad-rev", "brovad_rev_connect: Connect socket...\n"));
    if (path.size() < sizeof sa.sun_path) {
        std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
        rev_connect = ::connect(brova_sockfd, reinterpret_cast<struct sockaddr *>(&sa), sizeof sa);
    }
    if (rev_connect == -1) {
        DEBUGMSGTL(("kestad-rev", "brovad_rev_connect: client connect Failed!\n"));
        close_link();
        return 0;
    }
    DEBUGMSGTL(("kestad-rev", "brovad_rev_connect: client connect Success!\n"));
    kesta_syslog("Connected to BROVA Reverse Proxy.\n");
    return 0;
}

void brova_rev_upkeep()
{
    if (!brova_rev_running()) {
        if (brova_sockfd != -1) {
            close_link();
            kesta_syslog("Disconnected from BROVA Reverse Proxy.\n");
        }
    } else if (brova_sockfd == -1 || rev_connect == -1) {
        brovad_rev_connect();
    }
}

void brova_rev_copy(const void *pdu, std::size_t len)
{
    if (brova_sockfd == -1 || rev_connect == -1)
        return;
    // Never blocks, and a proxy gone away raises no SIGPIPE. A copy that
    // does not fit is dropped; one cut short would leave the proxy reading
    // the next PDU from its middle, so the link starts again instead.
    ssize_t n = ::send(brova_sockfd, pdu, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0 && static_cast<std::size_t>(n) < len) {
        close_link();
        kesta_syslog("BROVA Reverse Proxy link reset: a notification copy was cut short.\n");
    }
}

void brova_rev_close()
{
    close_link();
}
