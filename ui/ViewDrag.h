#pragma once

#include <QPoint>
#include <QPointF>
#include <functional>

class QMouseEvent;
class QScrollArea;

namespace kestrune {

// What a drag with the left button over the picture does: zoomed in it pans the picture as the
// scroll bars do; at actual pixels, or with Shift, it is a turn of the sphere, told by how far it
// has gone; a press and release within the platform's drag distance stay a click.
//
// It owns the drag under way and may move the scroll bars; what a turn or a click means is its
// owner's (the zoom area's signals), and it never touches the zoom, the raster or the drawing state.
class TViewDrag {
 public:
  struct TTold {
    // Whether a drag that goes beyond the drag distance turns rather than pans.
    std::function<bool()> TurnsWithoutShift;
    // A turn has begun; it has gone `offset` logical pixels from the press (right and down count
    // positive); it has ended.
    std::function<void()> TurnBegun;
    std::function<void(QPoint offset)> Turned;
    std::function<void()> TurnEnded;
  };

  TViewDrag(QScrollArea& scrollBox, TTold told);

  void Press(const QMouseEvent& press);
  void Move(const QMouseEvent& move);
  // Whether the release ended a click (not a drag), and whether it ended a turn.
  struct TReleased {
    bool Click = false;
    bool Turned = false;
  };
  TReleased Release(const QMouseEvent& release);

  bool Turning() const { return drag_ == TDrag::Turning; }

 private:
  enum class TDrag { None, Pressed, Turning, Panning };
  void DragTo(QPointF globalPosition);
  void End();

  QScrollArea& scrollBox_;
  TTold told_;
  // The drag under way, where it began on the screen, whether Shift was held then, the scroll bars'
  // values then and the offset last told.
  TDrag drag_ = TDrag::None;
  QPointF pressedAt_;
  bool pressedWithShift_ = false;
  QPoint scrolledAtPress_;
  QPoint offset_;
};

}  // namespace kestrune
