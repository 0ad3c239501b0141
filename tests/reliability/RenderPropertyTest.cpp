// kestrune-render on a few hundred seeded random sets of entries, from the initial ones to the
// extremes (tests/render/RandomRenderCases.h). Every run must
//   - end by itself (one that is still running after two minutes is ended and fails),
//   - exit 0 or 1, and on exit 1 end its standard error with one of the three fault texts and a
//     full stop, with nothing but notes of stopped families before it,
//   - leave a whole picture: exactly one file, decodable, of the size asked for, holding only
//   white,
//     red (200, 0, 0) and green (0, 200, 0),
//   - and agree with the same run performed here on a memory raster: the same exit, fault and
//     pixels.
//
// KESTRUNE_RENDER_CASES (default 300) and KESTRUNE_RENDER_SEED (default 1) choose the cases, so a
// longer run is e.g. KESTRUNE_RENDER_CASES=20000 build/tests/reliability/RenderPropertyTest.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/Extended.h"
#include "plot/RunEntries.h"
#include "tests/render/HeadlessRun.h"
#include "tests/render/Picture.h"
#include "tests/render/RandomRenderCases.h"
#include "tests/render/RendererProcess.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

using testing::CommandLine;
using testing::FromRaster;
using testing::ReadPng;
using testing::ReadPpm;
using testing::RunHeadless;
using testing::RunRenderer;
using testing::TPicture;
using testing::TRendererRun;
using testing::TScratchFolder;

using testing::random_cases::CaseOf;
using testing::random_cases::EntryCount;
using testing::random_cases::TCase;

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

// What a run must end with, found by performing it here on a memory raster as Start does: the
// numbers stored in the control panel's order, then the plot run, with a family that does not
// advance ended after its first curve.
struct TOutcome {
  std::optional<FaultKind> fault;
  int stalledFamilies = 0;
  TPicture picture;
};

TOutcome RunHere(const TCase& run) {
  TRunEntries entries;
  for (std::size_t i = 0; i < EntryCount; ++i)
    entries.*RunEntryTable[i].Field = ReadNumber(run.texts[i]).Value;
  const testing::THeadlessRun here = RunHeadless(entries, run.width, run.height);
  return {here.Fault, here.StalledFamilies, FromRaster(here.Image)};
}

bool IsStalledFamilyNote(const std::string& line) {
  return line.starts_with("kestrune-render: the curves of constant ") &&
         line.ends_with(" does not advance");
}

// Everything wrong with one run, one line each; empty when the run is sound.
std::vector<std::string> Check(const TCase& run, const TRendererRun& result,
                               const TScratchFolder& folder, const std::string& file) {
  std::vector<std::string> problems;
  if (result.ExitStatus == -1) {
    problems.push_back("did not end by itself within two minutes, or was killed by a signal");
    return problems;
  }
  if (result.ExitStatus != 0 && result.ExitStatus != 1) {
    problems.push_back("exit status " + std::to_string(result.ExitStatus));
    return problems;
  }

  // Standard error: notes of stopped families, then on exit 1 the fault.
  std::vector<std::string> lines = result.ErrorLines();
  std::optional<std::string> faultLine;
  if (result.ExitStatus == 1) {
    if (lines.empty()) {
      problems.push_back("exit 1 with nothing on standard error");
    } else {
      faultLine = lines.back();
      lines.pop_back();
      const std::array<std::string, 3> texts{FaultText(FaultKind::DivisionByZero),
                                             FaultText(FaultKind::InvalidOperation),
                                             FaultText(FaultKind::Overflow)};
      bool known = false;
      for (const std::string& text : texts) known |= *faultLine == text + ".";
      if (!known) problems.push_back("last line on standard error: " + *faultLine);
    }
  }
  int notes = 0;
  for (const std::string& line : lines) {
    if (IsStalledFamilyNote(line)) {
      ++notes;
    } else {
      problems.push_back("unexpected line on standard error: " + line);
    }
  }
  if (!result.Output.empty()) problems.push_back("standard output: " + result.Output);

  // The picture: the only file in the folder, whole, of the size asked for, in the three colours.
  const std::string name = run.ppm ? "picture.ppm" : "picture.png";
  if (folder.Names() != std::vector<std::string>{name}) {
    std::string names;
    for (const std::string& present : folder.Names()) names += " " + present;
    problems.push_back("the folder holds:" + names);
  }
  std::string error;
  const std::optional<TPicture> picture = run.ppm ? ReadPpm(file, error) : ReadPng(file, error);
  if (!picture) {
    problems.push_back("the picture cannot be read: " + error);
    return problems;
  }
  if (picture->Width != run.width || picture->Height != run.height) {
    problems.push_back("picture of " + std::to_string(picture->Width) + "x" +
                       std::to_string(picture->Height));
    return problems;
  }
  for (std::size_t i = 0; i + 2 < picture->Rgb.size(); i += 3) {
    const std::array<std::uint8_t, 3> pixel{picture->Rgb[i], picture->Rgb[i + 1],
                                            picture->Rgb[i + 2]};
    if (pixel != std::array<std::uint8_t, 3>{255, 255, 255} &&
        pixel != std::array<std::uint8_t, 3>{200, 0, 0} &&
        pixel != std::array<std::uint8_t, 3>{0, 200, 0}) {
      const std::size_t at = i / 3;
      problems.push_back("pixel " + std::to_string(at % run.width) + "," +
                         std::to_string(at / run.width) + " is (" + std::to_string(pixel[0]) +
                         ", " + std::to_string(pixel[1]) + ", " + std::to_string(pixel[2]) + ")");
      break;
    }
  }

  // The same run performed here.
  const TOutcome expected = RunHere(run);
  const std::string expectedEnd =
      expected.fault ? std::string(FaultText(*expected.fault)) + "." : "completed";
  const std::string actualEnd = faultLine.value_or("completed");
  if (actualEnd != expectedEnd)
    problems.push_back("ended with \"" + actualEnd + "\", the run here with \"" + expectedEnd +
                       "\"");
  if (notes != expected.stalledFamilies)
    problems.push_back(std::to_string(notes) + " families stopped, the run here stopped " +
                       std::to_string(expected.stalledFamilies));
  if (*picture != expected.picture) {
    int differing = 0;
    testing::Difference(expected.picture, *picture, differing);
    problems.push_back(std::to_string(differing) + " pixels differ from the run here");
  }
  return problems;
}

