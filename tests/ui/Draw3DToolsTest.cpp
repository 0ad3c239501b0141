// The view as a tool for looking at the picture: zoom, the pixel readout, saving and copying. None
// of it may change the raster, the drawing state or the client area SetY2 reads.

#include <sys/resource.h>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "engine/ArithmeticFault.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

QByteArray Contents(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file kestrune-render writes for the default entries; empty where it is not built.
QByteArray RendererFile(const QString& fileName) {
#ifdef KESTRUNE_RENDER
  QProcess render;
  render.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  render.start(KESTRUNE_RENDER, {"-o", fileName});
  if (!render.waitForFinished(60000) || render.exitCode() != 0) return {};
  return Contents(fileName);
#else
  static_cast<void>(fileName);
  return {};
#endif
}

}  // namespace

class Draw3DToolsTest : public TPanelTest {
  Q_OBJECT

 private:
  QScrollArea& ScrollBox() { return *View().findChild<QScrollArea*>("ScrollBox"); }
  QWidget& Viewport() { return *ScrollBox().viewport(); }
  QImage Shown() { return View().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Key presses reach the shortcuts of the active window only.
  void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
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

  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, Viewport().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // A wheel event that is not the system's goes to its receiver alone: here the client area,
    // where the system's would arrive from the picture.
    QApplication::sendEvent(&Viewport(), &wheel);
  }

  // The raster pixel shown at a point of the viewport.
  QPoint PixelAt(QPoint inViewport) {
    return View().Image().PixelAt(View().Image().mapFrom(&Viewport(), inViewport));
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

 private slots:
  void init() {
    OpenPanel(TPanelReady::Exposed);
    View().SetSaveErrorReport([this](const QString& text) { saveErrors_.append(text); });
    saveErrors_.clear();
    Activate(View());
    folder_ = std::make_unique<QTemporaryDir>();
  }

  void cleanup() { ClosePanel(); }

  void zoomKeepsClientAreaAndRaster_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("start-up size") << QSize(500, 500);
    QTest::newRow("smaller, with scroll bars") << QSize(300, 200);
    QTest::newRow("narrow") << QSize(300, 520);
    QTest::newRow("larger") << QSize(700, 650);
  }

  // Zoomed, scroll bars come and go, but the client area SetY2 reads is the one at actual
  // pixels, the raster is untouched, and actual pixels give back the same screen.
  void zoomKeepsClientAreaAndRaster() {
    QFETCH(QSize, window);
    Start();
    View().resize(window);
    QTest::qWait(50);
    const QSize client(View().ClientWidth(), View().ClientHeight());
    const QImage raster = RasterOf(View());
    const QImage before = Shown();
    for (int step = 2; step <= TDraw3D::LargestZoom + 2; ++step) {
      View().ZoomInAction().trigger();
      QCOMPARE(View().Zoom(), std::min(step, TDraw3D::LargestZoom));
      QCOMPARE(QSize(View().ClientWidth(), View().ClientHeight()), client);
    }
    QTRY_VERIFY(ScrollBox().horizontalScrollBar()->isVisible());
    QCOMPARE(View().Width(), 500);
    QCOMPARE(View().Height(), 500);
    QCOMPARE(RasterOf(View()), raster);
    View().ActualPixelsAction().trigger();
    QCOMPARE(View().Zoom(), 1);
    QCOMPARE(View().Panel().size(), QSize(500, 500));
    QCOMPARE(View().Image().geometry(), QRect(1, 1, 500, 500));
    QCOMPARE(QSize(View().ClientWidth(), View().ClientHeight()), client);
    ScrollBox().horizontalScrollBar()->setValue(0);
    ScrollBox().verticalScrollBar()->setValue(0);
    QCOMPARE(Shown(), before);
  }

  // SetY2 run while zoomed computes Y2 from the client area at actual pixels.
  void setY2WhileZoomed() {
    View().ZoomTo(6, Viewport().rect().center());
    Activate(*panel_);
    TypeInto(Box(*panel_, "EditX2"), "7");
    Box(*panel_, "EditY1")->setFocus();
    QCOMPARE(Box(*panel_, "EditY2")->text(), QStringLiteral("7.00"));
  }

