/*
 * Lays records end to end in a memory image, each closed by a NUL. Building starts from a zeroed
 * image and appending from a copy of the old one, and both leave the writing to place(). The
 * caller's image is replaced only after every record has fitted, so a failure leaves it untouched.
 */
#include "usblog.h"

#include <cstdio>

namespace kesta::usblog {

namespace {

bool printable(char c)
{
    // Bytes from 0x80 up fail whether char is signed or not: as negatives they miss the lower
    // bound, otherwise the upper.
    return c >= 0x20 && c <= 0x7E;
}

bool place(std::string &image, std::size_t at, const std::vector<std::string> &records, std::string &error)
{
    for (const std::string &r : records) {
        for (char c : r)
            if (!printable(c)) {
                error = "a record holds a byte that is not printable: " + r;
                return false;
            }
        // The extra 1 is the closing NUL: a record of 10 bytes at 65525 just fills an image of
        // 65536.
        if (r.empty() || at + r.size() + 1 > image.size()) {
            error = r.empty() ? "an empty record" : "the records do not fit the image";
            return false;
        }
        image.replace(at, r.size(), r);
        image[at + r.size()] = '\0';
        at += r.size() + 1;
    }
    return true;
}

}  // namespace

std::string format(const Record &r)
{
    // Only the numbers go through the fixed buffer; the text is joined afterwards and may have any
    // length.
    char head[64];
    std::snprintf(head, sizeof head, "%04d:%02d:%02d:%02d:%02d:%02d:%d:", r.year, r.month, r.day, r.hour,
                  r.minute, r.second, r.session);
    return head + r.text;
}

bool build(const std::vector<std::string> &records, std::string &image, std::string &error, std::size_t size)
{
    std::string out(size, '\0');
    if (!place(out, 0, records, error))
        return false;
    image = std::move(out);
    return true;
}

bool append(std::string &image, const std::vector<std::string> &records, std::string &error)
{
    std::string out = image;
    if (out.size() < kImageSize)
        out.resize(kImageSize, '\0');
    std::size_t end = out.size();
    // Trailing bytes that are not printable count as free space. With "abc" and then zeros, end
    // stops at 3 and the next record starts at 4, keeping the NUL at 3.
    while (end > 0 && !printable(out[end - 1]))
        --end;
    // After the last record and the byte that ends it.
    std::size_t at = end == 0 ? 0 : end + 1;
    if (!place(out, at, records, error))
        return false;
    image = std::move(out);
    return true;
}

}  // namespace kesta::usblog
