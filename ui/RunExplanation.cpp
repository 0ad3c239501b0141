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

TRunExplanation::TRunExplanation() : trace_(std::make_unique<TRunTrace>()) {}

TRunExplanation::~TRunExplanation() = default;

// Whatever was worked out for the picture before is of another picture now.
void TRunExplanation::Forget() {
  entries_.reset();
  ended_ = false;
  shownWrites_.reset();
  trace_->Clear();
  emit Changed();
}

// A picture of several runs cannot be drawn again from one run's entries.
void TRunExplanation::SetRun(const TRunEntries& entries) {
  ended_ = true;
  shownWrites_.reset();
  if (Mixed())
    entries_.reset();
  else
    entries_ = entries;
  emit Changed();
}

bool TRunExplanation::Mixed() const { return ended_ && trace_->Runs.size() > 1; }

const TRunTrace* TRunExplanation::Trace() const { return ended_ ? trace_.get() : nullptr; }

std::size_t TRunExplanation::ShownWrites() const {
  return shownWrites_.value_or(trace_->Lines.Pixels.size());
}

}  // namespace kestrune
