#pragma once

// The ten numbers of a run: the text of an edit box or of an option -> the number reader ->
// TRunEntries -> the drawing state and the viewing angles -> the plot run.
//
// RunEntryTable names each number once: the field that holds it, where the control panel shows
// it, its initial text, which is also its default, and the renderer's option. The control panel,
// the renderer, its usage text and the tests all take the ten from there.

#include <array>
#include <string_view>

#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "plot/PlotRun.h"

namespace kestrune {

struct TRunEntries;

// The number that the initial text of the field's box reads as.
Extended InitialValue(Extended TRunEntries::*field);

// The ten numbers of a Start click, as the number reader gives them: carried at extended
// precision, so that storing one into a double is where a value beyond the double range
// overflows. The defaults are the control panel's initial texts.
struct TRunEntries {
  Extended X1 = InitialValue(&TRunEntries::X1), X2 = InitialValue(&TRunEntries::X2);
  Extended Y1 = InitialValue(&TRunEntries::Y1), Y2 = InitialValue(&TRunEntries::Y2);
  Extended Fi1 = InitialValue(&TRunEntries::Fi1), Fi2 = InitialValue(&TRunEntries::Fi2);
  Extended Psi1 = InitialValue(&TRunEntries::Psi1), Psi2 = InitialValue(&TRunEntries::Psi2);
  Extended Alfa = InitialValue(&TRunEntries::Alfa), Beta = InitialValue(&TRunEntries::Beta);
};

// The control panel's three columns of boxes, left to right, each named by its heading.
enum class TPanelColumn { Projection, Scale, ParametersLimits };

// One of the ten numbers.
struct TRunEntry {
  Extended TRunEntries::*Field;
  // Where the control panel shows it: under the heading of its column, in a row whose label
  // ("x =") stands left of both boxes of a pair, in the edit box of that name.
  TPanelColumn Column;
  const char* Label;
  const char* BoxName;
  // The text the box starts with. Read as the box is read, it is the number's default.
  const char* InitialText;
  // The renderer's option that sets it, e.g. "--alfa".
  const char* Option;
  // What the renderer's usage text says of it. The second of a pair has nothing of its own: the
  // first one's words speak of both, and the two share a line.
  const char* Help;
  // What an assistive technology names its box ("Scale x from") and says of it.
  const char* AccessibleName;
  const char* Description;
  // Whether leaving its box works out the upper y limit from the x range and y from.
  bool SetsY2OnLeaving = false;

