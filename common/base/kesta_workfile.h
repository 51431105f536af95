// Work files: the small files under /tmp and /opt/kesta through which the
// system's processes hand data to each other, and the switch files they
// look at.
//
// A work file is written by creating a new file and renaming it into
// place, so a link planted under a fixed name is replaced, never followed;
// it is read only when it is a regular file of the expected owner with no
// second name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kesta {

// The owner a work file must have before a consumer trusts it: root (0) on
// a host; the uid this process runs as when KESTA_ROOT places the host under
// a test root.
uid_t work_file_owner();

enum class WorkFile { ok, missing, untrusted, unreadable };
// Reads `fixed` (a host path) into `out` (at most `max` bytes) when it is a
// regular file, not a link and with no second name, owned by
// work_file_owner(). The checks are made on the opened file, so the file
// cannot be swapped in between.
WorkFile read_work_file(std::string_view fixed, std::string &out,
                        std::size_t max = 16u << 20);
// True when `fixed` is a regular file of the expected owner, with one name.
bool work_file_trusted(std::string_view fixed);
// True when `fixed` exists (any kind of entry, links not followed).
bool file_exists(std::string_view fixed);
// Removes `fixed`; a missing file is fine.
void remove_file(std::string_view fixed);
// The done-wait of every consumer: 0 when `marker` exists (new data is
// ready), 1 when it does not.
int done_wait(std::string_view marker);

// `content` replaces the file (a new file, then rename over the name), or
// is appended to it (an existing entry is used only when it is a regular
// file of the expected owner; anything else is removed first). false with
// errno set on failure.
bool write_work_file(std::string_view fixed, std::string_view content);
// As write_work_file, for a file outside the work directories that an
// administrator may have given another mode or owner (the entity-MIB file
// holds the SNMP community): the new file takes the mode and owner of the
// regular file it replaces; a new name gets 0644. false, with the old file
// left as it was, when they cannot be kept.
bool write_kept_file(std::string_view fixed, std::string_view content);
bool append_work_file(std::string_view fixed, std::string_view content);
// Creates the empty marker `fixed` (an existing marker stays).
bool touch_marker(std::string_view fixed);

}  // namespace kesta
