/*
 * Splits a line into words in one left-to-right pass, with a single index that only moves forward.
 * Bare words are copied as they stand, while quoted words have their escapes decoded, with
 * hex_digit serving \x. A failure returns at once, and the words finished before it stay in the
 * output.
 */
#include "textdesc.h"

namespace kesta::textdesc {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool tokenize(std::string_view line, std::vector<Token> &out, std::string &error)
{
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        Token t;
        // A quote opens quoted text only at the start of a word; inside a bare word it is an
        // ordinary character, so ab"c is one word. The flag tells "" from no word at all.
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                if (i >= line.size()) {
                    error = "escape at end of line";
                    return false;
                }
                char e = line[i++];
                switch (e) {
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case 't': t.text += '\t'; break;
                case 'n': t.text += '\n'; break;
                case 'x': {
                    // Both digits are bounds-checked before they are read, so a line ending in \x4
                    // gives lo = -1 and an error. For \x41, 4 * 16 + 1 = 65, the letter A.
                    int hi = i < line.size() ? hex_digit(line[i]) : -1;
                    int lo = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        error = "\\x needs two hexadecimal digits";
                        return false;
                    }
                    t.text += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default:
                    error = std::string("unknown escape \\") + e;
                    return false;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            // Stopping at # without consuming it lets the outer loop see it and end the line: ab#c
            // yields ab.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
                t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

}  // namespace kesta::textdesc
