/*
 * Turns the arguments of kestrune-render into a checked TRenderOptions, and goes the other way
 * with the usage text and the command line that redraws a picture. RenderOptionTable drives both
 * directions. ParseCommandLine runs ReadCommandLine, which stores values from left to right and
 * then checks how they combine, since options may come in any order; CheckOutputsDiffer follows,
 * because it has to look at the files the names lead to. What cannot be accepted is thrown as
 * TUsageError, while a doubtful but workable request is put in Warnings.
 */
#include "command/RenderOptions.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/FileIdentity.h"
#include "picture/GifAnimation.h"
#include "picture/StreamFile.h"
#include "plot/RunTrace.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "text/ShellWord.h"

namespace kestrune {

namespace {

// Ends in a newline, as Details and the option list do, so that the single "\n" UsageText puts
// after it makes one blank line.
constexpr std::string_view Description =
    R"(Performs Kestrune's plot run, as a click on Start does, without any window, and writes the
picture to FILE: a PNG when FILE ends in .png, a binary PPM (P6) when it ends in .ppm (in any
case, e.g. .PNG). The PNG holds the picture's few colours in a palette; decoded, its pixels are
the same 24-bit pixels as the PPM's. Every picture carries its settings, the ten numbers and the
size (a PNG in a text chunk "Kestrune settings", a PPM in a comment after P6).
)";

// A std::string put together at program start, because the limits are joined in from the constants
// the checks use and so the text follows when one changes. The raw string after LargestFrameDelay
// begins with the ")" that closes "(0 to".
const std::string Details =
    R"(Each T is read as the control panel reads its boxes: optional leading spaces, an optional sign,
digits with an optional decimal point, an optional exponent (E or e, optional sign, digits), and
nothing after it. --y2 is used as given.

A family of curves whose parameter does not advance (e.g. --fi1 1 --fi2 1) would never end: it
is stopped after its first curve, with a note on standard error, and the run goes on.

--settings-from takes the entries and the size from a picture's settings; options after it
override single values, options before it are replaced.

--sweep alfa=FROM:TO:STEP (or beta=) draws a frame for each of FROM, FROM + STEP, ... up to TO,
included when the steps reach it, computed in decimal: frame k is the picture of --alfa with the
text of FROM + k * STEP. FROM, TO and STEP are written as T is, and worked exactly. FILE
names the frames with one %d, e.g. frame-%03d.png; the first frame is 0. A sweep of alfa and one
of beta go together frame by frame and must have as many frames, at most )" +
    std::to_string(LargestFrameCount) + R"(.
A FILE ending in .gif gets all frames as one animated GIF instead, looping for ever, each frame
shown for --frame-delay hundredths of a second (0 to )" +
    std::to_string(TGifAnimation::LargestFrameDelay) + R"(). Each frame decodes to the
picture's pixels exactly, and a comment before it holds its settings as a PNG's text chunk does.

--trace FILE writes what the run did as CSV: a header line, then one row per pixel written and
one per segment left out, in the order they happened (see kestrune-render(1) for the columns);
--trace - writes it to standard output, and a pipe, FIFO or device is written as a stream too.
-o, --trace or both must be given; a sweep takes no trace. A trace is recorded up to )" +
    std::to_string(LargestTracedPixelWrites) + R"(
pixel writes; a run that would write more is stopped there, the trace ends in a row of kind cut,
and the exit status is 4.

Exit status: 0 the run completed; 1 an arithmetic fault stopped it (the picture and the trace as
they stood are written and the fault is the last line on standard error); 2 bad usage or a file
that cannot be written (nothing is written, except a picture written before its trace failed);
3 some frames of a sweep stopped at a fault (each is written, or put in the GIF, as it stood
and named on standard error); 4 the trace reached its limit (the picture and the trace as they
stood are written).
)";

// One line of the option list: "--x1 T, --x2 T", what they set, and their defaults if they have
// any.
struct TOptionLine {
  // Each name with what its value is called, those of a pair joined by ", ".
  std::string Options;
  std::string Help;
  std::string Defaults;
};

