// Exit in the middle of a run whose first family never ends (Fi1 = Fi2), as ControlPanelTest's
// exitDuringRun and AccessibilityTest's exitWithKeyboard start it. The process must end with status
// 0 inside the run, so "run returned" and "Exit returned" are never printed.
//
// With no argument Start and Exit are clicked with the mouse. With "space" or "return" they are
// pressed with that key, the focus taken to each button with Tab as a keyboard user would.

#include <QTimer>
#include <cstdio>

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
  // Counts the curves drawn: the run lets pending events run after each curve, and a timer of
  // interval 0 fires once each time. (Paints would not do: a curve drawn over itself again changes
  // no pixel, and the view then paints nothing.)
  int curves = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&curves] { ++curves; });

  // Either way of pressing; returns only if the press does not end the process.
  const auto press = [&](const char* name) {
    QPushButton* button = Button(panel, name);
    if (mode.isEmpty()) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
    if (!TabTo(button)) {
      std::printf("no Tab reaches %s\n", name);
      std::fflush(stdout);
      return;
    }
    QTest::keyClick(button, key);
  };

  QTimer::singleShot(0, &panel, [&] {
    TypeInto(Box(panel, "EditFi2"), "0");
    std::printf("run started\n");
    std::fflush(stdout);
    ticker.start();
    press("Start_Button");
    std::printf("run returned\n");
  });
  QTimer::singleShot(500, &panel, [&] {
    std::printf("curves drawn before Exit: %d\n", curves);
    std::fflush(stdout);
    press("Exit_Button");
    std::printf("Exit returned\n");
  });
  return application.exec() == 0 ? 3 : 4;
}
