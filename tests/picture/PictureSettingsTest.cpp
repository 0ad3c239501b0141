// The settings a picture carries: written by the picture writer, read back to exactly the values
// of the run in every locale, and damaged or foreign files refused with a message that says why.

#include <gtest/gtest.h>

#include <fcntl.h>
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
  for (const TRunEntry& entry : RunEntryTable) {
    const Extended a = actual.*entry.Field, b = expected.*entry.Field;
    EXPECT_TRUE(a == b && SignBit(a) == SignBit(b)) << entry.Key() << ": " << static_cast<double>(a)
                                                    << " instead of " << static_cast<double>(b);
  }
}

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();

struct TEntriesCase {
  const char* name;
  TRunEntries entries;
};

void PrintTo(const TEntriesCase& row, std::ostream* out) { *out << row.name; }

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
    const std::string bytes = Write(path, format, GetParam().entries, 9, 4);
    const TPictureSettings settings = ReadPictureSettings(path);
    ExpectSameEntries(settings.Entries, GetParam().entries);
    EXPECT_EQ(settings.Width, 9);
    EXPECT_EQ(settings.Height, 4);

    // A locale with a decimal comma changes neither the bytes nor the reading.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
    const std::locale previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    EXPECT_EQ(Write(path, format, GetParam().entries, 9, 4), bytes);
    ExpectSameEntries(ReadPictureSettings(path).Entries, GetParam().entries);
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
  }
}

// The text that Open settings puts in a box, and a copied command gives the renderer, is one a user
// could have typed, and it reads back to the very value.
TEST_P(SettingsRoundTrip, EachEntryTextReadsBackAsTyped) {
  for (const TRunEntry& entry : RunEntryTable) {
    const Extended value = GetParam().entries.*entry.Field;
    const std::string text = EntryText(value);
    const TNumberReading reading = ReadNumber(text);
    EXPECT_TRUE(reading.Valid) << entry.Key() << ": " << text;
    EXPECT_TRUE(reading.Value == value && SignBit(reading.Value) == SignBit(value))
        << entry.Key() << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(EntrySets, SettingsRoundTrip, ::testing::ValuesIn(EntrySets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureSettings, TextNamesEveryEntryInTheOrderThePanelShowsThem) {
  EXPECT_EQ(SettingsText({{}, 500, 500}),
            "alfa=30 beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 fi1=0 fi2=6.28 psi1=-1.57 psi2=1.57 "
            "size=500x500");
}

TEST(PictureSettings, PicturesWithoutSettingsAreAsBefore) {
  const TScratchFolder folder;
  const std::string ppm = Write(folder / "picture.ppm", TPictureFormat::Ppm, std::nullopt, 2, 1);
  EXPECT_EQ(ppm, std::string("P6\n2 1\n255\n") + std::string(6, '\0'));
  const std::string png = Write(folder / "picture.png", TPictureFormat::Png, std::nullopt);
  EXPECT_EQ(png.find("tEXt"), std::string::npos);
}

// A PNG chunk with its length and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  const auto length = static_cast<std::uint32_t>(data.size());
  for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>(length >> shift & 0xff);
  chunk += type + data;
  const std::string checked = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(checked.data()), static_cast<uInt>(checked.size())));
  for (const int shift : {24, 16, 8, 0}) chunk += static_cast<char>(crc >> shift & 0xff);
  return chunk;
}

// A real picture with settings, its settings chunk replaced by `chunk`.
std::string PngWithChunk(const std::string& chunk) {
  const TScratchFolder folder;
  const std::string png = Write(folder / "picture.png", TPictureFormat::Png, TRunEntries{});
  const std::size_t start = png.find("tEXt") - 4;
  const std::size_t length = 12 + SettingsText({{}, 7, 5}).size() + 18;
  return png.substr(0, start) + chunk + png.substr(start + length);
}

std::string PngWithText(const std::string& text) {
  return PngWithChunk(Chunk("tEXt", "Kestrune settings" + std::string(1, '\0') + text));
}

const std::string Good = SettingsText({{}, 7, 5});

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
  png[png.find("alfa=30") + 5] = '4';
  return png;
}

std::string Truncated(std::size_t keep) { return PngWithText(Good).substr(0, keep); }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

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
};

class BadSettings : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadSettings, AreRefusedWithTheReason) {
  std::istringstream picture(GetParam().bytes);
  try {
    ReadPictureSettings(picture);
    ADD_FAILURE() << "read";
  } catch (const TSettingsError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettings, ::testing::ValuesIn(BadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureSettings, FileErrorsNameTheFile) {
  const TScratchFolder folder;
  WriteBytes(folder / "note.txt", "hello");
  const std::string cases[][2] = {
      {folder / "note.txt", "the file is neither a PNG nor a PPM picture"},
      {folder / "missing.png", "No such file or directory"},
      {folder.Path().string(), "it is a folder"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      ReadPictureSettings(path);
      ADD_FAILURE() << path;
    } catch (const TSettingsError& error) {
      EXPECT_EQ(error.what(), "'" + path + "': " + reason);
    }
  }
}

}  // namespace
}  // namespace kestrune