// Relies on the table's order: an entry without help text is added to the line just before it, so
// the second of a pair must directly follow the first. "--x1 T" followed by "--x2 T" without help
// becomes the one line "--x1 T, --x2 T", with the defaults joined the same way.
std::vector<TOptionLine> OptionLines() {
  std::vector<TOptionLine> lines;
  for (const TRenderOption& option : RenderOptionTable()) {
    const std::string named = option.Value.empty() ? option.Name : option.Name + " " + option.Value;
    if (option.Entry != nullptr && option.Help.empty() && !lines.empty()) {
      lines.back().Options += ", " + named;
      lines.back().Defaults += ", " + option.Default;
    } else {
      lines.push_back({named, option.Help, option.Default});
    }
  }
  return lines;
}

// Text longer than the width comes back unchanged. The min keeps the unsigned subtraction from
// wrapping: for 12 characters in a width of 10 it gives 10 - 10, no spaces, instead of a huge
// count.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

// The option is passed in as it was typed, for the message alone.
Extended ReadEntry(std::string_view option, std::string_view text) {
  const TNumberReading reading = ReadNumber(text);
  if (!reading.Valid)
    throw TUsageError(std::string(option) + ": " + Quoted(text) + " is not a valid number");
  return reading.Value;
}

void ReadSize(std::string_view text, TRenderOptions& options) {
  const std::optional<TPictureSize> size = ReadPictureSize(text);
  if (!size)
    throw TUsageError("--size: " + Quoted(text) + " is not WxH with each side from 1 to " +
                      std::to_string(LargestSide));
  // Set after the whole text was accepted, so width and height change together or not at all.
  options.Settings.Width = size->Width;
  options.Settings.Height = size->Height;
}

// The settings a picture carries replace the entries and the size given so far.
void ReadSettingsFrom(std::string_view path, const TSettingsReader& readSettings,
                      TRenderOptions& options) {
  try {
    // Assigns the settings as a whole, which is why the place of --settings-from among the options
    // matters: "--size 300x200 --settings-from a.png" ends with the size of a.png, the other order
    // with 300x200.
    options.Settings = readSettings(path);
  } catch (const TSettingsError& error) {
    // Passed on as a usage error, so that the message names the option; exceptions of other types
    // go through unchanged.
    throw TUsageError(std::string("--settings-from: ") + error.what());
  }
}

// A whole number of hundredths of a second, plain digits, as the GIF stores it.
int ReadFrameDelay(std::string_view text) {
  int delay = -1;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, delay);
  // from_chars skips no spaces and takes no "+", but it does take a minus for an int, so "-0"
  // would pass as 0 without the test of the first character. The end must be the end of the text,
  // which refuses "10x" and "5.5", and a number too large for an int is reported in error. The
  // test for empty text comes first because front() needs a character.
  if (text.empty() || text.front() == '-' || error != std::errc() || end != last ||
      delay > TGifAnimation::LargestFrameDelay)
    throw TUsageError("--frame-delay: " + Quoted(text) +
                      " is not a whole number of hundredths of a second from 0 to " +
                      std::to_string(TGifAnimation::LargestFrameDelay));
  return delay;
}

