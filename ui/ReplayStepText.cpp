#include "ui/ReplayStepText.h"

#include <QStringList>

#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "ui/RunExplanation.h"

namespace kestrune {

QString ReplayStepText(const TRunReplay& replay) {
  return ShownLines(ReplayStepLines(replay)).join(QLatin1Char('\n'));
}

}  // namespace kestrune
