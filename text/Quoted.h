#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// Text from the command line, quoted for a one-line message: control characters are shown as
// escapes, so that a message never spans more than one line.
inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char Digits[] = "0123456789abcdef";
      quoted += "\\x";
      quoted += Digits[byte >> 4];
      quoted += Digits[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace kestrune
