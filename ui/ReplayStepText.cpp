/*
 * Joins the lines worded for the replay's current step into one text, leaving the replay where it
 * stands.
 */
#include "ui/ReplayStepText.h"

#include <QStringList>

#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "ui/RunExplanation.h"

namespace kestrune {

QString ReplayStepText(const TRunReplay& replay, TNumberStyle style) {
  // The newline only separates lines, so none trails the last.
  return ShownLines(ReplayStepLines(replay, style)).join(QLatin1Char('\n'));
}

}  // namespace kestrune
