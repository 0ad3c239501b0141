#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <optional>

#include "ui/ViewDrag.h"

class QMouseEvent;
class QScrollArea;
class QWidget;

namespace kestrune {

class TImage;

// Zoom and scrolling of the view: the picture shown in whole steps, each raster pixel a block of
// screen pixels, inside the view's scroll area, and the mouse's place over it.
//
// It owns the zoom and everything that follows from it: the one rule for a step, which the keys,
// the wheel and the menu all use; the scale; both mappings between points of the image and
// raster pixels, which the image's painting, the readout and the replay all go through; the sizes
// of the panel and the image for the zoom, from the sizes the drawing code gave them; and the
// client area as the program reads it, the same at every zoom. It holds the drag of the picture
// (TViewDrag) and says what it came to: a turn to whoever turns the sphere, or a click. It may
// scroll and resize the panel and the image and ask the image to repaint, but never touches
// the raster or the drawing state.
class TZoomArea final : public QObject {
  Q_OBJECT

 public:
  TZoomArea(QScrollArea& scrollBox, QWidget& panel, TImage& image);

  // From 2 on, each raster pixel is shown as a block of Zoom() x Zoom() of the screen's own
  // pixels; at 1 ("Actual pixels") as a block of ActualPixelsBlock() x ActualPixelsBlock(), which
  // where that is the screen's ratio (1, or 2 with room for the picture) is one pixel of the
  // image as Qt scales it to the screen.
  //
  // On a scaled screen the image's corner may fall inside a screen pixel; the blocks then start
  // at the first whole screen pixel of the image, and every repaint, of the whole image or of a
  // part, puts each block on the same screen pixels.
  int Zoom() const { return zoom_; }
  // The screen's pixels of a side of a raster pixel's block at zoom 1: whole, not more than the
  // screen's ratio, and small enough for the panel to fit the screen.
  int ActualPixelsBlock() const;
  // The screen's pixels of a side of a raster pixel's block at the zoom.
  int Block() const;
  // Whether the image is painted and mapped as Qt scales it, a raster pixel one pixel of the
  // image: at zoom 1 where the block is the screen's ratio.
  bool ScaledByQt() const;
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

  // The image's pixels per raster pixel at the zoom.
  double Scale() const;
  // The image's size for a raster of `pixels`, room for the blocks included.
  QSize SizeFor(QSize pixels) const;
  // The raster pixel shown at a point of the image, such as the mouse's position: the one whose
  // block holds the screen pixel there. It may lie outside the raster.
  QPoint PixelAt(QPointF imagePoint) const;
  // The part of the image that shows these raster pixels.
  QRect AreaOf(const QRect& pixels) const;
  // A point of the raster, counted in pixels from its top left corner (pixel c, r covers c to
  // c + 1 and r to r + 1), as a point of the image: where its block is painted.
  QPointF PointOf(QPointF rasterPoint) const;
  // Zoomed, the screen pixel where the first block starts, for the image's corner at `corner`
  // among the window's screen pixels; and the raster pixels whose blocks touch the screen pixels
  // `screen`, counted as `corner` is.
  static QPoint FirstWholePixel(QPointF corner);
  QRect PixelsOnScreen(const QRect& screen, QPointF corner) const;
  // Of the raster pixels `raster`, those painted: all but, at actual pixels in blocks, the
  // image's last column and row, which the panel covers at its own size.
  QRect PixelsInSight(const QRect& raster) const;

  // The client area as the program sees it: the part of the window that shows its contents,
  // without the scroll bars, at actual pixels whatever the zoom.
  QSize ClientSize() const;

  // The sizes the drawing code gives the panel and the image, at actual pixels.
  void SetPanelSize(QSize size);
  void SetImageSize(QSize size);
  std::optional<QSize> PanelSize() const { return panelSize_; }
  std::optional<QSize> ImageSize() const { return imageSize_; }

  // The replay's step at raster pixel `pixel`: where its block is out of sight, it is scrolled to
  // the middle of the client area, unless the scroll bars were moved by hand (not by a zoom or by
  // this) since the step was last in sight. FollowFromHere forgets such a move.
  void FollowPixel(QPoint pixel);
  void FollowFromHere() { pannedByHand_ = false; }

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
  // The left button was clicked on the picture, at `imagePoint` in the image's coordinates: pressed
  // and let go with the pointer moved less than the platform's drag distance.
  void PictureClicked(QPointF imagePoint);
  // A drag over the picture that turns the sphere has gone `offset` logical pixels from where the
  // button went down (right and down count positive); and it has ended.
  void TurnDragged(QPoint offset);
  void TurnDragEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointF Anchor() const;
  void PlaceZoomed();
  // Where the image's corner falls among the window's screen pixels.
  QPointF ScreenCorner() const;

  QScrollArea& scrollBox_;
  QWidget& panel_;
  TImage& image_;
  int zoom_ = 1;
  std::optional<QSize> panelSize_;
  std::optional<QSize> imageSize_;
  // The mouse on the screen while it is over the picture.
  std::optional<QPointF> mouse_;
  // What a drag with the left button over the image does.
  TViewDrag drag_;
  // Wheel turns below one notch, kept until they add up to one.
  int wheelAngle_ = 0;
  // Above 0 while the zoom or the replay's step moves the scroll bars: what moves them otherwise
  // is the learner's hand.
  int placing_ = 0;
  bool pannedByHand_ = false;
};

}  // namespace kestrune
