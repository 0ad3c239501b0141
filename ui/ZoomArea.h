#pragma once

#include <QObject>
#include <QPointF>
#include <QSize>
#include <optional>

class QScrollArea;
class QWidget;

namespace kestrune {

class TImage;

// Zoom and scrolling of the view: the picture shown in whole steps, each raster pixel a block of
// screen pixels, inside the view's scroll area, and the mouse's place over it.
//
// It owns the zoom and the one rule for a step of it, which the keys, the wheel and the menu all
// use, and it sizes the panel and the image for the zoom from the sizes the drawing code gave them.
// It may scroll and resize them, but never touches the raster, the drawing state or the window's
// client area as the program reads it.
class TZoomArea final : public QObject {
  Q_OBJECT

 public:
  TZoomArea(QScrollArea& scrollBox, QWidget& panel, TImage& image);

  static constexpr int LargestZoom = 16;
  // Raster pixels are shown as blocks of Zoom() x Zoom() screen pixels, 1 to LargestZoom.
  int Zoom() const;
  // The zoom `steps` steps in (or out, below 0) from the present one. Steps go by whole screen
  // pixels.
  int ZoomedBy(int steps) const;
  // Sets the zoom, keeping the raster pixel at `anchor` (a point of the scroll area's viewport)
  // where it is, as far as the scroll bars allow.
  void ZoomTo(int zoom, QPointF anchor);
  // About the mouse when it is over the picture, else about the middle of the client area.
  void ZoomIn();
  void ZoomOut();
  void ActualPixels();

  // The sizes the drawing code gives the panel and the image, at actual pixels.
  void SetPanelSize(QSize size);
  void SetImageSize(QSize size);
  std::optional<QSize> PanelSize() const { return panelSize_; }
  std::optional<QSize> ImageSize() const { return imageSize_; }

  // Where the mouse is over the picture, in the image's own coordinates; empty while it is not.
  std::optional<QPointF> Mouse() const;
  // Where a menu opened from the keyboard goes, on the screen: at the mouse when it is over the
  // picture, else at the top left corner of the client area.
  QPoint MenuPlace() const;

 signals:
  // The mouse moved over the picture, or what is under it moved (a zoom); `imagePoint` is in the
  // image's coordinates.
  void MouseOverPicture(QPointF imagePoint);
  void MouseLeftPicture();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointF Anchor() const;
  void PlaceZoomed();

  QScrollArea& scrollBox_;
  QWidget& panel_;
  TImage& image_;
  std::optional<QSize> panelSize_;
  std::optional<QSize> imageSize_;
  // The mouse on the screen while it is over the picture.
  std::optional<QPointF> mouse_;
  // Wheel turns below one notch, kept until they add up to one.
  int wheelAngle_ = 0;
};

}  // namespace kestrune
