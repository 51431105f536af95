/*
 * Turns small text files into lines, words, key/value maps and numbers, and writes or appends
 * files whole. Reading is layered: read_lines() strips comments and blanks, and read_key_values()
 * and read_records() split what it returns at the equals sign. words() and quote() are the two
 * directions of one quoting rule, so a change to one needs the other changed as well. The public
 * file functions send their path through kesta::path() before they touch the disk. Failures come
 * back as false, and the number and flag parsers then leave their output as it was.
 */
#include "standin_text.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "kesta_paths.h"

namespace standin_text {

namespace {

// The result is a view into the caller's text and is valid only as long as that text. Input of
// nothing but blanks gives an empty view. The "\r" in the set also removes the line end of DOS
// files.
std::string_view trim(std::string_view s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The line up to its first "#" that is not inside quotes.
std::string_view strip_comment(std::string_view s)
{
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Inside quotes a backslash takes the next character with it, so \" does not end the
        // quoted part and a later "#" is still text.
        if (s[i] == '\\' && quoted) {
            ++i;
        } else if (s[i] == '"') {
            quoted = !quoted;
        } else if (s[i] == '#' && !quoted) {
            return s.substr(0, i);
        }
    }
    return s;
}

// Creates one prefix after another: "/a/b" makes "/a", then "/a/b". The search starts at pos + 1
// so that the leading slash does not yield an empty first prefix.
bool make_dirs_real(std::string const &real)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = real.find('/', pos + 1);
        partial = real.substr(0, pos);
        // Only an empty path gets here; it creates nothing and counts as success.
        if (partial.empty())
            continue;
        // Folders that exist already are the normal case, and a concurrent caller may create one
        // first, so EEXIST is no failure.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

bool read_lines(std::string_view fixed_path, std::vector<Line> &out)
{
    std::ifstream in(kesta::path(fixed_path));
    if (!in)
        return false;
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before filtering, so the numbers match the file even where comments and empty
        // lines are dropped.
        ++number;
        // The comment goes first, so that the blanks in front of "#" are trimmed as well.
        std::string_view text = trim(strip_comment(raw));
        if (!text.empty())
            out.push_back(Line{number, std::string(text)});
    }
    return true;
}

namespace {

// Takes a "Key = Value" line into `out`; a line without "=" is ignored.
void take_key_value(std::string_view line, std::map<std::string, std::string> &out)
{
    std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    // Only the first "=" splits: "a = b = c" gives key "a" and value "b = c". An empty value is
    // kept as an empty string.
    out[std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
}

}  // namespace

// The match is exact and case-sensitive, so "True" is refused.
bool parse_flag(std::string_view word, bool &out)
{
    if (word == "1" || word == "true")
        out = true;
    else if (word == "0" || word == "false")
        out = false;
    else
        return false;
    return true;
}

// Entries already in `out` stay unless the file names the same key, so a caller can fill in
// defaults first.
bool read_key_values(std::string_view fixed_path, std::map<std::string, std::string> &out)
{
    std::vector<Line> lines;
    if (!read_lines(fixed_path, lines))
        return false;
    for (const Line &l : lines)
        take_key_value(l.text, out);
    return true;
}

bool read_records(std::string_view fixed_path, std::vector<Record> &out)
{
    std::vector<Line> lines;
    if (!read_lines(fixed_path, lines))
        return false;
    bool in_record = false;
    for (const Line &l : lines) {
        // front() and back() need a non-empty text, which read_lines() ensures. "[]" is a heading
        // too and starts an empty record.
        if (l.text.front() == '[' && l.text.back() == ']') {
            out.emplace_back();
            in_record = true;
        } else if (in_record) {
            take_key_value(l.text, out.back());
        }
    }
    return true;
}

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        // A quote opens a quoted word only at the word's start; within a plain word it is an
        // ordinary character.
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // The backslash is skipped and the character after it taken as it is. A backslash
                // at the very end of the line has nothing to escape and is kept.
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word.push_back(line[i++]);
            }
            ++i;  // the closing quote, when there is one
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word.push_back(line[i++]);
        }
        out.push_back(std::move(word));
    }
    return out;
}

bool parse_u64(std::string_view word, std::uint64_t &out, std::uint64_t max)
{
    int base = 10;
    // The prefix needs a digit after it: a bare "0x" stays decimal and fails below, since parsing
    // stops at the "x".
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    if (word.empty())
        return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    // `ec` catches missing digits and values beyond 64 bits, `end` catches trailing text such as
    // "12a". from_chars takes no sign for an unsigned type, so "-1" fails as well.
    if (ec != std::errc() || end != word.data() + word.size() || v > max)
        return false;
    out = v;
    return true;
}

bool parse_i64(std::string_view word, std::int64_t &out)
{
    bool negative = !word.empty() && word[0] == '-';
    if (negative)
        word.remove_prefix(1);
    std::uint64_t magnitude = 0;
    // The negative side reaches one further, to 2^63, so that INT64_MIN can be parsed.
    if (!parse_u64(word, magnitude, negative ? std::uint64_t(INT64_MAX) + 1 : INT64_MAX))
        return false;
    // Negating while still unsigned avoids signed overflow: for 2^63 the difference is 2^63 again,
    // which converts to INT64_MIN.
    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// A "0x" prefix is refused here, because parsing stops at the "x" and the word is not used up.
bool parse_hex(std::string_view word, std::uint64_t &out, std::uint64_t max)
{
    if (word.empty())
        return false;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, 16);
    if (ec != std::errc() || end != word.data() + word.size() || v > max)
        return false;
    out = v;
    return true;
}

bool make_dirs(std::string_view fixed_path) { return make_dirs_real(kesta::path(fixed_path)); }

bool write_file(std::string_view fixed_path, std::string_view content)
{
    std::string real = kesta::path(fixed_path);
    std::size_t slash = real.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs_real(real.substr(0, slash)))
        return false;
    // Process id and counter together give each write its own temporary name, across threads as
    // well as processes. It lies beside the target, as rename() cannot cross file systems.
    static std::atomic<unsigned> serial{0};
    std::string temp = real + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++serial);
    {
        // The inner block closes the stream before the rename, so the target name only ever shows
        // the complete content.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out.flush())
            return false;
    }
    if (std::rename(temp.c_str(), real.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool append_file(std::string_view fixed_path, std::string_view content)
{
    std::string real = kesta::path(fixed_path);
    std::size_t slash = real.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs_real(real.substr(0, slash)))
        return false;
    // O_APPEND moves to the current end as part of the write itself, so callers with separate
    // descriptors do not overwrite each other.
    int fd = ::open(real.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ssize_t n = ::write(fd, content.data(), content.size());
    ::close(fd);
    // A short write is reported and not continued, as a second write could land behind another
    // caller's record.
    return n >= 0 && static_cast<std::size_t>(n) == content.size();
}

std::string quote(std::string_view word)
{
    // An empty word needs quotes, or words() would not see it at all.
    bool plain = !word.empty();
    for (char c : word)
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\')
            plain = false;
    if (plain)
        return std::string(word);
    std::string out = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace standin_text
