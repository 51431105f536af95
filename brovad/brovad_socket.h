// The two AgentX sockets brovad serves to the local agent: /var/agentx/bmc
// (the forward proxy) and /var/agentx/brovad (the reverse mode's listener).
#pragma once

#include <cstdint>
#include <poll.h>
#include <sys/types.h>

// Listens on the Unix stream socket at the host path `fixed` (an old
// socket file there is removed first; address length = path length + 2,
// backlog 5). The listening descriptor, or -1 with errno set and `step`
// naming the call that failed ("socket", "bind" or "listen").
int listen_agentx_socket(const char *fixed, const char **step);

// True when the client on `fd` may use the socket `fixed`: a local peer of
// the expected owner (root, or the test's own user under a test root).
// Refusals are logged.
bool peer_allowed(int fd, const char *fixed);

// True once the peer of a polled stream is gone: a hang-up, or the end of
// its stream (a peer that only shut its side down says so with input, not
// with a hang-up). What it wrote just before it closed is read first.
bool peer_gone(const struct pollfd &p);

// One read of at most 4080 bytes from a local client into `buf` (which
// holds 4096): the read's result. A failed read is logged as `failed`; what
// was read as `received` (its byte count) and, with the AgentX dump on,
// dumped under `title`.
ssize_t read_client(int sock, uint8_t *buf, const char *failed, const char *received, const char *title);
