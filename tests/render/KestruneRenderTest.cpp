// The command-line renderer, run as a user runs it: exit statuses, messages, the files it writes
// and those it must leave alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "plot/RunEntries.h"
#include "tests/render/HeadlessRun.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"

namespace kestrune {
namespace {

using testing::CommandLine;
using testing::FromRaster;
using testing::ReadBytes;
using testing::ReadPng;
using testing::ReadPpm;
using testing::RunHeadless;
using testing::RunRenderer;
using testing::Split;
using testing::TPicture;
using testing::TRendererProcess;
using testing::TRendererRun;
using testing::TRunSetup;
using testing::TScratchFolder;
using testing::WriteBytes;

// Reads back a picture the renderer wrote. A file that cannot be decoded is a non-fatal failure
// carrying the reader's reason, and a default-made TPicture is handed back in its place, so the
// caller's comparisons go on and no empty optional is dereferenced.
TPicture Png(const std::string& path) {
  std::string error;
  const std::optional<TPicture> picture = ReadPng(path, error);
  EXPECT_TRUE(picture) << path << ": " << error;
  return picture.value_or(TPicture{});
}

// The same run performed here in the test, on a memory raster.
TPicture RunHere(const TRunEntries& entries, int width = 500, int height = 500) {
  // Keeps the raster alone: the fault and the count of stalled families are dropped, so a caller
  // that cares how the run ended checks the renderer's exit status and messages itself.
  return FromRaster(RunHeadless(entries, width, height).Image);
}

// Counts the pixels that are not pure white. Rgb holds three bytes per pixel, so the index moves
// by 3, and the condition adds 1 when any one of the three differs from 255: red (200, 0, 0)
// counts once, white not at all. An empty picture gives 0.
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
  // The braces leave the entries at their initial values and the size at 500x500, so this checks
  // both the renderer's default entries and its default size.
  EXPECT_EQ(Png(folder / "sphere.png"), RunHere({}));
  // The exact list of names also shows that no temporary file stayed beside the picture.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"sphere.png"}));
}

// The trace's pixel rows, written in their family's pen into a white raster, give the picture
// written beside it; a fault is its last row and the exit status says so.
TEST(KestruneRender, TraceReplaysToThePicture) {
  // One run whose trace is replayed: the options before the output files, the status it must end
  // with, and the text its last trace row must begin with.
  struct TTraceCase {
    std::vector<std::string> options;
    int exitStatus;
    const char* lastKind;
  };
  // The last case starts inside the range of the 6-byte real and leaves it. That type overflows
  // from 2^127, about 1.7014e38, so fi = 1.6e38 still fits and fi = 1.75e38 does not; hence exit
  // status 1 and a fault as the last row.
  const TTraceCase cases[] = {
      {{"--size", "60x40", "--alfa", "200"}, 0, "pixel"},
      {{"--size", "60x40", "--x1", "-5", "--x2", "1"}, 0, "pixel"},
      {{"--size", "60x40", "--fi1", "1.6e38", "--fi2", "1.75e38"}, 1, "fault"},
  };
  for (const TTraceCase& c : cases) {
    const TScratchFolder folder;
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(),
                     {"-o", folder / "sphere.png", "--trace", folder / "trace.csv"});
    SCOPED_TRACE(CommandLine(arguments));
    const TRendererRun run = RunRenderer(arguments);
    ASSERT_EQ(run.ExitStatus, c.exitStatus);
    const TPicture picture = Png(folder / "sphere.png");
    // Starts all white, as the run's own raster does, so that pixels without a trace row must be
    // white in the picture too.
    TPicture replayed{picture.Width, picture.Height,
                      std::vector<std::uint8_t>(picture.Rgb.size(), 255)};
    // The file ends with a line break, so splitting leaves an empty last element. The smallest
    // useful trace therefore gives three: the header, one row and the empty tail. The last real
    // row is at size() - 2.
    const std::vector<std::string> rows = Split(ReadBytes(folder / "trace.csv"), "\n");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(
        rows[0].starts_with("kind,family,curve,segment,p_column,p_row,q_column,q_row,case,"
                            "step,column,row,d_before,d_after,tie"));
    EXPECT_EQ(rows.back(), "");
    EXPECT_TRUE(rows[rows.size() - 2].starts_with(c.lastKind)) << rows[rows.size() - 2];
    // Skips the header at 0 and the empty tail: with 5 elements, i runs from 1 to 3.
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) {
      const std::vector<std::string> fields = Split(rows[i], ",");
      // Rows of each kind must have the full number of columns, and this is asserted before the
      // fields are indexed. Rows of other kinds are passed over before their columns are read as
      // numbers, because std::stoul throws on text without digits.
      ASSERT_EQ(fields.size(), 28u) << rows[i];
      if (fields[0] != "pixel") continue;
      // By the header, field 10 is the column and field 11 the row. In a picture 60 wide, column 5
      // of row 2 starts at byte 3 * (2 * 60 + 5) = 375.
      const std::size_t at = 3 * (std::stoul(fields[11]) * picture.Width + std::stoul(fields[10]));
      const bool red = fields[1] == "red";
      // Later rows overwrite earlier ones, so the order of the trace decides the colour where a
      // red and a green curve cross. A family that is not "red" is replayed as green.
      replayed.Rgb[at] = red ? 200 : 0;
      replayed.Rgb[at + 1] = red ? 0 : 200;
      replayed.Rgb[at + 2] = 0;
    }
    EXPECT_EQ(replayed, picture);
  }
}

// Without -o the trace is the only file written.
TEST(KestruneRender, TraceAlone) {
  const TScratchFolder folder;
  const TRendererRun run = RunRenderer({"--size", "20x20", "--trace", folder / "trace.csv"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"trace.csv"});
}

