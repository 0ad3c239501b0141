// The command-line renderer, run as a user runs it: exit statuses, messages, the files it writes
// and those it must leave alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/MemoryImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"

namespace kestrune {
namespace {

using testing::CommandLine;
using testing::FromRaster;
using testing::ReadPng;
using testing::ReadPpm;
using testing::RunRenderer;
using testing::TPicture;
using testing::TRendererRun;
using testing::TScratchFolder;

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TPicture Png(const std::string& path) {
  std::string error;
  const std::optional<TPicture> picture = ReadPng(path, error);
  EXPECT_TRUE(picture) << path << ": " << error;
  return picture.value_or(TPicture{});
}

// The same run performed here in the test, on a memory raster.
TPicture RunHere(const TRunEntries& entries, int width = 500, int height = 500) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(width, height);
  state.ClearImage(255, 255, 255);
  THeadlessHost host;
  try {
    PlotRun(state, entries, host);
  } catch (const ArithmeticFault&) {
  }
  return FromRaster(image);
}

int CountInk(const TPicture& picture) {
  int inked = 0;
  for (std::size_t i = 0; i < picture.Rgb.size(); i += 3)
    inked += picture.Rgb[i] != 255 || picture.Rgb[i + 1] != 255 || picture.Rgb[i + 2] != 255;
  return inked;
}

TEST(KestruneRender, DefaultRunWritesThePictureOfTheInitialEntries) {
  const TScratchFolder folder;
  const TRendererRun run = RunRenderer({"-o", folder / "sphere.png"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Output, "");
  EXPECT_EQ(Png(folder / "sphere.png"), RunHere({}));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"sphere.png"}));
}

TEST(KestruneRender, EveryOptionReachesTheRun) {
  // Each number differs from its initial text, and the window is off centre and not square.
  const TScratchFolder folder;
  const std::string file = folder / "view.png";
  const TRendererRun run =
      RunRenderer({"--alfa", "200", "--beta", " 35",   "--x1",   "-2",      "--x2",  "4.5",
                   "--y1",   "-3",  "--y2",   "3.5e0", "--fi1",  "0.5",     "--fi2", "5",
                   "--psi1", "-1",  "--psi2", "+1.2",  "--size", "300x200", "-o",    file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
  TRunEntries entries{-2, 4.5, -3, 3.5, 0.5, 5, -1, 1.2, 200, 35};
  const TPicture picture = Png(file);
  EXPECT_EQ(picture.Width, 300);
  EXPECT_EQ(picture.Height, 200);
  EXPECT_EQ(picture, RunHere(entries, 300, 200));
  // Another value for any one of them gives another picture.
  entries.Psi2 = 1.3;
  EXPECT_NE(picture, RunHere(entries, 300, 200));
}

TEST(KestruneRender, PpmHoldsTheSamePixelsAsPng) {
  const TScratchFolder folder;
  const std::vector<std::string> view{"--alfa", "120", "--size", "64x48"};
  std::vector<std::string> toPng = view, toPpm = view;
  toPng.insert(toPng.end(), {"-o", folder / "view.png"});
  toPpm.insert(toPpm.end(), {"-o", folder / "view.ppm"});
  ASSERT_EQ(RunRenderer(toPng).ExitStatus, 0);
  ASSERT_EQ(RunRenderer(toPpm).ExitStatus, 0);
  EXPECT_EQ(ReadBytes(folder / "view.ppm").substr(0, 13), "P6\n64 48\n255\n");
  std::string error;
  const std::optional<TPicture> ppm = ReadPpm(folder / "view.ppm", error);
  ASSERT_TRUE(ppm) << error;
  EXPECT_EQ(*ppm, Png(folder / "view.png"));
  EXPECT_GT(CountInk(*ppm), 0);
}

TEST(KestruneRender, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  const TScratchFolder folder;
  WriteBytes(folder / "old.png", "not a picture");
  std::filesystem::permissions(folder / "old.png", std::filesystem::perms(0640));
  ASSERT_EQ(RunRenderer({"--size", "20x20", "-o", folder / "old.png"}).ExitStatus, 0);
  EXPECT_EQ(Png(folder / "old.png").Width, 20);
  EXPECT_EQ(std::filesystem::status(folder / "old.png").permissions(),
            std::filesystem::perms(0640));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"old.png"}));
}

