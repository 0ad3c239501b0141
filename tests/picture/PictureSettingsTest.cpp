// The settings a picture carries: written by the picture writer, read back to exactly the values
// of the run in every locale, and damaged or foreign files refused with a message that says why.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/PackedImage.h"
#include "picture/PictureSettings.h"
#include "picture/PictureWriter.h"
#include "tests/render/RendererProcess.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

using testing::ReadBytes;
using testing::TScratchFolder;
using testing::WriteBytes;

// The tests here write small pictures through WritePicture, or build PNG and PPM bytes by hand,
// and check what ReadPictureSettings makes of them. Values from EntrySets go out and must come
// back identical, including through a chunk spliced into a plain PNG and through the text of each
// entry. The refusal tests start from a real picture, swap its settings chunk for a crafted one
// and compare the whole error message. BadFiles is built from these helpers while namespace-scope
// objects are initialised, so scratch files are written then too. Much of the byte arithmetic
// relies on the default raster of 7 by 5 set here.
std::string Write(const std::string& path, TPictureFormat format,
                  const std::optional<TRunEntries>& settings, int width = 7, int height = 5) {
  TMemoryImage image;
  image.SetRasterSize(width, height);
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(descriptor, 0);
  EXPECT_EQ(WritePicture(image, format, descriptor, settings), "");
  close(descriptor);
  return ReadBytes(path);
}

// Equal values, and zeros of the same sign.
void ExpectSameEntries(const TRunEntries& actual, const TRunEntries& expected) {
  // The table holds a pointer to each member, so an entry added to RunEntryTable is compared here
  // without further code.
  for (const TRunEntry& entry : RunEntryTable) {
    const Extended a = actual.*entry.Field, b = expected.*entry.Field;
    // Plain == treats -0 and 0 as equal, hence the separate sign check. A NaN would fail against
    // itself, so a set in EntrySets cannot hold one. The casts to double serve only the printed
    // message, where two unequal long doubles may look alike.
    EXPECT_TRUE(a == b && SignBit(a) == SignBit(b)) << entry.Key() << ": " << static_cast<double>(a)
                                                    << " instead of " << static_cast<double>(b);
  }
}

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

struct TEntriesCase {
  const char* name;
  TRunEntries entries;
};

// Google Test finds this overload by argument-dependent lookup. Without it, a failing case would
// be shown as a dump of the struct's bytes.
void PrintTo(const TEntriesCase& row, std::ostream* out) { *out << row.name; }

// The sets aim at what a decimal round trip loses first. 1.0L / 3 has no finite decimal form.
// Where long double has a 64-bit significand, 0x1.fffffffffffffffep0L has every one of those bits
// set, 1e-4940L is subnormal, and 1e4000L and -1e-4000L are ordinary finite values that a detour
// through double would turn into infinity and -0. The initialisers are positional, so they must
// follow the member order given in the comment below.
const TEntriesCase EntrySets[] = {
    {"Initial", {}},
    // X1, X2, Y1, Y2, Fi1, Fi2, Psi1, Psi2, Alfa, Beta.
    {"NotDecimal",
     {1.0L / 3, -2.0L / 3, 0.1L, 0.2L, 1e-7L, 6.283185307179586476925L, -1.57L,
      1.5707963267948966192L, 359.99999999999999999L, 1e-300L}},
    {"LongDoubleEdges",
     {LDBL_MAX, -LDBL_MAX, LDBL_MIN, -LDBL_MIN, LDBL_TRUE_MIN, -LDBL_TRUE_MIN, 1e-4940L, DBL_MAX,
      DBL_TRUE_MIN, 0x1.fffffffffffffffep0L}},
    {"SignedZerosAndInfinities",
     {-0.0L, 0.0L, Infinity, -Infinity, -0.0L, 1e4000L, -1e-4000L, -Infinity, Infinity, -0.0L}},
};

class SettingsRoundTrip : public ::testing::TestWithParam<TEntriesCase> {};

