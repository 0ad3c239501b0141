// The picture file in the test's own process: a new picture's mode, and what the picture file
// leaves of the process's state. Replaced files and links are tested through kestrune-render in
// KestruneRenderTest.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "engine/PackedImage.h"
#include "picture/PictureFile.h"
#include "tests/render/RendererProcess.h"

namespace {

std::atomic<int> umaskCalls{0};

}  // namespace

// Stands in for the C library's umask in this program, the picture file's calls included, and
// counts the calls. umask() can only read the mask by setting it, which in a program with several
// threads gives any file another thread creates meanwhile the mode 0666.
extern "C" mode_t umask(mode_t mask) {
  ++umaskCalls;
  return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace kestrune {
namespace {

using testing::TScratchFolder;

TMemoryImage WhitePixels() {
  TMemoryImage image;
  image.SetRasterSize(3, 2);
  for (int y = 0; y < image.Height(); ++y) std::fill_n(image.ScanLine(y), 3 * image.Width(), 255);
  return image;
}

struct TUmaskCase {
  const char* name;
  mode_t mask;
  mode_t mode;  // of the new picture
};

void PrintTo(const TUmaskCase& row, std::ostream* out) { *out << row.name; }

class NewPictureFiles : public ::testing::TestWithParam<TUmaskCase> {
 protected:
  void SetUp() override { saved_ = static_cast<mode_t>(syscall(SYS_umask, GetParam().mask)); }
  void TearDown() override { syscall(SYS_umask, saved_); }

 private:
  mode_t saved_ = 0;
};

// A new picture gets the mode the user's mask gives a new file, read without setting the mask.
TEST_P(NewPictureFiles, TakeTheModeTheUmaskGivesAndLeaveTheUmaskAlone) {
  const TScratchFolder folder;
  const std::string path = folder / "new.ppm";
  umaskCalls = 0;
  {
    TPictureFile file(path);
    file.Commit(WhitePixels(), TPictureFormat::Ppm);
  }
  EXPECT_EQ(umaskCalls, 0);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, GetParam().mode);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"new.ppm"});
}

INSTANTIATE_TEST_SUITE_P(PictureFile, NewPictureFiles,
                         ::testing::Values(TUmaskCase{"Usual", 022, 0644},
                                           TUmaskCase{"GroupShares", 002, 0664},
                                           TUmaskCase{"OthersShutOut", 027, 0640},
                                           TUmaskCase{"Private", 077, 0600},
                                           TUmaskCase{"NoMask", 0, 0666}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a write beyond the file-size limit does is the program's choice, made in its main().
TEST(PictureFile, LeavesTheFileSizeSignalAsItWas) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGXFSZ, &defaultAction, &saved), 0);
  const TScratchFolder folder;
  { TPictureFile file(folder / "unwritten.png"); }
  struct sigaction after {};
  sigaction(SIGXFSZ, &saved, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace kestrune
