#pragma once

// The settings a picture carries: the ten numbers of the run that drew it and its size, as one
// line of text, "alfa=30 beta=20 x1=-3.5 ... psi2=1.57 size=500x500". A PNG holds the line in a
// tEXt chunk with the keyword "Kestrune settings", a PPM in a comment line after its magic,
// "# Kestrune settings: ...". Each number is written as the shortest text that reads back to the
// same extended value, so a picture drawn again from its settings is the same picture.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plot/RunEntries.h"

namespace kestrune {

inline constexpr int LargestPictureSide = 16384;

// The keyword of the PNG text chunk and the label of the PPM comment.
inline constexpr std::string_view SettingsKeyword = "Kestrune settings";

// The longest settings text a reader accepts; the ten numbers and the size need far less.
inline constexpr std::size_t LargestSettingsText = 1024;

struct TPictureSettings {
  TRunEntries Entries;
  int Width = 500;
  int Height = 500;
};

// Settings that cannot be read. The message says what is wrong, without the file's name.
class TSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "alfa=30 beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 fi1=0 fi2=6.28 psi1=-1.57 psi2=1.57
// size=500x500": the entries in the order the control panel shows them, then the size.
std::string SettingsText(const TPictureSettings& settings);

// The text of one entry that a user could type into its box, or give the renderer's option, and
// that the number reader reads back to exactly this value: the shortest one, "30", "-3.5",
// "1e+400". A value beyond the extended range, which the reader gives for a number too large, is
// "1e9999" or "-1e9999".
std::string EntryText(Extended value);

// Reads an entry's text as a settings line holds it: what the number reader takes as a whole, with
// no leading space, and "inf" or "-inf", which a settings line may hold for a value beyond the
// range. Empty for anything else. EntryText's texts read back to their values.
std::optional<Extended> ReadEntryText(std::string_view text);

// Reads such a text: every entry and the size exactly once, nothing else. Throws TSettingsError.
TPictureSettings ReadSettingsText(std::string_view text);

// A picture's size as WxH (or WXH), each side plain decimal digits from 1 to LargestPictureSide;
// empty for anything else.
struct TPictureSize {
  int Width = 0, Height = 0;
};
std::optional<TPictureSize> ReadPictureSize(std::string_view text);

// Reads the settings of a PNG or PPM picture from the stream's position on; the stream must be
// able to seek. Reads only the PNG's chunk headers and the settings chunk, or the first 4096 bytes
// of a PPM, so that a file of any size is answered at once. A PNG chunk that cannot be one, of a
// type that is not four letters or running past the end of the file, is reported with its byte
// offset. Throws TSettingsError.
TPictureSettings ReadPictureSettings(std::istream& picture);

// The same for a picture held in memory, as a web page holds the file its user chose.
TPictureSettings ReadPictureSettings(std::span<const std::uint8_t> picture);

// The PNG chunk that carries the settings, whole: length, "tEXt", the keyword, its zero byte, the
// settings text and the CRC. A PNG with it put after its IHDR chunk carries the settings as a
// picture that Kestrune writes does.
std::string PngSettingsChunk(const TPictureSettings& settings);

// The PNG `png` with `chunk` (PngSettingsChunk's) put in after its IHDR chunk, which a PNG always
// has first, as a web page saves the PNG its browser made. A `png` that does not begin with the
// PNG signature and a whole IHDR chunk is refused: throws TSettingsError.
std::string PngWithSettingsChunk(std::string_view png, std::string_view chunk);

// The same for a file. A named pipe or a device is refused without reading a byte ("it is not a
// picture file but a pipe or a device"). Throws TSettingsError, whose message then starts with
// the file's name.
TPictureSettings ReadPictureSettings(const std::string& path);

}  // namespace kestrune
