#pragma once

// The headless renderer: command line -> the ten numbers as the control panel would read them ->
// plot run into a memory raster -> PNG or PPM file.

#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/Extended.h"
#include "picture/PictureFile.h"
#include "plot/RunEntries.h"

namespace kestrune {

struct TEntryOption {
  const char* Name;         // the option that sets it, e.g. "--alfa"
  const char* InitialText;  // the text its edit box starts with
  Extended TRunEntries::*Entry;
};

// In the order the control panel reads its boxes.
inline constexpr std::array<TEntryOption, 10> EntryOptions{{
    {"--x1", "-3.5", &TRunEntries::X1},
    {"--x2", "3.5", &TRunEntries::X2},
    {"--y1", "-3.5", &TRunEntries::Y1},
    {"--y2", "3.5", &TRunEntries::Y2},
    {"--fi1", "0", &TRunEntries::Fi1},
    {"--fi2", "6.28", &TRunEntries::Fi2},
    {"--psi1", "-1.57", &TRunEntries::Psi1},
    {"--psi2", "1.57", &TRunEntries::Psi2},
    {"--alfa", "30", &TRunEntries::Alfa},
    {"--beta", "20", &TRunEntries::Beta},
}};

inline constexpr int LargestSide = 16384;

enum class TRequest { Render, ShowHelp, ShowVersion };

struct TRenderOptions {
  TRequest Request = TRequest::Render;
  // Each number as read, at extended precision; storing it into a double can still overflow.
  TRunEntries Entries;
  int Width = 500;
  int Height = 500;
  std::string File;
  TPictureFormat Format = TPictureFormat::Png;
};

// A command line that cannot be run. The message names the problem and the offending text.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program's name. Throws TUsageError.
TRenderOptions ParseCommandLine(std::span<const char* const> arguments);

extern const char* const UsageText;

}  // namespace kestrune
