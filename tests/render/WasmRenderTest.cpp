// kestrune-wasm, the run compiled to WebAssembly, under node against kestrune-render: on the
// golden cases and on seeded random command lines (tests/render/RandomRenderCases.h), faulting
// ones included, both must write the same PPM and the same CSV trace, byte for byte, end with the
// same exit status and say the same on standard error, where the program's name is the only
// difference. The golden cases' pictures must also be the golden pictures.
//
// The random cases come in shards, so that ctest runs them side by side.
// KESTRUNE_WASM_CASES (cases per shard, default 75) and KESTRUNE_WASM_SEED (default 1) choose
// them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/render/GoldenCases.h"
#include "tests/render/Picture.h"
#include "tests/render/RandomRenderCases.h"
#include "tests/render/RendererProcess.h"

namespace kestrune::testing {

void PrintTo(const TGoldenCase& golden, std::ostream* out) { *out << golden.Name; }

namespace {

constexpr int Shards = 4;

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

// Standard error with the program's name made the renderer's.
std::string AsRenderersErrors(std::string errors) {
  const std::string wasm = "kestrune-wasm: ", render = "kestrune-render: ";
  for (std::size_t at = errors.find(wasm); at != std::string::npos;
       at = errors.find(wasm, at + render.size()))
    errors.replace(at, wasm.size(), render);
  return errors;
}

struct TBoth {
  TRendererRun native, wasm;
  std::string nativePicture, wasmPicture, nativeTrace, wasmTrace;
};

// Runs both programs with the options, each writing a PPM and a trace into the folder.
TBoth RunBoth(const std::vector<std::string>& options, const TScratchFolder& folder) {
  TBoth both;
  std::vector<std::string> native = options, wasm = options;
  native.insert(native.end(), {"-o", folder / "native.ppm", "--trace", folder / "native.csv"});
  wasm.insert(wasm.end(), {"-o", folder / "wasm.ppm", "--trace", folder / "wasm.csv"});
  both.native = RunRenderer(native);
  TRunSetup node;
  node.Command = {KESTRUNE_NODE, "--no-experimental-fetch", KESTRUNE_WASM_JS};
  both.wasm = RunRenderer(wasm, node);
  both.nativePicture = ReadBytes(folder / "native.ppm");
  both.wasmPicture = ReadBytes(folder / "wasm.ppm");
  both.nativeTrace = ReadBytes(folder / "native.csv");
  both.wasmTrace = ReadBytes(folder / "wasm.csv");
  return both;
}

// Everything in which the two runs differ, one line each; empty when they agree.
std::vector<std::string> Differences(const TBoth& both) {
  std::vector<std::string> differences;
  if (both.native.ExitStatus != both.wasm.ExitStatus)
    differences.push_back("exit status " + std::to_string(both.native.ExitStatus) + " natively, " +
                          std::to_string(both.wasm.ExitStatus) + " in WebAssembly");
  if (both.native.Errors != AsRenderersErrors(both.wasm.Errors))
    differences.push_back("standard error natively:\n" + both.native.Errors +
                          "  in WebAssembly:\n" + both.wasm.Errors);
  if (both.native.Output != both.wasm.Output) differences.push_back("standard output differs");
  if (both.native.ExitStatus == -1) differences.push_back("the renderer did not end by itself");
  if (both.nativePicture != both.wasmPicture)
    differences.push_back("the pictures differ (" + std::to_string(both.nativePicture.size()) +
                          " and " + std::to_string(both.wasmPicture.size()) + " bytes)");
  if (both.nativeTrace != both.wasmTrace)
    differences.push_back("the traces differ (" + std::to_string(both.nativeTrace.size()) +
                          " and " + std::to_string(both.wasmTrace.size()) + " bytes)");
  return differences;
}

class WasmGolden : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(WasmGolden, DrawsTheRenderersBytesAndTheGoldenPicture) {
  const TGoldenCase& golden = GetParam();
  const TScratchFolder folder;
  const TBoth both = RunBoth(golden.Options, folder);
  for (const std::string& difference : Differences(both)) ADD_FAILURE() << difference;
  ASSERT_EQ(both.wasm.ExitStatus, 0) << both.wasm.Errors;

  std::string error;
  const std::optional<TPicture> expected =
      ReadPng(GoldenFolder + "/" + golden.Name + ".png", error);
  ASSERT_TRUE(expected) << error;
  const std::optional<TPicture> actual = ReadPpm(folder / "wasm.ppm", error);
  ASSERT_TRUE(actual) << error;
  EXPECT_TRUE(*actual == *expected) << "kestrune-wasm's picture is not the golden one";
}

INSTANTIATE_TEST_SUITE_P(Golden, WasmGolden, ::testing::ValuesIn(GoldenCases),
                         [](const auto& info) { return info.param.Name; });

class WasmRandom : public ::testing::TestWithParam<int> {};

TEST_P(WasmRandom, EveryCaseEndsAsTheRenderersDoes) {
  const std::uint64_t cases = EnvironmentNumber("KESTRUNE_WASM_CASES", 75);
  const std::uint64_t seed = EnvironmentNumber("KESTRUNE_WASM_SEED", 1);
  const auto shard = static_cast<std::uint64_t>(GetParam());
  constexpr int MostFailuresShown = 5;

  int failures = 0;
  std::map<std::string, int> endings;
  for (std::uint64_t index = shard; index < cases * Shards && failures < MostFailuresShown;
       index += Shards) {
    const random_cases::TCase run = random_cases::CaseOf(seed, index);
    const TScratchFolder folder;
    const TBoth both = RunBoth(run.options, folder);
    const std::vector<std::string> differences = Differences(both);
    if (!differences.empty()) {
      ++failures;
      std::ostringstream message;
      message << "case " << index << " of seed " << seed << ":\n  " << CommandLine(run.options);
      for (const std::string& difference : differences) message << "\n  " << difference;
      ADD_FAILURE() << message.str();
      continue;
    }
    const std::vector<std::string> lines = both.native.ErrorLines();
    ++endings[both.native.ExitStatus == 0 ? "completed"
                                          : std::to_string(both.native.ExitStatus) + " " +
                                                (lines.empty() ? "" : lines.back())];
  }
  std::cout << "shard " << shard << " of seed " << seed << ":";
  for (const auto& [ending, count] : endings) std::cout << " " << count << " \"" << ending << "\"";
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, WasmRandom, ::testing::Range(0, Shards));

}  // namespace
}  // namespace kestrune::testing