  void keysZoom_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("zoom");
    QTest::newRow("Ctrl+plus") << QKeyCombination(Qt::ControlModifier, Qt::Key_Plus) << 3;
    QTest::newRow("Ctrl+equals") << QKeyCombination(Qt::ControlModifier, Qt::Key_Equal) << 3;
    QTest::newRow("Ctrl+minus") << QKeyCombination(Qt::ControlModifier, Qt::Key_Minus) << 1;
    QTest::newRow("Ctrl+0") << QKeyCombination(Qt::ControlModifier, Qt::Key_0) << 1;
  }

  void keysZoom() {
    QFETCH(QKeyCombination, key);
    QFETCH(int, zoom);
    View().ZoomTo(2, Viewport().rect().center());
    QTest::keyClick(&View(), key.key(), key.keyboardModifiers());
    QCOMPARE(View().Zoom(), zoom);
  }

  // The wheel zooms about the mouse: the pixel under it stays under it, step after step, in and
  // out, until actual pixels, as long as the scroll bars do not stop at an end.
  void wheelKeepsPixelUnderMouse() {
    Start();
    const QPoint mouse(311, 187);
    const QPoint pixel = PixelAt(mouse);
    QCOMPARE(pixel, QPoint(310, 186));
    for (int notches : {1, 1, 1, 2, 5, -3, 4, -9, 2}) {
      const int expected = std::clamp(View().Zoom() + notches, 1, TDraw3D::LargestZoom);
      Wheel(mouse, notches);
      QCOMPARE(View().Zoom(), expected);
      QCOMPARE(PixelAt(mouse), pixel);
      const QString differ = BlocksDiffer();
      QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }
    // Without Ctrl the wheel scrolls and leaves the zoom.
    QWheelEvent plain(mouse, Viewport().mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Viewport(), &plain);
    QCOMPARE(View().Zoom(), 5);
  }

  // On a scaled screen (run with QT_SCALE_FACTOR) a zoom of N shows each raster pixel as N x N of
  // the screen's own pixels.
  void blocksInScreenPixels() {
    Start();
    const double ratio = View().devicePixelRatioF();
    const QImage& raster = View().Image().Raster();
    for (int zoom = 2; zoom <= 6; ++zoom) {
      View().ZoomTo(zoom, Viewport().rect().center());
      // A part of the middle of the view, from a point that falls on a whole screen pixel.
      const int from = 4 * static_cast<int>((250 * zoom / ratio - 50) / 4);
      const QImage shown = View()
                               .Image()
                               .grab(QRect(from, from, 100, 100))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const int first = static_cast<int>(std::lround(from * ratio));
      QCOMPARE(shown.size(), QSize(std::lround(100 * ratio), std::lround(100 * ratio)));
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QPoint pixel((first + x) / zoom, (first + y) / zoom);
          if (shown.pixel(x, y) != raster.pixel(pixel))
            QFAIL(qPrintable(QStringLiteral("zoom %1, ratio %2: screen pixel %3,%4 of the part is "
                                            "not raster pixel %5,%6")
                                 .arg(zoom)
                                 .arg(ratio)
                                 .arg(x)
                                 .arg(y)
                                 .arg(pixel.x())
                                 .arg(pixel.y())));
        }
    }
  }

  void pointerPixelOnScaledScreen_data() {
    QTest::addColumn<int>("zoom");
    QTest::newRow("actual pixels") << 1;
    QTest::newRow("zoom 2") << 2;
    QTest::newRow("zoom 3") << 3;
    QTest::newRow("zoom 11") << 11;
  }

  // The readout names the raster pixel shown at the mouse's screen pixel, on a scaled screen
  // too, at every screen pixel of a part of the view.
  void pointerPixelOnScaledScreen() {
    QFETCH(int, zoom);
    Start();
    View().ZoomTo(zoom, Viewport().rect().center());
    PaintPattern();
    const QImage screen = Painted();
    const QRect part = MiddleOfClientArea(24);
    QVERIFY2(screen.rect().contains(part),
             qPrintable(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())));
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) {
        Hover(ImagePointOf(QPoint(x, y)));
        const QPoint shown = PatternPixel(screen.pixel(x, y));
        const QString expected = QStringLiteral("column %1, row %2 ").arg(shown.x()).arg(shown.y());
        if (!View().Readout().startsWith(expected))
          QFAIL(
              qPrintable(QStringLiteral("screen pixel %1,%2 shows pixel %3,%4; the readout says %5")
                             .arg(x)
                             .arg(y)
                             .arg(shown.x())
                             .arg(shown.y())
                             .arg(View().Readout().section('\n', 0, 0))));
      }
  }

  // A step of the wheel keeps the raster pixel shown at the mouse's screen pixel there.
  void wheelKeepsPixelOnScaledScreen() {
    Start();
    PaintPattern();
    const QPoint viewportAt = Viewport().mapTo(&View(), QPoint(0, 0));
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(7, 3), QPoint(-5, 9)}) {
      View().ActualPixels();
      const QPoint screenPixel = MiddleOfClientArea(0).topLeft() + at;
      const QPoint before = PatternPixel(Painted().pixel(screenPixel));
      for (int notch = 0; notch < 4; ++notch) {
        const QPointF mouse =
            QPointF(screenPixel) / View().devicePixelRatioF() - QPointF(viewportAt);
        QWheelEvent wheel(mouse, Viewport().mapToGlobal(mouse), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Viewport(), &wheel);
        QCOMPARE(PatternPixel(Painted().pixel(screenPixel)), before);
      }
    }
  }

  // Repainting a part of the view, as when the readout goes away, paints exactly what a repaint
  // of all of it paints, wherever the part's corner falls among the screen's pixels.
  void partRepaintsAsWhole_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::newRow("zoom 2") << 2 << QPoint(101, 77);
    QTest::newRow("zoom 2, scrolled by one") << 2 << QPoint(102, 78);
    QTest::newRow("zoom 3") << 3 << QPoint(333, 201);
    QTest::newRow("zoom 5") << 5 << QPoint(1001, 999);
  }

  void partRepaintsAsWhole() {
    QFETCH(int, zoom);
    QFETCH(QPoint, scroll);
    Start();
    View().ZoomTo(zoom, Viewport().rect().center());
    ScrollBox().horizontalScrollBar()->setValue(scroll.x());
    ScrollBox().verticalScrollBar()->setValue(scroll.y());
    View().repaint();
    const QImage whole = Screen();
    TImage& image = View().Image();
    const QPoint corner = image.mapFrom(&Viewport(), QPoint(0, 0));
    for (const QRect part : {QRect(3, 5, 40, 11), QRect(0, 480, 300, 19), QRect(17, 1, 1, 300)}) {
      image.repaint(part.translated(corner));
      QCOMPARE(Screen(), whole);
    }
    // The readout's strip, shown and gone again.
    Hover(QPointF(corner) + QPointF(250.3, 40.7));
    QVERIFY(!View().Readout().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&image, &leave);
    QTest::qWait(20);
    QCOMPARE(Screen(), whole);
  }

  // A run while zoomed draws into the same raster, the picture of actual pixels, and shows it
  // in blocks.
  void runWhileZoomed() {
    View().ZoomTo(5, Viewport().rect().center());
    Start();
    const QString differ = ComparePictures(RasterOf(View()), RenderedPicture(TEntries()),
                                           "runWhileZoomed", TEntries());
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    const QString blocks = BlocksDiffer();
    QVERIFY2(blocks.isEmpty(), qPrintable(blocks));
  }

  void readout_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QString>("plane");
    // The window -3.5..3.5 in both directions on 500 x 500 pixels: a pixel is 7/500 = 0.014 wide,
    // column c stands for x = -3.5 + 0.014 c and row r for y = 3.5 - 0.014 r, each taking the
    // points within 0.007 of it, the ends only where c or r is even.
    QTest::newRow("top left corner")
        << QPoint(0, 0) << "x = -3.500 in [-3.507, -3.493]   y = 3.500 in [3.493, 3.507]";
    QTest::newRow("centre") << QPoint(250, 250)
                            << "x = 0.000 in [-0.007, 0.007]   y = 0.000 in [-0.007, 0.007]";
    QTest::newRow("odd column and row")
        << QPoint(251, 249) << "x = 0.014 in (0.007, 0.021)   y = 0.014 in (0.007, 0.021)";
    QTest::newRow("bottom right in view")
        << QPoint(498, 498) << "x = 3.472 in [3.465, 3.479]   y = -3.472 in [-3.479, -3.465]";
    QTest::newRow("on the first red curve") << QPoint(-1, -1) << QString();
  }

  // Column, row and colour, then the point of the plane the pixel stands for, and the range of
  // points that land on it.
  void readout() {
    QFETCH(QPoint, pixel);
    QFETCH(QString, plane);
    Start();
    const QImage& raster = View().Image().Raster();
    if (pixel.x() < 0) {
      // Fi = 0: between the curve's points at psi = -1.57 + 10 * 0.0628 and the next one, where no
      // green curve crosses, a pixel of the chord between them.
      const TDrawState& state = View().State();
      const auto planePixel = [&](double psi) {
        const auto [u, v] = state.Project({0, 3 * std::cos(psi), 3 * std::sin(psi)});
        return QPoint(state.ScreenX(u), state.ScreenY(v));
      };
      const QPoint middle = (planePixel(-1.57 + 10 * 0.0628) + planePixel(-1.57 + 11 * 0.0628)) / 2;
      for (const QPoint near :
           {QPoint(0, 0), QPoint(0, 1), QPoint(0, -1), QPoint(1, 0), QPoint(-1, 0)})
        if (raster.pixel(middle + near) == qRgb(200, 0, 0)) pixel = middle + near;
      QVERIFY2(pixel.x() >= 0, "no red pixel by the first curve");
    }
    const QColor colour = raster.pixelColor(pixel);
    Hover(pixel);
    const QStringList lines = View().Readout().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("column %1, row %2   red %3, green %4, blue %5")
                           .arg(pixel.x())
                           .arg(pixel.y())
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue()));
    if (!plane.isEmpty()) QCOMPARE(lines[1], plane);
    // The readout floats over the client area, which keeps its size.
    QCOMPARE(View().ClientWidth(), 500);
    QCOMPARE(View().ClientHeight(), 500);
    Hover(QPoint(250, 250));
    QVERIFY(View().Readout().startsWith("column 250, row 250"));
  }

  // Neighbouring pixels never read the same plane point, however narrow the window: here a
  // pixel is a thousandth wide.
  void readoutTellsNeighboursApart() {
    TypeInto(Box(*panel_, "EditX1"), "1000");
    TypeInto(Box(*panel_, "EditX2"), "1000.5");
    Start();
    QStringList seen;
    for (int column = 100; column <= 104; ++column) {
      Hover(QPoint(column, 10));
      seen.append(View().Readout().section('\n', 1).section("   ", 0, 0));
    }
    QCOMPARE(seen, QStringList({"x = 1000.1000 in [1000.0995, 1000.1005]",
                                "x = 1000.1010 in (1000.1005, 1000.1015)",
                                "x = 1000.1020 in [1000.1015, 1000.1025]",
                                "x = 1000.1030 in (1000.1025, 1000.1035)",
                                "x = 1000.1040 in [1000.1035, 1000.1045]"}));
  }

  // In a window too short for the readout beside the pixel, it gets out of the way or smaller,
  // and never covers the pixel it describes.
  void readoutNeverHidesItsPixel_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("fits");
    QTest::newRow("short") << QSize(500, 40) << 1 << true;
    QTest::newRow("very short") << QSize(500, 24) << 1 << true;
    QTest::newRow("short, zoomed") << QSize(500, 40) << 4 << true;
    QTest::newRow("full size") << QSize(500, 500) << 1 << true;
    // Too narrow for even the first line: not shown at all.
    QTest::newRow("short and narrow") << QSize(120, 30) << 1 << false;
  }

  void readoutNeverHidesItsPixel() {
    QFETCH(QSize, window);
    QFETCH(int, zoom);
    QFETCH(bool, fits);
    Start();
    View().resize(window);
    QTest::qWait(50);
    View().ZoomTo(zoom, QPoint(0, 0));
    const QLabel& readout = *View().findChild<QLabel*>("Readout");
    int shown = 0;
    for (int y = 0; y < Viewport().height(); y += 3)
      for (int x = 0; x < Viewport().width(); x += 17) {
        const QPoint at = View().Image().mapFrom(&Viewport(), QPoint(x, y));
        Hover(at);
        if (!readout.isVisible()) continue;
        ++shown;
        const QRect area = View().Image().AreaOf(QRect(View().Image().PixelAt(at), QSize(1, 1)));
        const QRect pixel(View().Image().mapTo(&View(), area.topLeft()), area.size());
        QVERIFY2(!readout.geometry().intersects(pixel),
                 qPrintable(QStringLiteral("the readout covers the pixel at %1,%2").arg(x).arg(y)));
      }
    QCOMPARE(shown > 0, fits);
  }

  void readoutAtZoom() {
    Start();
    Wheel(QPoint(200, 300), 7);
    QCOMPARE(View().Zoom(), 8);
    Hover(View().Image().mapFrom(&Viewport(), QPoint(200, 300)));
    QVERIFY2(View().Readout().startsWith("column 199, row 299 "), qPrintable(View().Readout()));
  }

  void readoutWithoutPlanePoint_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("planePoint");
    QTest::newRow("before any run") << QString() << QString() << false;
    QTest::newRow("stopped in SetWindow") << "EditX2"
                                          << "-3.5" << false;
    QTest::newRow("stopped in SetProjection") << "EditAlfa"
                                              << "0" << true;
  }

  // The plane point needs the window mapping of the last run.
  void readoutWithoutPlanePoint() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, planePoint);
    if (!box.isEmpty()) {
      TypeInto(Box(*panel_, qPrintable(box)), text);
      Start();
      QCOMPARE(reports_.size(), 1);
    }
    Hover(QPoint(10, 20));
    const QString readout = View().Readout();
    QVERIFY2(readout.startsWith("column 10, row 20   red 255, green 255, blue 255"),
             qPrintable(readout));
    QCOMPARE(readout.contains("\nx = "), planePoint);
  }

  // A run that stops in SetWindow after a good run takes the plane point away.
  void failedRunForgetsMapping() {
    Start();
    TypeInto(Box(*panel_, "EditX2"), "-3.5");
    Start();
    Hover(QPoint(10, 20));
    QVERIFY(!View().Readout().contains("x = "));
  }

  // A run draws under a mouse that stands still: the readout follows.
  void readoutFollowsTheRun() {
    QCursor::setPos(View().Image().mapToGlobal(QPoint(250, 36)));
    Hover(QPoint(250, 36));
    QVERIFY(View().Readout().startsWith("column 250, row 36   red 255, green 255, blue 255"));
    Start();
    const QColor drawn = View().Image().Raster().pixelColor(250, 36);
    QVERIFY(drawn != QColor(Qt::white));
    QVERIFY2(
        View().Readout().startsWith(QStringLiteral("column 250, row 36   red %1, green %2, blue %3")
                                        .arg(drawn.red())
                                        .arg(drawn.green())
                                        .arg(drawn.blue())),
        qPrintable(View().Readout()));
  }

  void readoutHidesOutsideThePicture() {
    Hover(QPoint(10, 20));
    QVERIFY(!View().Readout().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&View().Image(), &leave);
    QVERIFY(View().Readout().isEmpty());
  }

  void save_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "picture.png";
    QTest::newRow("PPM") << "picture.ppm";
    QTest::newRow("PNG, capitals") << "PICTURE.PNG";
    QTest::newRow("no ending: PNG") << "picture";
  }

  // The very bytes kestrune-render writes for the same entries, through the same writer.
  void save() {
    QFETCH(QString, name);
    Start();
    View().ZoomTo(4, Viewport().rect().center());
    const QString path = folder_->filePath(name);
    View().SetFileNameQuestion([&] { return path; });
    QTest::keyClick(&View(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(saveErrors_.isEmpty(), qPrintable(saveErrors_.join('\n')));
    const QString written = name.contains('.') ? path : path + ".png";
    const QString suffix = written.right(3).toLower();
    const QByteArray expected = RendererFile(folder_->filePath("rendered." + suffix));
    if (expected.isEmpty()) QSKIP("kestrune-render is not built");
    QCOMPARE(Contents(written), expected);
  }

  // Ctrl+S in the control panel saves the view's picture too.
  void saveFromControlPanel() {
    const QString path = folder_->filePath("from-panel.ppm");
    View().SetFileNameQuestion([&] { return path; });
    Activate(*panel_);
    QTest::keyClick(panel_.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(Contents(path).startsWith("P6\n500 500\n255\n"));
  }

  void saveFails_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The system's reasons come in the user's language, as the C library gives them.
    QTest::newRow("folder is a file")
        << "old.png/picture.png" << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    QTest::newRow("unknown ending") << "picture.jpg"
                                    << "ends in neither .png nor .ppm";
    QTest::newRow("file too large") << "old.png" << QString::fromLocal8Bit(std::strerror(EFBIG));
  }

  // The report names the file and the reason, and an existing file keeps its contents. The size
  // limit stops root as it stops anyone.
  void saveFails() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString old = folder_->filePath("old.png");
    {
      QFile file(old);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write("the old picture");
    }
    rlimit saved{};
    const bool limit = reason == QString::fromLocal8Bit(std::strerror(EFBIG));
    if (limit) {
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit small = saved;
      small.rlim_cur = 100;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved_ = View().SavePictureAs(folder_->filePath(name));
    if (limit) setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!saved_);
    QCOMPARE(saveErrors_.size(), 1);
    QVERIFY2(saveErrors_[0].contains(folder_->filePath(name)) && saveErrors_[0].contains(reason),
             qPrintable(saveErrors_[0]));
    QCOMPARE(Contents(old), QByteArray("the old picture"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
  }

  // Types a name into Qt's own save dialog, with the kind of picture at `filter` of its list,
  // and presses Enter; `check` looks at the dialog first and may close it itself.
  void SaveThroughDialog(const QString& typed, int filter,
                         const std::function<void(QFileDialog&)>& check = {}) {
    View().SetFileNameQuestion(nullptr);
    bool seen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || seen) return;
      seen = true;
      dialog->setDirectory(folder_->path());
      auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
      kinds->setCurrentIndex(filter);
      emit kinds->activated(filter);
      emit kinds->textActivated(kinds->currentText());
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      name->setText(typed);
      if (check) check(*dialog);
      if (dialog->isVisible()) QTest::keyClick(name, Qt::Key_Return);
      if (dialog->isVisible()) dialog->reject();
    });
    poll.start(50);
    View().SavePicture();
    QVERIFY(seen);
  }

  void saveDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("PNG chosen, no ending") << "pic" << 0 << "pic.png";
    QTest::newRow("PPM chosen, no ending") << "pic" << 1 << "pic.ppm";
    QTest::newRow("PPM chosen, a PNG name") << "pic.png" << 1 << "pic.png";
    QTest::newRow("a bare point") << "pic." << 0 << "pic.png";
    QTest::newRow("a bare point, PPM chosen") << "pic." << 1 << "pic.ppm";
  }

  // A name without an ending takes the one of the kind of picture chosen in the dialog.
  void saveDialog() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    SaveThroughDialog(typed, filter);
    QVERIFY2(saveErrors_.isEmpty(), qPrintable(saveErrors_.join('\n')));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    const QByteArray header = Contents(folder_->filePath(written)).left(8);
    QVERIFY(written.endsWith(".ppm") ? header.startsWith("P6\n") : header.startsWith("\x89PNG"));
  }

  // Qt's dialog greys out Save for a name longer than the folder allows; a line says why.
  void saveDialogSaysWhyANameIsRefused() {
    QString reason;
    SaveThroughDialog(QString(300, 'a') + ".png", 0, [&](QFileDialog& dialog) {
      auto* why = dialog.findChild<QLabel*>("RefusedNameReason");
      if (why != nullptr && why->isVisible()) reason = why->text();
      dialog.reject();
    });
    QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))),
             qPrintable(reason));
    QVERIFY(QDir(folder_->path()).isEmpty());
  }

  // Ctrl + wheel over a scroll bar zooms, as over the picture, rather than turn a page.
  void wheelOverScrollBarZooms() {
    Start();
    View().resize(300, 200);
    QTRY_VERIFY(ScrollBox().verticalScrollBar()->isVisible());
    QScrollBar& bar = *ScrollBox().verticalScrollBar();
    const QPoint at = bar.rect().center();
    QWheelEvent wheel(at, bar.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    QCOMPARE(View().Zoom(), 2);
  }

  // Ctrl+C puts the raster on the clipboard at actual pixels, zoomed or not.
  void copy() {
    Start();
    View().ZoomTo(3, Viewport().rect().center());
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             RasterOf(View()).convertToFormat(QImage::Format_RGB32));
  }

  // The context menu holds the five actions, by their names, and opens from the keyboard.
  void contextMenu() {
    const QStringList names{"Zoom in", "Zoom out", "Actual pixels", "Save picture\u2026",
                            "Copy picture"};
    QStringList seen;
    bool opened = false;
    QTimer::singleShot(200, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      opened = true;
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) seen.append(action->text());
      menu->close();
    });
    QWidget* focus = View().focusWidget() != nullptr ? View().focusWidget() : &View();
    QTest::keyClick(focus, Qt::Key_Menu);
    QTRY_VERIFY(opened);
    QCOMPARE(seen, names);
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(Draw3DToolsTest)
#include "Draw3DToolsTest.moc"
