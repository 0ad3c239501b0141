// Exit in the middle of a run whose first family never ends (Fi1 = Fi2), as ControlPanelTest's
// exitDuringRun and AccessibilityTest's exitWithKeyboard start it. The process must end with status
// 0 inside the run, so "run returned" and "Exit returned" are never printed.
//
// With no argument Start and Exit are clicked with the mouse. With "space" or "return" they are
// pressed with that key, the focus taken to each button with Tab as a keyboard user would.

#include <QTimer>
#include <cstdio>
#include <functional>

#include "UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

// Presses Tab until the button has the focus; false when it never gets it.
bool TabTo(QPushButton* button) {
  for (int presses = 0; presses < 16 && QApplication::focusWidget() != button; ++presses)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  return QApplication::focusWidget() == button;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  const QString mode = application.arguments().value(1);
  if (!mode.isEmpty() && mode != "space" && mode != "return") {
    std::fprintf(stderr, "unknown way of pressing the buttons: %s\n", qPrintable(mode));
    return 2;
  }
  const Qt::Key key = mode == "space" ? Qt::Key_Space : Qt::Key_Return;

  TControl_Panel panel;
  panel.show();
  panel.activateWindow();
  if (!QTest::qWaitForWindowActive(&panel)) {
    std::fprintf(stderr, "the control panel never became active\n");
    return 2;
  }
  // Counts the run's steps: the run lets pending events run after each, and a timer of interval 0
  // fires once each time. The first step sets the run up; each later one draws a curve. (Paints
  // would not do: a curve drawn over itself again changes no pixel, and the view then paints
  // nothing.)
  int steps = 0;
  QTimer ticker;
  ticker.setInterval(0);

  // Either way of pressing, `atThePress` run just before the press itself (after Tab has reached
  // the button); returns only if the press does not end the process.
  const auto press = [&](const char* name, const std::function<void()>& atThePress) {
    QPushButton* button = Button(panel, name);
    if (!mode.isEmpty() && !TabTo(button)) {
      std::printf("no Tab reaches %s\n", name);
      std::fflush(stdout);
      return;
    }
    atThePress();
    if (mode.isEmpty())
      QTest::mouseClick(button, Qt::LeftButton);
    else
      QTest::keyClick(button, key);
  };

  // Exit is pressed inside the run once it has drawn three curves, however long they take.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (++steps < 4) return;
    ticker.stop();
    std::printf("curves drawn before Exit: %d\n", steps - 1);
    std::fflush(stdout);
    press("Exit_Button", [] {});
    std::printf("Exit returned\n");
  });

  QTimer::singleShot(0, &panel, [&] {
    TypeInto(Box(panel, "EditFi2"), "0");
    std::printf("run started\n");
    std::fflush(stdout);
    press("Start_Button", [&] { ticker.start(); });
    std::printf("run returned\n");
  });
  return application.exec() == 0 ? 3 : 4;
}
