// The pictures kestrune-render draws, compared pixel for pixel with the ones kept in
// tests/data/golden. On a mismatch the expected, actual and difference pictures are written to
// the build folder, named after the test, with a command line that draws the actual one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/render/GoldenCases.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"

namespace kestrune::testing {

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so a
// message shows the case's name and not a dump of the struct.
void PrintTo(const TGoldenCase& golden, std::ostream* out) { *out << golden.Name; }

namespace {

class GoldenPictures : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenPictures, MatchPixelForPixel) {
  const TGoldenCase& golden = GetParam();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string testName = std::string(test->test_suite_name()) + "." + test->name();
  // The names of a parameterized test contain slashes:
  // Golden/GoldenPictures.MatchPixelForPixel/sphere becomes
  // Golden.GoldenPictures.MatchPixelForPixel.sphere. Left in, they would make the stem point into
  // subfolders that nobody creates.
  std::replace(testName.begin(), testName.end(), '/', '.');
  const std::string stem = GoldenFailureFolder + "/" + testName + ".";
  // With an error code remove() does not throw, so a missing file or folder does not stop the
  // test.
  std::error_code ignored;
  for (const char* kind : {"expected.png", "actual.png", "diff.png"})
    std::filesystem::remove(stem + kind, ignored);  // left from an earlier failure

  const TScratchFolder folder;
  std::vector<std::string> arguments = golden.Options;
  arguments.insert(arguments.end(), {"-o", folder / (golden.Name + ".png")});
  const TRendererRun run = RunRenderer(arguments);
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;

  std::string error;
  const std::string goldenPath = GoldenFolder + "/" + golden.Name + ".png";
  const std::optional<TPicture> expected = ReadPng(goldenPath, error);
  ASSERT_TRUE(expected) << goldenPath << ": " << error << " (the update-goldens target draws it)";
  const std::optional<TPicture> actual = ReadPng(folder / (golden.Name + ".png"), error);
  ASSERT_TRUE(actual) << error;
  // Returning here leaves no pictures behind, as those of an earlier failure are already removed.
  if (*actual == *expected) return;

  std::filesystem::create_directories(GoldenFailureFolder);
  WritePng(*expected, stem + "expected.png");
  WritePng(*actual, stem + "actual.png");
  std::string sizes;
  // A difference is drawn for pictures of equal size; otherwise there is no diff.png and the
  // message gives both sizes.
  if (actual->Width == expected->Width && actual->Height == expected->Height) {
    int differing = 0;
    WritePng(Difference(*expected, *actual, differing), stem + "diff.png");
    sizes = std::to_string(differing) + " pixels differ";
  } else {
    sizes = "size " + std::to_string(actual->Width) + "x" + std::to_string(actual->Height) +
            " instead of " + std::to_string(expected->Width) + "x" +
            std::to_string(expected->Height);
  }
  // The same options, but with the output named relative to the current folder instead of the
  // scratch folder of this test.
  std::vector<std::string> reproduce = golden.Options;
  reproduce.insert(reproduce.end(), {"-o", golden.Name + ".png"});
  ADD_FAILURE() << golden.Name << ": " << sizes << "; pictures in " << stem << "*.png\n"
                << "reproduce: " << CommandLine(reproduce);
}

// The case's name becomes the end of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Golden, GoldenPictures, ::testing::ValuesIn(GoldenCases),
                         [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace kestrune::testing
