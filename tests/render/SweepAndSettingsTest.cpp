// kestrune-render drawing again from a picture's settings, and drawing sweeps of frames: each
// frame is the picture a single run with its angle's decimal text draws, byte for byte, or, in an
// animated GIF, pixel for pixel.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "picture/PictureSettings.h"
#include "tests/render/Picture.h"
#include "tests/render/RendererProcess.h"
#include "text/NumberReader.h"
#include "command/RenderOptions.h"

namespace kestrune {
namespace {

using testing::ReadBytes;
using testing::RunRenderer;
using testing::TRendererRun;
using testing::TScratchFolder;
using testing::WriteBytes;

// Takes the list by value, so a case's own options, which come from a const parameter, stay as
// they were and only the copy grows. The extra arguments go last, so what a test adds follows the
// options of its case on the command line.
std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// One picture to draw and draw again. The options leave out -o, which each test adds with a name
// of its own, and the file member is only the ending put after "first" or "again", which picks PNG
// or PPM.
struct TPictureCase {
  const char* name;
  std::vector<std::string> options;
  const char* file;
  // Expected of the first run and of the run that repeats it. A row with 1 stops at an arithmetic
  // fault but still writes a picture, and that picture has to be repeated as exactly as a complete
  // one.
  int exitStatus;
};

// googletest finds this overload through the namespace of its argument and prints the row's name
// in a failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const TPictureCase& row, std::ostream* out) { *out << row.name; }

// The fixture only carries the parameter. Its instantiated tests run under the suite name
// Pictures/SettingsFrom, so the plain TEST(SettingsFrom, ...) cases below form a suite of their
// own and do not clash with this class.
class SettingsFrom : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(SettingsFrom, ARendererPictureGivesTheIdenticalFile) {
  const TPictureCase& picture = GetParam();
  const TScratchFolder folder;
  const std::string first = folder / (std::string("first") + picture.file);
  const std::string again = folder / (std::string("again") + picture.file);
  // An assertion, not an expectation, because the rest of the test has nothing to read when this
  // picture is not made.
  ASSERT_EQ(RunRenderer(With(picture.options, {"-o", first})).ExitStatus, picture.exitStatus);
  // No option but the source and the output is given, so the angles, the limits and the size must
  // all come out of the first picture.
  const TRendererRun run = RunRenderer({"--settings-from", first, "-o", again});
  EXPECT_EQ(run.ExitStatus, picture.exitStatus) << run.Errors;
  // Whole files are compared, so the settings recorded in the second picture must be written
  // exactly as in the first, not just lead to the same pixels.
  EXPECT_EQ(ReadBytes(again), ReadBytes(first));
}

// The command that Copy settings as command puts on the clipboard, pasted into a shell, draws the
// same file again, its output named with characters that a shell would otherwise act on.
TEST_P(SettingsFrom, ItsCommandLineInAShellGivesTheIdenticalFile) {
  const TPictureCase& picture = GetParam();
  const TScratchFolder folder;
  const std::string first = folder / (std::string("first") + picture.file);
  ASSERT_EQ(RunRenderer(With(picture.options, {"-o", first})).ExitStatus, picture.exitStatus);
  // Each of the two substitutions would create a file called ran if the shell carried it out, and
  // a bare semicolon or ampersand would cut the command in two. The apostrophe is there to break
  // quoting that merely wraps the name in single quotes.
  const std::string output = std::string("it's $(touch ran) `touch ran`; a&b") + picture.file;
  const std::string command = RenderCommand(ReadPictureSettings(first), output);
  // The shell first enters the scratch folder, because the output is a relative name and a stray
  // ran would then land where the last check looks. Putting the built renderer's folder in front
  // of PATH makes a command that names the program without a folder start this build and not an
  // installed one.
  const std::string shell = "cd '" + folder.Path().string() + "' && PATH='" +
                            std::filesystem::path(testing::RendererPath()).parent_path().string() +
                            "':\"$PATH\" " + command + " 2>/dev/null";
  // The result is a wait status, not an exit code, hence the two macros below. The renderer is the
  // last command of the list, so its exit status becomes the shell's.
  const int status = std::system(shell.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), picture.exitStatus) << command;
  EXPECT_EQ(ReadBytes(folder / output), ReadBytes(first)) << command;
  EXPECT_FALSE(std::filesystem::exists(folder / "ran")) << command;
}

// EveryOption gives numbers in unusual forms, such as a leading space, a plus sign and 3.5e0.
// NotDecimal has no exact binary form, so what the picture records must read back to the very same
// value. The last two rows end in a fault: 1e5000 is beyond even the extended range, which stops
// near 1.19e4932.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SettingsFrom,
    ::testing::Values(
        TPictureCase{"Default", {}, ".png", 0},
        TPictureCase{"EveryOption",
                     {"--alfa", "200", "--beta", " 35",   "--x1",   "-2",     "--x2",  "4.5",
                      "--y1",   "-3",  "--y2",   "3.5e0", "--fi1",  "0.5",    "--fi2", "5",
                      "--psi1", "-1",  "--psi2", "+1.2",  "--size", "300x200"},
                     ".png",
                     0},
        TPictureCase{"Ppm", {"--alfa", "0.1", "--size", "64x48"}, ".ppm", 0},
        TPictureCase{
            "NotDecimal", {"--alfa", "33.333333333333333333333", "--size", "50x50"}, ".png", 0},
        TPictureCase{"Faulted", {"--alfa", "0", "--size", "40x30"}, ".png", 1},
        TPictureCase{"BeyondTheRange", {"--psi2", "1e5000", "--size", "20x20"}, ".ppm", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The option acts at its place on the command line: it sets the values the picture records, and
// whatever follows changes them again. Both halves are checked against pictures drawn without it.
TEST(SettingsFrom, OptionsAfterItOverrideItsValuesAndOptionsBeforeItAreReplaced) {
  const TScratchFolder folder;
  const std::vector<std::string> view{"--beta", "60", "--size", "40x40"};
  ASSERT_EQ(RunRenderer(With(view, {"-o", folder / "source.png"})).ExitStatus, 0);
  // The reference for the override: the same beta and size as the source, with alfa given
  // directly.
  ASSERT_EQ(RunRenderer(With(view, {"--alfa", "75", "-o", folder / "turned.png"})).ExitStatus, 0);

  // Only alfa comes after the source, so beta 60 and the size 40x40 must still be the source's for
  // the file to equal turned.png.
  ASSERT_EQ(RunRenderer({"--settings-from", folder / "source.png", "--alfa", "75", "-o",
                         folder / "overridden.png"})
                .ExitStatus,
            0);
  EXPECT_EQ(ReadBytes(folder / "overridden.png"), ReadBytes(folder / "turned.png"));
  // Both earlier options must lose. The source was drawn without --alfa, yet 75 does not survive,
  // so a picture's settings also cover entries that were left at their initial values.
  ASSERT_EQ(RunRenderer({"--alfa", "75", "--size", "9x9", "--settings-from", folder / "source.png",
                         "-o", folder / "replaced.png"})
                .ExitStatus,
            0);
  EXPECT_EQ(ReadBytes(folder / "replaced.png"), ReadBytes(folder / "source.png"));
}

// Three unusable sources are each tried against a new and an existing output, six runs in all.
// Every one must end with status 2 and leave the folder as it was.
TEST(SettingsFrom, ABadFileIsAUsageErrorAndChangesNothing) {
  const TScratchFolder folder;
  // The stream is a temporary that is closed at the end of the statement, so the text is on disk
  // before the renderer starts. The text looks like a setting, but the file around it is no
  // picture.
  std::ofstream(folder / "note.txt") << "alfa=30";
  std::ofstream(folder / "existing.png") << "keep me";
  const std::string note = folder / "note.txt";
  const std::string missing = folder / "missing.png";
  // A picture given a second settings chunk before its end.
  const std::string twice = folder / "twice.png";
  ASSERT_EQ(RunRenderer({"--size", "8x8", "-o", twice}).ExitStatus, 0);
  std::string bytes = ReadBytes(twice);
  // A PNG chunk starts with a four-byte length, followed by its four-byte type. The searches find
  // the types, so stepping back 4 gives the offsets at which the chunks begin, which is how the
  // message counts them.
  const std::size_t first = bytes.find("tEXt") - 4, second = bytes.rfind("IEND") - 4;
  // Inserting at the start of IEND makes that offset the start of the second settings chunk, while
  // the first chunk lies before it and does not move. Both numbers therefore hold for the changed
  // file.
  bytes.insert(second, PngSettingsChunk({{}, 9, 9}));
  WriteBytes(twice, bytes);
  const std::pair<std::string, std::string> cases[] = {
      {note, "'" + note + "': the file is neither a PNG nor a PPM picture"},
      {missing, "'" + missing + "': No such file or directory"},
      {twice, "'" + twice + "': the picture holds two Kestrune settings chunks, at bytes " +
                  std::to_string(first) + " and " + std::to_string(second)},
  };
  for (const auto& [source, message] : cases) {
    // The new name must not appear, and the existing file must not be emptied or replaced by a run
    // that fails while reading its source.
    for (const char* target : {"new.png", "existing.png"}) {
      SCOPED_TRACE(source + " to " + target);
      const TRendererRun run = RunRenderer({"--settings-from", source, "-o", folder / target});
      EXPECT_EQ(run.ExitStatus, 2);
      // The whole of standard error is compared, so a second message or a usage text after this
      // line would fail as well.
      EXPECT_EQ(run.Errors, "kestrune-render: --settings-from: " + message + "\n");
    }
  }
  // Names() sorts, so the list stands in alphabetical order. It also rules out a temporary file
  // left beside the outputs.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"existing.png", "note.txt", "twice.png"}));
  EXPECT_EQ(ReadBytes(folder / "existing.png"), "keep me");
}

// The renderer refuses a pipe or a device in the words the window uses, rather than wait for
// bytes that may never come; here a pipe that holds a whole picture, and one with nothing in it.
TEST(SettingsFrom, APipeOrADeviceIsRefusedAsTheWindowRefusesIt) {
  const TScratchFolder folder;
  const std::string picture = folder / "picture.png";
  ASSERT_EQ(RunRenderer({"--size", "8x8", "-o", picture}).ExitStatus, 0);
  const std::string bytes = ReadBytes(picture);
  // Both pipes end in .png, so the refusal has to come from the kind of file and not from its
  // name.
  const std::string full = folder / "full.png", empty = folder / "empty.png";
  for (const std::string& pipe : {full, empty}) ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // On Linux, opening a pipe for reading and writing returns without waiting for another end, and
  // this descriptor keeps the bytes in the pipe. O_NONBLOCK makes an overfull write fail instead
  // of hang, and O_CLOEXEC keeps the descriptor from the renderer.
  const int writer = open(full.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // A single write must take everything, since the case calls for a pipe that holds a whole
  // picture.
  ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Nobody writes to the empty pipe, so a plain open for reading would block, and /dev/zero never
  // comes to an end. A renderer that waited would be stopped after two minutes and show no status
  // 2.
  for (const std::string& source : {full, empty, std::string("/dev/zero")}) {
    const TRendererRun run = RunRenderer({"--settings-from", source, "-o", folder / "new.png"});
    EXPECT_EQ(run.ExitStatus, 2) << source;
    EXPECT_EQ(run.Errors, "kestrune-render: --settings-from: '" + source +
                              "': it is not a picture file but a pipe or a device\n");
  }
  // Closed only after the runs, because a pipe drops its contents once no descriptor is open on
  // it.
  close(writer);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.png"));
}

// A row for both the numbered files and the animated GIF. The frame numbers in singles count from
// 0, and each list alternates an option with its value.
struct TFrameCase {
  const char* name;
  std::vector<std::string> sweeps;  // the --sweep values
  // The whole steps that fit between FROM and TO, plus one for FROM itself: 355:0:-5 has 71 steps
  // and so 72 frames, and 0:1:0.3 stops at 0.9 with 4.
  int frames;
  // Frames to compare with single runs, each with the options of its angles.
  std::vector<std::pair<int, std::vector<std::string>>> singles;
};

void PrintTo(const TFrameCase& row, std::ostream* out) { *out << row.name; }

class Sweeps : public ::testing::TestWithParam<TFrameCase> {};

// Frame k is the single run with the decimal text of FROM + k × STEP, and records that value;
// tenths summed in binary would drift from it (0.1 + 0.1 + 0.1 is not 0.3).
TEST_P(Sweeps, FrameKIsTheSingleRunOfItsDecimalAngle) {
  const TFrameCase& sweep = GetParam();
  const TScratchFolder folder;
  // The frame number is padded to four digits here, and the name built for each single comparison
  // below must use the same pattern.
  std::vector<std::string> arguments{"--size", "24x24", "-o", folder / "frame-%04d.png"};
  // Several sweeps advance together and are not multiplied: three angles of alfa and three of beta
  // make three frames, not nine.
  for (const std::string& text : sweep.sweeps) arguments.insert(arguments.end(), {"--sweep", text});
  const TRendererRun run = RunRenderer(arguments);
  // Both results are accepted because some rows pass through an angle that faults, such as alfa 0.
  // Status 3 means that the sweep went through to its end with at least one frame stopped at a
  // fault.
  EXPECT_TRUE(run.ExitStatus == 0 || run.ExitStatus == 3) << run.Errors;
  // The files have to be counted before the loop, which adds the single pictures to the same
  // folder.
  EXPECT_EQ(folder.Names().size(), static_cast<std::size_t>(sweep.frames));

  for (const auto& [frame, angles] : sweep.singles) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);  // an integer, not locale-bound
    const std::string single = folder / ("single-" + std::to_string(frame) + ".png");
    // The status is not looked at, because a single run at a faulting angle ends with 1 and still
    // writes the picture that the frame must equal.
    RunRenderer(With(angles, {"--size", "24x24", "-o", single}));
    EXPECT_EQ(ReadBytes(folder / name), ReadBytes(single)) << name;
    const TPictureSettings settings = ReadPictureSettings(folder / name);
    // Steps over pairs of option and value. Dropping the two dashes gives the entry's name, whose
    // Field is a pointer to the member of the settings, and the expected value is what the number
    // reader makes of the same decimal text.
    for (std::size_t i = 0; i < angles.size(); i += 2)
      EXPECT_EQ(settings.Entries.*FindRunEntry(angles[i].substr(2))->Field,
                ReadNumber(angles[i + 1]).Value)
          << name << " " << angles[i];
  }
}

// The texts follow from FROM + k × STEP: frame 116 of ManyTenths is 0.1 + 11.6 = 11.7, and frame
// 71 of Downwards is 355 - 355 = 0. The last row reads as 10 to 20 by 5, so spaces, signs and
// exponents work inside a sweep too. 2e308 exceeds the largest double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, Sweeps,
    ::testing::Values(
        TFrameCase{"Tenths",
                   {"alfa=0:1:0.1"},
                   11,
                   {{0, {"--alfa", "0"}},
                    {3, {"--alfa", "0.3"}},
                    {7, {"--alfa", "0.7"}},
                    {10, {"--alfa", "1"}}}},
        TFrameCase{"ManyTenths",
                   {"alfa=0.1:30:0.1"},
                   300,
                   {{2, {"--alfa", "0.3"}}, {116, {"--alfa", "11.7"}}, {299, {"--alfa", "30"}}}},
        TFrameCase{"TowardsTo", {"alfa=0:1:0.3"}, 4, {{3, {"--alfa", "0.9"}}}},
        TFrameCase{
            "Downwards", {"alfa=355:0:-5"}, 72, {{1, {"--alfa", "350"}}, {71, {"--alfa", "0"}}}},
        TFrameCase{"ThroughZero",
                   {"beta=-1.5:1.5:0.25"},
                   13,
                   {{1, {"--beta", "-1.25"}}, {6, {"--beta", "0"}}}},
        TFrameCase{"BothTogether",
                   {"alfa=10:20:5", "beta=-0.5:0.5:.5"},
                   3,
                   {{1, {"--alfa", "15", "--beta", "0"}}, {2, {"--alfa", "20", "--beta", "0.5"}}}},
        TFrameCase{"OneFrame", {"alfa=45:45:1"}, 1, {{0, {"--alfa", "45"}}}},
        // Frame 1's angle cannot be stored as a double: it faults before the run clears the
        // raster, which shows white as at start-up, not the frame before.
        TFrameCase{"FaultBeforeTheRun", {"alfa=1e308:2e308:1e308"}, 2, {{1, {"--alfa", "2e308"}}}},
        TFrameCase{"WrittenAsForAlfa",
                   {"alfa= 1e1:+2E1:.5e1"},
                   3,
                   {{1, {"--alfa", "15"}}, {2, {"--alfa", "20"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sweep, FaultedFramesAreWrittenAsDrawnAndNamed) {
  const TScratchFolder folder;
  const TRendererRun run =
      RunRenderer({"--sweep", "alfa=0:355:5", "--size", "16x16", "-o", folder / "f%d.ppm"});
  // A sweep with faulted frames ends with 3, where the single run of the same angle further down
  // ends with 1.
  EXPECT_EQ(run.ExitStatus, 3);
  // The sweep also passes 90, 180 and 270 degrees, as frames 18, 36 and 54, but only frame 0 is
  // expected to fault. The text is compared whole, so a message for any other frame fails the
  // test.
  EXPECT_EQ(run.Errors,
            "kestrune-render: frame 0 (alfa=0): Floating point division by zero.\n"
            "kestrune-render: 1 of 72 frames stopped at an arithmetic fault\n");
  // The faulted frame has a file too, so all 72 are there.
  EXPECT_EQ(folder.Names().size(), 72u);
  const TRendererRun single =
      RunRenderer({"--alfa", "0", "--size", "16x16", "-o", folder / "s.ppm"});
  EXPECT_EQ(single.ExitStatus, 1);
  EXPECT_EQ(ReadBytes(folder / "f0.ppm"), ReadBytes(folder / "s.ppm"));
}

// Only the frames that are drawn must be exact: the one frame of 1e308 is, though 1e308 + 1 is
// not. A frame's value is named as its settings write it, not in its 309 digits.
TEST(Sweep, ValuesAtTheEdgesOfTheRange) {
  const TScratchFolder folder;
  const TRendererRun one =
      RunRenderer({"--sweep", "alfa=1e308:1e308:1", "--size", "16x16", "-o", folder / "one%d.ppm"});
  EXPECT_EQ(one.ExitStatus, 0) << one.Errors;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"one0.ppm"});

  const TRendererRun far = RunRenderer(
      {"--sweep", "alfa=1e308:2e308:1e308", "--size", "16x16", "-o", folder / "far%d.ppm"});
  EXPECT_EQ(far.ExitStatus, 3);
  // Frame 0 at 1e308 is drawn and only frame 1 overflows, so one of two is counted and the sweep
  // still runs to its end.
  EXPECT_EQ(far.Errors,
            "kestrune-render: frame 1 (alfa=2e+308): Floating point overflow.\n"
            "kestrune-render: 1 of 2 frames stopped at an arithmetic fault\n");
}

// A frame's name that is a link to another frame's file would have the later frame replace the
// earlier one: refused before any frame is drawn.
TEST(Sweep, RefusesTwoFramesOfOneFile) {
  const TScratchFolder folder;
  // The link's target is relative to its own folder and does not exist yet. The clash therefore
  // has to be found by following the link, not by comparing two existing files.
  std::filesystem::create_symlink("f0.png", folder.Path() / "f1.png");
  const TRendererRun run =
      RunRenderer({"--sweep", "alfa=1:3:1", "--size", "16x16", "-o", folder / "f%d.png"});
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Errors,
            "kestrune-render: -o: frames 0 and 1 would both be written to the same file '" +
                (folder / "f1.png") + "'\n");
  // The link is all there is: f0.png was not created, so the refusal came before the first write.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"f1.png"});
}

// On a terminal a progress line counts the frames and is cleared before a message and at the end.
TEST(Sweep, ShowsProgressOnlyOnATerminal) {
  // Opens the controlling end of a pseudo-terminal. O_NOCTTY keeps it from becoming the
  // controlling terminal of the test process.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  // The other end behaves as a real terminal and becomes the renderer's standard error, which is
  // what makes it show progress.
  const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(side, 0);
  termios settings{};
  tcgetattr(side, &settings);
  cfmakeraw(&settings);  // the bytes as written, no newline translation
  tcsetattr(side, TCSANOW, &settings);

  const TScratchFolder folder;
  testing::TRunSetup setup;
  // With a descriptor given, the run's Errors are not collected, so the text has to be read back
  // from the terminal below.
  setup.ErrorsDescriptor = side;
  const TRendererRun run =
      RunRenderer({"--sweep", "beta=-1:1:1", "--size", "8x8", "-o", folder / "f%d.png"}, setup);
  // This end must be closed before reading. With the renderer gone as well, nobody holds it open,
  // so the read fails or returns 0 after the last byte and ends the loop instead of waiting for
  // more.
  close(side);
  std::string shown;
  char bytes[4096];
  for (ssize_t got; (got = read(terminal, bytes, sizeof bytes)) > 0;) shown.append(bytes, got);
  close(terminal);
  EXPECT_EQ(run.ExitStatus, 3);
  // A carriage return lets each count overwrite the one before, and the escape sequence clears to
  // the end of the line before a message. Frames are numbered from 0 but counted from 1, so the
  // fault at beta 0 is frame 1, shown as 2 of 3.
  EXPECT_EQ(shown,
            "\rkestrune-render: frame 0 (1 of 3)\rkestrune-render: frame 1 (2 of 3)"
            "\r\x1b[Kkestrune-render: frame 1 (beta=0): Floating point division by zero.\n"
            "\rkestrune-render: frame 2 (3 of 3)\r\x1b[K"
            "kestrune-render: 1 of 3 frames stopped at an arithmetic fault\n");
}

// A frame that cannot be written ends the sweep; the frames before it stay.
TEST(Sweep, AFrameThatCannotBeWrittenEndsTheSweep) {
  const TScratchFolder folder;
  // A folder under the third frame's name makes exactly that write fail, even for a user whom file
  // permissions would not stop.
  std::filesystem::create_directory(folder / "f2.png");
  const TRendererRun run =
      RunRenderer({"--sweep", "alfa=10:50:10", "--size", "8x8", "-o", folder / "f%d.png"});
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Errors,
            "kestrune-render: cannot write '" + (folder / "f2.png") + "': it is a folder\n");
  // Five frames were asked for. The two before the failure are kept, f2.png is the folder made
  // above, and frames 3 and 4 were not written.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"f0.png", "f1.png", "f2.png"}));
}

// Uses the same rows as the numbered files, with one more rule: singles must list every frame that
// faults, because the expected exit status is worked out from those runs alone.
class GifSweeps : public ::testing::TestWithParam<TFrameCase> {};

// The GIF's frames show exactly the pixels of the single runs of their decimal angles, each for the
// delay asked for, after a comment with the settings that single run's picture carries. A first
// frame that faults at once is all white: the frames after it bring colours its table lacks.
TEST_P(GifSweeps, FrameKShowsTheSingleRunOfItsDecimalAngle) {
  const TFrameCase& sweep = GetParam();
  const TScratchFolder folder;
  // A delay of 7 differs from the default of 10, so finding it in the frames proves that the
  // option reached the file.
  std::vector<std::string> arguments{"--size", "30x20", "--frame-delay",
                                     "7",      "-o",    folder / "spin.gif"};
  for (const std::string& text : sweep.sweeps) arguments.insert(arguments.end(), {"--sweep", text});
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_TRUE(run.ExitStatus == 0 || run.ExitStatus == 3) << run.Errors;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"spin.gif"});
  std::string error;
  const std::optional<std::vector<testing::TGifFrame>> frames =
      testing::ReadGif(folder / "spin.gif", error);
  ASSERT_TRUE(frames) << error;
  // An assertion, because the loop uses the frame numbers of the row as indices into this list.
  ASSERT_EQ(frames->size(), static_cast<std::size_t>(sweep.frames));

