/*
 * Turns a description into image bytes in two passes: parse fills a Description line by line, then
 * build lays out the entry point and the structure table from it. Values that may be overridden
 * are held as optionals, so build can tell a setting that was not given from one given as 0.
 * Helpers report bad input by throwing LineError from whatever depth they are at; parse puts the
 * line number in front, and generate turns the exception into false and a message. Errors found in
 * build concern the finished records and so carry no line number.
 */
#include "smbiosgen.h"

#include "textdesc.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace kesta::smbiosgen {

namespace {

using kesta::textdesc::Token;

// One structure as collected so far. Field lines append to it in the order they are written, so
// that order is the byte layout of the formatted area.
struct Record {
    std::uint8_t type = 0;
    std::uint16_t handle = 0;
    std::optional<std::uint8_t> length;
    std::vector<std::uint8_t> formatted;  // after the 4-byte header
    std::vector<std::string> strings;
    // When set, build writes these bytes in place of the set made from strings; the string numbers
    // already in formatted stay as they are.
    std::optional<std::vector<std::uint8_t>> raw_strings;
};

struct Description {
    unsigned eps_length = 31;
    std::optional<unsigned> table_length;
    unsigned offset = 0;
    unsigned major = 2, minor = 8;
    std::optional<std::size_t> truncate;
    std::vector<Record> records;
};

class LineError {
public:
    std::string why;
};

using kesta::textdesc::hex_digit;

// Turns the tokenizer's false result into a LineError, so that parse adds the line number to it as
// to any other error.
std::vector<Token> tokenize(std::string_view line)
{
    std::vector<Token> out;
    std::string error;
    if (!kesta::textdesc::tokenize(line, out, error))
        throw LineError{error};
    return out;
}

// Reads a whole token as a number from 0 to max inclusive. Trailing characters, a minus sign and
// values beyond 64 bits all end as "is not a number"; "too large" is kept for values that parse
// but exceed max. A bare "0x" is not taken as a prefix: it is read as decimal, stops at the x and
// is refused.
std::uint64_t number(const Token &t, std::uint64_t max, const char *what)
{
    if (t.quoted)
        throw LineError{std::string(what) + ": a number was expected, not quoted text"};
    std::string_view s = t.text;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        throw LineError{std::string(what) + ": '" + t.text + "' is not a number"};
    if (v > max)
        throw LineError{std::string(what) + ": " + t.text + " is too large"};
    return v;
}

// Exactly two digits without a prefix: "41" gives 4 * 16 + 1 = 65, while "1" and "0x41" are
// refused.
std::uint8_t hex_byte(const Token &t)
{
    if (t.quoted || t.text.size() != 2 || hex_digit(t.text[0]) < 0 || hex_digit(t.text[1]) < 0)
        throw LineError{"'" + t.text + "' is not a hexadecimal byte"};
    return static_cast<std::uint8_t>(hex_digit(t.text[0]) * 16 + hex_digit(t.text[1]));
}

// Low byte first: 0xBEEF in 2 bytes is appended as EF BE.
void put_le(std::vector<std::uint8_t> &out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The count n includes the keyword itself, so a keyword with one argument needs 2.
void need(const std::vector<Token> &t, std::size_t n, const char *usage)
{
    if (t.size() != n)
        throw LineError{std::string("usage: ") + usage};
}

void parse_entry(const std::vector<Token> &t, Description &d)
{
    // Without the keyword the tokens must form name and value pairs, which is what makes t[i + 1]
    // below valid.
    if ((t.size() - 1) % 2 != 0)
        throw LineError{"usage: entry [eps-length N] [table-length N] [offset N] [version M.m]"};
    for (std::size_t i = 1; i < t.size(); i += 2) {
        const std::string &key = t[i].text;
        if (key == "eps-length") {
            d.eps_length = static_cast<unsigned>(number(t[i + 1], 0xFF, "eps-length"));
        } else if (key == "table-length") {
            d.table_length = static_cast<unsigned>(number(t[i + 1], 0xFFFF, "table-length"));
        } else if (key == "offset") {
            d.offset = static_cast<unsigned>(number(t[i + 1], 60000, "offset"));
        } else if (key == "version") {
            const std::string &v = t[i + 1].text;
            auto dot = v.find('.');
            if (dot == std::string::npos)
                throw LineError{"version: M.m expected"};
            // Each side of the dot goes through number, so an empty side, as in "2.", is refused
            // there.
            d.major = static_cast<unsigned>(number(Token{v.substr(0, dot)}, 0xFF, "version"));
            d.minor = static_cast<unsigned>(number(Token{v.substr(dot + 1)}, 0xFF, "version"));
        } else {
            throw LineError{"entry: unknown setting '" + key + "'"};
        }
    }
}

void parse_uuid(const Token &t, std::vector<std::uint8_t> &out)
{
    std::string hex;
    for (char c : t.text)
        if (c != '-')
            hex += c;
    // 36 characters of which 32 remain without dashes means exactly four dashes. Whether the 32
    // are hexadecimal digits is left to hex_byte.
    if (t.quoted || hex.size() != 32 || t.text.size() != 36)
        throw LineError{"uuid: XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX expected"};
    for (std::size_t i = 0; i < 32; i += 2)
        out.push_back(hex_byte(Token{hex.substr(i, 2)}));
}

void parse_field(const std::vector<Token> &t, Record &r)
{
    const std::string &kw = t[0].text;
    if (kw == "str") {
        need(t, 2, "str \"text\"");
        if (!t[1].quoted)
            throw LineError{"str: quoted text expected"};
        // An empty string inside the set would read as the set's end, so "" is written as number 0
        // and adds nothing.
        if (t[1].text.empty()) {
            r.formatted.push_back(0);
            return;
        }
        if (t[1].text.find('\0') != std::string::npos)
            throw LineError{"str: a string cannot hold NUL; use raw-strings"};
        r.strings.push_back(t[1].text);
        if (r.strings.size() > 255)
            throw LineError{"str: more than 255 strings"};
        // The text was added first, so the size is its number counted from 1. Texts added by
        // "string" lines count too: a str after one string line gets number 2.
        r.formatted.push_back(static_cast<std::uint8_t>(r.strings.size()));
    } else if (kw == "string") {
        need(t, 2, "string \"text\"");
        if (!t[1].quoted || t[1].text.empty() || t[1].text.find('\0') != std::string::npos)
            throw LineError{"string: non-empty quoted text expected"};
        r.strings.push_back(t[1].text);
    } else if (kw == "strnum") {
        need(t, 2, "strnum N");
        r.formatted.push_back(static_cast<std::uint8_t>(number(t[1], 0xFF, "strnum")));
    } else if (kw == "u8" || kw == "u16" || kw == "u32" || kw == "u64") {
        need(t, 2, "uN value");
        const int bytes = kw == "u8" ? 1 : kw == "u16" ? 2 : kw == "u32" ? 4 : 8;
        // Shifting a 64-bit value by 64 is undefined, so u64 has its own case. For u16 the limit
        // is (1 << 16) - 1 = 65535.
        const std::uint64_t max = bytes == 8 ? ~0ull : (1ull << (8 * bytes)) - 1;
        put_le(r.formatted, number(t[1], max, kw.c_str()), bytes);
    } else if (kw == "bytes") {
        if (t.size() < 2)
            throw LineError{"usage: bytes HH HH ..."};
        for (std::size_t i = 1; i < t.size(); ++i)
            r.formatted.push_back(hex_byte(t[i]));
    } else if (kw == "uuid") {
        need(t, 2, "uuid XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX");
        parse_uuid(t[1], r.formatted);
    } else if (kw == "raw-strings") {
        if (t.size() < 2)
            throw LineError{"usage: raw-strings HH HH ..."};
        std::vector<std::uint8_t> raw;
        for (std::size_t i = 1; i < t.size(); ++i)
            raw.push_back(hex_byte(t[i]));
        // Assigned, not appended: a second raw-strings line in the same record replaces the first.
        r.raw_strings = std::move(raw);
    } else if (kw == "length") {
        need(t, 2, "length N");
        r.length = static_cast<std::uint8_t>(number(t[1], 0xFF, "length"));
    } else {
        throw LineError{"unknown keyword '" + kw + "'"};
    }
}

// Line numbers are raised before tokenizing, so blank and comment lines count and a message
// matches the line in an editor. The first error ends the parse.
void parse(std::string_view text, Description &d)
{
    std::size_t lineno = 0;
    bool entry_seen = false;
    while (!text.empty()) {
        ++lineno;
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is consumed whole; adding 1 to npos would wrap to 0 and
        // the loop would never end.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        try {
            auto t = tokenize(line);
            if (t.empty())
                continue;
            const std::string &kw = t[0].text;
            if (t[0].quoted)
                throw LineError{"a keyword was expected"};
            if (kw == "entry") {
                if (entry_seen || !d.records.empty())
                    throw LineError{"entry: only once, before the first record"};
                entry_seen = true;
                parse_entry(t, d);
            } else if (kw == "record") {
                if (t.size() != 3 && !(t.size() == 5 && t[3].text == "length"))
                    throw LineError{"usage: record TYPE HANDLE [length N]"};
                Record r;
                r.type = static_cast<std::uint8_t>(number(t[1], 0xFF, "type"));
                r.handle = static_cast<std::uint16_t>(number(t[2], 0xFFFF, "handle"));
                if (t.size() == 5)
                    r.length = static_cast<std::uint8_t>(number(t[4], 0xFF, "length"));
                d.records.push_back(std::move(r));
            } else if (kw == "truncate") {
                need(t, 2, "truncate N");
                // Accepted anywhere, since it concerns the image and not a record. It does not
                // close the current record, and a later truncate replaces an earlier one.
                d.truncate = static_cast<std::size_t>(number(t[1], 1u << 20, "truncate"));
            } else {
                if (d.records.empty())
                    throw LineError{"'" + kw + "' outside a record"};
                parse_field(t, d.records.back());
            }
        } catch (const LineError &e) {
            // Thrown from the handler, this leaves the loop and the function, so the prefix is
            // added once.
            throw LineError{"line " + std::to_string(lineno) + ": " + e.why};
        }
    }
}

// Lays out the table first, because the entry point holds its length, its structure count and its
// largest structure. The checksums come after every other header byte is in place, and truncation
// comes last.
std::vector<std::uint8_t> build(const Description &d)
{
    std::vector<std::uint8_t> table;
    std::size_t max_size = 0;
    for (const Record &r : d.records) {
        const std::size_t start = table.size();
        const std::size_t real_len = 4 + r.formatted.size();
        // The length byte covers the 4-byte header as well, which leaves 251 bytes for fields. The
        // limit holds even when a length override is given.
        if (real_len > 0xFF)
            throw LineError{"record " + std::to_string(r.type) + " handle " +
                            std::to_string(r.handle) + ": formatted area over 255 bytes"};
        table.push_back(r.type);
        table.push_back(r.length.value_or(static_cast<std::uint8_t>(real_len)));
        put_le(table, r.handle, 2);
        table.insert(table.end(), r.formatted.begin(), r.formatted.end());
        if (r.raw_strings) {
            table.insert(table.end(), r.raw_strings->begin(), r.raw_strings->end());
        } else if (r.strings.empty()) {
            // A structure without strings still ends in two zero bytes.
            table.push_back(0);
            table.push_back(0);
        } else {
            for (const std::string &s : r.strings) {
                table.insert(table.end(), s.begin(), s.end());
                table.push_back(0);
            }
            // Together with the last string's own terminator this forms the double zero that ends
            // the set: "QV" alone gives 'Q' 'V' 0 0.
            table.push_back(0);
        }
        // Measured over the whole structure: header, fields and string set.
        max_size = std::max(max_size, table.size() - start);
    }
    // This bound also keeps the largest structure size and the record count within their 16-bit
    // fields, as a record takes at least 5 bytes.
    if (table.size() > 0xFFFF)
        throw LineError{"the table is larger than 65535 bytes"};

    std::vector<std::uint8_t> image(d.offset, 0);
    const std::size_t ep = image.size();
    // The fifth byte, at offset 4, is the whole checksum; it must stay 0 until the sum has been
    // taken.
    const std::uint8_t head[] = {'_', 'S', 'M', '_', 0, static_cast<std::uint8_t>(d.eps_length),
                                 static_cast<std::uint8_t>(d.major),
                                 static_cast<std::uint8_t>(d.minor)};
    image.insert(image.end(), std::begin(head), std::end(head));
    put_le(image, max_size, 2);
    image.push_back(0);             // entry point revision
    image.insert(image.end(), 5, 0);  // formatted area
    const std::uint8_t dmi[] = {'_', 'D', 'M', 'I', '_', 0};
    image.insert(image.end(), std::begin(dmi), std::end(dmi));
    put_le(image, d.table_length.value_or(static_cast<unsigned>(table.size())), 2);
    // The 31 is the size of the entry point really written, whatever eps_length claims.
    put_le(image, 0x000F0000u + d.offset + 31, 4);  // where the table would sit in memory
    put_le(image, d.records.size(), 2);
    // One nibble for each part: version 2.8 gives 0x28.
    image.push_back(static_cast<std::uint8_t>(((d.major & 0xF) << 4) | (d.minor & 0xF)));
    // Checksums: the intermediate one over bytes 16-30, the whole one over
    // bytes 0-30; each makes its range sum to zero.
    std::uint8_t sum = 0;
    for (std::size_t i = ep + 16; i < ep + 31; ++i)
        sum = static_cast<std::uint8_t>(sum + image[i]);
    // Byte 21 is the 0 that ends the _DMI_ block. If the range adds up to 0x9C, 0x64 is stored and
    // the total wraps to 0.
    image[ep + 21] = static_cast<std::uint8_t>(-sum);
    sum = 0;
    // This range includes byte 21, so the intermediate checksum has to be stored before it is
    // summed.
    for (std::size_t i = ep; i < ep + 31; ++i)
        sum = static_cast<std::uint8_t>(sum + image[i]);
    image[ep + 4] = static_cast<std::uint8_t>(-sum);
    image.insert(image.end(), table.begin(), table.end());
    // Only ever shortens the image. The header keeps the lengths and checksums of the uncut one.
    if (d.truncate && *d.truncate < image.size())
        image.resize(*d.truncate);
    return image;
}

}  // namespace

// On false the image is empty, as it is cleared first and assigned only after build succeeds. On
// true, error is left untouched.
bool generate(std::string_view description, std::vector<std::uint8_t> &image, std::string &error)
{
    image.clear();
    try {
        Description d;
        parse(description, d);
        image = build(d);
        return true;
    } catch (const LineError &e) {
        error = e.why;
        return false;
    }
}

// Generates in memory before opening the output, so a faulty description does not overwrite an
// existing image. Its errors get the description's path in front of the line number.
bool generate_file(const std::string &description_path, const std::string &image_path,
                   std::string &error)
{
    std::ifstream in(description_path, std::ios::binary);
    if (!in) {
        error = "cannot read " + description_path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::uint8_t> image;
    if (!generate(text.str(), image, error)) {
        error = description_path + ": " + error;
        return false;
    }
    std::ofstream out(image_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        error = "cannot write " + image_path;
        return false;
    }
    return true;
}

}  // namespace kesta::smbiosgen