// How the runs ended, for the summary.
struct TTally {
  int completed = 0, withStalledFamily = 0;
  std::map<std::string, int> faults;
};

TEST(RenderProperty, EveryRunEndsWithAKnownOutcomeAndAWholePicture) {
  const std::uint64_t cases = EnvironmentNumber("KESTRUNE_RENDER_CASES", 300);
  const std::uint64_t seed = EnvironmentNumber("KESTRUNE_RENDER_SEED", 1);
  constexpr int MostFailuresShown = 10;

  TTally tally;
  int failures = 0;
  std::uint64_t index = 0;
  for (; index < cases && failures < MostFailuresShown; ++index) {
    const TCase run = CaseOf(seed, index);
    for (const std::string& text : run.texts)
      ASSERT_TRUE(ReadNumber(text).Valid) << "the test wrote a text that is not a number: " << text;

    const TScratchFolder folder;
    const std::string file = folder / (run.ppm ? "picture.ppm" : "picture.png");
    std::vector<std::string> arguments = run.options;
    arguments.insert(arguments.end(), {"-o", file});
    const TRendererRun result = RunRenderer(arguments);
    const std::vector<std::string> problems = Check(run, result, folder, file);

    if (!problems.empty()) {
      ++failures;
      std::ostringstream message;
      message << "case " << index << " of seed " << seed << ":\n  " << CommandLine(arguments);
      for (const std::string& problem : problems) message << "\n  " << problem;
      // The end of standard error: a run that hangs may have written without end.
      constexpr std::size_t MostErrorsShown = 2000;
      if (result.Errors.size() > MostErrorsShown) {
        message << "\n  standard error ends with:\n"
                << result.Errors.substr(result.Errors.size() - MostErrorsShown);
      } else if (!result.Errors.empty()) {
        message << "\n  standard error:\n" << result.Errors;
      }
      ADD_FAILURE() << message.str();
      // A run that hangs would make every later one wait as long: stop at the first.
      if (result.ExitStatus == -1) break;
      continue;
    }
    const std::vector<std::string> lines = result.ErrorLines();
    if (result.ExitStatus == 0) {
      ++tally.completed;
    } else {
      ++tally.faults[lines.back()];
    }
    if (!lines.empty() && IsStalledFamilyNote(lines.front())) ++tally.withStalledFamily;
  }

  std::cout << index << " runs of seed " << seed << ": " << tally.completed << " completed";
  for (const auto& [fault, count] : tally.faults)
    std::cout << ", " << count << " \"" << fault << "\"";
  std::cout << "; " << tally.withStalledFamily << " with a family stopped\n";
}

}  // namespace
}  // namespace kestrune
