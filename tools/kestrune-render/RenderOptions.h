#pragma once

// The headless renderer: command line -> the ten numbers as the control panel would read them ->
// plot run into a memory raster -> PNG or PPM file; for a sweep, one file a frame or one animated
// GIF.

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Extended.h"
#include "picture/PictureFile.h"
#include "picture/PictureSettings.h"
#include "plot/RunEntries.h"
#include "tools/kestrune-render/Sweep.h"

namespace kestrune {

inline constexpr int LargestSide = LargestPictureSide;

enum class TRequest { Render, ShowHelp, ShowVersion };

// Where the frames of a sweep go: each to a numbered picture file, or all into one animated GIF.
enum class TSweepOutput { NumberedFrames, Animation };

// How long each frame of an animated GIF shows, in hundredths of a second, when not given.
inline constexpr int DefaultFrameDelay = 10;

struct TRenderOptions {
  TRequest Request = TRequest::Render;
  // Each number as read, at extended precision; storing it into a double can still overflow.
  TRunEntries Entries;
  int Width = 500;
  int Height = 500;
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

// A command line that cannot be run. The message names the problem and the offending text.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program's name. Throws TUsageError.
TRenderOptions ParseCommandLine(std::span<const char* const> arguments);

// What --help shows: the options, RunEntryTable's in the order the control panel shows them.
std::string UsageText();

}  // namespace kestrune
