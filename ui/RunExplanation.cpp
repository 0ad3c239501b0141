/*
 * Passes runs and their steps on to the session and tells listeners when the trace changes,
 * dropping the replay's write limit first so that their slots already get the full count from
 * ShownWrites.
 */
#include "ui/RunExplanation.h"

#include "plot/RunTrace.h"
#include "plot/RunWords.h"

namespace kestrune {

QStringList ShownLines(const std::vector<std::string>& lines) {
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) shown << QString::fromStdString(line);
  return shown;
}

TRunExplanation::TRunExplanation(TDrawState& state, TPlotHost& host) : session_(state, host) {}

TRunExplanation::~TRunExplanation() = default;

bool TRunExplanation::Start(const TRunEntries& entries) {
  // Counted before the session starts the run, which could otherwise count itself.
  const bool alone = session_.RunsInProgress() == 0;
  if (!session_.Start(entries)) return false;
  if (alone) {
    shownWrites_.reset();
    emit Changed();
  }
  return true;
}

TStepAnswer TRunExplanation::Step() {
  const TStepAnswer step = session_.Step();
  // With two runs in progress, the end of the first leaves one, and nothing is announced yet.
  if (step.State != TRunState::Drawing && step.RunsInProgress == 0) {
    shownWrites_.reset();
    emit Changed();
  }
  return step;
}

void TRunExplanation::SetAllDigits(bool allDigits) {
  if (allDigits == session_.AllDigits()) return;
  session_.SetAllDigits(allDigits);
  emit DigitsChanged(allDigits);
}

std::size_t TRunExplanation::ShownWrites() const {
  return shownWrites_.value_or(session_.Recording().Lines.Pixels.size());
}

}  // namespace kestrune