// Sweeps of alfa and beta go together, frame by frame, so they must have as many frames.
void CheckSweeps(const TRenderOptions& options, const std::vector<const TRunEntry*>& given) {
  if (options.Sweeps.empty()) return;
  // Called for its exception alone; the pattern is read again where the names are made.
  // SweepOutput and File must be set before this.
  if (options.SweepOutput == TSweepOutput::NumberedFrames) TFramePattern::Read(options.File);
  for (const TSweep& sweep : options.Sweeps) {
    for (const TSweep& other : options.Sweeps) {
      // Stopping at the sweep itself compares it with the earlier ones, so each pair is looked at
      // once. Both loops go over the same vector by reference, so the addresses tell which element
      // is which.
      if (&other == &sweep) break;
      // Entries are compared by address, so sweeps and options must point into the same entry
      // table. This test comes before the frame counts, so alfa swept twice with 3 and 5 frames is
      // reported as swept twice.
      if (&other.Entry() == &sweep.Entry())
        throw TUsageError("--sweep: " + std::string(sweep.Entry().Key()) + " is swept twice");
      if (other.Frames() != sweep.Frames())
        throw TUsageError(
            "--sweep: the sweeps of " + std::string(other.Entry().Key()) + " and " +
            std::string(sweep.Entry().Key()) + " make " + std::to_string(other.Frames()) + " and " +
            std::to_string(sweep.Frames()) + " frames; swept together they need as many");
    }
    // The list holds the entries set by their own options, not those from --settings-from, so a
    // sweep may replace a value that came from a picture.
    if (std::find(given.begin(), given.end(), &sweep.Entry()) != given.end())
      throw TUsageError(std::string(sweep.Entry().Option) + " and --sweep " +
                        std::string(sweep.Entry().Key()) + "=... both set " +
                        std::string(sweep.Entry().Key()));
  }
}

// Whether a name holds a printf-style number conversion such as "%d" or "%03d".
bool HasNumberConversion(std::string_view name) {
  for (std::size_t percent = name.find('%'); percent != std::string_view::npos;
       percent = name.find('%', percent + 1)) {
    // Any number of digits may stand before the "d". In "50%-%03d.gif" the first "%" is followed
    // by "-" and the search goes on to the second, which matches.
    std::size_t i = percent + 1;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    if (i < name.size() && name[i] == 'd') return true;
  }
  return false;
}

// No two outputs of one command may be one file, whatever names reach it: the trace and the
// picture, or two frames of a sweep (through a symbolic link among the frames' names).
void CheckOutputsDiffer(const TRenderOptions& options) {
  if (options.Sweeps.empty()) {
    if (options.File.empty() || options.TraceFile.empty()) return;
    // The trace's identity is taken through TStreamFile because its name may stand for standard
    // output. Comparing identities instead of names finds one file reached by two names.
    if (IdentityOfFile(options.File) != TStreamFile::Identity(options.TraceFile)) return;
    const std::string as = options.TraceFile == TStreamFile::StandardOutput
                               ? " (as standard output)"
                               : " (as " + Quoted(options.TraceFile) + ")";
    throw TUsageError("-o and --trace name the same file " + Quoted(options.File) +
                      (options.File == options.TraceFile ? "" : as));
    return;
  }
  // An animation is a single file, and ReadCommandLine refuses a trace beside a sweep, so there is
  // no second output to compare.
  if (options.SweepOutput != TSweepOutput::NumberedFrames) return;
  const TFramePattern pattern = TFramePattern::Read(options.File);
  // The first frame seen for each file. emplace leaves an existing element alone, so on a clash it
  // gives back the earlier frame for the message.
  std::map<TFileIdentity, std::int64_t> frames;
  // The first sweep's count serves for all, since CheckSweeps has made them equal.
  for (std::int64_t frame = 0; frame < options.Sweeps.front().Frames(); ++frame) {
    const std::string name = pattern.FileName(frame);
    const auto [known, added] = frames.emplace(IdentityOfFile(name), frame);
    if (!added)
      throw TUsageError("-o: frames " + std::to_string(known->second) + " and " +
                        std::to_string(frame) + " would both be written to the same file " +
                        Quoted(name));
  }
}

}  // namespace

