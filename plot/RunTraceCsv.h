#pragma once

// A run's trace as CSV: one header line, then one row per pixel write and one per segment left
// out, in the order they happened, then a row for the fault or the cut that ended the run, if
// one did. Curves and segments are counted from 1, as the desktop's readout and replay count
// them; a walk's steps from 0, its first end. Numbers are written the same in every locale:
// integers in decimal, reals in the shortest form that reads back to the same double.

#include <functional>
#include <string>
#include <string_view>

#include "plot/RunTrace.h"

namespace kestrune {

// The header line, without its line break.
std::string_view TraceCsvHeader();

// Hands the text to `write` piece by piece, each piece whole rows. Throws std::bad_alloc.
void WriteTraceCsv(const TRunTrace& trace, const std::function<void(std::string_view)>& write);

// The whole text at once, for small traces.
std::string TraceCsv(const TRunTrace& trace);

}  // namespace kestrune