  int faulted = 0;
  for (const auto& [frame, angles] : sweep.singles) {
    const std::string single = folder / ("single-" + std::to_string(frame) + ".png");
    // The comparison adds 1 for a single run that stopped at a fault and 0 for any other. The
    // picture is written either way and compared below.
    faulted += RunRenderer(With(angles, {"--size", "30x20", "-o", single})).ExitStatus == 1;
    const std::optional<testing::TPicture> expected = testing::ReadPng(single, error);
    ASSERT_TRUE(expected) << error;
    const testing::TGifFrame& shown = (*frames)[static_cast<std::size_t>(frame)];
    EXPECT_TRUE(shown.Picture == *expected) << "frame " << frame;
    EXPECT_EQ(shown.Delay, 7) << "frame " << frame;
    // The settings are read back from the single PNG and turned into text again, so the GIF's
    // comment must agree with what that file records.
    EXPECT_EQ(shown.Comment,
              std::string(SettingsKeyword) + ": " + SettingsText(ReadPictureSettings(single)))
        << "frame " << frame;
  }
  // Status 3 is required exactly when one of the single runs faulted, which is stricter than the
  // check straight after the sweep.
  EXPECT_EQ(run.ExitStatus, faulted > 0 ? 3 : 0) << run.Errors;
}

