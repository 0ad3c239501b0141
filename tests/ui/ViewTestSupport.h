#pragma once

// The view window's fixture, shared by the tests of its rooms: the panel and view opened, the
// view active, and the ways a user looks at the picture (hovering, the wheel, the screen).

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <cstdint>
#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "tests/render/RendererProcess.h"
#include "ui/Image.h"
#include "ui/PictureActions.h"
#include "ui/PixelReadout.h"
#include "ui/ZoomArea.h"

namespace kestrune::testing {

// The bytes of a file, through the tests' one reader; empty where it cannot be read.
inline QByteArray Contents(const QString& fileName) {
  return QByteArray::fromStdString(ReadBytes(QFile::encodeName(fileName).toStdString()));
}

// Calls `open`, which shows Qt's own file dialog and waits for it; `work` is given the dialog
// once it is up, and whatever it leaves open is cancelled. Returns whether the dialog came up.
inline bool WorkFileDialog(const std::function<void(QFileDialog&)>& work,
                           const std::function<void()>& open) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || seen) return;
    seen = true;
    work(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start(50);
  open();
  return seen;
}

// Calls `work` with the popup menu as soon as one is up, asking every few milliseconds while the
// menu's own event loop or the test's wait lets events run; `work` closes it. For a menu that a
// key press opens: made before the press, it waits for the menu rather than for a time.
class TMenuWatch {
 public:
  explicit TMenuWatch(std::function<void(QMenu&)> work) : work_(std::move(work)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      poll_.stop();
      work_(*menu);
    });
    poll_.start(10);
  }

 private:
  std::function<void(QMenu&)> work_;
  QTimer poll_;
};

class TViewTest : public TPanelTest {
  Q_OBJECT

 protected:
  QScrollArea& ScrollBox() { return *View().findChild<QScrollArea*>("ScrollBox"); }
  QWidget& Viewport() { return *ScrollBox().viewport(); }
  QImage Shown() { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Key presses reach the shortcuts of the active window only.
  void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }

  // The view resized, and shown at its new size: the window system has given it the size and its
  // scroll area has shown a scroll bar exactly where the panel is larger than the client area.
  void ResizeView(QSize size) {
    View().resize(size);
    const QSize given = size.expandedTo(View().minimumSize()).boundedTo(View().maximumSize());
    QTRY_COMPARE(View().size(), given);
    QTRY_VERIFY(ScrollBarsFitPanel());
  }

  bool ScrollBarsFitPanel() {
    const QSize panel = View().Panel().size();
    const QSize client = Viewport().size();
    return ScrollBox().horizontalScrollBar()->isVisible() == (panel.width() > client.width()) &&
           ScrollBox().verticalScrollBar()->isVisible() == (panel.height() > client.height());
  }

  // The mouse moved to a point of the image, delivered even where it already is.
  void Hover(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, View().Image().mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&View().Image(), &move);
  }

  void Start() {
    QTest::mouseClick(Button(*panel_, "Start_Button"), Qt::LeftButton);
    QTest::qWait(0);
  }

  // Start clicked again while the run it started draws: the view is left with a picture of two
  // runs.
  void StartWhileDrawing() {
    bool innerClicked = false;
    QTimer::singleShot(0, this, [&] {
      Start();
      innerClicked = true;
    });
    Start();
    QVERIFY(innerClicked);
  }

  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, Viewport().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // A wheel event that is not the system's goes to its receiver alone: here the client area,
    // where the system's would arrive from the picture.
    QApplication::sendEvent(&Viewport(), &wheel);
  }

  // The raster pixel shown at a point of the viewport.
  QPoint PixelAt(QPoint inViewport) {
    return View().ZoomArea().PixelAt(View().Image().mapFrom(&Viewport(), inViewport));
  }

  // Every raster pixel in view is shown as a block of its colour: the screen at each point of
  // the viewport has the colour of the raster pixel there.
  QString BlocksDiffer() {
    const QImage shown = Shown();
    const QImage& raster = View().Image().Raster();
    const QPoint origin = Viewport().mapTo(&View(), QPoint(0, 0));
    const QRect image(View().Image().mapTo(&Viewport(), QPoint(0, 0)), View().Image().size());
    const QRect panel(View().Panel().mapTo(&Viewport(), QPoint(0, 0)), View().Panel().size());
    const QRect seen = image & panel & Viewport().rect();
    for (int y = seen.top(); y <= seen.bottom(); ++y)
      for (int x = seen.left(); x <= seen.right(); ++x) {
        const QPoint pixel = PixelAt({x, y});
        if (!raster.rect().contains(pixel)) continue;
        if (shown.pixel(origin + QPoint(x, y)) != raster.pixel(pixel))
          return QStringLiteral("at %1,%2 of the client area, pixel %3,%4")
              .arg(x)
              .arg(y)
              .arg(pixel.x())
              .arg(pixel.y());
      }
    return {};
  }

  // The mouse moved to a point of the image given in fractions of its pixels, as on a scaled
  // screen, where a screen pixel is a fraction of one.
  void Hover(QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, View().Image().mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&View().Image(), &move);
  }

  // The view as it paints itself, in the screen's own pixels.
  QImage Painted() { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The view as the window system shows it.
  QImage Screen() {
    return View()
        .screen()
        ->grabWindow(View().winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Gives every raster pixel a colour of its own, so that the screen tells which pixel it shows.
  void PaintPattern() {
    for (int y = 0; y < View().Height(); ++y) {
      std::uint8_t* row = View().ScanLine(y);
      for (int x = 0; x < View().Width(); ++x) {
        row[3 * x] = static_cast<std::uint8_t>(x / 256 | (y / 256) << 4);
        row[3 * x + 1] = static_cast<std::uint8_t>(y % 256);
        row[3 * x + 2] = static_cast<std::uint8_t>(x % 256);
      }
    }
    View().Image().Written(View().Image().Raster().rect());
    View().Image().RepaintWritten();
  }

  static QPoint PatternPixel(QRgb colour) {
    return QPoint(qRed(colour) + 256 * (qBlue(colour) & 15),
                  qGreen(colour) + 256 * (qBlue(colour) >> 4));
  }

  // The screen pixel `screen` of the window as a point of the image, as the mouse reports it.
  QPointF ImagePointOf(QPoint screen) {
    return QPointF(screen) / View().devicePixelRatioF() -
           QPointF(View().Image().mapTo(&View(), QPoint(0, 0)));
  }

  // The screen pixels of the middle of the client area.
  QRect MiddleOfClientArea(int size) {
    const double ratio = View().devicePixelRatioF();
    const QRect client(Viewport().mapTo(&View(), QPoint(0, 0)), Viewport().size());
    const QPoint middle = (QPointF(client.center()) * ratio).toPoint();
    return QRect(middle - QPoint(size / 2, size / 2), QSize(size, size));
  }

  QStringList saveErrors_;
  std::unique_ptr<QTemporaryDir> folder_;

  // The panel and the view open, the view active, save failures kept rather than shown.
  void OpenView() {
    OpenPanel(TPanelReady::Exposed);
    View().Actions().SetSaveErrorReport([this](const QString& text) { saveErrors_.append(text); });
    saveErrors_.clear();
    Activate(View());
    folder_ = std::make_unique<QTemporaryDir>();
  }
};

}  // namespace kestrune::testing
