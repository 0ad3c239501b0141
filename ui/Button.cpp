#include "ui/Button.h"

#include <QKeyEvent>

namespace kestrune {

TButton::TButton(QWidget* parent) : QPushButton(parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QPushButton::keyPressEvent(event);
    return;
  }
  // A key held down presses once, as Space does: Start pressed again and again from within its own
  // run would nest one run inside the other.
  if (!event->isAutoRepeat()) click();
  event->accept();
}

}  // namespace kestrune