// Each row lists all its frames. In the last one alfa takes 10, 50, 90 and 130 while beta takes
// -60, -20, 20 and 60, step for step; in the middle one beta runs down while alfa runs up.
INSTANTIATE_TEST_SUITE_P(Sweeps, GifSweeps,
                         ::testing::Values(TFrameCase{"FaultingFirstFrame",
                                                      {"alfa=0:0.3:0.1"},
                                                      4,
                                                      {{0, {"--alfa", "0"}},
                                                       {1, {"--alfa", "0.1"}},
                                                       {2, {"--alfa", "0.2"}},
                                                       {3, {"--alfa", "0.3"}}}},
                                           // White, then a frame with a table of its own,
                                           // then the global table again.
                                           TFrameCase{"BackToTheGlobalTable",
                                                      {"alfa=0:10:5", "beta=10:0:-5"},
                                                      3,
                                                      {{0, {"--alfa", "0", "--beta", "10"}},
                                                       {1, {"--alfa", "5", "--beta", "5"}},
                                                       {2, {"--alfa", "10", "--beta", "0"}}}},
                                           TFrameCase{"BothTogether",
                                                      {"alfa=10:130:40", "beta=-60:60:40"},
                                                      4,
                                                      {{0, {"--alfa", "10", "--beta", "-60"}},
                                                       {1, {"--alfa", "50", "--beta", "-20"}},
                                                       {2, {"--alfa", "90", "--beta", "20"}},
                                                       {3, {"--alfa", "130", "--beta", "60"}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifSweep, FaultedFramesAreNamedAndTheDefaultDelayIsATenthOfASecond) {
  const TScratchFolder folder;
  // No --frame-delay is given, and the ending is in capitals, which must select the animated GIF
  // just as .gif does.
  const TRendererRun run =
      RunRenderer({"--sweep", "alfa=0:10:5", "--size", "16x16", "-o", folder / "spin.GIF"});
  EXPECT_EQ(run.ExitStatus, 3);
  EXPECT_EQ(run.Errors,
            "kestrune-render: frame 0 (alfa=0): Floating point division by zero.\n"
            "kestrune-render: 1 of 3 frames stopped at an arithmetic fault\n");
  std::string error;
  const auto frames = testing::ReadGif(folder / "spin.GIF", error);
  ASSERT_TRUE(frames) << error;
  // The faulted first frame keeps its place in the animation, so all three are counted.
  ASSERT_EQ(frames->size(), 3u);
  EXPECT_EQ(frames->front().Delay, 10);
}

// A GIF that cannot be written whole leaves nothing under its name, nor a temporary file, and a
// file it would have replaced keeps its contents.
TEST(GifSweep, AGifThatCannotBeWrittenWholeLeavesNothing) {
  const TScratchFolder folder;
  std::ofstream(folder / "kept.gif") << "keep me";
  testing::TRunSetup setup;
  // That is 2048 bytes for a sweep of 72 frames of 200x200, so the writing starts well and fails
  // on the way.
  setup.FileSizeLimit = 4 * 512;  // ulimit -f 4: the first frames fit, the later do not
  for (const char* name : {"new.gif", "kept.gif"}) {
    const TRendererRun run =
        RunRenderer({"--sweep", "alfa=5:360:5", "--size", "200x200", "-o", folder / name}, setup);
    EXPECT_EQ(run.ExitStatus, 2);
    // Passing the limit raises SIGXFSZ, which by default ends a process. A status of 2 with this
    // message needs the write to return an error that the renderer can report.
    EXPECT_EQ(run.Errors,
              "kestrune-render: cannot write '" + (folder / name) + "': File too large\n");
  }
  const TRendererRun missing =
      RunRenderer({"--sweep", "alfa=5:10:5", "-o", folder / "no/such/folder.gif"});
  EXPECT_EQ(missing.ExitStatus, 2);
  EXPECT_EQ(missing.Errors, "kestrune-render: cannot write '" + (folder / "no/such/folder.gif") +
                                "': No such file or directory\n");
  // Neither new.gif nor a temporary file remains, and the folders on the way to the third output
  // were not created.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.gif"});
  EXPECT_EQ(ReadBytes(folder / "kept.gif"), "keep me");
}

// The output name decides what is compared: one with a % gives a file for each frame, the other a
// single GIF of all of them.
struct TThreadsCase {
  const char* name;
  const char* output;
};

void PrintTo(const TThreadsCase& row, std::ostream* out) { *out << row.name; }

class OneThreadOrMany : public ::testing::TestWithParam<TThreadsCase> {};

// Frames drawn on one thread and on several are the same files, byte for byte, and standard error
// says the same in the same order. The sweep has faults and a stalled family here and there,
// frames with colour tables of their own, and more threads than cores or than its frames.
TEST_P(OneThreadOrMany, WriteTheSameBytesAndSayTheSame) {
  const TScratchFolder folder;
  std::vector<std::pair<std::string, std::string>> expected;
  std::string expectedErrors;
  // The run on one thread comes first and sets what the others are held to. The sweep has 19
  // frames, so 40 threads are more than there are frames to hand out.
  for (const char* threads : {"1", "2", "3", "40"}) {
    // Each thread count writes to a folder of its own, so the file names can be the same in all
    // runs and no run finds files of another.
    const std::string sub = folder / (std::string("threads-") + threads);
    std::filesystem::create_directory(sub);
    testing::TRunSetup setup;
    setup.Environment = {std::string("KESTRUNE_THREADS=") + threads};
    // Equal fi limits leave that family of curves with no range to cover, which brings its
    // messages into the output. Frame k has alfa 5k and beta k - 9, so beta is 0 at frame 9, where
    // the fault is expected.
    const TRendererRun run =
        RunRenderer({"--size", "40x30", "--fi1", "1", "--fi2", "1", "--sweep", "alfa=0:90:5",
                     "--sweep", "beta=-9:9:1", "-o", sub + "/" + GetParam().output},
                    setup);
    EXPECT_EQ(run.ExitStatus, 3) << threads << " threads: " << run.Errors;
    std::vector<std::pair<std::string, std::string>> files;
    // Only the bare file name is kept, since the folder differs from run to run and would make
    // equal results look different.
    for (const auto& entry : std::filesystem::directory_iterator(sub))
      files.emplace_back(entry.path().filename().string(), ReadBytes(entry.path().string()));
    // A directory iterator gives its entries in no fixed order, so both lists are sorted before
    // they are compared.
    std::sort(files.begin(), files.end());
    if (expected.empty()) {
      expected = files;
      expectedErrors = run.Errors;
      continue;
    }
    EXPECT_EQ(files, expected) << threads << " threads";
    EXPECT_EQ(run.Errors, expectedErrors) << threads << " threads";
  }
  // Guards against runs that agree only because they all wrote too little: 19 numbered files, or
  // one GIF.
  EXPECT_EQ(expected.size(),
            std::string(GetParam().output).find('%') != std::string::npos ? 19u : 1u);
  // Shows that the sweep does produce both kinds of message, one right after the other in frame
  // order. The runs on more threads had to match this text, so the check covers them too.
  EXPECT_NE(
      expectedErrors.find("frame 9 (alfa=45 beta=0): Floating point division by zero.\n"
                          "kestrune-render: frame 10 (alfa=50 beta=1): the curves of constant fi"),
      std::string::npos)
      << expectedErrors;
}

INSTANTIATE_TEST_SUITE_P(Sweep, OneThreadOrMany,
                         ::testing::Values(TThreadsCase{"Gif", "spin.gif"},
                                           TThreadsCase{"NumberedPngs", "f%02d.png"},
                                           TThreadsCase{"NumberedPpms", "f%d.ppm"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sweep, AThreadCountThatIsNoNumberOfThreadsIsRefusedBeforeAnyFrame) {
  // 0 and 257 lie just outside the range, while "2x" and " 2" hold a valid count with something
  // around it, so the value has to be a plain number from end to end.
  for (const char* threads : {"0", "257", "-1", "2x", " 2", "", "many"}) {
    const TScratchFolder folder;
    testing::TRunSetup setup;
    setup.Environment = {std::string("KESTRUNE_THREADS=") + threads};
    // The count is checked for a GIF and for numbered files alike, with the same message and
    // nothing written.
    for (const char* output : {"spin.gif", "f%d.png"}) {
      const TRendererRun run =
          RunRenderer({"--sweep", "alfa=5:10:5", "-o", folder / output}, setup);
      EXPECT_EQ(run.ExitStatus, 2) << threads;
      EXPECT_EQ(run.Errors, std::string("kestrune-render: KESTRUNE_THREADS: '") + threads +
                                "' is not a number of threads from 1 to 256\n");
    }
    EXPECT_TRUE(folder.Names().empty()) << threads;
  }
}

// A refused command line. The table is built before any scratch folder exists, so DIR/ stands for
// the folder in both the arguments and the message, and the message leaves out the program's name
// and the line end.
struct TUsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
};

void PrintTo(const TUsageCase& row, std::ostream* out) { *out << row.name; }

class SweepUsage : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(SweepUsage, IsRefusedBeforeAnyFrame) {
  const TScratchFolder folder;
  std::vector<std::string> arguments = GetParam().arguments;
  // Only a leading DIR/ is replaced: DIR/f%d.png becomes f%d.png inside this test's folder. This
  // works on a copy, as the parameter is const.
  for (std::string& argument : arguments)
    if (argument.starts_with("DIR/")) argument = folder / argument.substr(4);
  const TRendererRun run = RunRenderer(arguments);
  EXPECT_EQ(run.ExitStatus, 2);
  std::string message = GetParam().message;
  // Replaces the first DIR/ only, which is enough because no message in the table names its path
  // twice.
  if (const std::size_t dir = message.find("DIR/"); dir != std::string::npos)
    message.replace(dir, 4, folder.Path().string() + "/");
  EXPECT_EQ(run.Errors, "kestrune-render: " + message + "\n");
  EXPECT_TRUE(folder.Names().empty());
}

// Many rows sit at or near a limit: 0:100000:0.5 would make 200001 frames, and 65536 is one more
// than the longest delay. FourParts is cut at the first two colons, which leaves 1:1 as the STEP
// that the message quotes.
INSTANTIATE_TEST_SUITE_P(
    Sweep, SweepUsage,
    ::testing::Values(
        TUsageCase{"StepZero",
                   {"--sweep", "alfa=0:1:0", "-o", "DIR/f%d.png"},
                   "--sweep: 'alfa=0:1:0' has a STEP of 0"},
        TUsageCase{"WrongWay",
                   {"--sweep", "alfa=0:-1:1", "-o", "DIR/f%d.png"},
                   "--sweep: 'alfa=0:-1:1' never reaches TO: STEP goes the other way"},
        TUsageCase{"TooManyFrames",
                   {"--sweep", "alfa=0:100000:0.5", "-o", "DIR/f%d.png"},
                   "--sweep: 'alfa=0:100000:0.5' makes more than 100000 frames"},
        TUsageCase{
            "TooManyDigits",
            {"--sweep", "alfa=0:1:0.1234567890123456789012345678901234567", "-o", "DIR/f%d.png"},
            "--sweep: '0.1234567890123456789012345678901234567' has too many digits to be "
            "exact"},
        // Frame 1, 1e35 + 0.5, needs 37 digits, though the frames at either end need fewer.
        TUsageCase{
            "SumsBeyondTheDigits",
            {"--sweep", "alfa=1e35:100000000000000000000000000000000001:0.5", "-o", "DIR/f%d.png"},
            "--sweep: 'alfa=1e35:100000000000000000000000000000000001:0.5' needs too many "
            "digits to be exact"},
        TUsageCase{"FarTooManyFrames",
                   {"--sweep", "alfa=0:1:1e-37", "-o", "DIR/f%d.png"},
                   "--sweep: 'alfa=0:1:1e-37' makes more than 100000 frames"},
        TUsageCase{"NotAnAngle",
                   {"--sweep", "x1=0:1:1", "-o", "DIR/f%d.png"},
                   "--sweep: 'x1' cannot be swept, only alfa and beta"},
        TUsageCase{"DecimalComma",
                   {"--sweep", "alfa=1,5:20:1", "-o", "DIR/f%d.png"},
                   "--sweep: '1,5' is not a valid number"},
        TUsageCase{"TwoParts",
                   {"--sweep", "alfa=0:1", "-o", "DIR/f%d.png"},
                   "--sweep: 'alfa=0:1' is not NAME=FROM:TO:STEP"},
        TUsageCase{"FourParts",
                   {"--sweep", "alfa=0:1:1:1", "-o", "DIR/f%d.png"},
                   "--sweep: '1:1' is not a valid number"},
        TUsageCase{"NoDirective",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/f.png"},
                   "-o: 'DIR/f.png' needs exactly one %d (or %03d) for the frame number of a "
                   "sweep"},
        TUsageCase{"TwoDirectives",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/f%d-%d.png"},
                   "-o: 'DIR/f%d-%d.png' needs exactly one %d (or %03d) for the frame number of "
                   "a sweep"},
        TUsageCase{"StringDirective",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/f%s.png"},
                   "-o: 'DIR/f%s.png' needs exactly one %d (or %03d) for the frame number of a "
                   "sweep"},
        TUsageCase{"UnequalCounts",
                   {"--sweep", "alfa=1:3:1", "--sweep", "beta=1:2:1", "-o", "DIR/f%d.png"},
                   "--sweep: the sweeps of alfa and beta make 3 and 2 frames; swept together "
                   "they need as many"},
        TUsageCase{"SweptTwice",
                   {"--sweep", "alfa=1:3:1", "--sweep", "alfa=1:3:1", "-o", "DIR/f%d.png"},
                   "--sweep: alfa is swept twice"},
        TUsageCase{"AlsoGiven",
                   {"--alfa", "3", "--sweep", "alfa=1:3:1", "-o", "DIR/f%d.png"},
                   "--alfa and --sweep alfa=... both set alfa"},
        TUsageCase{"GifWithoutSweep",
                   {"-o", "DIR/spin.gif"},
                   "-o: 'DIR/spin.gif' would be an animated GIF, which only a sweep (--sweep) "
                   "writes"},
        TUsageCase{"NumberedGif",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/spin-%d.gif"},
                   "-o: 'DIR/spin-%d.gif' is one animated GIF of all the frames; its name takes "
                   "no %d"},
        TUsageCase{"OutputTwice",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/a%d.png", "-o", "DIR/b%d.png"},
                   "option '-o' is given twice"},
        TUsageCase{"SweepOfNoKnownKind",
                   {"--sweep", "alfa=1:2:1", "-o", "DIR/f%d.jpg"},
                   "-o: 'DIR/f%d.jpg' ends in neither .png, .ppm nor .gif"},
        TUsageCase{"DelayWithoutGif",
                   {"--sweep", "alfa=1:2:1", "--frame-delay", "5", "-o", "DIR/f%d.png"},
                   "--frame-delay: only an animated GIF (-o FILE.gif) has a frame delay"},
        TUsageCase{"DelayNegative",
                   {"--sweep", "alfa=1:2:1", "--frame-delay", "-1", "-o", "DIR/spin.gif"},
                   "--frame-delay: '-1' is not a whole number of hundredths of a second from 0 "
                   "to 65535"},
        TUsageCase{"DelayTooLong",
                   {"--sweep", "alfa=1:2:1", "--frame-delay", "65536", "-o", "DIR/spin.gif"},
                   "--frame-delay: '65536' is not a whole number of hundredths of a second from "
                   "0 to 65535"},
        TUsageCase{"DelayFraction",
                   {"--sweep", "alfa=1:2:1", "--frame-delay", "2.5", "-o", "DIR/spin.gif"},
                   "--frame-delay: '2.5' is not a whole number of hundredths of a second from 0 "
                   "to 65535"},
        TUsageCase{"DelayEmpty",
                   {"--sweep", "alfa=1:2:1", "--frame-delay", "", "-o", "DIR/spin.gif"},
                   "--frame-delay: '' is not a whole number of hundredths of a second from 0 to "
                   "65535"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
