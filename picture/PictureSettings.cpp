#include "picture/PictureSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/Extended.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "text/ShortestText.h"

namespace kestrune {

namespace {

// The shortest text that the number reader reads back to exactly this extended value: "30",
// "0.1", "1.189731495357231765e+4932"; an infinite value (text beyond the range, as the number
// reader gives it) is "inf" or "-inf".
std::string NumberText(Extended value) { return ShortestText(PartsOf(value)); }

std::optional<int> ReadSide(std::string_view digits) {
  int side = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || side < 1 ||
      side > LargestPictureSide)
    return std::nullopt;
  return side;
}

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The CRC-32 of PNG chunks (ISO 3309), continued from `crc` over `bytes`. Bit by bit: it only
// ever checks the one short settings chunk.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::uint32_t BigEndian(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

// A picture's bytes, read where they are needed: a PNG's chunk headers and its settings chunk,
// the head of a PPM. What lies between is never read, so a file of any size is answered at once.
class TPictureBytes {
 public:
  using TReader = std::function<std::size_t(std::uint64_t offset, char* bytes, std::size_t size)>;

  TPictureBytes(std::uint64_t size, TReader reader) : size_(size), reader_(std::move(reader)) {}

  std::uint64_t Size() const { return size_; }

  // Reads up to `size` bytes from `offset`; fewer only where the picture ends.
  std::size_t ReadAt(std::uint64_t offset, void* bytes, std::size_t size) const {
    if (offset >= size_) return 0;
    return reader_(offset, static_cast<char*>(bytes),
                   std::min<std::uint64_t>(size, size_ - offset));
  }