TEST(KestruneRender, WritesThroughASymbolicLink) {
  const TScratchFolder folder;
  std::filesystem::create_directory(folder.Path() / "pictures");
  WriteBytes(folder / "pictures/real.png", "old");
  std::filesystem::create_symlink("pictures/real.png", folder.Path() / "link.png");
  ASSERT_EQ(RunRenderer({"--size", "20x20", "-o", folder / "link.png"}).ExitStatus, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.png"));
  EXPECT_EQ(Png(folder / "pictures/real.png").Width, 20);
}

struct TFaultCase {
  const char* name;
  std::vector<std::string> options;
  const char* lastLine;
  bool anythingDrawn;
};

void PrintTo(const TFaultCase& row, std::ostream* out) { *out << row.name; }

class Faults : public ::testing::TestWithParam<TFaultCase> {};

// A fault writes the picture as it stood and ends with the fault's text and a full stop.
TEST_P(Faults, WriteThePictureSoFarAndEndWithTheFaultText) {
  const TFaultCase& fault = GetParam();
  const TScratchFolder folder;
  std::vector<std::string> arguments = fault.options;
  arguments.insert(arguments.end(), {"-o", folder / "fault.png"});
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_EQ(run.ExitStatus, 1);
  ASSERT_FALSE(run.ErrorLines().empty());
  EXPECT_EQ(run.ErrorLines().back(), fault.lastLine);
  const TPicture picture = Png(folder / "fault.png");
  EXPECT_EQ(picture.Width, 500);
  EXPECT_EQ(CountInk(picture) > 0, fault.anythingDrawn);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fault.png"}));
}

INSTANTIATE_TEST_SUITE_P(
    KestruneRender, Faults,
    ::testing::Values(
        TFaultCase{"ZeroAngle", {"--alfa", "0"}, "Floating point division by zero.", false},
        TFaultCase{"ZeroWidthWindow", {"--x2", "-3.5"}, "Floating point division by zero.", false},
        TFaultCase{"QuarterTurnKnifeEdge",
                   {"--alfa", "90", "--beta", "14"},
                   "Invalid floating point operation.",
                   false},
        // Storing the number is where it overflows, before the run starts.
        TFaultCase{"NumberBeyondDoubleRange", {"--x1", "1e400"}, "Floating point overflow.", false},
        // The first meridian is drawn; the second, at fi = 2e38, is beyond the 6-byte real.
        TFaultCase{"FiBeyondSixByteRange", {"--fi2", "1e40"}, "Floating point overflow.", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TStallCase {
  const char* name;
  std::vector<std::string> options;
  TRunEntries entries;
  const char* parameter;
};

void PrintTo(const TStallCase& row, std::ostream* out) { *out << row.name; }

class StalledFamilies : public ::testing::TestWithParam<TStallCase> {};

TEST_P(StalledFamilies, DrawTheirFirstCurveWithANoteAndTheRunGoesOn) {
  const TStallCase& stall = GetParam();
  const TScratchFolder folder;
  std::vector<std::string> arguments = stall.options;
  arguments.insert(arguments.end(), {"-o", folder / "stalled.png"});
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_EQ(run.ExitStatus, 0);
  ASSERT_EQ(run.ErrorLines().size(), 1u) << run.Errors;
  EXPECT_EQ(run.ErrorLines()[0], std::string("kestrune-render: the curves of constant ") +
                                     stall.parameter + " stopped because their parameter " +
                                     stall.parameter + " does not advance");
  EXPECT_EQ(Png(folder / "stalled.png"), RunHere(stall.entries));
}

TRunEntries WithRanges(double fi1, double fi2, double psi1, double psi2) {
  TRunEntries entries;
  entries.Fi1 = fi1;
  entries.Fi2 = fi2;
  entries.Psi1 = psi1;
  entries.Psi2 = psi2;
  return entries;
}

INSTANTIATE_TEST_SUITE_P(KestruneRender, StalledFamilies,
                         ::testing::Values(TStallCase{"EqualFiLimits",
                                                      {"--fi1", "1", "--fi2", "1"},
                                                      WithRanges(1, 1, -1.57, 1.57),
                                                      "fi"},
                                           TStallCase{"EqualPsiLimits",
                                                      {"--psi1", "0.5", "--psi2", "0.5"},
                                                      WithRanges(0, 6.28, 0.5, 0.5),
                                                      "psi"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TUsageCase {
  const char* name;
  std::vector<std::string> arguments;  // "{dir}" stands for the scratch folder
  const char* message;
};

void PrintTo(const TUsageCase& row, std::ostream* out) { *out << row.name; }

class BadUsage : public ::testing::TestWithParam<TUsageCase> {};

// Bad usage is one line naming the problem and the offending text, exit status 2, and nothing
// written: neither the file nor a temporary one, and an existing file keeps its contents.
TEST_P(BadUsage, SaysWhatIsWrongAndWritesNothing) {
  const TUsageCase& usage = GetParam();
  const TScratchFolder folder;
  WriteBytes(folder / "existing.png", "keep me");
  std::filesystem::create_directory(folder.Path() / "folder.png");
  const auto inFolder = [&folder](std::string text) {
    if (const std::size_t at = text.find("{dir}"); at != std::string::npos)
      text.replace(at, 5, folder.Path().string());
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : usage.arguments) arguments.push_back(inFolder(argument));
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_EQ(run.ExitStatus, 2) << CommandLine(arguments);
  EXPECT_EQ(run.Errors, "kestrune-render: " + inFolder(usage.message) + "\n");
  EXPECT_EQ(run.Output, "");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "folder.png"}));
  EXPECT_EQ(ReadBytes(folder / "existing.png"), "keep me");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "folder.png"));
}

INSTANTIATE_TEST_SUITE_P(
    KestruneRender, BadUsage,
    ::testing::Values(TUsageCase{"UnknownOption",
                                 {"--alpha", "30", "-o", "{dir}/existing.png"},
                                 "unknown option '--alpha'"},
                      TUsageCase{"ValueJoinedWithEquals",
                                 {"--alfa=30", "-o", "{dir}/existing.png"},
                                 "unknown option '--alfa=30'"},
                      TUsageCase{"StrayArgument",
                                 {"-o", "{dir}/existing.png", "sphere"},
                                 "unexpected argument 'sphere'"},
                      TUsageCase{"MissingOutput", {"--alfa", "45"}, "missing -o FILE"},
                      TUsageCase{"OptionWithoutValue",
                                 {"-o", "{dir}/existing.png", "--beta"},
                                 "option '--beta' needs a value"},
                      TUsageCase{"TrailingLetter",
                                 {"--alfa", "12.5x", "-o", "{dir}/existing.png"},
                                 "--alfa: '12.5x' is not a valid number"},
                      TUsageCase{"DecimalComma",
                                 {"--fi2", "6,28", "-o", "{dir}/existing.png"},
                                 "--fi2: '6,28' is not a valid number"},
                      TUsageCase{"TrailingSpace",
                                 {"--x1", "-3.5 ", "-o", "{dir}/existing.png"},
                                 "--x1: '-3.5 ' is not a valid number"},
                      TUsageCase{"LineBreakInANumber",
                                 {"--beta", "1\n2", "-o", "{dir}/existing.png"},
                                 "--beta: '1\\n2' is not a valid number"},
                      TUsageCase{"EmptyNumber",
                                 {"--psi1", "", "-o", "{dir}/existing.png"},
                                 "--psi1: '' is not a valid number"},
                      TUsageCase{"ZeroWidth",
                                 {"--size", "0x500", "-o", "{dir}/existing.png"},
                                 "--size: '0x500' is not WxH with each side from 1 to 16384"},
                      TUsageCase{"TooHigh",
                                 {"--size", "500x16385", "-o", "{dir}/existing.png"},
                                 "--size: '500x16385' is not WxH with each side from 1 to 16384"},
                      TUsageCase{"NotASize",
                                 {"--size", "500", "-o", "{dir}/existing.png"},
                                 "--size: '500' is not WxH with each side from 1 to 16384"},
                      TUsageCase{"SignedSide",
                                 {"--size", "+500x500", "-o", "{dir}/existing.png"},
                                 "--size: '+500x500' is not WxH with each side from 1 to 16384"},
                      TUsageCase{"OtherEnding",
                                 {"-o", "{dir}/existing.jpg"},
                                 "-o: '{dir}/existing.jpg' ends in neither .png nor .ppm"},
                      TUsageCase{
                          "MissingFolder",
                          {"-o", "{dir}/nowhere/sphere.png"},
                          "cannot write '{dir}/nowhere/sphere.png': No such file or directory"},
                      TUsageCase{"FolderInTheWay",
                                 {"-o", "{dir}/folder.png"},
                                 "cannot write '{dir}/folder.png': it is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KestruneRender, HelpShowsTheUsage) {
  const TRendererRun run = RunRenderer({"--help"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(run.Output.rfind("Usage: kestrune-render [--alfa T]", 0), 0u) << run.Output;
  for (const char* option : {"--alfa", "--beta", "--x1", "--x2", "--y1", "--y2", "--fi1", "--fi2",
                             "--psi1", "--psi2", "--size WxH", "-o FILE", "--version"})
    EXPECT_NE(run.Output.find(option), std::string::npos) << option;
}

TEST(KestruneRender, VersionIsTheProjectVersion) {
  const TRendererRun run = RunRenderer({"--version"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Output, std::string("kestrune-render ") + KESTRUNE_VERSION + "\n");
}

}  // namespace
}  // namespace kestrune