TEST_P(SettingsRoundTrip, ReadBackToTheSameValuesInEveryFormatAndLocale) {
  const TScratchFolder folder;
  for (const TPictureFormat format : {TPictureFormat::Png, TPictureFormat::Ppm}) {
    const std::string path = folder / "picture";
    // The 9 by 4 raster differs from the default 7 by 5 and has unequal sides, so swapped or fixed
    // sizes would show in the checks on Width and Height.
    const std::string bytes = Write(path, format, GetParam().entries, 9, 4);
    const TPictureSettings settings = ReadPictureSettings(path);
    ExpectSameEntries(settings.Entries, GetParam().entries);
    EXPECT_EQ(settings.Width, 9);
    EXPECT_EQ(settings.Height, 4);

    // A locale with a decimal comma changes neither the bytes nor the reading.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A null result means that the system lacks the locale, and the C locale then stays as it was,
    // so there is nothing to restore before the skip.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
    // The C++ global locale is changed as well, because streams made from here on take their
    // number format from it and not from setlocale alone.
    const std::locale previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    // This overwrites the same path under the new locale, so the read that follows covers a file
    // both written and read with a decimal comma in force.
    EXPECT_EQ(Write(path, format, GetParam().entries, 9, 4), bytes);
    ExpectSameEntries(ReadPictureSettings(path).Entries, GetParam().entries);
    std::locale::global(previousGlobal);
    // The C locale is restored last because std::locale::global with a named locale also calls
    // setlocale, and would overwrite what was set here. The name comes from a std::string copy,
    // since later setlocale calls may reuse the storage behind the returned pointer.
    std::setlocale(LC_ALL, previous.c_str());
  }
}

