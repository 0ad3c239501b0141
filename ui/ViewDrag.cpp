#include "ui/ViewDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

namespace kestrune {

TViewDrag::TViewDrag(QScrollArea& scrollBox, TTold told)
    : scrollBox_(scrollBox), told_(std::move(told)) {}

void TViewDrag::Press(const QMouseEvent& press) {
  if (press.button() != Qt::LeftButton) return;
  End();
  drag_ = TDrag::Pressed;
  pressedAt_ = press.globalPosition();
  pressedWithShift_ = press.modifiers().testFlag(Qt::ShiftModifier);
  scrolledAtPress_ = {scrollBox_.horizontalScrollBar()->value(),
                      scrollBox_.verticalScrollBar()->value()};
  offset_ = {};
}

// Offsets are counted on the screen, in logical pixels, from where the button went down: a pan
// moves the image under the pointer, and a turn of so many pixels must not depend on the zoom.
void TViewDrag::Move(const QMouseEvent& move) {
  if (drag_ == TDrag::None) return;
  // A release the image never saw, as when a report came up in the middle of the drag.
  if (!move.buttons().testFlag(Qt::LeftButton)) {
    End();
    return;
  }
  DragTo(move.globalPosition());
}

void TViewDrag::DragTo(QPointF globalPosition) {
  const QPoint offset = (globalPosition - pressedAt_).toPoint();
  if (drag_ == TDrag::Pressed) {
    if (offset.manhattanLength() < QApplication::startDragDistance()) return;
    drag_ = told_.TurnsWithoutShift() || pressedWithShift_ ? TDrag::Turning : TDrag::Panning;
    if (drag_ == TDrag::Turning) told_.TurnBegun();
  }
  if (offset == offset_) return;
  offset_ = offset;
  if (drag_ == TDrag::Panning) {
    scrollBox_.horizontalScrollBar()->setValue(scrolledAtPress_.x() - offset.x());
    scrollBox_.verticalScrollBar()->setValue(scrolledAtPress_.y() - offset.y());
  } else {
    told_.Turned(offset);
  }
}

TViewDrag::TReleased TViewDrag::Release(const QMouseEvent& release) {
  if (release.button() != Qt::LeftButton) return {};
  const TReleased released{drag_ == TDrag::Pressed, drag_ == TDrag::Turning};
  if (drag_ == TDrag::Turning || drag_ == TDrag::Panning) DragTo(release.globalPosition());
  End();
  return released;
}

void TViewDrag::End() {
  const bool turning = drag_ == TDrag::Turning;
  drag_ = TDrag::None;
  if (turning) told_.TurnEnded();
}

}  // namespace kestrune
