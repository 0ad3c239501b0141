#include "picture/PictureSettings.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "text/ShellWord.h"

namespace kestrune {

namespace {

// The shortest text that std::from_chars, and so the number reader, reads back to exactly this
// extended value: "30", "0.1", "1.189731495357231765e+4932"; an infinite value (text beyond the
// range, as the number reader gives it) is "inf" or "-inf". Written from the x87 long double that
// Extended passes to unchanged (a portable build off x86-64 needs a writer of its own here).
std::string NumberText(Extended value) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, static_cast<long double>(value));
  return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

// The number reader takes every finite text NumberText writes, subnormals included, which
// std::from_chars calls out of range.
std::optional<Extended> ReadNumberText(std::string_view text) {
  if (text == "inf" || text == "+inf") return std::numeric_limits<Extended>::infinity();
  if (text == "-inf") return -std::numeric_limits<Extended>::infinity();
  if (text.empty() || text.front() == ' ') return std::nullopt;
  const TNumberReading reading = ReadNumber(text);
  if (!reading.Valid) return std::nullopt;
  return reading.Value;
}

std::optional<int> ReadSide(std::string_view digits) {
  int side = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || side < 1 ||
      side > LargestPictureSide)
    return std::nullopt;
  return side;
}

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t BigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// Reads exactly `size` bytes, or returns false.
bool ReadExactly(std::istream& in, void* bytes, std::size_t size) {
  in.read(static_cast<char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(in.gcount()) == size;
}

bool Skip(std::istream& in, std::uint64_t size) {
  while (size > 0) {
    const auto step = static_cast<std::streamsize>(
        std::min<std::uint64_t>(size, std::numeric_limits<std::int32_t>::max()));
    in.ignore(step);
    if (in.gcount() != step) return false;
    size -= static_cast<std::uint64_t>(step);
  }
  return true;
}

[[noreturn]] void CutShort() {
  throw TSettingsError("the picture is cut short before any Kestrune settings");
}

// PNG: chunk after chunk (length, type, data, CRC) up to IEND. Only a tEXt chunk is read, and
// only as far as needed to see its keyword; every other chunk is skipped.
TPictureSettings ReadPngSettings(std::istream& in) {
  // The keyword, its zero byte, and the longest text we take.
  constexpr std::size_t LargestChunk = SettingsKeyword.size() + 1 + LargestSettingsText;
  std::vector<std::uint8_t> data;
  for (;;) {
    std::uint8_t header[8];
    if (!ReadExactly(in, header, sizeof header)) CutShort();
    const std::uint32_t length = BigEndian(header);
    const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
    if (length > 0x7fffffffu)
      throw TSettingsError("the PNG is damaged: a chunk is longer than a PNG chunk may be");
    if (type == "IEND") throw TSettingsError("the picture holds no Kestrune settings");
    if (type != "tEXt") {
      if (!Skip(in, std::uint64_t{length} + 4)) CutShort();
      continue;
    }
    const std::size_t head = std::min<std::size_t>(length, SettingsKeyword.size() + 1);
    data.resize(head);
    if (!ReadExactly(in, data.data(), head)) CutShort();
    const bool ours = head == SettingsKeyword.size() + 1 && data.back() == 0 &&
                      std::equal(SettingsKeyword.begin(), SettingsKeyword.end(), data.begin());
    if (!ours) {
      if (!Skip(in, std::uint64_t{length} - head + 4)) CutShort();
      continue;
    }
    if (length > LargestChunk)
      throw TSettingsError("the Kestrune settings are longer than " +
                           std::to_string(LargestSettingsText) + " characters");
    data.resize(length + 4);
    if (!ReadExactly(in, data.data() + head, length - head + 4))
      throw TSettingsError("the picture is cut short in its Kestrune settings");
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, header + 4, 4));
    crc = static_cast<std::uint32_t>(crc32(crc, data.data(), length));
    if (crc != BigEndian(data.data() + length))
      throw TSettingsError("the Kestrune settings chunk is damaged: its CRC does not match");
    return ReadSettingsText(
        std::string_view(reinterpret_cast<const char*>(data.data()) + head, length - head));
  }
}

