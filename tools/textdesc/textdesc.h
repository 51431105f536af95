// The words of one line of the test tools' readable descriptions (SMBIOS
// images, simulated HBA topologies): blanks separate words, "#" starts a
// comment outside quotes, and a quoted text is one word that knows the
// escapes \\ \" \t \n and \xHH.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kesta::textdesc {

struct Token {
    std::string text;
    bool quoted = false;
};

// The value of a hexadecimal digit; -1 for any other character.
int hex_digit(char c);

// The line's words. False, with `error` saying why, for an unterminated
// quote or a bad escape.
bool tokenize(std::string_view line, std::vector<Token> &out, std::string &error);

}  // namespace kesta::textdesc
