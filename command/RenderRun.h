#pragma once

// One picture drawn as the renderer draws it, with its picture file, its trace and its messages:
// kestrune-render and kestrune-wasm (the same run compiled to WebAssembly) both draw through here,
// so that they write the same bytes and say the same things.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command/RenderOptions.h"
#include "engine/ArithmeticFault.h"
#include "engine/HugePageBytes.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"

namespace kestrune {

inline constexpr int ExitCompleted = 0;
inline constexpr int ExitFault = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitFramesFaulted = 3;
inline constexpr int ExitTraceCut = 4;

// Standard error names the program and, for a sweep, the frame a message is about:
// "kestrune-render: frame 3 (alfa=15): ".
struct TFrameLabel {
  std::string_view Program;
  std::string Text;
  // A progress line is on the terminal, to be cleared before a message.
  bool ProgressShown = false;
};

// Starts a message on standard error.
std::ostream& Message(TFrameLabel& label);

// A family that does not advance is ended after its first curve, with a note.
void ReportStalledFamilies(const std::vector<TFamily>& families, TFrameLabel& label);

// Draws one picture into `image` and writes it with its settings to `fileName`, if one is given,
// and the run's trace to the options' trace file, if one is given. Returns the fault that stopped
// the run, or none when it completed; `cut` tells whether the trace reached its limit. Throws
// TFileError when a file cannot be written.
std::optional<FaultKind> Draw(TBlockImage& image, const TRenderOptions& options,
                              const TRunEntries& entries, const std::string& fileName,
                              TFrameLabel& label, bool& cut);

// The single picture the options ask for; the fault, if any, is the last line on standard error.
// Returns the exit status.
int Render(const TRenderOptions& options, std::string_view program);

}  // namespace kestrune
