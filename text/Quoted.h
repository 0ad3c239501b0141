#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

namespace quoting {

constexpr char HexDigits[] = "0123456789abcdef";

inline void AppendEscaped(std::string& quoted, unsigned char byte) {
  quoted += "\\x";
  quoted += HexDigits[byte >> 4];
  quoted += HexDigits[byte & 15];
}

// The length of the valid UTF-8 character of more than one byte at the start of `text`, and its
// code point; 0 for anything else, an overlong form and a surrogate included.
inline std::size_t Utf8Character(std::string_view text, char32_t& point) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, point = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, point = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xc0) != 0x80) return 0;
    point = point << 6 | (byte & 0x3f);
  }
  if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) return 0;
  return length;
}

// Characters that would break a message's line or turn the direction of the text after them:
// the C1 controls, the line and paragraph separators, and the bidirectional marks and overrides.
inline bool Printable(char32_t point) {
  return !(point <= 0x9f || point == 0x061c || point == 0x200e || point == 0x200f ||
           (point >= 0x2028 && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069));
}

}  // namespace quoting

// Text from the command line or from a file, quoted for a one-line message. A newline and a tab
// are shown as \n and \t, and every other byte that is not printable text as \xNN: control
// characters, bytes of no valid UTF-8 character, and characters that would break the line or turn
// the text around. A message so stays one line and shows what the text holds, byte for byte.
inline std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (byte == '\n') {
      quoted += "\\n";
    } else if (byte == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      quoting::AppendEscaped(quoted, byte);
    } else if (byte < 0x80) {
      quoted += text[0];
    } else {
      char32_t point = 0;
      length = quoting::Utf8Character(text, point);
      if (length == 0) {
        length = 1;
        quoting::AppendEscaped(quoted, byte);
      } else if (quoting::Printable(point)) {
        quoted += text.substr(0, length);
      } else {
        for (const char c : text.substr(0, length))
          quoting::AppendEscaped(quoted, static_cast<unsigned char>(c));
      }
    }
    text.remove_prefix(length);
  }
  return quoted + "'";
}

}  // namespace kestrune
