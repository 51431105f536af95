// Reading the stand-ins' fixture files: one statement per line, words
// separated by blanks, "#" starting a comment. Numbers are parsed without
// exceptions; a bad word is the caller's to report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin_text {

// The lines of the file at a fixed host path (through the path helper), with
// comments and surrounding blanks removed and empty lines dropped; each
// keeps its 1-based line number. False when the file cannot be read.
struct Line {
    int number = 0;
    std::string text;
};
bool read_lines(std::string_view fixed_path, std::vector<Line> &out);

// "Key = Value" lines of such a file (blanks around both trimmed; lines
// without "=" ignored), later keys replacing earlier ones. False when the
// file cannot be read.
bool read_key_values(std::string_view fixed_path, std::map<std::string, std::string> &out);

// Records of such "Key = Value" lines, each begun by a heading line in
// square brackets ("[blade 1]"; its text is not kept); lines before the
// first heading are ignored. False when the file cannot be read.
using Record = std::map<std::string, std::string>;
bool read_records(std::string_view fixed_path, std::vector<Record> &out);

// The blank-separated words of a line. A word may be quoted with "..." to
// hold blanks; inside quotes \" and \\ stand for themselves.
std::vector<std::string> words(std::string_view line);

// Unsigned or signed number: decimal, or hexadecimal after "0x". The whole
// word must be the number and fit the range.
bool parse_u64(std::string_view word, std::uint64_t &out, std::uint64_t max = UINT64_MAX);
bool parse_i64(std::string_view word, std::int64_t &out);
// A flag: "1" or "true", "0" or "false".
bool parse_flag(std::string_view word, bool &out);
// A number in hexadecimal without prefix ("0b", "ff").
bool parse_hex(std::string_view word, std::uint64_t &out, std::uint64_t max);

// Writes a file at a fixed host path atomically (a temporary file renamed
// over it), creating its folders; false on failure.
bool write_file(std::string_view fixed_path, std::string_view content);
// Appends to a file at a fixed host path in one write, creating it and its
// folders: records of concurrent callers do not interleave. False on
// failure or a short write.
bool append_file(std::string_view fixed_path, std::string_view content);
// Creates the folders of a fixed host path (the path itself included).
bool make_dirs(std::string_view fixed_path);

// Quotes a word for words() when it holds blanks, quotes, "#" or is empty.
std::string quote(std::string_view word);

}  // namespace standin_text
