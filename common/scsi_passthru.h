// The one place the agents reach a disk's SCSI generic pass-through (the
// SG_IO device control, request 0x2285) and open a disk node for it.
//
// On a host a disk node (/vmfs/devices/disks/<device>) is a device and each
// request is the real device control. A fixture host puts a folder in the
// node's place; the same layer then answers each request from the file of
// that folder named after the request's command block in lowercase
// hexadecimal (INQUIRY of page 80h: "12018000fc00"). A reply file holds
// lines of:
//
//   # a comment
//   data 00 80 00 08          reply bytes, appended after the previous ones
//   at 200 2d                 reply bytes placed from a byte offset
//   text 4 "   ABCDE"         the characters between the quotes, from an offset
//   resid 240                 the residue the device reports (default: the
//                             bytes of the reply not given above)
//   sense 72 01 00 1d         sense bytes
//   fail EIO                  the device control itself fails (errno name
//                             or number)
//
// Reply bytes beyond the request's transfer length are dropped, so is a
// residue that says more came than was given (the data then simply stays as
// written): this is how a fixture makes a device report fewer bytes than it
// wrote. A request whose command block has no file fails with EIO.
//
// Tests that must see the requests themselves install a backend of their
// own, as with the NIC device controls.
#pragma once

#include <scsi/sg.h>

static_assert(SG_IO == 0x2285);

class ScsiPassThru {
public:
    ScsiPassThru() = default;
    virtual ~ScsiPassThru() = default;
    ScsiPassThru(const ScsiPassThru &) = delete;
    ScsiPassThru &operator=(const ScsiPassThru &) = delete;

    // Opens the disk node at `fixed_path` (the host's path) with `flags`: a
    // descriptor the caller closes, or -1 with errno set.
    virtual int open_node(const char *fixed_path, int flags) = 0;
    // One SG_IO request on an open node: the device control's result, 0 or
    // -1 with errno set.
    virtual int sg_io(int fd, sg_io_hdr_t *hdr) = 0;
};

// The backend in use (the host's pass-through unless a test set another).
ScsiPassThru &scsi_passthru();
// Installs a backend; nullptr restores the host's. The caller keeps
// ownership and keeps it alive while installed.
void set_scsi_passthru(ScsiPassThru *backend);
