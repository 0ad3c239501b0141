#pragma once

#include <QPushButton>

namespace kestrune {

// The control panel's push button.
//
// Qt lets Enter and Return press only a dialog's default button; here they press the button that
// has the focus, as Space does, so that Start and Exit work from the keyboard the way most desktop
// programs' buttons do. The mouse works as for any push button.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kestrune
