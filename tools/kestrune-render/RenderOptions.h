#pragma once

// The headless renderer: command line -> the ten numbers as the control panel would read them ->
// plot run into a memory raster -> PNG or PPM file.

#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/Extended.h"
#include "tools/kestrune-render/PictureFile.h"

namespace kestrune {

// The numbers of a run, in the order the control panel reads its boxes.
enum class TEntry { X1, X2, Y1, Y2, Fi1, Fi2, Psi1, Psi2, Alfa, Beta };
inline constexpr int EntryCount = 10;

struct TEntryOption {
  const char* Name;         // the option that sets it, e.g. "--alfa"
  const char* InitialText;  // the text its edit box starts with
};

// Indexed by TEntry.
inline constexpr std::array<TEntryOption, EntryCount> EntryOptions{{
    {"--x1", "-3.5"},
    {"--x2", "3.5"},
    {"--y1", "-3.5"},
    {"--y2", "3.5"},
    {"--fi1", "0"},
    {"--fi2", "6.28"},
    {"--psi1", "-1.57"},
    {"--psi2", "1.57"},
    {"--alfa", "30"},
    {"--beta", "20"},
}};

inline constexpr int LargestSide = 16384;

enum class TRequest { Render, ShowHelp, ShowVersion };

struct TRenderOptions {
  TRequest Request = TRequest::Render;
  // Each number as read, at extended precision; storing it into a double can still overflow.
  std::array<Extended, EntryCount> Entries{};
  int Width = 500;
  int Height = 500;
  std::string File;
  TPictureFormat Format = TPictureFormat::Png;

  Extended Entry(TEntry entry) const { return Entries[static_cast<int>(entry)]; }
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
