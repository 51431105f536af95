// Log images of the dual-microSD boot device, as the collector copies them
// from its log disk (the first 128 sectors of 512 bytes): records of
// printable text, each ended by a NUL byte, the newest last, the rest of
// the image zero. A record is "YYYY:MM:DD:hh:mm:ss:<session>:" followed by
// its event text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::usblog {

inline constexpr std::size_t kImageSize = 128 * 512;

struct Record {
    int year, month, day, hour, minute, second;
    int session;
    std::string text;
};

// The record's text: the time stamp with two-digit fields (four for the
// year), the session and the event text.
std::string format(const Record &r);

// An image holding `records` (texts as they are, in order). False, with
// `error` set, when they do not fit or one holds a byte that is not
// printable.
bool build(const std::vector<std::string> &records, std::string &image, std::string &error,
           std::size_t size = kImageSize);
// `records` written after the last record of `image` (an image of any
// length; it keeps its length, or grows to kImageSize when it is shorter).
bool append(std::string &image, const std::vector<std::string> &records, std::string &error);

}  // namespace kesta::usblog
