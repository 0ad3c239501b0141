// The pixel readout: column, row, colour and the plane point a pixel stands for, worked by hand
// from the window mapping, placed out of its pixel's way.

#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "ViewTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

#include "engine/ArithmeticFault.h"
#include "plot/RunReplay.h"
#include "plot/RunTraceCsv.h"
#include "ui/ReplayWindow.h"
#include "ui/RunExplanation.h"

class PixelReadoutTest : public TViewTest {
  Q_OBJECT

 private slots:
  void init() { OpenView(); }

  void cleanup() { ClosePanel(); }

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
    const QStringList lines = View().Readout().Shown().split('\n');
    QVERIFY(lines.size() >= 3);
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
    QVERIFY(View().Readout().Shown().startsWith("column 250, row 250"));
  }

  void explainsPixel_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QStringList>("explanation");
    // Worked by hand from the walks: green curve 33 (psi = -1.57 + 32 x 0.0628) has the segment
    // (95,124)-(111,118), shallow up with dx = 16 and m = 6: d starts at 2 x 6 - 16 = -4 and goes
    // 8, then -12 as y moves, then 0, then 12 on a tie that keeps the row, and at step 5, x = 100,
    // it tests 12 > 0, moves to row 122 and leaves 12 - 20 = -8. Before it, red curve 20 drew the
    // diagonal (98,124)-(107,115) through the same pixel at its step 2. Counting the events, a
    // segment's pixels or one for a segment left out (none is, in this window): red curve 20's
    // segment 38 starts at event 10671, green curve 33's segment 27 at event 49854.
    QTest::newRow("where a red and a green curve cross")
        << QPoint(100, 122)
        << QStringList{
               "written 2 times, in order:",
               "event 10673 of 58910, red curve 20 of 50, fi = 2.3864, segment 38 of 50:",
               "diagonal up, step 2 of 9",
               "event 49859 of 58910, green curve 33 of 51, psi = 0.4396, segment 27 of 49:",
               "shallow up, step 5 of 16, d = 12 then -8"};
    QTest::newRow("no line") << QPoint(5, 5) << QStringList{"no line touched this pixel"};
  }

  // Who wrote a pixel, in which case and step, with which decision value; and how often.
  void explainsPixel() {
    QFETCH(QPoint, pixel);
    QFETCH(QStringList, explanation);
    Start();
    Hover(pixel);
    QCOMPARE(View().Readout().Shown().split('\n').mid(3), explanation);
  }

  // A Start while a run draws leaves a picture of two runs, explained write by write as it was
  // drawn. The first run draws red curve 1 and lets events run; the second Start clears the raster
  // and draws the whole default picture (run 2). The first run then finds fi past its limit, ends
  // its red curves and draws all its green ones again, in the same window and projection. So a
  // pixel of a green curve is written once more by run 1, after everything run 2 wrote: (300, 100)
  // by green curve 33 twice, (100, 122) by run 2's red curve 20 and green curve 33, then by run 1's
  // green curve 33. The events count on through both runs: run 1's red curve 1 is 600 events,
  // run 2 the whole picture's 58910 (its red family 27972), then run 1's green family again, 30938:
  // 90448 in all. In one run the three writes are events 10673 and 49859 at (100, 122) and 50068
  // at (300, 100); here run 2's come 600 later, run 1's green ones 600 + 58910 - 27972 = 31538.
  void picturesOfTwoRunsAreExplained() {
    StartWhileDrawing();
    Hover(QPoint(100, 122));
    QCOMPARE(
        View().Readout().Shown().split('\n').mid(3),
        (QStringList{"written 3 times, in order:",
                     "event 11273 of 90448, red curve 20 of 50, fi = 2.3864, segment 38 of 50:",
                     "diagonal up, step 2 of 9, run 2 of 2",
                     "event 50459 of 90448, green curve 33 of 51, psi = 0.4396, segment 27 of 49:",
                     "shallow up, step 5 of 16, d = 12 then -8, run 2 of 2",
                     "event 81397 of 90448, green curve 33 of 51, psi = 0.4396, segment 27 of 49:",
                     "shallow up, step 5 of 16, d = 12 then -8, run 1 of 2"}));
    Hover(QPoint(300, 100));
    QCOMPARE(
        View().Readout().Shown().split('\n').mid(3),
        (QStringList{"written 2 times, in order:",
                     "event 50668 of 90448, green curve 33 of 51, psi = 0.4396, segment 36 of 49:",
                     "shallow down, step 10 of 23, d = -9 then -3, run 2 of 2",
                     "event 81606 of 90448, green curve 33 of 51, psi = 0.4396, segment 36 of 49:",
                     "shallow down, step 10 of 23, d = -9 then -3, run 1 of 2"}));
    Start();
    Hover(QPoint(300, 100));
    QCOMPARE(
        View().Readout().Shown().split('\n').mid(3),
        (QStringList{"written once:",
                     "event 50068 of 58910, green curve 33 of 51, psi = 0.4396, segment 36 of 49:",
                     "shallow down, step 10 of 23, d = -9 then -3"}));
  }

  // The readout, the replay and the CSV number a pixel's curve and segment alike, from 1.
  void readoutReplayAndCsvNumberAlike() {
    Start();
    Hover(QPoint(100, 122));
    QVERIFY(View().Readout().Shown().contains(
        "event 49859 of 58910, green curve 33 of 51, psi = 0.4396, segment 27 of 49:"));
    const kestrune::TRunTrace& trace = *View().Explanation().Trace();
    const kestrune::TPixelWrite* last = trace.WritesTo({100, 122}).Last;
    QVERIFY(last != nullptr);
    kestrune::TReplayWindow& replay = View().Replay();
    replay.Open();
    replay.SeekTo(replay.Replay()->PositionAfterWrite(
        static_cast<std::size_t>(last - trace.Lines.Pixels.data())));
    QCOMPARE(replay.StepText().section('\n', 1, 1),
             QStringLiteral("green curve 33 of 51, psi = 0.4396, segment 27 of 49"));
    replay.close();
    const QString csv = QString::fromStdString(kestrune::TraceCsv(trace));
    QVERIFY(csv.contains(QRegularExpression("\npixel,green,33,27,[^\n]*,shallow up,5,100,122,")));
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
      seen.append(View().Readout().Shown().section('\n', 1).section("   ", 0, 0));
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
    ResizeView(window);
    if (QTest::currentTestFailed()) return;
    View().ZoomArea().ZoomTo(zoom, QPoint(0, 0));
    const QLabel& readout = *View().findChild<QLabel*>("Readout");
    int shown = 0;
    for (int y = 0; y < Viewport().height(); y += 3)
      for (int x = 0; x < Viewport().width(); x += 17) {
        const QPoint at = View().Image().mapFrom(&Viewport(), QPoint(x, y));
        Hover(at);
        if (!readout.isVisible()) continue;
        ++shown;
        const QRect area =
            View().ZoomArea().AreaOf(QRect(View().ZoomArea().PixelAt(at), QSize(1, 1)));
        const QRect pixel(View().Image().mapTo(&View(), area.topLeft()), area.size());
        QVERIFY2(!readout.geometry().intersects(pixel),
                 qPrintable(QStringLiteral("the readout covers the pixel at %1,%2").arg(x).arg(y)));
      }
    QCOMPARE(shown > 0, fits);
  }

  void readoutAtZoom() {
    Start();
    Wheel(QPoint(200, 300), 7);
    QCOMPARE(View().ZoomArea().Zoom(), 8);
    Hover(View().Image().mapFrom(&Viewport(), QPoint(200, 300)));
    QVERIFY2(View().Readout().Shown().startsWith("column 199, row 299 "),
             qPrintable(View().Readout().Shown()));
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
    const QString readout = View().Readout().Shown();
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
    QVERIFY(!View().Readout().Shown().contains("x = "));
  }

  // A run draws under a mouse that stands still: the readout follows.
  void readoutFollowsTheRun() {
    QCursor::setPos(View().Image().mapToGlobal(QPoint(250, 36)));
    Hover(QPoint(250, 36));
    QVERIFY(
        View().Readout().Shown().startsWith("column 250, row 36   red 255, green 255, blue 255"));
    Start();
    const QColor drawn = View().Image().Raster().pixelColor(250, 36);
    QVERIFY(drawn != QColor(Qt::white));
    QVERIFY2(View().Readout().Shown().startsWith(
                 QStringLiteral("column 250, row 36   red %1, green %2, blue %3")
                     .arg(drawn.red())
                     .arg(drawn.green())
                     .arg(drawn.blue())),
             qPrintable(View().Readout().Shown()));
  }

  void readoutHidesOutsideThePicture() {
    Hover(QPoint(10, 20));
    QVERIFY(!View().Readout().Shown().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&View().Image(), &leave);
    QVERIFY(View().Readout().Shown().isEmpty());
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(PixelReadoutTest)
#include "PixelReadoutTest.moc"