  // The option without its dashes, the name in "alfa=30".
  constexpr std::string_view Key() const { return std::string_view(Option).substr(2); }
};

// In the order the control panel reads its boxes.
inline constexpr std::array RunEntryTable{
    TRunEntry{.Field = &TRunEntries::X1,
              .Column = TPanelColumn::Scale,
              .Label = "x =",
              .BoxName = "EditX1",
              .InitialText = "-3.5",
              .Option = "--x1",
              .Help = "left and right limit of the window in the plane",
              .AccessibleName = "Scale x from",
              .Description = "Left end of the x range shown on the projection plane",
              .SetsY2OnLeaving = true},
    TRunEntry{.Field = &TRunEntries::X2,
              .Column = TPanelColumn::Scale,
              .Label = "x =",
              .BoxName = "EditX2",
              .InitialText = "3.5",
              .Option = "--x2",
              .Help = nullptr,
              .AccessibleName = "Scale x to",
              .Description = "Right end of the x range shown on the projection plane",
              .SetsY2OnLeaving = true},
    TRunEntry{.Field = &TRunEntries::Y1,
              .Column = TPanelColumn::Scale,
              .Label = "y =",
              .BoxName = "EditY1",
              .InitialText = "-3.5",
              .Option = "--y1",
              .Help = "lower and upper limit of the window in the plane",
              .AccessibleName = "Scale y from",
              .Description = "Lower end of the y range shown on the projection plane",
              .SetsY2OnLeaving = true},
    TRunEntry{.Field = &TRunEntries::Y2,
              .Column = TPanelColumn::Scale,
              .Label = "y =",
              .BoxName = "EditY2",
              .InitialText = "3.5",
              .Option = "--y2",
              .Help = nullptr,
              .AccessibleName = "Scale y to",
              .Description =
                  "Upper end of the y range shown on the projection plane; it follows the x range "
                  "and cannot be typed into"},
    TRunEntry{
        .Field = &TRunEntries::Fi1,
        .Column = TPanelColumn::ParametersLimits,
        .Label = "fi =",
        .BoxName = "EditFi1",
        .InitialText = "0",
        .Option = "--fi1",
        .Help = "lower and upper limit of fi",
        .AccessibleName = "Parameter fi from",
        .Description = "First value of the parameter fi, the longitude on the sphere, in radians"},
    TRunEntry{
        .Field = &TRunEntries::Fi2,
        .Column = TPanelColumn::ParametersLimits,
        .Label = "fi =",
        .BoxName = "EditFi2",
        .InitialText = "6.28",
        .Option = "--fi2",
        .Help = nullptr,
        .AccessibleName = "Parameter fi to",
        .Description = "Last value of the parameter fi, the longitude on the sphere, in radians"},
    TRunEntry{
        .Field = &TRunEntries::Psi1,
        .Column = TPanelColumn::ParametersLimits,
        .Label = "psi=",
        .BoxName = "EditPsi1",
        .InitialText = "-1.57",
        .Option = "--psi1",
        .Help = "lower and upper limit of psi",
        .AccessibleName = "Parameter psi from",
        .Description = "First value of the parameter psi, the latitude on the sphere, in radians"},
    TRunEntry{
        .Field = &TRunEntries::Psi2,
        .Column = TPanelColumn::ParametersLimits,
        .Label = "psi=",
        .BoxName = "EditPsi2",
        .InitialText = "1.57",
        .Option = "--psi2",
        .Help = nullptr,
        .AccessibleName = "Parameter psi to",
        .Description = "Last value of the parameter psi, the latitude on the sphere, in radians"},
    TRunEntry{.Field = &TRunEntries::Alfa,
              .Column = TPanelColumn::Projection,
              .Label = "Horizont. angle",
              .BoxName = "EditAlfa",
              .InitialText = "30",
              .Option = "--alfa",
              .Help = "horizontal and vertical viewing angle in degrees",
              .AccessibleName = "Horizont. angle",
              .Description = "Horizontal viewing angle in degrees"},
    TRunEntry{.Field = &TRunEntries::Beta,
              .Column = TPanelColumn::Projection,
              .Label = "Vertical angle",
              .BoxName = "EditBeta",
              .InitialText = "20",
              .Option = "--beta",
              .Help = nullptr,
              .AccessibleName = "Vertical angle",
              .Description = "Vertical viewing angle in degrees"},
};

static_assert(sizeof(TRunEntries) == RunEntryTable.size() * sizeof(Extended),
              "every number of a run has its row in RunEntryTable");

// The entry that `key` names ("alfa"), or nullptr.
const TRunEntry* FindRunEntry(std::string_view key);

// The entries in the order the control panel shows them, column by column, left to right: alfa,
// beta, x1, x2, y1, y2, fi1, fi2, psi1, psi2. A picture's settings, the renderer's usage text and
// the command line that draws a picture again list them so.
std::array<const TRunEntry*, RunEntryTable.size()> ShownRunEntries();

struct TViewingAngles {
  double Alfa, Beta;
};

// Stores the entries in the order the control panel reads its boxes: X1, X2, Y1, Y2, Fi1, Fi2,
// Psi1 and Psi2 into the drawing state, then the two angles, which are returned. A value beyond
// the double range overflows where it is stored, with the ones before it stored already.
TViewingAngles StoreRunEntries(TDrawState& state, const TRunEntries& entries);

// The upper y limit that keeps the view's shape: Y2 = (Hc · (X2 − X1)) / Wc + Y1 for a client area
// Wc × Hc, carried at extended precision and rounded once, when it is stored. A client area of
// width 0 divides by zero.
double ViewShapeY2(double x1, double x2, double y1, int clientWidth, int clientHeight);

// What Start does with the numbers it read: stores them, then performs the plot run.
void PlotRun(TDrawState& state, const TRunEntries& entries, TPlotHost& host);

}  // namespace kestrune