// A trace that reaches its limit has a status of its own, 4, not a sweep's 3: the run is cut at
// 5000000 writes (the trace, of about 1.4 GB, goes to /dev/null; its cut row is RunTraceCsvTest's).
TEST(KestruneRender, ATraceCutAtItsLimitExitsWithStatus4) {
  const TScratchFolder folder;
  // fi2 = 157 is 25 times the default 6.28; with the large raster this gives the run more pixel
  // writes than a trace may hold.
  const TRendererRun run = RunRenderer(
      {"--size", "4000x4000", "--fi2", "157", "-o", folder / "cut.png", "--trace", "/dev/null"});
  EXPECT_EQ(run.ExitStatus, 4);
  EXPECT_EQ(run.Errors,
            "kestrune-render: the run was stopped when its trace reached 5000000 pixel writes\n");
  // The cut run still leaves its picture, under its final name.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cut.png"});
}

// "-", a FIFO and a device are written as streams, with the bytes a trace file gets; no
// temporary file is made for them, and standard output reaching the picture is refused.
TEST(KestruneRender, TraceToAStream) {
  const TScratchFolder folder;
  const std::vector<std::string> run{"--size", "60x40", "--fi1", "1.6e38", "--fi2", "1.75e38"};
  // Puts the shared options in front of those of one case. The argument is taken by value because
  // it is extended in place and returned. Since each case makes the same run, the bytes in
  // file.csv are what each readable stream must carry.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), run.begin(), run.end());
    return more;
  };
  ASSERT_EQ(RunRenderer(with({"--trace", folder / "file.csv"})).ExitStatus, 1);
  const std::string expected = ReadBytes(folder / "file.csv");
  // Makes sure that the reference is a real trace ending in a fault; two empty texts would compare
  // equal below and prove nothing.
  ASSERT_TRUE(expected.starts_with("kind,") && expected.find("\nfault,") != std::string::npos);

  {
    SCOPED_TRACE("standard output");
    const TRendererRun toOutput = RunRenderer(with({"-o", folder / "out.png", "--trace", "-"}));
    EXPECT_EQ(toOutput.ExitStatus, 1);
    EXPECT_EQ(toOutput.Output, expected);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file.csv", "out.png"}));
  }
  {
    SCOPED_TRACE("FIFO");
    const std::string fifo = folder / "trace.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The renderer has to be started before the FIFO is opened here: opening a FIFO for reading
    // blocks until some process opens it for writing, so in the other order the test would wait
    // for ever.
    TRendererProcess renderer(with({"--trace", fifo}));
    std::string read;
    const int descriptor = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    char block[4096];
    // A result of 0 means that the writer has closed its end; a negative one is tried again. The
    // call is written ::read because the string above hides the name. The FIFO must be drained
    // before Wait(), since a pipe holds a limited amount and a renderer with more to write would
    // block.
    for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) != 0;)
      if (got > 0) read.append(block, static_cast<std::size_t>(got));
    close(descriptor);
    const TRendererRun toFifo = renderer.Wait();
    EXPECT_EQ(toFifo.ExitStatus, 1) << toFifo.Errors;
    EXPECT_EQ(read, expected);
    // The FIFO is still there under its own name, and nothing was created next to it.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"file.csv", "out.png", "trace.fifo"}));
  }
  EXPECT_EQ(RunRenderer(with({"--trace", "/dev/null"})).ExitStatus, 1);

  // Standard output is directed to the same file that -o names. The message gives the path from -o
  // first and then how the trace reaches it, here as standard output.
  TRunSetup intoPicture;
  intoPicture.OutputFile = folder / "out.png";
  const TRendererRun same =
      RunRenderer(with({"-o", folder / "out.png", "--trace", "-"}), intoPicture);
  EXPECT_EQ(same.ExitStatus, 2);
  EXPECT_EQ(same.Errors, "kestrune-render: -o and --trace name the same file '" +
                             (folder / "out.png") + "' (as standard output)\n");

  // Each write to /dev/full fails with "no space left". The run itself would end with status 1 for
  // its fault, but the failed write outranks that and gives 2. The last line is compared rather
  // than the whole of standard error, so earlier lines may stand before it.
  TRunSetup full;
  full.OutputFile = "/dev/full";
  const TRendererRun onFull = RunRenderer(with({"--trace", "-"}), full);
  EXPECT_EQ(onFull.ExitStatus, 2);
  EXPECT_EQ(onFull.ErrorLines().back(),
            "kestrune-render: cannot write to standard output: No space left on device");
}

