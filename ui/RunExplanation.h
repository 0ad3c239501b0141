#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>

#include "plot/RunEntries.h"

class QImage;

namespace kestrune {

struct TRunTrace;
struct TSegmentTrace;

// "green curve 12 of 51, psi = 0.2512, segment 7 of 50": curves and segments counted from 1.
QString SegmentName(const TRunTrace& trace, const TSegmentTrace& segment);
// A number of the run as the explanations write it: six digits, with a point in any locale.
QString ExplanationNumber(double value);

// The window mapping of a run, as SetWindow left it: column = ScaleX u + OffsetX and
// row = OffsetY - ScaleY v, before they are rounded.
struct TWindowMapping {
  double ScaleX = 0, OffsetX = 0, ScaleY = 0, OffsetY = 0;
};

// The run whose picture the view shows, explained pixel by pixel: which curve and segment wrote a
// pixel last, in which case of the line rasterizer, at which step and with which decision value,
// how many writes came before, and which pixels no line touched.
//
// It owns the entries of the last run and, worked out when first asked, that run's trace: the
// same run performed again, recorded, into a raster of its own. It reads the view's raster to
// check that the trace is that of the picture shown, and never writes it or the drawing state.
// It says when the run it explains changes, so that what shows the trace can follow.
class TRunExplanation final : public QObject {
  Q_OBJECT

 public:
  explicit TRunExplanation(const QImage& raster);
  ~TRunExplanation() override;

  // A run ended (or faulted) that drew the picture on its own.
  void SetRun(const TRunEntries& entries);
  // The picture is not one run's: a Start came while a run was drawing.
  void SetMixed();
  // A run is drawing, or none has drawn yet.
  void Forget();

  // The entries of the run whose picture the view shows; empty where it is not one run's.
  const std::optional<TRunEntries>& Entries() const { return entries_; }
  // Whether the picture is not one run's.
  bool Mixed() const { return mixed_; }

  // The replay shows the picture as it stood after the trace's first `writes` pixel writes;
  // none: the view shows the run's whole picture. Explain then speaks of those writes alone.
  void ShowUpTo(std::optional<std::size_t> writes) { shownWrites_ = writes; }

  // Lines that explain the pixel (x its column, y its row); none where there is nothing to say.
  QStringList Explain(QPoint pixel);

  // The trace of the picture shown, worked out now if it is not yet; nullptr where the picture is
  // not one run's or no run has drawn it.
  const TRunTrace* Trace();
  // The window mapping of the traced run, once Trace() has a trace whose run set one.
  const std::optional<TWindowMapping>& Mapping() const { return mapping_; }

 signals:
  // SetRun, SetMixed or Forget: the trace there was is gone.
  void Changed();

 private:
  void Reset(std::optional<TRunEntries> entries, bool mixed);

  const QImage& raster_;
  std::optional<TRunEntries> entries_;
  bool mixed_ = false;
  std::unique_ptr<TRunTrace> trace_;
  std::optional<TWindowMapping> mapping_;
  std::optional<std::size_t> shownWrites_;
};

}  // namespace kestrune
