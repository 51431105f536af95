// Helpers the reply records and the private-data page share: the status
// rule of a command, texts of fixed reply fields and the path list of drives and enclosures.
// Not part of the library's interface.
#pragma once

#include "TesselonPhysicalPath.h"
#include "bmic_layout.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// A command carried out with status 0 (done) or 2 (done, short answer).
inline bool commandSucceeded(int result, const tesselon_error_info_t &error)
{
    return result == 0 && (error.status == 0 || error.status == 2);
}

inline constexpr uint32_t kStatusShortAnswer = 2;

// The text of a fixed field, ending early at a zero byte.
inline std::string fieldText(const char *field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

template <std::size_t N>
inline std::string fieldText(const char (&field)[N])
{
    return fieldText(field, N);
}

inline constexpr uint32_t kAllOnes32 = 0xFFFFFFFFu;
inline constexpr uint16_t kAllOnes16 = 0xFFFFu;

// A reply counter as a 64-bit value: all ones stays all ones.
inline uint64_t counter64(uint32_t value)
{
    return value == kAllOnes32 ? ~uint64_t{0} : value;
}
inline uint64_t counter64_16(uint16_t value)
{
    return value == kAllOnes16 ? ~uint64_t{0} : value;
}

// The status of path `i` of a reply (its bit set in the present or the
// failed bitmap).
inline TesselonPhysicalPathStatusEnum pathStatus(uint8_t failed, uint8_t active, unsigned i)
{
    const uint8_t bit = static_cast<uint8_t>(1u << i);
    return (failed & bit) ? PATH_STATUS_ERROR : i == active ? PATH_STATUS_ACTIVE : PATH_STATUS_PASSIVE;
}

// The paths over which a drive or an enclosure is reached, from its reply:
// the present and failed path bitmaps, the active path's index, a port name
// (two characters) and a box per path; without any path bit, the single
// path of an unconfigured link on `port` to `box`.
inline std::vector<TesselonPhysicalPath> pathList(uint8_t present, uint8_t failed, uint8_t active,
                                                  const char (&ports)[16], const uint8_t (&boxes)[8],
                                                  const char (&port)[2], unsigned int box)
{
    // Each path is made in its place: a path copied is one more path
    // destroyed, and each one logs its end.
    std::vector<TesselonPhysicalPath> paths;
    if (present == 0 && failed == 0) {
        TesselonPhysicalPath &p = paths.emplace_back();
        p.setStatus(PATH_STATUS_NOT_CONFIGURED);
        p.setPort(fieldText(port));
        p.setBoxNumber(box);
        return paths;
    }
    paths.reserve(static_cast<std::size_t>(__builtin_popcount(present | failed)));
    for (unsigned i = 0; i < 8; ++i) {
        uint8_t bit = static_cast<uint8_t>(1u << i);
        if (!((present | failed) & bit))
            continue;
        TesselonPhysicalPath &p = paths.emplace_back();
        p.setStatus(pathStatus(failed, active, i));
        p.setPort(fieldText(ports + 2 * i, 2));
        p.setBoxNumber(boxes[i]);
    }
    return paths;
}

// Sends a command into the record's or page's buffer for its reply
// (allocated once, cleared before each command): 0, or -1 when the buffer
// cannot be had or the command fails. A short answer is completed from
// `previous` when there is one.
template <class Reply, class Send>
inline int sendInto(std::unique_ptr<Reply> &mine, const Reply *previous, tesselon_error_info_t &error, Send send)
{
    if (!mine)
        mine.reset(new (std::nothrow) Reply{});
    if (!mine)
        return -1;
    *mine = Reply{};
    error = tesselon_error_info_t{};
    int result = send(mine.get(), &error);
    if (!commandSucceeded(result, error))
        return -1;
    if (error.status == kStatusShortAnswer && previous)
        *mine = *previous;
    return 0;
}

// A reply that rarely changes: without a rescan it is copied from the
// previous one when there is one, else the command is sent.
template <class Reply, class Send>
inline int copyOrSend(std::unique_ptr<Reply> &mine, const Reply *previous, bool rescan, tesselon_error_info_t &error,
                      Send send)
{
    if (rescan || !previous)
        return sendInto(mine, previous, error, send);
    if (!mine)
        mine.reset(new (std::nothrow) Reply{});
    if (!mine)
        return -1;
    *mine = *previous;
    error = tesselon_error_info_t{};
    return 0;
}

// A copy of a fixed-size reply in a buffer of its own, or none.
template <class T>
inline std::unique_ptr<T> replyCopy(const std::unique_ptr<T> &from)
{
    return from ? std::make_unique<T>(*from) : nullptr;
}

}  // namespace
