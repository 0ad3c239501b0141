#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "plot/PanelWords.h"

class QAbstractButton;
class QWidget;

namespace kestrune {

class TEdit;

// The turn keys: Alt + Right and Alt + Left step the horizontal angle, Alt + Up and Alt + Down the
// vertical one, in the control panel and in the view alike, and each turn then presses Start as a
// click would.
//
// It owns the four actions and the step of a turn, read from the setting "view/turnStep" once,
// when the keys are made (the session's rule gives 5 degrees where it is missing, not a number,
// or 0 or below). It writes only the text of the angle's box and presses Start; it never
// reads the other boxes or runs the plot itself. Whether a turn may happen now, and how a turn
// that cannot happen is reported, are the control panel's to say.
class TTurnKeys final : public QObject {
  Q_OBJECT

 public:
  struct TPanelParts {
    TEdit& alfa;
    TEdit& beta;
    QAbstractButton& start;
    // False while the panel takes no input, e.g. while a report is up.
    std::function<bool()> takesInput;
    // Says why an angle cannot be turned.
    std::function<void(const QString&)> report;
  };

  // Adds the keys to both windows; the panel owns them.
  TTurnKeys(QWidget& panel, QWidget& view, TPanelParts parts);

  // Turns the angle by one step, as text a user could have typed, and presses Start as a click
  // would. A box whose angle cannot be turned says why.
  void Turn(TTurn turn);

 private:
  TEdit& Box(TTurn turn) const;

  TPanelParts parts_;
  std::string step_;
};

}  // namespace kestrune
