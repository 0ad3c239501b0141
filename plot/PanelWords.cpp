/*
 * Supplies the panel's fixed texts and builds its sentences about boxes, turns and settings. A
 * box's words are found by matching the entry's box name against a table here, while a turn is
 * split into a signed step and the run entry it acts on. The functions that return a view hand out
 * static text, so those views stay valid; the warnings that include a value or a reason are built
 * as new strings.
 */
#include "plot/PanelWords.h"

#include <array>

#include "text/ShortestText.h"

namespace kestrune {

std::string_view ColumnHeading(TPanelColumn column) {
  switch (column) {
    case TPanelColumn::Projection:
      return "Projection";
    case TPanelColumn::Scale:
      return "Scale";
    case TPanelColumn::ParametersLimits:
      return "Parameters limits";
  }
  // Reached only by a value that is none of the enumerators; the heading is then empty.
  return {};
}

namespace {

// BoxName is the key and must equal the BoxName of a row in RunEntryTable.
struct TEntryWords {
  std::string_view BoxName, Name, Description;
};

// Lookup goes by name, so the order of these rows need not follow RunEntryTable, which begins with
// EditX1.
constexpr std::array EntryWords{
    TEntryWords{"EditAlfa", "Horizont. angle", "Horizontal viewing angle in degrees"},
    TEntryWords{"EditBeta", "Vertical angle", "Vertical viewing angle in degrees"},
    TEntryWords{"EditX1", "Scale x from", "Left end of the x range shown on the projection plane"},
    TEntryWords{"EditX2", "Scale x to", "Right end of the x range shown on the projection plane"},
    TEntryWords{"EditY1", "Scale y from", "Lower end of the y range shown on the projection plane"},
    TEntryWords{"EditY2", "Scale y to",
                "Upper end of the y range shown on the projection plane; it follows the x range "
                "and cannot be typed into"},
    TEntryWords{"EditFi1", "Parameter fi from",
                "First value of the parameter fi, the longitude on the sphere, in radians"},
    TEntryWords{"EditFi2", "Parameter fi to",
                "Last value of the parameter fi, the longitude on the sphere, in radians"},
    TEntryWords{"EditPsi1", "Parameter psi from",
                "First value of the parameter psi, the latitude on the sphere, in radians"},
    TEntryWords{"EditPsi2", "Parameter psi to",
                "Last value of the parameter psi, the latitude on the sphere, in radians"},
};

const TEntryWords& WordsOf(const TRunEntry& entry) {
  for (const TEntryWords& words : EntryWords) {
    if (words.BoxName == entry.BoxName) return words;
  }
  // An entry whose box name has no row gets the words of EditAlfa, with no error raised, so a box
  // added or renamed in RunEntryTable needs the same change here.
  return EntryWords.front();
}

}  // namespace

std::string_view EntryAccessibleName(const TRunEntry& entry) { return WordsOf(entry).Name; }

std::string_view EntryDescription(const TRunEntry& entry) { return WordsOf(entry).Description; }

// The text is quoted exactly as given, and an empty one shows as a pair of quotes with nothing
// between them.
std::string NotANumberWarning(std::string_view text, double valueUsed) {
  std::string warning = "\"";
  warning.append(text).append("\" is not a number; the value ");
  warning.append(ShortestText(valueUsed)).append(" was used.");
  return warning;
}

std::string_view TurnName(TTurn turn) {
  switch (turn) {
    case TTurn::Right:
      return "Turn right";
    case TTurn::Left:
      return "Turn left";
    case TTurn::Up:
      return "Turn up";
    case TTurn::Down:
      return "Turn down";
  }
  return {};
}

// The condition groups as (Right or Up) ? 1 : -1, so Left and Down give -1.
int TurnSteps(TTurn turn) { return turn == TTurn::Right || turn == TTurn::Up ? 1 : -1; }

// The result is dereferenced unchecked: it relies on RunEntryTable keeping the options "--alfa"
// and "--beta", whose keys these are.
const TRunEntry& TurnedEntry(TTurn turn) {
  const std::string_view key = turn == TTurn::Right || turn == TTurn::Left ? "alfa" : "beta";
  return *FindRunEntry(key);
}

// `why` comes without its full stop, which is added here.
std::string CannotTurnLine(const TRunEntry& entry, std::string_view why) {
  return std::string(entry.Label) + " cannot be turned: " + std::string(why) + ".";
}

// Unlike the notice below, this text ends without a full stop.
std::string_view NoSettingsToCopyLine() {
  return "There are no settings to copy: the picture shown is not the picture of one run";
}

std::string_view NoSettingsGoWithItLine(bool mixed) {
  return mixed ? "This picture will carry no settings: it was drawn by more than one run (Start "
                 "was pressed while a run drew), so Open settings… cannot draw it again."
               : "This picture will carry no settings: no run has drawn it.";
}

}  // namespace kestrune
