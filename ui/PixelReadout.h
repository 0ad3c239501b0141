#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

class QLabel;
class QScrollArea;

namespace kestrune {

class TImage;
class TRasterImage;
class TRunExplanation;
struct TDrawState;

// The pixel readout: a label over a corner of the view's client area that tells the column, row
// and colour of the raster pixel under the mouse, and the point of the projection plane it stands
// for once a run has set its window mapping, and which curve, segment and step of the run wrote it.
//
// It owns the label's text and place, reads the raster and the image's size, and takes the words
// from the session (through TRunExplanation). It never writes any of them, and never moves or
// resizes anything but its label, so the client area the program reads keeps its size.
class TPixelReadout final : public QObject {
  Q_OBJECT

 public:
  TPixelReadout(QLabel& label, QScrollArea& scrollBox, TImage& image, const TRasterImage& raster,
                TRunExplanation& explanation);

  // What the readout says of a raster pixel (x its column, y its row); empty outside the picture.
  QString Text(QPoint pixel) const;
  // The readout as it stands, empty while hidden.
  QString Shown() const;

  // Shows the readout for the pixel at a point of the image, out of that pixel's way.
  void Show(QPointF imagePoint);
  void Hide();
  bool IsShown() const;

 private:
  QLabel& label_;
  QScrollArea& scrollBox_;
  TImage& image_;
  const TRasterImage& raster_;
  TRunExplanation& explanation_;
};

}  // namespace kestrune
