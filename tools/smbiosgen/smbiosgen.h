// Builds SMBIOS images (entry point followed by the structure table, the
// way the host's SMBIOS device returns them) from a readable description,
// so tests state their input plainly.
//
// The description is line oriented; "#" starts a comment outside quotes.
//
//   entry [eps-length N] [table-length N] [offset N] [version M.m]
//       optional, once, before the first record: the entry point's length
//       byte (default 31), a table length to claim instead of the real one
//       (to make it lie), zero bytes placed before the anchor (default 0),
//       the SMBIOS version (default 2.8)
//   record TYPE HANDLE [length N]
//       starts a structure; `length` sets the length byte instead of the
//       real size of the formatted area (to make it lie)
//   str "text"      a string field: the next string number, and the text
//                   added to the string set ("" gives number 0, no string)
//   strnum N        a string-number byte as given (may name no string)
//   u8 N | u16 N | u32 N | u64 N    little-endian values
//   bytes HH HH ... raw bytes of the formatted area, in hexadecimal
//   uuid XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX   16 bytes in written order
//   string "text"   a string of the set with no field naming it
//   raw-strings HH ...  the string set exactly as given, terminator and
//                   all (replaces the generated set)
//   truncate N      the finished image is cut to its first N bytes
//
// Numbers are decimal or 0x hexadecimal. Quoted texts know the escapes
// \\ \" \t \n and \xHH.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kesta::smbiosgen {

// The image the description names. False, with `error` saying which line
// is wrong and why, when the description cannot be read.
bool generate(std::string_view description, std::vector<std::uint8_t> &image,
              std::string &error);

// Reads a description file and writes the image it names.
bool generate_file(const std::string &description_path, const std::string &image_path,
                   std::string &error);

}  // namespace kesta::smbiosgen
