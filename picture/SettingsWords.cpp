/*
 * Puts into words why a picture's settings could not be opened, and where the view would draw
 * something other than that picture. The notice compares two things, the raster size and the upper
 * y limit, the second against what the caller's rule gives for the stored limits. Each difference
 * becomes a note, size first, and the notes are joined into one text.
 */
#include "picture/SettingsWords.h"

#include <exception>
#include <vector>

#include "engine/Extended.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"

namespace kestrune {

std::string CannotOpenSettingsLine(std::string_view what) {
  return "cannot open the settings of " + std::string(what) + ".";
}

std::string SettingsNotice(const TPictureSettings& settings, std::string_view name, int width,
                           int height, const TViewShapeY2& y2Rule) {
  return SettingsNoticeIn(settings, Quoted(name), width, height, y2Rule);
}

std::string SettingsNoticeIn(const TPictureSettings& settings, std::string_view place, int width,
                             int height, const TViewShapeY2& y2Rule) {
  std::vector<std::string> notes;
  // One differing side is enough: 800 × 600 against a view of 800 × 500 gives the note.
  if (settings.Width != width || settings.Height != height)
    notes.push_back("The picture is " + std::to_string(settings.Width) + " × " +
                    std::to_string(settings.Height) + " pixels; Start draws " +
                    std::to_string(width) + " × " + std::to_string(height) + " in the view.");
  const TRunEntries& entries = settings.Entries;
  const std::string pictureY2 = EntryText(entries.Y2);
  // After the picture's size "its" is the picture's; alone, the note names where it was read.
  const auto y2Note = [&] {
    return (notes.empty() ? "In " + std::string(place) + " the upper y limit is "
                          : "Its upper y limit is ") +
           pictureY2;
  };
  try {
    const double y2 = y2Rule(StoreReal(entries.X1), StoreReal(entries.X2), StoreReal(entries.Y1));
    const std::string text = FixedPointText(y2);
    // Compares the number read back from the printed text, not y2 itself, so a difference lost in
    // printing gives no note.
    if (ReadNumber(text).Value != entries.Y2)
      notes.push_back(y2Note() + "; leaving x from, x to or y from sets it to " + text +
                      " for the view's shape.");
  } catch (const std::exception& fault) {
    // The limits are converted inside the try as well, so a fault there also ends as a note and
    // the size note is kept.
    notes.push_back(y2Note() +
                    "; leaving x from, x to or y from works it out for the view's shape and stops "
                    "at a fault: " +
                    fault.what() + ".");
  }
  std::string notice;
  for (const std::string& note : notes) {
    if (!notice.empty()) notice += ' ';
    notice += note;
  }
  return notice;
}

}  // namespace kestrune