 private:
  std::uint64_t size_;
  TReader reader_;
};

[[noreturn]] void CutShort() {
  throw TSettingsError("the picture is cut short before any Kestrune settings");
}

[[noreturn]] void TooLong() {
  throw TSettingsError("the Kestrune settings are longer than " +
                       std::to_string(LargestSettingsText) + " characters");
}

[[noreturn]] void PngDamaged(std::uint64_t at, const std::string& what) {
  throw TSettingsError("the PNG is damaged at byte " + std::to_string(at) + ": " + what);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The longest chunk a PNG may hold, 2^31 - 1 bytes.
constexpr std::uint32_t LongestPngChunk = 0x7fffffff;

// The most chunks looked at for the settings. The renderer's pictures have theirs fourth, and the
// largest picture, 16384 pixels square, fits in fewer chunks when written as libpng writes, in
// IDAT chunks of 8 KiB. The bound keeps a file of countless empty chunks from holding the reader
// for seconds: such a file is given up on in 20 to 50 ms (PictureSettingsBench).
constexpr int MostPngChunks = 100000;

// PNG: chunk after chunk (length, type, data, CRC) up to IEND. Each chunk is seen by its header;
// only a tEXt chunk is read further, and only as far as needed to see its keyword. A chunk that
// cannot be one, of a type that is not four letters or longer than the file, ends the walk there.
// The walk goes on past the settings, so that a second settings chunk is refused as a key given
// twice is; what ends the walk after them, IEND or damage, leaves the settings as read.
TPictureSettings ReadPngSettings(const TPictureBytes& bytes) {
  constexpr std::size_t KeywordSize = SettingsKeyword.size() + 1;
  // The keyword, its zero byte, and the longest text we take.
  constexpr std::size_t LargestChunk = KeywordSize + LargestSettingsText;
  std::optional<TPictureSettings> found;
  std::uint64_t foundAt = 0;
  std::uint64_t at = sizeof PngSignature;
  for (int chunks = 0;; ++chunks) {
    if (chunks == MostPngChunks) {
      if (found) return *found;
      throw TSettingsError("the picture holds no Kestrune settings in its first " +
                           std::to_string(MostPngChunks) + " chunks");
    }
    std::uint8_t header[8];
    if (bytes.ReadAt(at, header, sizeof header) != sizeof header) {
      if (found) return *found;
      CutShort();
    }
    const std::uint32_t length = BigEndian(header);
    const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
    const bool wellFormed = std::all_of(type.begin(), type.end(), IsAsciiLetter);
    if (found && (!wellFormed || length > LongestPngChunk || type == "IEND")) return *found;
    if (!wellFormed) PngDamaged(at, "the chunk type " + Quoted(type) + " is not four letters");
    if (length > LongestPngChunk)
      throw TSettingsError("the PNG is damaged: a chunk is longer than a PNG chunk may be");
    if (type == "IEND") throw TSettingsError("the picture holds no Kestrune settings");
    const std::uint64_t data = at + sizeof header;
    if (type == "tEXt" && length >= KeywordSize) {
      std::string chunk(KeywordSize, '\0');
      const bool ours = bytes.ReadAt(data, chunk.data(), KeywordSize) == KeywordSize &&
                        chunk.back() == '\0' && chunk.starts_with(SettingsKeyword);
      if (ours && found)
        throw TSettingsError("the picture holds two Kestrune settings chunks, at bytes " +
                             std::to_string(foundAt) + " and " + std::to_string(at));
      if (ours) {
        if (length > LargestChunk) TooLong();
        chunk.resize(length + 4);
        if (bytes.ReadAt(data + KeywordSize, chunk.data() + KeywordSize,
                         length - KeywordSize + 4) != length - KeywordSize + 4)
          throw TSettingsError("the picture is cut short in its Kestrune settings");
        const auto* checked = reinterpret_cast<const std::uint8_t*>(chunk.data());
        const std::uint32_t crc = Crc32(Crc32(0, header + 4, 4), checked, length);
        if (crc != BigEndian(checked + length))
          throw TSettingsError("the Kestrune settings chunk is damaged: its CRC does not match");
        found = ReadSettingsText(std::string_view(chunk).substr(KeywordSize, length - KeywordSize));
        foundAt = at;
      }
    }
    const std::uint64_t next = data + length + 4;
    if (next > bytes.Size()) {
      if (found) return *found;
      PngDamaged(at, "the chunk " + Quoted(type) + " of " + std::to_string(length) +
                         " bytes runs past the end of the file");
    }
    at = next;
  }
}

bool IsPpmSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// How much of a PPM is read. The writer puts the settings line right after the magic, where it
// takes at most 1048 bytes; room is left for a comment or two before it.
constexpr std::size_t PpmHead = 4096;

// PPM: after the magic, the comments before the width; ours is "# Kestrune settings: ...",
// ending in LF or CR LF.
TPictureSettings ReadPpmSettings(const TPictureBytes& bytes) {
  std::string head(PpmHead, '\0');
  head.resize(bytes.ReadAt(0, head.data(), head.size()));
  const bool whole = bytes.Size() == head.size();
  const std::string beyondHead =
      "the picture holds no Kestrune settings in its first " + std::to_string(PpmHead) + " bytes";
  const std::string label = "# " + std::string(SettingsKeyword) + ": ";
  const std::size_t longestLine = label.size() + LargestSettingsText + 1;
  std::size_t at = 3;
  for (;;) {
    while (at < head.size() && IsPpmSpace(head[at])) ++at;
    if (at == head.size() && !whole) throw TSettingsError(beyondHead);
    if (at == head.size() || head[at] != '#')
      throw TSettingsError("the picture holds no Kestrune settings");
    const std::size_t end = head.find('\n', at);
    std::string_view line = std::string_view(head).substr(at, end - at);
    if (end == std::string::npos) {
      if (line.starts_with(label) && line.size() > longestLine) TooLong();
      if (whole) CutShort();
      throw TSettingsError(beyondHead + ": the comment at byte " + std::to_string(at) +
                           " runs on past them");
    }
    if (line.starts_with(label)) {
      if (line.ends_with('\r')) line.remove_suffix(1);
      return ReadSettingsText(line.substr(label.size()));
    }
    at = end + 1;
  }
}

TPictureSettings ReadSettings(const TPictureBytes& bytes) {
  std::uint8_t start[8] = {};
  const std::size_t read = bytes.ReadAt(0, start, sizeof start);
  if (read >= 3 && start[0] == 'P' && start[1] == '6' && IsPpmSpace(static_cast<char>(start[2])))
    return ReadPpmSettings(bytes);
  if (read == sizeof start && std::equal(std::begin(PngSignature), std::end(PngSignature), start))
    return ReadPngSettings(bytes);
  throw TSettingsError("the file is neither a PNG nor a PPM picture");
}

// A file's descriptor, closed with the object.
class TDescriptor {
 public:
  explicit TDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~TDescriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

std::size_t ReadStreamAt(std::istream& stream, std::istream::pos_type at, char* data,
                         std::size_t size) {
  stream.clear();
  stream.seekg(at);
  stream.read(data, static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(stream.gcount());
}

std::size_t ReadFileAt(int descriptor, std::uint64_t offset, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(descriptor, data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw TSettingsError(std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

[[noreturn]] void PipeOrDevice() {
  throw TSettingsError("it is not a picture file but a pipe or a device");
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

// The number reader takes every finite text NumberText writes, subnormals included.
std::optional<Extended> ReadEntryText(std::string_view text) {
  if (text == "inf" || text == "+inf") return std::numeric_limits<Extended>::infinity();
  if (text == "-inf") return -std::numeric_limits<Extended>::infinity();
  if (text.empty() || text.front() == ' ') return std::nullopt;
  const TNumberReading reading = ReadNumber(text);
  if (!reading.Valid) return std::nullopt;
  return reading.Value;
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
    const std::optional<Extended> number = ReadEntryText(value);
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
  const std::istream::pos_type start = picture.tellg();
  picture.seekg(0, std::ios::end);
  const std::istream::pos_type end = picture.tellg();
  if (start == std::istream::pos_type(-1) || end == std::istream::pos_type(-1))
    throw TSettingsError("the picture cannot be read: its stream cannot seek");
  const TPictureBytes bytes(static_cast<std::uint64_t>(end - start),
                            [&picture, start](std::uint64_t offset, char* data, std::size_t size) {
                              return ReadStreamAt(picture, start + std::streamoff(offset), data,
                                                  size);
                            });
  return ReadSettings(bytes);
}

TPictureSettings ReadPictureSettings(std::span<const std::uint8_t> picture) {
  const TPictureBytes bytes(
      picture.size(), [picture](std::uint64_t offset, char* data, std::size_t size) {
        const std::size_t count = std::min<std::uint64_t>(size, picture.size() - offset);
        std::copy_n(picture.data() + offset, count, data);
        return count;
      });
  return ReadSettings(bytes);
}

std::string PngSettingsChunk(const TPictureSettings& settings) {
  std::string data = "tEXt";
  data.append(SettingsKeyword).push_back('\0');
  data.append(SettingsText(settings));
  const auto length = static_cast<std::uint32_t>(data.size() - 4);
  const std::uint32_t crc =
      Crc32(0, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  std::string chunk;
  const auto bigEndian = [&chunk](std::uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>((word >> shift) & 0xff);
  };
  bigEndian(length);
  chunk += data;
  bigEndian(crc);
  return chunk;
}

std::string PngWithSettingsChunk(std::string_view png, std::string_view chunk) {
  // The signature, then IHDR: its length (13), its type, its 13 bytes and its CRC.
  constexpr std::string_view Signature("\x89PNG\r\n\x1a\n", 8);
  constexpr std::string_view IhdrHead("\0\0\0\x0dIHDR", 8);
  constexpr std::size_t AfterIhdr = Signature.size() + IhdrHead.size() + 13 + 4;
  if (!png.starts_with(Signature)) throw TSettingsError("it is not a PNG");
  if (png.size() < AfterIhdr || png.substr(Signature.size(), IhdrHead.size()) != IhdrHead)
    throw TSettingsError("the PNG does not begin with a whole IHDR chunk");
  std::string result;
  result.reserve(png.size() + chunk.size());
  result.append(png.substr(0, AfterIhdr)).append(chunk).append(png.substr(AfterIhdr));
  return result;
}

// A named pipe or a device could keep the reader waiting for bytes that never come, and opening a
// device may do more than open it: such a file is refused by its type before it is opened, and
// again by the type of what was opened, should the name have changed hands in between.
TPictureSettings ReadPictureSettings(const std::string& path) {
  try {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
      PipeOrDevice();
    const TDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0)
      throw TSettingsError(std::strerror(errno));
    if (S_ISDIR(status.st_mode)) throw TSettingsError("it is a folder");
    if (!S_ISREG(status.st_mode)) PipeOrDevice();
    const TPictureBytes bytes(static_cast<std::uint64_t>(status.st_size),
                              [&file](std::uint64_t offset, char* data, std::size_t size) {
                                return ReadFileAt(file.Get(), offset, data, size);
                              });
    return ReadSettings(bytes);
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
