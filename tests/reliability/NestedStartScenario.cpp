// Start clicked again and again during a run whose first family never ends (Fi1 = Fi2). Each click
// lands in the event processing of the innermost run and would start one more run inside it, so
// without a bound the runs nest until the stack overflows and the program crashes. The program
// must stay up and still end through Exit, with status 0, from inside the innermost run.
//
//   NestedStartScenario [CLICKS]    default 5000 clicks on Start before Exit

#include <QTimer>
#include <cstdio>
#include <functional>

#include "tests/ui/UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  bool countRead = true;
  const int clicks = argc > 1 ? QString(argv[1]).toInt(&countRead) : 5000;
  if (!countRead || clicks < 1) {
    std::fprintf(stderr, "usage: NestedStartScenario [CLICKS]\n");
    return 2;
  }

  TControl_Panel panel;
  panel.show();
  int clicked = 0;

  // Each click first asks for the next one, which then comes from the event processing of the run
  // that this click starts. (A repeating timer would not do: Qt does not fire a timer again while
  // its own timeout is still running.)
  std::function<void()> clickStart = [&] {
    if (clicked == clicks) {
      std::printf("Start clicked %d times, now Exit\n", clicked);
      std::fflush(stdout);
      QTest::mouseClick(Button(panel, "Exit_Button"), Qt::LeftButton);
      std::printf("Exit returned\n");
      return;
    }
    ++clicked;
    if (clicked % 500 == 0) {
      std::printf("%d clicks\n", clicked);
      std::fflush(stdout);
    }
    QTimer::singleShot(0, &panel, clickStart);
    QTest::mouseClick(Button(panel, "Start_Button"), Qt::LeftButton);
  };

  QTimer::singleShot(0, &panel, [&] {
    TypeInto(Box(panel, "EditFi2"), "0");
    clickStart();
  });
  // Only Exit may end the process: it never returns here.
  application.exec();
  std::printf("the event loop ended without Exit\n");
  return 3;
}