// The text that Open settings puts in a box, and a copied command gives the renderer, is one a user
// could have typed, and it reads back to the very value.
TEST_P(SettingsRoundTrip, EachEntryTextReadsBackAsTyped) {
  for (const TRunEntry& entry : RunEntryTable) {
    const Extended value = GetParam().entries.*entry.Field;
    const std::string text = EntryText(value);
    // ReadNumber gets the bare text with no key and no file around it, so a failure here points at
    // EntryText or the number reader and not at the picture formats.
    const TNumberReading reading = ReadNumber(text);
    EXPECT_TRUE(reading.Valid) << entry.Key() << ": " << text;
    EXPECT_TRUE(reading.Value == value && SignBit(reading.Value) == SignBit(value))
        << entry.Key() << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(EntrySets, SettingsRoundTrip, ::testing::ValuesIn(EntrySets),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading the file's settings fails, with a message that names the file and the reason.
void ExpectRefused(const std::string& path, const std::string& reason) {
  try {
    ReadPictureSettings(path);
    // Reached only if the read succeeded. The failure is not fatal, so a loop over several paths
    // goes on to the next one. An exception of another type is not caught here and fails the
    // calling test.
    ADD_FAILURE() << path;
  } catch (const TSettingsError& error) {
    EXPECT_EQ(error.what(), "'" + path + "': " + reason);
  }
}

// The text starts with alfa and beta, while the members of TRunEntries start with X1. The bad
// cases further down depend on alfa being first: they cut 7 characters for "alfa=30" and 8 to take
// the space too.
TEST(PictureSettings, TextNamesEveryEntryInTheOrderThePanelShowsThem) {
  EXPECT_EQ(SettingsText({{}, 500, 500}),
            "alfa=30 beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 fi1=0 fi2=6.28 psi1=-1.57 psi2=1.57 "
            "size=500x500");
}

TEST(PictureSettings, PicturesWithoutSettingsAreAsBefore) {
  const TScratchFolder folder;
  const std::string ppm = Write(folder / "picture.ppm", TPictureFormat::Ppm, std::nullopt, 2, 1);
  // Comparing the whole file rules out a stray comment line in the header. The raster is never
  // painted, and its 2 by 1 pixels of three channels come out as six zero bytes.
  EXPECT_EQ(ppm, std::string("P6\n2 1\n255\n") + std::string(6, '\0'));
  const std::string png = Write(folder / "picture.png", TPictureFormat::Png, std::nullopt);
  EXPECT_EQ(png.find("tEXt"), std::string::npos);
}

// A web page saves the browser's PNG with the settings chunk put in after IHDR: the chunk is the
// writer's own, byte for byte, and the picture reads back from its file and from memory alike.
TEST_P(SettingsRoundTrip, AChunkPutIntoAPngWithoutSettingsReadsBack) {
  const TScratchFolder folder;
  const std::string plain = Write(folder / "plain.png", TPictureFormat::Png, std::nullopt);
  const std::string carrying =
      Write(folder / "carrying.png", TPictureFormat::Png, GetParam().entries);
  const std::string chunk = PngSettingsChunk({GetParam().entries, 7, 5});
  EXPECT_NE(carrying.find(chunk), std::string::npos);

  constexpr std::size_t AfterIhdr = 8 + 8 + 13 + 4;
  const std::string spliced = PngWithSettingsChunk(plain, chunk);
  EXPECT_EQ(spliced, plain.substr(0, AfterIhdr) + chunk + plain.substr(AfterIhdr));
  WriteBytes(folder / "spliced.png", spliced);
  for (const TPictureSettings& read :
       {ReadPictureSettings(folder / "spliced.png"),
        ReadPictureSettings(
            std::span(reinterpret_cast<const std::uint8_t*>(spliced.data()), spliced.size()))}) {
    ExpectSameEntries(read.Entries, GetParam().entries);
    EXPECT_EQ(read.Width, 7);
    EXPECT_EQ(read.Height, 5);
  }
}

// What does not begin as a PNG does is not given a settings chunk, whatever it holds after.
TEST(PictureSettings, ASettingsChunkGoesOnlyIntoAPngThatBeginsWithItsIhdr) {
  const TScratchFolder folder;
  const std::string plain = Write(folder / "plain.png", TPictureFormat::Png, std::nullopt);
  const std::string chunk = PngSettingsChunk({TRunEntries{}, 7, 5});
  const struct {
    std::string png, why;
  } cases[] = {
      {"", "it is not a PNG"},
      {"P6\n7 5\n255\n", "it is not a PNG"},
      {plain.substr(0, 7), "it is not a PNG"},
      {plain.substr(0, 8), "the PNG does not begin with a whole IHDR chunk"},
      {plain.substr(0, 8 + 8 + 13 + 3), "the PNG does not begin with a whole IHDR chunk"},
      // The signature, then a chunk other than IHDR.
      {plain.substr(0, 12) + "IDAT" + plain.substr(16),
       "the PNG does not begin with a whole IHDR chunk"},
  };
  for (const auto& [png, why] : cases) {
    try {
      PngWithSettingsChunk(png, chunk);
      ADD_FAILURE() << "taken: " << png.size() << " bytes";
    } catch (const TSettingsError& error) {
      EXPECT_EQ(error.what(), why) << png.size() << " bytes";
    }
  }
  // Just the signature and IHDR: the chunk ends it.
  EXPECT_EQ(PngWithSettingsChunk(plain.substr(0, 33), chunk), plain.substr(0, 33) + chunk);
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  const auto length = static_cast<std::uint32_t>(data.size());
  // Most significant byte first, as PNG stores its integers. The length counts the data alone, not
  // the type or the CRC: 65536 bytes of data give 0, 1, 0, 0.
  for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>(length >> shift & 0xff);
  chunk += type + data;
  const std::string checked = type + data;
  // The CRC covers the type and the data but not the length. Since it is computed for whatever is
  // passed in, a case built with Chunk gets past the CRC check and fails for its own reason.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())));
  for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>(crc >> shift & 0xff);
  return chunk;
}

// A real picture with settings, its settings chunk replaced by `chunk`.
std::string PngWithChunk(const std::string& chunk) {
  const TScratchFolder folder;
  const std::string png = Write(folder / "picture.png", TPictureFormat::Png, TRunEntries{});
  // The search finds the type field, and the chunk begins with its length 4 bytes earlier. For
  // this picture that is byte 61: signature 8, IHDR 25, sRGB 13 and a one-colour PLTE 15.
  const std::size_t start = png.find("tEXt") - 4;
  // 12 is the length, type and CRC fields together; 18 is the 17 letters of the keyword "Kestrune
  // settings" with the zero byte after it. The settings passed in must equal those written above,
  // size included, or the cut would end inside a chunk.
  const std::size_t length = 12 + SettingsText({{}, 7, 5}).size() + 18;
  return png.substr(0, start) + chunk + png.substr(start + length);
}

std::string PngWithText(const std::string& text) {
  // The zero byte separates keyword and text in a tEXt chunk. It is added as a counted string
  // because a "\0" literal converted to std::string would be empty.
  return PngWithChunk(Chunk("tEXt", "Kestrune settings" + std::string(1, '\0') + text));
}

// It has to stand above BadFiles, since objects at namespace scope in one source file are
// initialised from top to bottom and the table's rows are built from this text.
const std::string Good = SettingsText({{}, 7, 5});

// The bytes are a std::string because many cases contain zero bytes; a literal with one inside
// needs its length spelled out in the table, or it would be cut there.
struct TBadCase {
  const char* name;
  std::string bytes;
  const char* message;
};

void PrintTo(const TBadCase& row, std::ostream* out) { *out << row.name; }

std::string WithoutSettings(TPictureFormat format) {
  const TScratchFolder folder;
  return Write(folder / "picture", format, std::nullopt);
}

std::string Damaged() {
  std::string png = PngWithText(Good);
  // Five characters past the start of "alfa=30" is the 3, so the text now says alfa=40, a
  // perfectly valid setting. Only the CRC, still that of the old text, gives the change away.
  png[png.find("alfa=30") + 5] = '4';
  return png;
}

// The settings chunk starts at byte 61 and its text at 87, after 8 bytes of length and type and 18
// of keyword and zero. Keeping 40 bytes therefore stops inside sRGB, while keeping 90 leaves just
// "alf" of the text.
std::string Truncated(std::size_t keep) { return PngWithText(Good).substr(0, keep); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first occurrence changes. If `from` is not in the text, find gives npos and replace
  // throws std::out_of_range, so a stale search text cannot quietly produce an unchanged case.
  return text.replace(text.find(from), from.size(), to);
}

// Chunks of no data, each well formed.
std::string EmptyChunks(int count) {
  std::string chunks;
  // An empty chunk takes 12 bytes. The table asks for 100001 of them, one more than the limit
  // named in the message, or 1200012 bytes of well-formed chunks.
  for (int i = 0; i < count; ++i) chunks += Chunk("abCd", "");
  return chunks;
}

// Each row should break one rule only, so that its message can have one cause. "alfa=3O" ends in
// the letter O. In HugeChunkLength the length is 0xfffffff0, above the 2^31 - 1 that PNG allows,
// and in ChunkPastTheEnd the bytes 0, 1, 0, 0 mean 65536, a legal length that the file is too
// short for. In the PPM cases the comment starts at byte 3, right after "P6" and the line end.
const TBadCase BadFiles[] = {
    {"Empty", "", "the file is neither a PNG nor a PPM picture"},
    {"Text", "alfa=30 beta=20\n", "the file is neither a PNG nor a PPM picture"},
    {"AsciiPpm", "P3\n1 1\n255\n0 0 0\n", "the file is neither a PNG nor a PPM picture"},
    {"PngWithoutSettings", WithoutSettings(TPictureFormat::Png),
     "the picture holds no Kestrune settings"},
    {"PpmWithoutSettings", WithoutSettings(TPictureFormat::Ppm),
     "the picture holds no Kestrune settings"},
    {"PpmWithAnotherComment", "P6\n# made by hand\n1 1\n255\n\1\2\3",
     "the picture holds no Kestrune settings"},
    {"DamagedChunk", Damaged(), "the Kestrune settings chunk is damaged: its CRC does not match"},
    {"CutInTheSignature", Truncated(5), "the file is neither a PNG nor a PPM picture"},
    {"CutBeforeTheSettings", Truncated(40),
     "the picture is cut short before any Kestrune settings"},
    {"CutInTheSettings", Truncated(90), "the picture is cut short in its Kestrune settings"},
    {"PpmCutInTheSettings", "P6\n# Kestrune settings: alfa=30",
     "the picture is cut short before any Kestrune settings"},
    {"HugeChunkLength", PngWithChunk(std::string("\xff\xff\xff\xf0tEXt", 8)),
     "the PNG is damaged: a chunk is longer than a PNG chunk may be"},
    {"TooLong", PngWithText(Good + std::string(2000, ' ')),
     "the Kestrune settings are longer than 1024 characters"},
    {"NotANumber", PngWithText("alfa=3O" + Good.substr(7)), "alfa: '3O' is not a valid number"},
    {"DecimalComma", "P6\n# Kestrune settings: " + Replaced(Good, "6.28", "6,28") + "\n7 5\n255\n",
     "fi2: '6,28' is not a valid number"},
    {"UnknownKey", PngWithText(Good + " gamma=1"), "unknown setting 'gamma'"},
    {"MissingKey", PngWithText(Good.substr(8)), "the settings give no value for 'alfa'"},
    {"MissingSize", PngWithText(Good.substr(0, Good.find(" size"))),
     "the settings give no value for 'size'"},
    {"TwiceGiven", PngWithText(Good + " beta=20"), "the setting 'beta' is given twice"},
    {"NotKeyAndValue", PngWithText(Good + " 30"), "the setting '30' is not NAME=VALUE"},
    {"BadSize", PngWithText(Good.substr(0, Good.find("size")) + "size=0x5"),
     "size: '0x5' is not WxH with each side from 1 to 16384"},
    {"ControlCharacter", PngWithText("alfa=\n"), "alfa: '\\n' is not a valid number"},
    {"NotUtf8", PngWithText("alfa=3\xff\xfe\r" + Good.substr(7)),
     "alfa: '3\\xff\\xfe\\x0d' is not a valid number"},
    // What a damaged file starts with: after the signature, no chunk can be read.
    {"ChunkTypeOfZeros", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(60, '\0'),
     "the PNG is damaged at byte 8: the chunk type '\\x00\\x00\\x00\\x00' is not four letters"},
    // The settings chunk comes after the signature, IHDR, sRGB and a PLTE of one colour: at 61.
    {"ChunkTypeWithADigit", PngWithChunk(Chunk("tEX1", "Kestrune settings")),
     "the PNG is damaged at byte 61: the chunk type 'tEX1' is not four letters"},
    {"ChunkPastTheEnd", PngWithChunk(std::string("\0\1\0\0IDAT", 8)),
     "the PNG is damaged at byte 61: the chunk 'IDAT' of 65536 bytes runs past the end of the "
     "file"},
    {"CountlessEmptyChunks", std::string("\x89PNG\r\n\x1a\n", 8) + EmptyChunks(100001),
     "the picture holds no Kestrune settings in its first 100000 chunks"},
    {"PpmCommentWithoutEnd", "P6\n# " + std::string(5000, 'a'),
     "the picture holds no Kestrune settings in its first 4096 bytes: the comment at byte 3 runs "
     "on past them"},
    {"PpmSettingsWithoutEnd", "P6\n# Kestrune settings: " + std::string(5000, 'a'),
     "the Kestrune settings are longer than 1024 characters"},
    {"PpmSpacesWithoutEnd", "P6" + std::string(5000, ' ') + "# Kestrune settings: " + Good,
     "the picture holds no Kestrune settings in its first 4096 bytes"},
};

class BadSettings : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadSettings, AreRefusedWithTheReason) {
  // The bytes come from a stream, which has no name, so the expected messages lack the quoted path
  // that ExpectRefused puts in front.
  std::istringstream picture(GetParam().bytes);
  try {
    ReadPictureSettings(picture);
    ADD_FAILURE() << "read";
  } catch (const TSettingsError& error) {
    // This compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettings, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A second settings chunk is refused wherever it stands, as a key given twice in one chunk is:
// which of the two would be meant cannot be known. The first starts at byte 61.
TEST(PictureSettings, TwoSettingsChunksAreRefused) {
  const std::string settings = Chunk("tEXt", "Kestrune settings" + std::string(1, '\0') + Good);
  const std::string other = Chunk(
      "tEXt", "Kestrune settings" + std::string(1, '\0') + Replaced(Good, "alfa=30", "alfa=45"));
  const std::string adjacent = PngWithChunk(settings + other);
  std::string beforeTheEnd = PngWithChunk(settings);
  const std::size_t end = beforeTheEnd.rfind("IEND") - 4;
  beforeTheEnd.insert(end, other);
  const std::pair<std::string, std::size_t> cases[] = {{adjacent, 61 + settings.size()},
                                                       {beforeTheEnd, end}};
  for (const auto& [bytes, second] : cases) {
    std::istringstream picture(bytes);
    try {
      ReadPictureSettings(picture);
      ADD_FAILURE() << "read";
    } catch (const TSettingsError& error) {
      EXPECT_EQ(error.what(), "the picture holds two Kestrune settings chunks, at bytes 61 and " +
                                  std::to_string(second));
    }
  }
  // Another text chunk beside the settings is no second settings chunk.
  std::istringstream withComment(
      PngWithChunk(settings + Chunk("tEXt", "Comment" + std::string(1, '\0') + "x")));
  EXPECT_EQ(ReadPictureSettings(withComment).Width, 7);
}

// The settings line as a text editor on another system may leave it, ending in CR LF.
TEST(PictureSettings, APpmSettingsLineMayEndInCrLf) {
  // The last setting is the size, so a carriage return left on the line would end up in "7x5" and
  // spoil it. The header lines end in CR LF too, except the one after 255.
  std::istringstream picture("P6\r\n# Kestrune settings: " + Good + "\r\n7 5\r\n255\n" +
                             std::string(7 * 5 * 3, '\0'));
  const TPictureSettings settings = ReadPictureSettings(picture);
  EXPECT_EQ(settings.Width, 7);
  EXPECT_EQ(settings.Height, 5);
}

TEST(PictureSettings, FileErrorsNameTheFile) {
  const TScratchFolder folder;
  WriteBytes(folder / "note.txt", "hello");
  const std::string cases[][2] = {
      {folder / "note.txt", "the file is neither a PNG nor a PPM picture"},
      {folder / "missing.png", "No such file or directory"},
      {folder.Path().string(), "it is a folder"},
  };
  for (const auto& [path, reason] : cases) ExpectRefused(path, reason);
}

// A pipe or a device is refused before a byte is read, even a pipe that holds a whole picture:
// reading one may wait for ever. A damaged file is answered from its first bytes, whatever its
// size: here 2 GiB that hold nothing past their start.
TEST(PictureSettings, PipesDevicesAndHugeDamagedFilesAreAnsweredAtOnce) {
  const TScratchFolder folder;
  const std::string pipe = folder / "pipe.png";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opened for reading and writing, a FIFO on Linux does not wait for a partner. The descriptor
  // also keeps a writer on the pipe, so a read past its contents would block and not report the
  // end.
  const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string picture = PngWithText(Good);
  // The whole picture must fit into the pipe's buffer at once. With O_NONBLOCK a full pipe gives a
  // short or failed write, which this assertion catches, where a blocking one would hang the test.
  ASSERT_EQ(write(writer, picture.data(), picture.size()), static_cast<ssize_t>(picture.size()));
  const auto sparse = [&](const std::string& name, const std::string& start) {
    WriteBytes(folder / name, start);
    // Extending the file fills it with zeros that take no disk blocks on file systems with sparse
    // files. off_t{1} is needed because shifting an int by 31 does not give 2 GiB. After the bare
    // signature, the zeros read as a chunk of length 0 whose type is four zero bytes.
    EXPECT_EQ(truncate((folder / name).c_str(), off_t{1} << 31), 0);
    return folder / name;
  };
  const std::string cases[][2] = {
      {pipe, "it is not a picture file but a pipe or a device"},
      {"/dev/null", "it is not a picture file but a pipe or a device"},
      {sparse("signature.png", "\x89PNG\r\n\x1a\n"),
       "the PNG is damaged at byte 8: the chunk type '\\x00\\x00\\x00\\x00' is not four letters"},
      {sparse("comment.ppm", "P6\n# made by"),
       "the picture holds no Kestrune settings in its first 4096 bytes: the comment at byte 3 runs "
       "on past them"},
  };
  for (const auto& [path, reason] : cases) ExpectRefused(path, reason);
  // Closed only after the loop: the pipe keeps its contents only while some descriptor is open on
  // it, and the refusal has to be shown for a pipe that does hold a picture.
  close(writer);
}

}  // namespace
}  // namespace kestrune