bool IsPpmSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// PPM: after the magic, the comments before the width; ours is "# Kestrune settings: ...".
TPictureSettings ReadPpmSettings(std::istream& in) {
  const std::string label = "# " + std::string(SettingsKeyword) + ": ";
  const std::size_t longestLine = label.size() + LargestSettingsText;
  for (;;) {
    int c = in.peek();
    while (IsPpmSpace(c)) {
      in.get();
      c = in.peek();
    }
    if (c != '#') throw TSettingsError("the picture holds no Kestrune settings");
    std::string line;
    bool ended = false;
    while (line.size() <= longestLine) {
      c = in.get();
      if (c == std::char_traits<char>::eof()) break;
      if (c == '\n') {
        ended = true;
        break;
      }
      line += static_cast<char>(c);
    }
    if (line.starts_with(label)) {
      if (!ended) {
        if (line.size() > longestLine)
          throw TSettingsError("the Kestrune settings are longer than " +
                               std::to_string(LargestSettingsText) + " characters");
        CutShort();
      }
      return ReadSettingsText(std::string_view(line).substr(label.size()));
    }
    // Another comment: the rest of its line.
    while (!ended) {
      c = in.get();
      if (c == std::char_traits<char>::eof()) CutShort();
      ended = c == '\n';
    }
  }
}

}  // namespace

std::string SettingsText(const TPictureSettings& settings) {
  std::string text;
  for (const TRunEntry* entry : ShownRunEntries()) {
    text += entry->Key();
    text += '=';
    text += NumberText(settings.Entries.*entry->Field);
    text += ' ';
  }
  return text + "size=" + std::to_string(settings.Width) + "x" + std::to_string(settings.Height);
}

std::string EntryText(Extended value) {
  if (IsInfinite(value)) return value < 0 ? "-1e9999" : "1e9999";
  return NumberText(value);
}

std::string RenderCommand(const TPictureSettings& settings, std::string_view output) {
  std::string command = "kestrune-render";
  for (const TRunEntry* entry : ShownRunEntries()) {
    command += ' ';
    command += entry->Option;
    command += ' ' + ShellWord(EntryText(settings.Entries.*entry->Field));
  }
  command += " --size " + std::to_string(settings.Width) + "x" + std::to_string(settings.Height);
  return command + " -o " + ShellWord(output);
}

TPictureSettings ReadSettingsText(std::string_view text) {
  if (text.size() > LargestSettingsText)
    throw TSettingsError("the Kestrune settings are longer than " +
                         std::to_string(LargestSettingsText) + " characters");
  TPictureSettings settings;
  std::array<bool, RunEntryTable.size()> given{};
  bool sizeGiven = false;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view item = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos)
      throw TSettingsError("the setting " + Quoted(item) + " is not NAME=VALUE");
    const std::string_view key = item.substr(0, equals), value = item.substr(equals + 1);
    if (key == "size") {
      const std::optional<TPictureSize> size = ReadPictureSize(value);
      if (!size)
        throw TSettingsError("size: " + Quoted(value) + " is not WxH with each side from 1 to " +
                             std::to_string(LargestPictureSide));
      if (sizeGiven) throw TSettingsError("the setting 'size' is given twice");
      sizeGiven = true;
      settings.Width = size->Width;
      settings.Height = size->Height;
      continue;
    }
    const TRunEntry* entry = FindRunEntry(key);
    if (entry == nullptr) throw TSettingsError("unknown setting " + Quoted(key));
    const std::optional<Extended> number = ReadNumberText(value);
    if (!number)
      throw TSettingsError(std::string(key) + ": " + Quoted(value) + " is not a valid number");
    bool& seen = given[static_cast<std::size_t>(entry - RunEntryTable.data())];
    if (seen) throw TSettingsError("the setting " + Quoted(key) + " is given twice");
    seen = true;
    settings.Entries.*entry->Field = *number;
  }
  for (const TRunEntry* entry : ShownRunEntries())
    if (!given[static_cast<std::size_t>(entry - RunEntryTable.data())])
      throw TSettingsError("the settings give no value for " + Quoted(entry->Key()));
  if (!sizeGiven) throw TSettingsError("the settings give no value for 'size'");
  return settings;
}

TPictureSettings ReadPictureSettings(std::istream& picture) {
  std::uint8_t start[8] = {};
  picture.read(reinterpret_cast<char*>(start), 3);
  if (picture.gcount() == 3 && start[0] == 'P' && start[1] == '6' && IsPpmSpace(start[2]))
    return ReadPpmSettings(picture);
  if (picture.gcount() == 3 && ReadExactly(picture, start + 3, 5) &&
      std::equal(std::begin(PngSignature), std::end(PngSignature), start))
    return ReadPngSettings(picture);
  throw TSettingsError("the file is neither a PNG nor a PPM picture");
}

TPictureSettings ReadPictureSettings(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored))
    throw TSettingsError(Quoted(path) + ": it is a folder");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw TSettingsError(Quoted(path) + ": " + std::strerror(errno));
  try {
    return ReadPictureSettings(file);
  } catch (const TSettingsError& error) {
    throw TSettingsError(Quoted(path) + ": " + error.what());
  }
}

std::optional<TPictureSize> ReadPictureSize(std::string_view text) {
  const std::size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = ReadSide(text.substr(0, cross));
  const std::optional<int> height = ReadSide(text.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  return TPictureSize{*width, *height};
}

}  // namespace kestrune
