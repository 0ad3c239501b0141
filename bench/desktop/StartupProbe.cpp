// Linked into benchmark builds of a program (never into the program itself): once the program's
// top-level windows are all shown, painted and taken by the window system, it writes "shown" to
// standard output and ends the process at once. The program's own code stays as it is; the probe
// hooks into the application object while that is created.
//
// KESTRUNE_PROBE_WINDOWS is the number of windows the program shows at start-up.

#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

#ifndef KESTRUNE_PROBE_WINDOWS
#error "KESTRUNE_PROBE_WINDOWS must give the number of windows the program shows"
#endif

namespace {

class TShownProbe final : public QObject {
 public:
  using QObject::QObject;

 protected:
  // A window paints the region it is exposed in while the expose event is handled, so the check
  // waits until that event is done. A window whose children cover it paints only them.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && object->isWidgetType())
      painted_.insert(static_cast<QWidget*>(object)->window());
    if (event->type() == QEvent::Expose || event->type() == QEvent::Paint)
      QMetaObject::invokeMethod(this, &TShownProbe::Check, Qt::QueuedConnection);
    return false;
  }

 private:
  void Check() {
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || window->windowType() != Qt::Window) continue;
      if (!window->windowHandle() || !window->windowHandle()->isExposed()) return;
      if (!painted_.contains(window)) return;
      ++shown;
    }
    if (shown < KESTRUNE_PROBE_WINDOWS) return;
    // Reading a pixel back waits until the window system has handled everything sent before.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->windowType() == Qt::Window)
        window->screen()->grabWindow(window->winId(), 0, 0, 1, 1);
    static const char Shown[] = "shown\n";
    if (write(STDOUT_FILENO, Shown, sizeof Shown - 1) < 0) _exit(1);
    _exit(0);
  }

  QSet<QWidget*> painted_;
};

void InstallShownProbe() {
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new TShownProbe(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallShownProbe)
