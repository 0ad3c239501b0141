#pragma once

// The headless renderer: command line -> the ten numbers as the control panel would read them ->
// plot run into a memory raster -> PNG or PPM file; for a sweep, one file a frame or one animated
// GIF.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/OptionTable.h"
#include "command/Sweep.h"
#include "command/UsageError.h"
#include "picture/PictureFile.h"
#include "picture/PictureSettings.h"

namespace kestrune {

inline constexpr int LargestSide = LargestPictureSide;

enum class TRequest { Render, ShowHelp, ShowVersion };

// Where the frames of a sweep go: each to a numbered picture file, or all into one animated GIF.
enum class TSweepOutput { NumberedFrames, Animation };

struct TRenderOptions {
  TRequest Request = TRequest::Render;
  // Each number as read, at extended precision (storing it into a double can still overflow),
  // and the picture's size.
  TPictureSettings Settings;
  std::string File;  // empty when only a trace is asked for
  TPictureFormat Format = TPictureFormat::Png;
  // --sweep: a picture per value, the sweeps taken together frame by frame, File the pattern of
  // their names; empty for a single picture.
  std::vector<TSweep> Sweeps;
  TSweepOutput SweepOutput = TSweepOutput::NumberedFrames;
  int FrameDelay = DefaultFrameDelay;  // hundredths of a second, for an animation
  std::string TraceFile;               // the run's trace as CSV, if asked for
  // What the command line asks for that it probably does not mean, said on standard error before
  // the run.
  std::vector<std::string> Warnings;
};

// Reads the settings a picture carries, for --settings-from. Throws TSettingsError.
using TSettingsReader = std::function<TPictureSettings(std::string_view path)>;

// Reads the arguments after the program's name, touching no file but through `readSettings`:
// the outputs are not looked at. Throws TUsageError.
TRenderOptions ReadCommandLine(std::span<const char* const> arguments,
                               const TSettingsReader& readSettings);

// ReadCommandLine with the pictures' settings read from their files, and then the check that no
// two outputs are one file. Throws TUsageError.
TRenderOptions ParseCommandLine(std::span<const char* const> arguments);

// The command line that draws the picture of these settings again, into `output`, as the options
// that ParseCommandLine reads: "kestrune-render --alfa 30 --beta 20 ... --psi2 1.57 --size
// 500x500 -o kestrune.png", each word quoted for a POSIX shell where it needs it
// (text/ShellWord.h).
std::string RenderCommand(const TPictureSettings& settings, std::string_view output);

// What --help shows: the synopsis and the option list made from RenderOptionTable.
std::string UsageText();

}  // namespace kestrune
