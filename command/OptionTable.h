#pragma once

// The renderer's options, each named once: the parser, the usage text and the bash completion,
// which is generated from this table when the renderer is built, all read it. The ten entries
// come from RunEntryTable.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/RunEntries.h"

namespace kestrune {

// How long each frame of an animated GIF shows, in hundredths of a second, when not given.
inline constexpr int DefaultFrameDelay = 10;

// The entries a sweep can change, "--sweep alfa=...".
inline constexpr std::string_view SweptEntries[] = {"alfa", "beta"};

enum class TOptionKind {
  Entry,
  Size,
  SettingsFrom,
  Sweep,
  FrameDelay,
  Output,
  Trace,
  Help,
  Version
};

struct TRenderOption {
  TOptionKind Kind;
  std::string Name = "";  // "--size", "-o"
  // What the usage text calls its value, "WxH"; empty for an option that takes none.
  std::string Value = "";
  // What the usage text says of it; for the second entry of a pair, nothing: it shares the line
  // of the first.
  std::string Help = "";
  std::string Default = "";  // as the usage text shows it; empty for none
  const TRunEntry* Entry = nullptr;
  // Each time it is given it adds one more ("[--sweep ...]..."). An entry given again replaces
  // what it set; any other option with a value may be given only once.
  bool Repeatable = false;
  // The usage's synopsis leaves out the options that show text instead of drawing.
  bool InSynopsis = true;

  // What the completion offers as the value: folders and the files with one of these endings,
  // in any case, and, when --sweep is on the line, also those with SweepFileEndings; or the words
  // given, with no space after them when they need more text.
  std::vector<std::string> FileEndings = {};
  std::vector<std::string> SweepFileEndings = {};
  std::vector<std::string> Words = {};
  bool WordsContinue = false;
};

// The entries in the order the control panel shows them, then the others in the order of the
// usage text.
const std::vector<TRenderOption>& RenderOptionTable();

// The option named so, "--alfa", or nullptr.
const TRenderOption* FindRenderOption(std::string_view name);

}  // namespace kestrune
