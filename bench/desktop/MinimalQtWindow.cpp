// The yardstick for Kestrune's start-up: the least a Qt Widgets program does to show a window.
// Built with StartupProbe.cpp, which reports when the window is on the screen and ends the
// process there.
//
// With --with-text the window shows one line of text, so that Qt starts its font system as every
// program with text does; that tells how much of Kestrune's start-up goes to it.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
  const bool withText = argc > 1 && std::strcmp(argv[1], "--with-text") == 0;
  QApplication application(argc, argv);
  const std::unique_ptr<QWidget> window =
      withText ? std::make_unique<QLabel>(QStringLiteral("Control Panel"))
               : std::make_unique<QWidget>();
  window->show();
  return application.exec();
}
