#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot/RunEntries.h"

namespace kestrune {

struct TRunTrace;

// The lines of a text from plot/RunWords.h, as the windows show them.
QStringList ShownLines(const std::vector<std::string>& lines);

// The run whose picture the view shows, explained pixel by pixel: which curve and segment wrote a
// pixel last, in which case of the line rasterizer, at which step and with which decision value,
// how many writes came before, and which pixels no line touched.
//
// It owns the trace of the picture shown: the drawing run records into it as it draws (Recording),
// and a run started while that one drew records into it too, as the next run. It holds the
// entries of the last run, and never writes the view's raster or the drawing state. It says when
// the run it explains changes, so that what shows the trace can follow.
class TRunExplanation final : public QObject {
  Q_OBJECT

 public:
  TRunExplanation();
  ~TRunExplanation() override;

  // A Start that came alone: the trace is emptied for the run about to draw.
  void Forget();
  // What the drawing runs record into, from Forget on.
  TRunTrace& Recording() { return *trace_; }
  // The runs that drew the picture have ended (or faulted); `entries` are the last one's.
  void SetRun(const TRunEntries& entries);

  // The entries of the run whose picture the view shows; empty where it is not one run's.
  const std::optional<TRunEntries>& Entries() const { return entries_; }
  // Whether the picture is not one run's: a Start came while a run was drawing.
  bool Mixed() const;

  // The replay shows the picture as it stood after the trace's first `writes` pixel writes;
  // none: the view shows the run's whole picture. The readout then speaks of those writes alone.
  void ShowUpTo(std::optional<std::size_t> writes) { shownWrites_ = writes; }

  // The writes the readout speaks of: those the replay shows, or all of them.
  std::size_t ShownWrites() const;

  // The trace of the picture shown; nullptr while a run draws, or before any has.
  const TRunTrace* Trace() const;

 signals:
  // SetRun or Forget: the trace there was is gone.
  void Changed();

 private:
  std::optional<TRunEntries> entries_;
  // Whether the runs recorded in the trace have ended.
  bool ended_ = false;
  // Kept from run to run, its memory with it: a fresh trace would cost the drawing run its pages.
  std::unique_ptr<TRunTrace> trace_;
  std::optional<std::size_t> shownWrites_;
};

}  // namespace kestrune
