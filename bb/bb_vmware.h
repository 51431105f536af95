// The health-log client's own channel: one descriptor, opened on demand on
// the highest free channel device, closed (with the reset hook) on every
// failure so the next request starts afresh.
#pragma once

#include "bb_log.h"

#include <cstddef>

// The channel descriptor; -1 while closed.
extern int bb_fd;

// Opens the channel when it is closed, trying devices 15 down to 0. When
// none opens, bb_fd stays -1 and the call pauses 30 seconds (on the one
// clock; less, or not at all, when the feeder is to stop) before it
// returns. Returns bb_fd.
//
// While the feeder stops (kesta_keep_running() false) the channel gets one
// chance: once it did not answer (no device opened, a write or a read
// failed) nothing is tried again, and every request fails at once.
int init_bb();

// Closes the channel; with `reset` 1 also runs the feeder's reset hook
// (the class and feeder handles are forgotten, a processor reset noted).
void close_bb(int reset);

// Sets pktsz to `size` and writes `size` bytes of the request. The byte
// count, or -1 (after close_bb(1)).
int doWrite(bb_tnif_req *req, int size);

// Reads one reply into `resp` (`size` bytes of the cleared 4096-byte read
// buffer). The reply's length, or -1 (after close_bb(1)).
int doRead(void *resp, int size);

// The exchange of every request but the class allocation: writes `size`
// bytes of `req` as they stand and reads the reply into the cleared
// `resp`. 0 when the reply code is 0; the reply code when it is not (after
// close_bb(1)); -1 when the write or read fails (after close_bb(1)).
int doWriteRead(void *req, int size, bb_tnif_resp *resp);

// The same, also telling how many reply bytes arrived. A reply shorter
// than `need` bytes is a bad reply: -1 after close_bb(1).
int bb_write_read(void *req, int size, bb_tnif_resp *resp, std::size_t need);
