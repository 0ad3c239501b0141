// The view as a tool for looking at the picture: zoom, the pixel readout, saving and copying. None
// of it may change the raster, the drawing state or the client area SetY2 reads.

#include <sys/resource.h>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <cerrno>
#include <csignal>
#include <cstring>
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
    QTest::newRow("top left corner") << QPoint(0, 0);
    QTest::newRow("centre") << QPoint(250, 250);
    QTest::newRow("bottom right in view") << QPoint(498, 498);
    QTest::newRow("on the first red curve") << QPoint(-1, -1);
  }

  // Column, row, colour and the plane point of the pixel's centre, with the window -3.5..3.5 in
  // both directions: x = -3.5 + 7 (column + 1/2) / 500, y = 3.5 - 7 (row + 1/2) / 500.
  void readout() {
    QFETCH(QPoint, pixel);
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
    const QString text = View().Readout();
    QVERIFY2(text.startsWith(QStringLiteral("column %1, row %2   red %3, green %4, blue %5   ")
                                 .arg(pixel.x())
                                 .arg(pixel.y())
                                 .arg(colour.red())
                                 .arg(colour.green())
                                 .arg(colour.blue())),
             qPrintable(text));
    const QRegularExpressionMatch plane = QRegularExpression("x = (\\S+), y = (\\S+)$").match(text);
    QVERIFY2(plane.hasMatch(), qPrintable(text));
    QCOMPARE(plane.captured(1).toDouble(), -3.5 + 7 * (pixel.x() + 0.5) / 500);
    QCOMPARE(plane.captured(2).toDouble(), 3.5 - 7 * (pixel.y() + 0.5) / 500);
    // The readout floats over the client area, which keeps its size.
    QCOMPARE(View().ClientWidth(), 500);
    QCOMPARE(View().ClientHeight(), 500);
    Hover(QPoint(250, 250));
    QVERIFY(View().Readout().startsWith("column 250, row 250"));
  }

  void readoutAtZoom() {
    Start();
    Wheel(QPoint(200, 300), 7);
    QCOMPARE(View().Zoom(), 8);
    Hover(View().Image().mapFrom(&Viewport(), QPoint(200, 300)));
    QVERIFY2(View().Readout().startsWith("column 199, row 299,") ||
                 View().Readout().startsWith("column 199, row 299 "),
             qPrintable(View().Readout()));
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
    QCOMPARE(readout.contains("x = "), planePoint);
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
    // SIGXFSZ as the program's main() leaves it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const bool saved_ = View().SavePictureAs(folder_->filePath(name));
    std::signal(SIGXFSZ, previous);
    if (limit) setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!saved_);
    QCOMPARE(saveErrors_.size(), 1);
    QVERIFY2(saveErrors_[0].contains(folder_->filePath(name)) && saveErrors_[0].contains(reason),
             qPrintable(saveErrors_[0]));
    QCOMPARE(Contents(old), QByteArray("the old picture"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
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
