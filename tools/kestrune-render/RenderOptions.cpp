/*
 * Turns the command line into a TRenderOptions, or throws TUsageError at the first thing wrong
 * with it. ParseCommandLine sets the defaults, then walks the arguments once, taking each option
 * with the argument after it as its value and passing that text to ReadEntry or ReadSize. The file
 * name is judged after the walk, since -o may stand anywhere and its ending decides the picture
 * format.
 */
#include "tools/kestrune-render/RenderOptions.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "text/NumberReader.h"
#include "text/Quoted.h"

namespace kestrune {

// The defaults and limits here are typed by hand, so a change to Width and Height in
// TRenderOptions, or to LargestSide, has to be repeated in this text.
const char* const UsageText =
    R"(Usage: kestrune-render [--alfa T] [--beta T] [--x1 T] [--x2 T] [--y1 T] [--y2 T]
                       [--fi1 T] [--fi2 T] [--psi1 T] [--psi2 T] [--size WxH] -o FILE

Performs Kestrune's plot run, as a click on Start does, without any window, and writes the
picture to FILE: a PNG when FILE ends in .png, a binary PPM (P6) when it ends in .ppm (in any
case, e.g. .PNG). The PNG holds the picture's few colours in a palette; decoded, its pixels are
the same 24-bit pixels as the PPM's.

  --alfa T, --beta T   horizontal and vertical viewing angle in degrees   (30, 20)
  --x1 T, --x2 T       left and right limit of the window in the plane    (-3.5, 3.5)
  --y1 T, --y2 T       lower and upper limit of the window in the plane   (-3.5, 3.5)
  --fi1 T, --fi2 T     lower and upper limit of fi                        (0, 6.28)
  --psi1 T, --psi2 T   lower and upper limit of psi                       (-1.57, 1.57)
  --size WxH           picture size in pixels, each side 1 to 16384       (500x500)
  -o FILE              the picture to write
  --help               show this text
  --version            show the version

Each T is read as the control panel reads its boxes: optional leading spaces, an optional sign,
digits with an optional decimal point, an optional exponent (E or e, optional sign, digits), and
nothing after it. --y2 is used as given.

A family of curves whose parameter does not advance (e.g. --fi1 1 --fi2 1) would never end: it
is stopped after its first curve, with a note on standard error, and the run goes on.

Exit status: 0 the run completed; 1 an arithmetic fault stopped it (the picture as it stood is
written and the fault is the last line on standard error); 2 bad usage or a file that cannot be
written (nothing is written).
)";

namespace {

// Matches the whole name, so neither "--x1=5" nor a shortened name is found. Null tells the caller
// to try the other options.
const TEntryOption* EntryOption(std::string_view option) {
  for (const TEntryOption& entry : EntryOptions)
    if (option == entry.Name) return &entry;
  return nullptr;
}

// Reads defaults and typed values alike; the option's name is passed only for the message.
Extended ReadEntry(std::string_view option, std::string_view text) {
  const TNumberReading reading = ReadNumber(text);
  if (!reading.Valid)
    throw TUsageError(std::string(option) + ": " + Quoted(text) + " is not a valid number");
  return reading.Value;
}

// One side of WxH (or WXH): plain decimal digits, 1 to LargestSide.
std::optional<int> ReadSide(std::string_view digits) {
  int side = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), side);
  // "12a" stops short of the end and a number too large for an int sets the error, so both are
  // refused here; "-5" is read in full and falls to the range check below.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
    return std::nullopt;
  if (side < 1 || side > LargestSide) return std::nullopt;
  return side;
}

void ReadSize(std::string_view text, TRenderOptions& options) {
  // Splits at the first cross: "640x480" gives 640 and 480, while "10x20x30" leaves "20x30" as the
  // height, which ReadSide refuses. Without a cross both sides stay empty and end in the same
  // message.
  const std::size_t cross = text.find_first_of("xX");
  std::optional<int> width, height;
  if (cross != std::string_view::npos) {
    width = ReadSide(text.substr(0, cross));
    height = ReadSide(text.substr(cross + 1));
  }
  if (!width || !height)
    throw TUsageError("--size: " + Quoted(text) + " is not WxH with each side from 1 to " +
                      std::to_string(LargestSide));
  // Stored only once both sides are good, so a bad size never leaves half a change.
  options.Width = *width;
  options.Height = *height;
}

}  // namespace

TRenderOptions ParseCommandLine(std::span<const char* const> arguments) {
  TRenderOptions options;
  // Every entry starts from its initial text, read by the same reader as a typed value, so an
  // option left out gives the same number as one given with that text.
  for (const TEntryOption& entry : EntryOptions)
    options.Entries.*entry.Entry = ReadEntry(entry.Name, entry.InitialText);
  std::optional<std::string_view> file;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // Answers at once, so later arguments are not looked at and -o is not needed, though an error
    // earlier on the line is thrown first. After an option that takes a value, "--help" is that
    // value and does not come here.
    if (argument == "--help") {
      options.Request = TRequest::ShowHelp;
      return options;
    }
    if (argument == "--version") {
      options.Request = TRequest::ShowVersion;
      return options;
    }
    const TEntryOption* entry = EntryOption(argument);
    if (!entry && argument != "--size" && argument != "-o") {
      if (argument.starts_with('-')) throw TUsageError("unknown option " + Quoted(argument));
      throw TUsageError("unexpected argument " + Quoted(argument));
    }
    // The next argument is the value, whatever it looks like: "--x1 -3.5" is a negative number.
    if (i + 1 == arguments.size())
      throw TUsageError("option " + Quoted(argument) + " needs a value");
    const std::string_view value = arguments[++i];
    if (entry) {
      options.Entries.*entry->Entry = ReadEntry(argument, value);
    } else if (argument == "--size") {
      ReadSize(value, options);
    } else {
      // A repeated option replaces the earlier value, here as for the numbers and the size.
      file = value;
    }
  }

  if (!file) throw TUsageError("missing -o FILE");
  const std::optional<TPictureFormat> format = FormatOfFileName(*file);
  if (!format) throw TUsageError("-o: " + Quoted(*file) + " ends in neither .png nor .ppm");
  options.File = *file;
  options.Format = *format;
  return options;
}

}  // namespace kestrune
