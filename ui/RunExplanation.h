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
#include "plot/RunWords.h"
#include "session/Session.h"

namespace kestrune {

struct TDrawState;
class TPlotHost;
struct TRunTrace;

// The lines of a text from plot/RunWords.h, as the windows show them.
QStringList ShownLines(const std::vector<std::string>& lines);

// The run whose picture the view shows, explained pixel by pixel: which curve and segment wrote a
// pixel last, in which case of the line rasterizer, at which step and with which decision value,
// how many writes came before, and which pixels no line touched.
//
// It is the desktop's door to the session (session/Session.h), which owns the runs in progress,
// the trace of the picture shown and the entries of its run: a Start goes through it, and it says
// when the run it explains changes, so that what shows the trace can follow. It holds what only
// the desktop's windows ask for: how many writes the replay shows. It never writes the view's
// raster or the drawing state but through the session's runs.
class TRunExplanation final : public QObject {
  Q_OBJECT

 public:
  // The runs draw through `state` and ask `host` what the view does.
  TRunExplanation(TDrawState& state, TPlotHost& host);
  ~TRunExplanation() override;

  TSession& Session() { return session_; }
  const TSession& Session() const { return session_; }

  // Start: false, with nothing done, where the session starts no run. Started alone, the run
  // forgets the picture there was.
  bool Start(const TRunEntries& entries);
  // One curve of the run on top; once the last run in progress has ended, the picture is theirs.
  TStepAnswer Step();

  // The entries of the run whose picture the view shows; empty where it is not one run's.
  const std::optional<TRunEntries>& Entries() const { return session_.Entries(); }
  // Whether the picture is not one run's: a Start came while a run was drawing.
  bool Mixed() const { return session_.Mixed(); }

  // The replay shows the picture as it stood after the trace's first `writes` pixel writes;
  // none: the view shows the run's whole picture. The readout then speaks of those writes alone.
  void ShowUpTo(std::optional<std::size_t> writes) { shownWrites_ = writes; }

  // The writes the readout speaks of: those the replay shows, or all of them.
  std::size_t ShownWrites() const;

  // The trace of the picture shown; nullptr while a run draws, or before any has.
  const TRunTrace* Trace() const { return session_.Trace(); }

  // Whether the readout and the replay write numbers with all their digits (the shortest text
  // that reads back to the stored value) rather than six significant ones.
  bool AllDigits() const { return session_.AllDigits(); }
  void SetAllDigits(bool allDigits);
  TNumberStyle NumberStyle() const { return session_.NumberStyle(); }

 signals:
  // A Start that came alone, or the end of the last run in progress: the trace there was is gone.
  void Changed();
  // The numbers are to be written with all their digits, or with six.
  void DigitsChanged(bool allDigits);

 private:
  TSession session_;
  std::optional<std::size_t> shownWrites_;
};

}  // namespace kestrune