std::string UsageText() {
  // Two columns, each as wide as its widest text and three spaces; the defaults end the line.
  const std::vector<TOptionLine> lines = OptionLines();
  std::size_t optionsWidth = 0, helpWidth = 0;
  for (const TOptionLine& line : lines) {
    optionsWidth = std::max(optionsWidth, line.Options.size() + 3);
    // Help without defaults runs to the end of its line, so it does not widen the column. If the
    // longest help with defaults has 12 characters, the defaults start 15 after the help does.
    if (!line.Defaults.empty()) helpWidth = std::max(helpWidth, line.Help.size() + 3);
  }
  std::string optionList;
  std::size_t width = 0;
  for (const TOptionLine& line : lines) {
    std::string text = "  " + Padded(line.Options, optionsWidth);
    text += line.Defaults.empty() ? line.Help
                                  : Padded(line.Help, helpWidth) + "(" + line.Defaults + ")";
    width = std::max(width, text.size());
    optionList += text + "\n";
  }

  // The synopsis, wrapped to the width of the option list; a further line starts below the first
  // option.
  std::vector<std::string> words;
  // Name and value form one word, so that a line break cannot part them.
  for (const TRenderOption& option : RenderOptionTable())
    if (option.InSynopsis)
      words.push_back("[" + option.Name + " " + option.Value + "]" +
                      (option.Repeatable ? "..." : ""));
  const std::string command = "Usage: kestrune-render";
  std::string synopsis;
  std::string line = command;
  for (const std::string& word : words) {
    // The first test makes each line take at least one word, even one wider than the list; without
    // it such a word would leave a line with no option on it. The 1 is the space before the word.
    if (line.size() > command.size() && line.size() + 1 + word.size() > width) {
      synopsis += line + "\n";
      // The command has 22 characters, so a further line gets 22 spaces and the space before its
      // word, which puts the word in column 24, below the first option.
      line = std::string(command.size(), ' ');
    }
    line += " " + word;
  }
  // The loop adds a line when the next one starts, so the last is still to be added.
  synopsis += line + "\n";

  return synopsis + "\n" + std::string(Description) + "\n" + optionList + "\n" +
         std::string(Details);
}

// Goes through the table, so the words come in its order. The ten entries and the size are written
// out in full, so the result does not depend on any defaults.
std::string RenderCommand(const TPictureSettings& settings, std::string_view output) {
  std::string command = "kestrune-render";
  for (const TRenderOption& option : RenderOptionTable()) {
    std::string value;
    switch (option.Kind) {
      case TOptionKind::Entry:
        // The arrow binds before ".*": the table's entry gives a pointer to a member, which is
        // then applied to these settings.
        value = ShellWord(EntryText(settings.Entries.*option.Entry->Field));
        break;
      case TOptionKind::Size:
        value = std::to_string(settings.Width) + "x" + std::to_string(settings.Height);
        break;
      case TOptionKind::Output:
        value = ShellWord(output);
        break;
      default:
        // Goes on with the next option of the loop, so that one which does not describe the
        // picture adds neither name nor value.
        continue;
    }
    command += ' ' + option.Name + ' ' + value;
  }
  return command;
}