TEST(KestruneRender, EveryOptionReachesTheRun) {
  // Each number differs from its initial text, and the window is off centre and not square.
  const TScratchFolder folder;
  const std::string file = folder / "view.png";
  // The texts also vary in form: a leading space in " 35", an exponent in "3.5e0" and a plus sign
  // in "+1.2" are all accepted. A trailing space is not, as the bad usage cases show.
  const TRendererRun run =
      RunRenderer({"--alfa", "200", "--beta", " 35",   "--x1",   "-2",      "--x2",  "4.5",
                   "--y1",   "-3",  "--y2",   "3.5e0", "--fi1",  "0.5",     "--fi2", "5",
                   "--psi1", "-1",  "--psi2", "+1.2",  "--size", "300x200", "-o",    file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
  // The values stand in the order of the struct's members, x, y, fi and psi ranges before the two
  // angles, which is not the order of the command line above.
  TRunEntries entries{-2, 4.5, -3, 3.5, 0.5, 5, -1, 1.2, 200, 35};
  const TPicture picture = Png(file);
  EXPECT_EQ(picture.Width, 300);
  EXPECT_EQ(picture.Height, 200);
  EXPECT_EQ(picture, RunHere(entries, 300, 200));
  // Another value for any one of them gives another picture.
  entries.Psi2 = 1.3;
  // Guards the comparison above: a change of 0.1 in one limit is visible at this size, so equal
  // pictures do mean equal entries.
  EXPECT_NE(picture, RunHere(entries, 300, 200));
}

TEST(KestruneRender, PpmHoldsTheSamePixelsAsPng) {
  const TScratchFolder folder;
  const std::vector<std::string> view{"--alfa", "120", "--size", "64x48"};
  // Two runs that differ in nothing but the ending of their output file, so any difference between
  // the pictures comes from the file format.
  std::vector<std::string> toPng = view, toPpm = view;
  toPng.insert(toPng.end(), {"-o", folder / "view.png"});
  toPpm.insert(toPpm.end(), {"-o", folder / "view.ppm"});
  ASSERT_EQ(RunRenderer(toPng).ExitStatus, 0);
  ASSERT_EQ(RunRenderer(toPpm).ExitStatus, 0);
  // The settings in a comment after the magic: every entry, the defaults included, and the size.
  const std::string header =
      "P6\n# Kestrune settings: alfa=120 beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 fi1=0 fi2=6.28 "
      "psi1=-1.57 psi2=1.57 size=64x48\n64 48\n255\n";
  // Only as many bytes as the expected header has are compared; the binary pixel data follows
  // directly after "255" and its line break.
  EXPECT_EQ(ReadBytes(folder / "view.ppm").substr(0, header.size()), header);
  std::string error;
  const std::optional<TPicture> ppm = ReadPpm(folder / "view.ppm", error);
  ASSERT_TRUE(ppm) << error;
  EXPECT_EQ(*ppm, Png(folder / "view.png"));
  // Two blank pictures would be equal as well, so some ink is required.
  EXPECT_GT(CountInk(*ppm), 0);
}

// The customary number of the user "nobody" on Linux, used here as the group's number too.
constexpr uid_t Nobody = 65534;

// A file that stands in the way of the picture, with its permission bits, the set-user-ID bit
// included, and whether it belongs to another user.
struct TReplacedCase {
  const char* name;
  mode_t mode;
  bool ownedByAnother;  // by nobody, which only root can arrange
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failing case would be shown as the raw bytes of the struct. The same function for the other case
// structs below serves the same purpose.
void PrintTo(const TReplacedCase& row, std::ostream* out) { *out << row.name; }

class ReplacedFiles : public ::testing::TestWithParam<TReplacedCase> {};

// The new picture takes the old file's place as writing into it would: same owner, same mode.
TEST_P(ReplacedFiles, KeepTheirOwnerAndModeAndLeaveNoTemporaryFile) {
  const TReplacedCase& replaced = GetParam();
  if (replaced.ownedByAnother && geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const TScratchFolder folder;
  const std::string file = folder / "old.png";
  WriteBytes(file, "not a picture");
  // chown clears the set-user-ID bit, so the mode comes after the owner.
  if (replaced.ownedByAnother) {
    ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
  }
  ASSERT_EQ(chmod(file.c_str(), replaced.mode), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  const TRendererRun run = RunRenderer({"--size", "20x20", "-o", file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
  EXPECT_EQ(Png(file).Width, 20);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  // A file written in place keeps its inode number, while a new file put under the old name brings
  // its own. The owner, group and mode are compared separately because a new file does not inherit
  // them from the one it replaces.
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced whole";
  // st_mode also holds the file type, which the mask removes: a regular file with 0104644 gives
  // 04644. The mask keeps the set-user-ID, set-group-ID and sticky bits, which 0777 would lose.
  EXPECT_EQ(after.st_mode & 07777, replaced.mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"old.png"}));
}

INSTANTIATE_TEST_SUITE_P(KestruneRender, ReplacedFiles,
                         ::testing::Values(TReplacedCase{"GroupReadable", 0640, false},
                                           TReplacedCase{"PrivateToItsOwner", 0600, false},
                                           TReplacedCase{"AnotherUsersPrivateFile", 0600, true},
                                           TReplacedCase{"AnotherUsersSharedFile", 0664, true},
                                           TReplacedCase{"AnotherUsersSetUserId", 04644, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A set of symbolic links made before the run. A destination may start with "{dir}", which stands
// for the scratch folder, because that path is not known until the test runs.
struct TLinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name -> what it points to
  std::string given;                                       // the -o argument, in the folder
  std::string written;                                     // the file that gets the picture
  bool writtenExists;
};

void PrintTo(const TLinkCase& row, std::ostream* out) { *out << row.name; }

class SymbolicLinks : public ::testing::TestWithParam<TLinkCase> {};

// As with `>`, every link stays a link and the file at the end of the chain gets the picture,
// created if it does not exist.
TEST_P(SymbolicLinks, StayLinksAndTheFileTheyPointToGetsThePicture) {
  const TLinkCase& link = GetParam();
  const TScratchFolder folder;
  // Has to exist before the run, since the renderer reports a missing folder as an error and does
  // not create it.
  std::filesystem::create_directory(folder.Path() / "pictures");
  if (link.writtenExists) WriteBytes(folder / link.written, "old");
  for (const auto& [name, destination] : link.links) {
    std::string pointsTo = destination;
    // The 5 is the length of "{dir}". Other destinations stay relative and are resolved from the
    // folder that holds the link.
    if (pointsTo.starts_with("{dir}")) pointsTo.replace(0, 5, folder.Path().string());
    // Making a link does not look at its destination, so a link to a file that does not exist yet
    // is made like any other.
    std::filesystem::create_symlink(pointsTo, folder.Path() / name);
  }
  const TRendererRun run = RunRenderer({"--size", "20x20", "-o", folder / link.given});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
  for (const auto& [name, destination] : link.links)
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / name)) << name;
  // For a file that existed, this also shows that its contents were replaced, as the three letters
  // written before cannot be decoded as a picture.
  EXPECT_EQ(Png(folder / link.written).Width, 20);
  // The search goes into the subfolders because a temporary file could be left beside the file at
  // the end of the chain and not beside the link. The renderer's temporary names begin with a dot.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    KestruneRender, SymbolicLinks,
    ::testing::Values(
        TLinkCase{"ToAnExistingFile",
                  {{"link.png", "pictures/real.png"}},
                  "link.png",
                  "pictures/real.png",
                  true},
        TLinkCase{
            "Dangling", {{"link.png", "pictures/new.png"}}, "link.png", "pictures/new.png", false},
        TLinkCase{"DanglingWithAnAbsolutePath",
                  {{"link.png", "{dir}/pictures/new.png"}},
                  "link.png",
                  "pictures/new.png",
                  false},
        // The second link's relative path counts from the folder the second link is in.
        TLinkCase{"DanglingChain",
                  {{"pictures/second.png", "new.png"}, {"first.png", "pictures/second.png"}},
                  "first.png",
                  "pictures/new.png",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A link to the picture is the picture: a trace written through it would replace the picture
// with CSV. Refused whether the picture exists yet or not, and nothing is written.
TEST(KestruneRender, RefusesATraceThroughALinkToThePicture) {
  const TScratchFolder folder;
  // A relative destination, so it names the sphere.png in the same folder. In the first round of
  // the loop the link dangles and the two paths can be matched by name alone; in the second, both
  // lead to an existing file.
  std::filesystem::create_symlink("sphere.png", folder.Path() / "trace.csv");
  for (const bool pictureExists : {false, true}) {
    SCOPED_TRACE(pictureExists ? "the picture exists" : "no picture yet");
    if (pictureExists) WriteBytes(folder / "sphere.png", "keep me");
    const TRendererRun run = RunRenderer(
        {"--size", "20x20", "-o", folder / "sphere.png", "--trace", folder / "trace.csv"});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Errors, "kestrune-render: -o and --trace name the same file '" +
                              (folder / "sphere.png") + "' (as '" + (folder / "trace.csv") +
                              "')\n");
    // Without a picture both sides are empty and this holds trivially; the check of existence
    // below covers that case.
    EXPECT_EQ(pictureExists ? ReadBytes(folder / "sphere.png") : "",
              pictureExists ? "keep me" : "");
    EXPECT_EQ(std::filesystem::exists(folder / "sphere.png"), pictureExists);
  }
}

// A trace may be named as the user likes, but a picture's ending on CSV text is probably a slip.
TEST(KestruneRender, WarnsOfATraceNamedLikeAPicture) {
  // This is a warning and not an error: the status stays 0 and the trace is written under the name
  // as given.
  const TScratchFolder folder;
  const TRendererRun run = RunRenderer({"--size", "20x20", "--trace", folder / "trace.png"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Errors, "kestrune-render: warning: --trace: '" + (folder / "trace.png") +
                            "' is named like a picture, but holds the trace as CSV text\n");
  EXPECT_TRUE(ReadBytes(folder / "trace.png").starts_with("kind,"));
}

// A setting that is absent or cannot be read counts as off, because the extraction fails and the
// result is false. The test below is then skipped instead of failing on a system without the rule.
bool KernelProtectsSymbolicLinks() {
  std::ifstream setting("/proc/sys/fs/protected_symlinks");
  int protection = 0;
  return setting >> protection && protection != 0;
}

// A link of another user in a sticky, world-writable folder is one the kernel does not follow
// (fs.protected_symlinks): it could point a privileged user's picture at any file. The renderer
// refuses it as the shell's `>` does, and writes nothing.
TEST(KestruneRender, RefusesALinkTheKernelWouldNotFollow) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  if (!KernelProtectsSymbolicLinks()) GTEST_SKIP() << "fs.protected_symlinks is off";
  const TScratchFolder folder;
  std::filesystem::create_directory(folder.Path() / "shared");
  // The mode is set by chmod, since that of a newly created folder is reduced by the process's
  // umask. 01777 is the sticky bit plus writing for everyone, as on /tmp.
  ASSERT_EQ(chmod((folder / "shared").c_str(), 01777), 0);
  const std::string link = folder / "shared/link.png";
  std::filesystem::create_symlink(folder / "victim.png", link);
  // lchown changes the link itself, where chown would follow it to the victim, which does not
  // exist yet. The rule applies when the link's owner is neither the user following it nor the
  // owner of the folder; here both of those are root and the link is nobody's.
  ASSERT_EQ(lchown(link.c_str(), Nobody, Nobody), 0);

  // The missing file comes first: a picture written through the link would show up as victim.png
  // in the list of names. In the second round the file exists and has to keep its contents.
  for (const std::string target : {"missing", "existing"}) {
    SCOPED_TRACE(target);
    if (target == "existing") WriteBytes(folder / "victim.png", "keep me");
    const TRendererRun run = RunRenderer({"--size", "20x20", "-o", link});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Errors, "kestrune-render: cannot write '" + link +
                              "': the system follows no symbolic link of another user in a "
                              "sticky, world-writable folder\n");
    EXPECT_EQ(folder.Names(),
              (target == "missing" ? std::vector<std::string>{"shared"}
                                   : std::vector<std::string>{"shared", "victim.png"}));
    if (target == "existing") {
      EXPECT_EQ(ReadBytes(folder / "victim.png"), "keep me");
    }
  }
}

// A folder of its own holding a tiny file system, when the test may mount one.
class TTinyFileSystem {
 public:
  // Needs root. When the mount is not made, mounted_ stays false and the object serves as an
  // ordinary scratch folder, which is all that the cases limited by file size need. The cases
  // about a full disk ask Mounted() first.
  TTinyFileSystem() {
    if (geteuid() == 0 &&
        mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0)
      mounted_ = true;
  }
  // The body of a destructor runs before the members are destroyed, so the file system is detached
  // before folder_ goes. MNT_DETACH takes it out of the tree at once, even if something still has
  // it in use.
  ~TTinyFileSystem() {
    if (mounted_) umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  std::vector<std::string> Names() const { return folder_.Names(); }

 private:
  TScratchFolder folder_;
  bool mounted_ = false;
};

// What makes the write fail: a limit on the size of a file that the process may write, or a file
// system with too little room.
enum class TLimit { FileSize, DiskSpace };

struct TWriteFailureCase {
  const char* name;
  TLimit limit;
  std::string file;
  const char* reason;
};

void PrintTo(const TWriteFailureCase& row, std::ostream* out) { *out << row.name; }

class WriteFailures : public ::testing::TestWithParam<TWriteFailureCase> {};

// A picture that does not fit is an error with the system's reason, and leaves nothing behind.
TEST_P(WriteFailures, EndWithTheSystemsReasonAndLeaveNoFile) {
  const TWriteFailureCase& failure = GetParam();
  const TTinyFileSystem disk;
  TRunSetup setup;
  if (failure.limit == TLimit::DiskSpace) {
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  } else {
    // 5120 bytes, while a PPM of 2000x2000 needs 12000000 for its pixels alone. Writing past such
    // a limit also raises SIGXFSZ, which by default ends the process, so the status and message
    // expected below require that the signal does not end the renderer.
    setup.FileSizeLimit = 10 * 512;  // ulimit -f 10
  }
  const std::string file = disk / failure.file;
  const TRendererRun run = RunRenderer({"--size", "2000x2000", "-o", file}, setup);
  EXPECT_EQ(run.ExitStatus, 2) << run.Errors;
  EXPECT_EQ(run.Errors, "kestrune-render: cannot write '" + file + "': " + failure.reason + "\n");
  // Neither part of a picture nor a temporary file may remain, which matters most on a disk that
  // is already full.
  EXPECT_EQ(disk.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    KestruneRender, WriteFailures,
    ::testing::Values(
        TWriteFailureCase{"PpmBeyondFileSizeLimit", TLimit::FileSize, "big.ppm", "File too large"},
        TWriteFailureCase{"PngBeyondFileSizeLimit", TLimit::FileSize, "big.png", "File too large"},
        TWriteFailureCase{"PpmOnAFullDisk", TLimit::DiskSpace, "big.ppm",
                          "No space left on device"},
        TWriteFailureCase{"PngOnAFullDisk", TLimit::DiskSpace, "big.png",
                          "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture too large for the memory the renderer may have is a clear error, and no file.
TEST(KestruneRender, RasterBeyondTheMemoryLimitSaysSoAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#endif
  const TScratchFolder folder;
  TRunSetup setup;
  // 256 * 2^20 bytes, or 256 MiB. The raster takes 16384 * 16384 * 3 = 805306368 bytes, which is
  // the 768 MiB. Since 16384 is the largest side accepted, the size is valid usage and the run
  // gets as far as asking for the memory.
  setup.AddressSpaceLimit = std::uint64_t{256} << 20;  // the raster needs 768 MiB
  const TRendererRun run =
      RunRenderer({"--size", "16384x16384", "-o", folder / "poster.png"}, setup);
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Errors, "kestrune-render: not enough memory for the picture\n");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

// A signal sent to a running renderer, and whether the renderer is started with that signal
// ignored, as nohup does for SIGHUP. An ignored signal stays ignored across exec.
struct TSignalCase {
  const char* name;
  int signal;
  bool ignoredAtStart;
};

void PrintTo(const TSignalCase& row, std::ostream* out) { *out << row.name; }

// A renderer held in the middle of its run: its standard error is a full pipe, so the note about a
// stalled family (--fi1 1 --fi2 1) blocks until Said() reads it. Its files are open by then.
class THeldRenderer {
 public:
  THeldRenderer(const std::vector<std::string>& arguments, TRunSetup setup) {
    int errors[2];
    EXPECT_EQ(pipe2(errors, O_CLOEXEC), 0);
    // Non-blocking while the pipe is filled, so that the write to a full pipe fails and ends the
    // loop instead of blocking the test. The filler has the size up to which Linux writes to a
    // pipe whole or not at all.
    EXPECT_EQ(fcntl(errors[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, '.');
    while (write(errors[1], filler.data(), filler.size()) > 0) {
    }
    // The flag belongs to the open pipe end and is shared with the renderer that inherits it. Left
    // non-blocking, the renderer's note would fail at once and would not hold it in the middle of
    // its run.
    EXPECT_EQ(fcntl(errors[1], F_SETFL, 0), 0);
    errors_ = errors[0];
    setup.ErrorsDescriptor = errors[1];
    // Started only now that the pipe is full, which is why the member is an optional and not built
    // in the initializer list.
    renderer_.emplace(arguments, setup);
    // The test's own copy of the write end has to go: while it is open, the loop in Wait() would
    // never see the end of the pipe, even after the renderer has ended.
    close(errors[1]);
  }
  // Covers a test that stops before Wait(), which sets errors_ to -1 so that the descriptor is not
  // closed twice. Closing the read end first also releases a renderer still blocked on its write,
  // before renderer_ is destroyed.
  ~THeldRenderer() {
    if (errors_ >= 0) close(errors_);
  }

  pid_t Id() const { return renderer_->Id(); }
  // Whether it blocked on its standard error within 20 seconds.
  bool WaitUntilBlocked() const {
    // Linux names here the kernel function in which a process sleeps. A writer to a full pipe
    // sleeps in one whose name contains pipe_write, so a match means that the renderer has reached
    // its note. Polling this avoids guessing how long the run takes.
    const std::string waitChannel = "/proc/" + std::to_string(Id()) + "/wchan";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadBytes(waitChannel).find("pipe_write") == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Reads all it says, the filler first, until it ends, and waits for it.
  TRendererRun Wait(std::string& said) {
    char block[4096];
    // The first reads free room in the pipe and let a blocked note through, so this must come
    // before waiting for the process. A result of 0 means that the write ends are closed, and a
    // failed read is tried again. What is collected starts with the filler, so callers search in
    // it instead of comparing it whole.
    for (ssize_t got; (got = read(errors_, block, sizeof block)) != 0;)
      if (got > 0) said.append(block, static_cast<std::size_t>(got));
    close(errors_);
    errors_ = -1;
    return renderer_->Wait();
  }

 private:
  std::optional<TRendererProcess> renderer_;
  int errors_ = -1;
};

class SignalsDuringARun : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(SignalsDuringARun, EndTheRunWithoutATraceUnlessIgnoredAtStart) {
  const TSignalCase& signal = GetParam();
  const TScratchFolder folder;
  TRunSetup setup;
  // Set before the start, because the renderer has to find the signal already ignored when it
  // begins.
  if (signal.ignoredAtStart) setup.IgnoredSignals = {signal.signal};
  THeldRenderer renderer({"--fi1", "1", "--fi2", "1", "--size", "50x50", "-o", folder / "held.png"},
                         setup);
  ASSERT_TRUE(renderer.WaitUntilBlocked()) << "the renderer never blocked";
  ASSERT_EQ(folder.Names().size(), 1u);  // its temporary file
  kill(renderer.Id(), signal.signal);

  std::string said;
  const TRendererRun run = renderer.Wait(said);
  // An ignored signal must change nothing: the run goes on once its note is read, ends with 0 and
  // leaves the picture under its final name. Otherwise the process must end by that very signal
  // and not by an exit status of its own, which lets a parent such as a shell see what ended it.
  if (signal.ignoredAtStart) {
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(said.find("stopped because their parameter fi does not advance"), std::string::npos);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"held.png"});
  } else {
    EXPECT_EQ(run.EndingSignal, signal.signal);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(KestruneRender, SignalsDuringARun,
                         ::testing::Values(TSignalCase{"Hangup", SIGHUP, false},
                                           TSignalCase{"Terminate", SIGTERM, false},
                                           TSignalCase{"Interrupt", SIGINT, false},
                                           TSignalCase{"HangupIgnoredUnderNohup", SIGHUP, true},
                                           TSignalCase{"TerminateIgnored", SIGTERM, true},
                                           TSignalCase{"InterruptIgnoredInABackgroundJob", SIGINT,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A command line and the number of temporary files that are open while the renderer is held. A
// picture and its trace are open together, hence 2; a sweep is held in its first frame and has 1.
struct TOpenFilesCase {
  const char* name;
  std::vector<std::string> arguments;  // the files' names in the scratch folder, after "@"
  std::size_t temporaries;             // open when the renderer is held
};

void PrintTo(const TOpenFilesCase& row, std::ostream* out) { *out << row.name; }

class SignalsWithFilesOpen : public ::testing::TestWithParam<TOpenFilesCase> {};

// Every temporary file open when the signal comes goes with the process: a picture's and its
// trace's together, a numbered frame's, an animation's.
TEST_P(SignalsWithFilesOpen, RemoveEveryTemporaryFile) {
  const TOpenFilesCase& files = GetParam();
  const TScratchFolder folder;
  std::vector<std::string> arguments{"--fi1", "1", "--fi2", "1", "--size", "50x50"};
  for (const std::string& argument : files.arguments)
    arguments.push_back(argument.starts_with('@') ? folder / argument.substr(1) : argument);
  THeldRenderer renderer(arguments, {});
  ASSERT_TRUE(renderer.WaitUntilBlocked()) << "the renderer never blocked";
  // Asserted before the signal is sent: with nothing open, the empty folder at the end would prove
  // nothing.
  ASSERT_EQ(folder.Names().size(), files.temporaries);
  kill(renderer.Id(), SIGTERM);
  std::string said;
  EXPECT_EQ(renderer.Wait(said).EndingSignal, SIGTERM);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    KestruneRender, SignalsWithFilesOpen,
    ::testing::Values(
        TOpenFilesCase{"PictureAndTrace", {"-o", "@held.png", "--trace", "@held.csv"}, 2},
        TOpenFilesCase{"NumberedFrames", {"--sweep", "alfa=10:50:5", "-o", "@f%d.png"}, 1},
        TOpenFilesCase{"Animation", {"--sweep", "alfa=10:50:5", "-o", "@held.gif"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

class SignalsWhileTheTraceIsWritten : public ::testing::TestWithParam<TSignalCase> {};

// A run of about 180 MB of trace, caught once its picture is in place and while its trace is
// still being written: the trace's temporary file is the only other name in the folder then. The
// renderer is stopped before the test looks again, so that it cannot finish in between.
TEST_P(SignalsWhileTheTraceIsWritten, RemoveItsTemporaryFile) {
  const int signal = GetParam().signal;
  const TScratchFolder folder;
  TRendererProcess renderer({"--size", "500x500", "--fi2", "157", "-o", folder / "big.png",
                             "--trace", folder / "big.csv"});
  // True in one phase of the run only. Before it, big.png is not there yet; after it, the
  // temporary name has given way to big.csv. The temporary file is expected first because a dot
  // sorts before a letter.
  const auto writingTrace = [&] {
    const std::vector<std::string> names = folder.Names();
    return names.size() == 2 && names[0].starts_with(".kestrune-render-") && names[1] == "big.png";
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Ends the wait in three ways: the phase is seen, 60 seconds pass, or both final names are
  // present, which means that the phase went by between two looks.
  while (!writingTrace()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the trace was never being written";
    ASSERT_NE(folder.Names(), (std::vector<std::string>{"big.csv", "big.png"}))
        << "the trace was written before the test saw it being written";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(renderer.Id(), SIGSTOP);
  ASSERT_TRUE(writingTrace()) << "the trace was written before the renderer was stopped";
  // A stopped process does not act on this signal yet. It stays pending and is dealt with when
  // SIGCONT lets the process run again, so the trace cannot be completed in between.
  kill(renderer.Id(), signal);
  kill(renderer.Id(), SIGCONT);
  EXPECT_EQ(renderer.Wait().EndingSignal, signal);
  // The picture was complete before the signal and stays; only the unfinished trace is removed.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"big.png"});
}

INSTANTIATE_TEST_SUITE_P(KestruneRender, SignalsWhileTheTraceIsWritten,
                         ::testing::Values(TSignalCase{"Hangup", SIGHUP, false},
                                           TSignalCase{"Terminate", SIGTERM, false},
                                           TSignalCase{"Interrupt", SIGINT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that faults. anythingDrawn tells whether the fault comes after the first pixel or before
// it, in which case the picture is wholly white.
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
  // The picture has its full default size even when the fault comes before anything is drawn.
  EXPECT_EQ(picture.Width, 500);
  EXPECT_EQ(CountInk(picture) > 0, fault.anythingDrawn);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fault.png"}));
}

// The window of zero width comes from setting x2 to the initial value of x1, -3.5. The number
// 1e400 is beyond a double, which ends near 1.8e308, whereas 1e40 fits a double and overflows only
// when fi is rounded to the 6-byte real, whose limit is about 1.7e38.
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

// The same run described twice, as options for the renderer and as entries for the run made here.
// The two must be changed together, or the pictures are those of different runs.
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
  // Exactly one note: the other family advances and is drawn in full, without a message.
  ASSERT_EQ(run.ErrorLines().size(), 1u) << run.Errors;
  EXPECT_EQ(run.ErrorLines()[0], std::string("kestrune-render: the curves of constant ") +
                                     stall.parameter + " stopped because their parameter " +
                                     stall.parameter + " does not advance");
  // The run made here also ends a family that does not advance after its first curve, so the
  // pictures can be compared pixel by pixel.
  EXPECT_EQ(Png(folder / "stalled.png"), RunHere(stall.entries));
}

// Sets the two parameter ranges and leaves the window and the angles at their initial values, as
// the renderer does for options that are not given.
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

// A command line that must be refused and the message for it, without the program's name in front
// and the line break at the end, which the test adds.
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
  // Named like a picture so that it passes the check of the ending and is refused for being a
  // folder.
  std::filesystem::create_directory(folder.Path() / "folder.png");
  // Replaces each "{dir}", searching again from the start after every replacement. The expected
  // messages go through it as well, since they quote paths as they were given: "{dir}/./a.png"
  // keeps its "./".
  const auto inFolder = [&folder](std::string text) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
      text.replace(at, 5, folder.Path().string());
    return text;
  };
  std::vector<std::string> arguments;
  for (const std::string& argument : usage.arguments) arguments.push_back(inFolder(argument));
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_EQ(run.ExitStatus, 2) << CommandLine(arguments);
  // Compares the whole of standard error, so a second line or a further hint would fail as well.
  EXPECT_EQ(run.Errors, "kestrune-render: " + inFolder(usage.message) + "\n");
  EXPECT_EQ(run.Output, "");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "folder.png"}));
  EXPECT_EQ(ReadBytes(folder / "existing.png"), "keep me");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "folder.png"));
}

// Control characters are quoted in escaped form, so a message stays on one line and cannot disturb
// a terminal: the line break in "1\n2" appears as a backslash and an n. The text "0x500" is a
// width of 0 and a height of 500, not a hexadecimal number, and 16385 is one past the largest
// side.
INSTANTIATE_TEST_SUITE_P(
    KestruneRender, BadUsage,
    ::testing::Values(
        TUsageCase{"UnknownOption",
                   {"--alpha", "30", "-o", "{dir}/existing.png"},
                   "unknown option '--alpha'"},
        TUsageCase{"ValueJoinedWithEquals",
                   {"--alfa=30", "-o", "{dir}/existing.png"},
                   "unknown option '--alfa=30'"},
        TUsageCase{"StrayArgument",
                   {"-o", "{dir}/existing.png", "sphere"},
                   "unexpected argument 'sphere'"},
        TUsageCase{"MissingOutput", {"--alfa", "45"}, "missing -o FILE or --trace FILE"},
        TUsageCase{"TraceOverThePicture",
                   {"-o", "{dir}/a.png", "--trace", "{dir}/a.png"},
                   "-o and --trace name the same file '{dir}/a.png'"},
        TUsageCase{"TraceOverThePictureByAnotherName",
                   {"-o", "{dir}/a.png", "--trace", "{dir}/./a.png"},
                   "-o and --trace name the same file '{dir}/a.png' (as "
                   "'{dir}/./a.png')"},
        TUsageCase{"TraceOverAnExistingPictureByAnotherName",
                   {"-o", "{dir}/existing.png", "--trace", "{dir}/folder.png/../existing.png"},
                   "-o and --trace name the same file '{dir}/existing.png' (as "
                   "'{dir}/folder.png/../existing.png')"},
        TUsageCase{"OutputTwice",
                   {"-o", "{dir}/a.png", "-o", "{dir}/b.png"},
                   "option '-o' is given twice"},
        TUsageCase{"TraceTwice",
                   {"--trace", "{dir}/a.csv", "--trace", "{dir}/b.csv"},
                   "option '--trace' is given twice"},
        TUsageCase{"TraceInAMissingFolder",
                   {"-o", "{dir}/a.png", "--trace", "{dir}/no/t.csv"},
                   "cannot write '{dir}/no/t.csv': No such file or directory"},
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
        TUsageCase{"EscapeInANumber",
                   {"--beta", "1\x1b[2J", "-o", "{dir}/existing.png"},
                   "--beta: '1\\x1b[2J' is not a valid number"},
        TUsageCase{"DeleteInANumber",
                   {"--beta", "\x7f", "-o", "{dir}/existing.png"},
                   "--beta: '\\x7f' is not a valid number"},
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
        TUsageCase{"MissingFolder",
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
  // Searching backwards from position 0 can match nowhere but at the start, so this tests how the
  // text begins.
  EXPECT_EQ(run.Output.rfind("Usage: kestrune-render [--alfa T]", 0), 0u) << run.Output;
  for (const char* option : {"[--size WxH]", "--help ", "--version "})
    EXPECT_NE(run.Output.find(option), std::string::npos) << option;

  // Every entry in the synopsis, and on a line of the option list whose defaults hold its
  // initial text where the line names the entry: "  --x1 T, --x2 T   ...   (-3.5, 3.5)".
  for (const TRunEntry& entry : RunEntryTable) {
    const std::string option = std::string(entry.Option) + " T";
    EXPECT_NE(run.Output.find("[" + option + "]"), std::string::npos) << option;
    int listed = 0;
    for (const std::string& line : Split(run.Output, "\n")) {
      if (!line.starts_with("  -")) continue;
      // Takes the part between the two leading spaces and the gap of three. In "  --x1 T, --x2 T
      // ..." the gap is found at 16, so 14 characters from position 2 are split into "--x1 T" and
      // "--x2 T".
      const std::vector<std::string> options = Split(line.substr(2, line.find("   ") - 2), ", ");
      const auto named = std::find(options.begin(), options.end(), option);
      if (named == options.end()) continue;
      ++listed;
      // The last opening parenthesis is taken, so the description before the defaults may contain
      // parentheses of its own.
      const std::size_t open = line.rfind('(');
      ASSERT_TRUE(open != std::string::npos && line.ends_with(")")) << line;
      // Leaves out both parentheses: "(-3.5, 3.5)" gives "-3.5" and "3.5".
      const std::vector<std::string> defaults =
          Split(line.substr(open + 1, line.size() - open - 2), ", ");
      // The defaults are matched to the options by position, so there must be as many of one as of
      // the other before they are indexed. For --x2, at position 1, the default is "3.5".
      ASSERT_EQ(defaults.size(), options.size()) << line;
      EXPECT_EQ(defaults[named - options.begin()], entry.InitialText) << line;
    }
    // An entry that is missing from the list and one that is listed twice both fail here.
    EXPECT_EQ(listed, 1) << option;
  }
}

// The manual page names every entry in its synopsis and under OPTIONS, with its initial text
// among the defaults of the option's paragraph.
TEST(KestruneRender, ManualPageDescribesEveryEntry) {
  const std::string manual = ReadBytes(KESTRUNE_MANUAL_PAGE);
  // Stops with the path when the page is missing or empty, instead of reporting every entry as
  // undescribed.
  ASSERT_FALSE(manual.empty()) << KESTRUNE_MANUAL_PAGE;
  const std::vector<std::string> lines = Split(manual, "\n");
  // Roff writes a minus sign as \-.
  const auto roff = [](std::string_view text) {
    std::string written;
    for (const char c : text) written += c == '-' ? std::string("\\-") : std::string(1, c);
    return written;
  };
  for (const TRunEntry& entry : RunEntryTable) {
    const std::string option = roff(entry.Option);
    EXPECT_NE(manual.find(".RB [ " + option + "\n.IR T ]"), std::string::npos) << entry.Option;
    int described = 0;
    // Looks for three lines in a row: the .TP macro that opens a paragraph, the line with the
    // option, and the first line of its description. The bounds keep both i - 1 and i + 1 inside
    // the page.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      if (lines[i - 1] != ".TP" || lines[i].find(option + " \" T\"") == std::string::npos) continue;
      ++described;
      // Only the first line of the description is searched, so the defaults have to stand there.
      // Closing parentheses and full stops are taken off the end of a word and an opening
      // parenthesis off its start: "(20)." becomes "20". A comma is not removed, so a default
      // directly followed by one would not be found.
      std::vector<std::string> words = Split(lines[i + 1], " ");
      for (std::string& word : words) {
        while (!word.empty() && (word.back() == ')' || word.back() == '.')) word.pop_back();
        if (word.starts_with('(')) word.erase(0, 1);
      }
      EXPECT_NE(std::find(words.begin(), words.end(), roff(entry.InitialText)), words.end())
          << lines[i + 1];
    }
    EXPECT_EQ(described, 1) << entry.Option;
  }
}

TEST(KestruneRender, VersionIsTheProjectVersion) {
  const TRendererRun run = RunRenderer({"--version"});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Output, std::string("kestrune-render ") + KESTRUNE_VERSION + "\n");
}

// A size and a file name in unusual capitals, with the first bytes that show which format was
// chosen.
struct TSpellingCase {
  const char* name;
  const char* size;
  const char* file;
  const char* magic;  // the first bytes of the file written
};

void PrintTo(const TSpellingCase& row, std::ostream* out) { *out << row.name; }

class Spellings : public ::testing::TestWithParam<TSpellingCase> {};

TEST_P(Spellings, AreAcceptedInEitherCase) {
  const TSpellingCase& spelling = GetParam();
  const TScratchFolder folder;
  const TRendererRun run = RunRenderer({"--size", spelling.size, "-o", folder / spelling.file});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors;
  const std::string bytes = ReadBytes(folder / spelling.file);
  EXPECT_EQ(bytes.substr(0, std::strlen(spelling.magic)), spelling.magic);
  // Png() decodes PNG files only, so a PPM is judged by its header: the settings comment ends with
  // the size, and the width, height and largest value follow.
  if (bytes.starts_with("P6")) {
    EXPECT_NE(bytes.find(" size=30x20\n30 20\n255\n"), std::string::npos);
  } else {
    EXPECT_EQ(Png(folder / spelling.file), RunHere(TRunEntries{}, 30, 20));
  }
}

// The ending must choose the format whatever its case. In "\x89PNG" the hexadecimal escape stops
// before the P, which is not a hexadecimal digit, so the text has four bytes.
INSTANTIATE_TEST_SUITE_P(
    KestruneRender, Spellings,
    ::testing::Values(TSpellingCase{"CapitalCross", "30X20", "sphere.png", "\x89PNG"},
                      TSpellingCase{"CapitalPngEnding", "30x20", "sphere.PNG", "\x89PNG"},
                      TSpellingCase{"MixedCasePngEnding", "30x20", "sphere.pNg", "\x89PNG"},
                      TSpellingCase{"CapitalPpmEnding", "30x20", "sphere.PPM", "P6\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class TextOutput : public ::testing::TestWithParam<const char*> {};

// Text that cannot be written is an error like a picture that cannot be written.
TEST_P(TextOutput, ThatCannotBeWrittenIsAnError) {
  TRunSetup setup;
  setup.OutputFile = "/dev/full";
  const TRendererRun run = RunRenderer({GetParam()}, setup);
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Errors,
            "kestrune-render: cannot write to standard output: No space left on device\n");
}

// Skips the two dashes, which GoogleTest does not allow in the name of a test: "--help" becomes
// "help".
INSTANTIATE_TEST_SUITE_P(KestruneRender, TextOutput, ::testing::Values("--help", "--version"),
                         [](const auto& info) { return std::string(info.param + 2); });

}  // namespace
}  // namespace kestrune
