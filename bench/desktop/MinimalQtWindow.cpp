// The yardstick for Kestrune's start-up: the least a Qt Widgets program does to show a window.
// Built with StartupProbe.cpp, which reports when the window is on the screen and ends the
// process there.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.show();
  return application.exec();
}