TRenderOptions ReadCommandLine(std::span<const char* const> arguments,
                               const TSettingsReader& readSettings) {
  TRenderOptions options;
  // Optional, so that a missing -o differs from one with an empty name. It views the argument's
  // own characters until they are copied into File.
  std::optional<std::string_view> file;
  std::vector<const TRunEntry*> given;  // by their own options
  bool delayGiven = false;
  // An option that says where to write, or how, means one thing: given twice, which one was
  // meant is not for the renderer to guess.
  std::vector<const TRenderOption*> once;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const TRenderOption* option = FindRenderOption(argument);
    if (option == nullptr) {
      if (argument.starts_with('-')) throw TUsageError("unknown option " + Quoted(argument));
      throw TUsageError("unexpected argument " + Quoted(argument));
    }
    // Returns at once: what follows is not read and the checks after the loop are skipped, so
    // --help needs no -o. A mistake before it is still reported.
    if (option->Kind == TOptionKind::Help) {
      options.Request = TRequest::ShowHelp;
      return options;
    }
    if (option->Kind == TOptionKind::Version) {
      options.Request = TRequest::ShowVersion;
      return options;
    }
    // The next argument is the value, whatever it looks like: "--x1 -3.5" is a negative number.
    if (i + 1 == arguments.size())
      throw TUsageError("option " + Quoted(argument) + " needs a value");
    // Advances past the value, so it is not looked up as an option: in "--trace --help" the trace
    // file is named "--help".
    const std::string_view value = arguments[++i];
    // Compared by address, which works because FindRenderOption gives the same table element for
    // the same name.
    if (option->Entry == nullptr && !option->Repeatable) {
      if (std::find(once.begin(), once.end(), option) != once.end())
        throw TUsageError("option " + Quoted(argument) + " is given twice");
      once.push_back(option);
    }
    switch (option->Kind) {
      case TOptionKind::Entry:
        // The last one given stays: "--alfa 10 --alfa 20" leaves 20. The entry is then twice in
        // the list below, which does no harm as the list is just searched.
        options.Settings.Entries.*option->Entry->Field = ReadEntry(argument, value);
        given.push_back(option->Entry);
        break;
      case TOptionKind::Size:
        ReadSize(value, options);
        break;
      case TOptionKind::SettingsFrom:
        ReadSettingsFrom(value, readSettings, options);
        break;
      case TOptionKind::Sweep:
        // The text of a sweep is checked here by itself; how it fits with other sweeps and options
        // waits until all are known.
        options.Sweeps.push_back(TSweep::Read(value));
        break;
      case TOptionKind::FrameDelay:
        options.FrameDelay = ReadFrameDelay(value);
        // Needed because the delay alone cannot tell a given 10 from the default 10.
        delayGiven = true;
        break;
      case TOptionKind::Trace:
        // An empty TraceFile means that no trace is wanted, so an empty name would be dropped in
        // silence if it were let through.
        if (value.empty()) throw TUsageError("--trace: the file name is empty");
        options.TraceFile = value;
        break;
      case TOptionKind::Output:
        // Judged after the loop, since which endings fit depends on whether there is a sweep, and
        // that may come later on the line.
        file = value;
        break;
      case TOptionKind::Help:
      case TOptionKind::Version:
        break;
    }
  }

  if (!file && options.TraceFile.empty()) throw TUsageError("missing -o FILE or --trace FILE");
  if (!options.Sweeps.empty() && !options.TraceFile.empty())
    throw TUsageError("--trace: a sweep takes no trace");
  if (!file && !options.Sweeps.empty()) throw TUsageError("--sweep: missing -o FILE");
  // Looks at the name alone; that a GIF also needs a sweep is checked further down.
  if (delayGiven && !(file && IsGifFileName(*file)))
    throw TUsageError("--frame-delay: only an animated GIF (-o FILE.gif) has a frame delay");
  if (!options.TraceFile.empty() &&
      (FormatOfFileName(options.TraceFile) || IsGifFileName(options.TraceFile)))
    options.Warnings.push_back("--trace: " + Quoted(options.TraceFile) +
                               " is named like a picture, but holds the trace as CSV text");
  // A trace alone needs no picture format, and the checks above leave no sweep without a file.
  if (!file) return options;
  options.File = *file;
  if (IsGifFileName(*file)) {
    if (options.Sweeps.empty())
      throw TUsageError("-o: " + Quoted(*file) +
                        " would be an animated GIF, which only a sweep (--sweep) writes");
    if (HasNumberConversion(*file))
      throw TUsageError("-o: " + Quoted(*file) +
                        " is one animated GIF of all the frames; its name takes no %d");
    options.SweepOutput = TSweepOutput::Animation;
  } else {
    const std::optional<TPictureFormat> format = FormatOfFileName(*file);
    if (!format)
      throw TUsageError("-o: " + Quoted(*file) +
                        (options.Sweeps.empty() ? " ends in neither .png nor .ppm"
                                                : " ends in neither .png, .ppm nor .gif"));
    options.Format = *format;
  }
  // Comes last because it reads File and SweepOutput as settled above.
  CheckSweeps(options, given);
  return options;
}

TRenderOptions ParseCommandLine(std::span<const char* const> arguments) {
  TRenderOptions options = ReadCommandLine(
      arguments, [](std::string_view path) { return ReadPictureSettings(std::string(path)); });
  // A request for help or the version may leave outputs half read, as in "-o a.ppm --trace a.ppm
  // --help", and nothing will be written, so they are not compared.
  if (options.Request == TRequest::Render) CheckOutputsDiffer(options);
  return options;
}

}  // namespace kestrune
