// Exit in the middle of a run whose first family never ends (Fi1 = Fi2), as ControlPanelTest's
// exitDuringRun starts it. The process must end with status 0 inside the run, so "run returned"
// and "Exit returned" are never printed.

#include <QTimer>
#include <cstdio>

#include "UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

// Counts the curves shown: each curve ends with a repaint of the image.
class TPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  TControl_Panel panel;
  panel.show();
  TPaintCounter counter;
  panel.Draw3D().Image().installEventFilter(&counter);

  QTimer::singleShot(0, &panel, [&] {
    TypeInto(Box(panel, "EditFi2"), "0");
    std::printf("run started\n");
    std::fflush(stdout);
    QTest::mouseClick(Button(panel, "Start_Button"), Qt::LeftButton);
    std::printf("run returned\n");
  });
  QTimer::singleShot(500, &panel, [&] {
    std::printf("curves drawn before Exit: %d\n", counter.paints);
    std::fflush(stdout);
    QTest::mouseClick(Button(panel, "Exit_Button"), Qt::LeftButton);
    std::printf("Exit returned\n");
  });
  return application.exec() == 0 ? 3 : 4;
}
