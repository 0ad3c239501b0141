#pragma once

// The headless renderer: command line -> the ten numbers as the control panel would read them ->
// plot run into a memory raster -> PNG or PPM file.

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
  std::string TraceFile;  // the run's trace as CSV, if asked for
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
