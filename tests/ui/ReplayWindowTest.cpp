// The step-through replay beside the view: it opens from the view's menu and key beside the
// view, whose client area keeps its size; the view shows exactly the raster after each step; the
// step is written out as worked by hand; the keys and the slider step it; the overlay never
// reaches a saved or copied picture; a picture of two runs is not replayed, and a new run is
// followed once it ends.

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "ViewTestSupport.h"
#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "tests/plot/TracedRun.h"
#include "ui/ReplayOverlay.h"
#include "ui/ReplayWindow.h"
#include "ui/RunExplanation.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

// The raster a replay stands at, as a picture of the view's format.
QImage PictureOf(const TRunReplay& replay) {
  const TMemoryImage& raster = replay.Raster();
  QImage picture(raster.Width(), raster.Height(), QImage::Format_BGR888);
  for (int y = 0; y < raster.Height(); ++y)
    std::memcpy(picture.scanLine(y), raster.ScanLine(y), 3 * std::size_t(raster.Width()));
  return picture;
}

// How a line of the overlay stands on the screen, where a pixel of the window is `unit` pixels of
// the screen: the screen pixels of its colour in `area` whose centres lie more than `unit` + 0.5
// off the line from `from` to `to` (a stroke two window pixels wide covers only screen pixels
// within `unit` of it), and the share of the line's middle, screen pixel by screen pixel, that has
// a pixel of its colour that near.
struct TLineOnScreen {
  int Stray = 0;
  double Covered = 0;
};

TLineOnScreen LineOnScreen(const QImage& shown, const QRect& area, QPointF from, QPointF to,
                           QRgb colour, double unit) {
  const double near = unit + 0.5;
  const int reach = int(std::ceil(near)) + 1;
  const QPointF along = to - from;
  const double length = std::hypot(along.x(), along.y());
  const auto distance = [&](QPointF point) {
    const double t =
        std::clamp(QPointF::dotProduct(point - from, along) / (length * length), 0.0, 1.0);
    const QPointF off = point - (from + t * along);
    return std::hypot(off.x(), off.y());
  };
  TLineOnScreen line;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (shown.pixel(x, y) == colour && distance(QPointF(x + 0.5, y + 0.5)) > near) ++line.Stray;
  int samples = 0, covered = 0;
  for (double t = 0.1; t <= 0.9; t += 1 / length) {
    const QPointF point = from + t * along;
    bool found = false;
    for (int y = int(point.y()) - reach; y <= int(point.y()) + reach && !found; ++y)
      for (int x = int(point.x()) - reach; x <= int(point.x()) + reach && !found; ++x) {
        const QPointF centre(x + 0.5, y + 0.5);
        const QPointF off = centre - point;
        found = shown.pixel(x, y) == colour && std::hypot(off.x(), off.y()) <= near;
      }
    ++samples;
    covered += found;
  }
  line.Covered = double(covered) / samples;
  return line;
}

}  // namespace

class ReplayWindowTest : public TViewTest {
  Q_OBJECT

 private:
  TReplayWindow& Replay() { return View().Replay(); }

  template <typename Widget>
  Widget& Control(const char* name) {
    auto* widget = Replay().findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return *widget;
  }

  // Start, then Ctrl+R in the view.
  void OpenReplay() {
    Start();
    Activate(View());
    QTest::keyClick(&View(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowExposed(&Replay()));
    QVERIFY(Replay().Replay() != nullptr);
  }

  // The index of the trace's write of `step` in segment `segment` (from 1) of the green curve
  // `curve` (from 1).
  std::size_t GreenWrite(int curve, int segment, int step) {
    const TRunTrace& trace = Replay().Replay()->Trace();
    for (std::size_t i = 0; i < trace.Lines.Pixels.size(); ++i) {
      const TPixelWrite& write = trace.Lines.Pixels[i];
      const TSegmentTrace& of = trace.Lines.Segments[write.Segment];
      const TCurveTrace& in = trace.CurveOf(of);
      if (in.Family == TFamily::ConstantPsi && int(in.Index) + 1 == curve &&
          int(of.Index) + 1 == segment && write.Step == step)
        return i;
    }
    qFatal("no such write");
  }

  // Whether the view on the screen has a pixel of this colour.
  bool Shows(QRgb colour) {
    const QImage shown = Shown();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) == colour) return true;
    return false;
  }

  // The pixels of the client area on the screen that are grey: the grid over white, which
  // neither the curves nor the background are.
  int GreyPixels() {
    const QImage shown = Shown();
    const QRect client(Viewport().mapTo(&View(), QPoint(0, 0)), Viewport().size());
    int grey = 0;
    for (int y = client.top(); y <= client.bottom(); ++y)
      for (int x = client.left(); x <= client.right(); ++x) {
        const QRgb pixel = shown.pixel(x, y);
        grey += qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) &&
                qRed(pixel) > 150 && qRed(pixel) < 250;
      }
    return grey;
  }

  // The view paints what the replay stands at, the picture it keeps unchanged; where it does not,
  // the difference says where and how.
  QString ViewShowsReplay() {
    return Difference(View().Image().Painted(), PictureOf(*Replay().Replay()));
  }

 private slots:
  void init() { OpenView(); }

  void cleanup() { ClosePanel(); }

  // Opened with Ctrl+R it stands beside the view at the last step, the whole picture; the view's
  // client area keeps its 500 x 500; Home shows white and End the picture again.
  void opensBesideTheViewAtTheEnd() {
    OpenReplay();
    QCOMPARE(View().ClientSize(), QSize(500, 500));
    QVERIFY(Replay().frameGeometry().left() > View().frameGeometry().right());
    const TRunReplay& replay = *Replay().Replay();
    QCOMPARE(replay.Position(), replay.Steps());
    QCOMPARE(Difference(View().Image().Painted(), RasterOf(View())), QString());
    QTest::keyClick(&Replay(), Qt::Key_Home);
    QCOMPARE(replay.Position(), std::size_t(0));
    QVERIFY(AllWhite(View().Image().Painted()));
    QVERIFY(Replay().StepText().startsWith(
        QStringLiteral("event 0 of %1\nnothing drawn yet").arg(replay.Steps())));
    QTest::keyClick(&Replay(), Qt::Key_End);
    QCOMPARE(Difference(View().Image().Painted(), RasterOf(View())), QString());
    // Closed with Esc, the view shows its raster again.
    QTest::keyClick(&Replay(), Qt::Key_Escape);
    QVERIFY(!Replay().isVisible());
    QVERIFY(View().Image().ShowsRaster());
    QVERIFY(!Replay().Overlay().isVisible());
  }

  // While a step is shown, the readout speaks of the picture as it stood then: its colour and the
  // writes so far. Pixel (100, 122), worked by hand in PixelReadoutTest, is written by red curve 20
  // at its step 2 and again by green curve 33 at its step 5; before that green step it has the red
  // pen, (200, 0, 0).
  void readoutFollowsTheStep() {
    OpenReplay();
    const std::size_t writes = Replay().Replay()->Trace().Lines.Pixels.size();
    const QPoint pixel(100, 122);
    const auto readout = [&] {
      Hover(pixel);
      return View().Readout().Shown().split('\n');
    };
    const auto colourLine = [&] {
      const QColor colour = View().Image().Painted().pixelColor(pixel);
      return QStringLiteral("column 100, row 122   red %1, green %2, blue %3")
          .arg(colour.red())
          .arg(colour.green())
          .arg(colour.blue());
    };
    const std::size_t beforeGreen = GreenWrite(33, 27, 5);
    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(beforeGreen - 1));
    QStringList lines = readout();
    QCOMPARE(lines.value(0), colourLine());
    QCOMPARE(lines.value(0), QStringLiteral("column 100, row 122   red 200, green 0, blue 0"));
    // Red curve 20's write is event 10673, green curve 33's 49859, worked in PixelReadoutTest.
    QCOMPARE(
        lines.mid(3),
        QStringList({QStringLiteral("as the replay shows it, after %1 of %2 pixel writes:")
                         .arg(beforeGreen)
                         .arg(writes),
                     "written once:",
                     "event 10673 of 58910, red curve 20 of 50, fi = 2.3864, segment 38 of 50:",
                     "diagonal up, step 2 of 9"}));
    // A step shown from the keyboard says it again at once, the mouse standing still.
    QTest::keyClick(&Replay(), Qt::Key_Right);
    lines = View().Readout().Shown().split('\n');
    QCOMPARE(lines.value(0), colourLine());
    QCOMPARE(lines.value(7),
             QStringLiteral(
                 "event 49859 of 58910, green curve 33 of 51, psi = 0.4396, segment 27 of 49:"));
    QTest::keyClick(&Replay(), Qt::Key_Home);
    lines = View().Readout().Shown().split('\n');
    QCOMPARE(lines.value(0), QStringLiteral("column 100, row 122   red 255, green 255, blue 255"));
    QCOMPARE(lines.mid(3), QStringList({QStringLiteral("as the replay shows it, after 0 of %1 "
                                                       "pixel writes:")
                                            .arg(writes),
                                        "no line has touched this pixel yet"}));
    // Closed, the readout explains the whole run again.
    QTest::keyClick(&Replay(), Qt::Key_Escape);
    lines = readout();
    QCOMPARE(lines.value(6),
             QStringLiteral(
                 "event 49859 of 58910, green curve 33 of 51, psi = 0.4396, segment 27 of 49:"));
  }

  // Worked by hand: green curve 33 has psi = -1.57 + 32 x 0.0628 = 0.4396 (in doubles, the step
  // 0.06280000000000001 added 32 times, each sum rounded: 0.43959999999999966), and its segment 27
  // runs from fi = 26 x 0.1256 = 3.2656 to 3.3912: P = 3 (sin fi cos psi, cos fi cos psi, sin psi)
  // = (-0.335789, -2.69392, 1.27673), projected at alfa 30, beta 20 (u = -x/2 + y cos 30,
  // v = -x cos 30 sin 20 - y sin 30 sin 20 + z cos 20) to (-2.16511, 1.75988), which maps to
  // column 250 + 500/7 u = 95.3494 and row 250 - 500/7 v = 124.294; Q likewise. The line
  // (95,124)-(111,118) is shallow up with dx = 16, dy = -6, so m = 6 and d starts at 12 - 16 = -4:
  // step 1 keeps the row (d -4, then -4 + 12 = 8), step 2 moves it (8 - 20 = -12), step 3 keeps
  // it (0), step 4 is a tie (0 + 12 = 12), step 5 moves it to row 122 (12 - 20 = -8). Rounding
  // moved P by hypot(0.3494, 0.2940) = 0.456684 px and Q by hypot(0.2221, -0.0168) = 0.222752 px.
  void stepWrittenOutAsWorkedByHand_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("walk");
    QTest::newRow("first end") << 0 << "step 0 of 16, the first end, P (95, 124): d starts at -4";
    QTest::newRow("row stays") << 1
                               << "step 1 of 16 to (96, 124): d = -4, not above 0: the row stays; "
                                  "d adds 2·m = 12 and becomes 8";
    QTest::newRow("tie") << 4
                         << "step 4 of 16 to (99, 123): a tie: d = 0, and the walk keeps the row; "
                            "d adds 2·m = 12 and becomes 12";
    QTest::newRow("row moves") << 5
                               << "step 5 of 16 to (100, 122): d = 12, above 0: the row moves; d "
                                  "adds 2·(m - dx) = -20 and becomes -8";
  }

  void stepWrittenOutAsWorkedByHand() {
    QFETCH(int, step);
    QFETCH(QString, walk);
    OpenReplay();
    const std::size_t position = Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, step));
    Replay().SeekTo(position);
    const QStringList lines = Replay().StepText().split('\n');
    QCOMPARE(lines.value(0),
             QStringLiteral("event %1 of %2").arg(position).arg(Replay().Replay()->Steps()));
    QCOMPARE(
        lines.mid(1),
        QStringList(
            {"green curve 33 of 51, psi = 0.4396, segment 27 of 49",
             "psi = 0.43959999999999966: psi1 = -1.57 plus 32 steps of "
             "0.06280000000000001, summed one by one in doubles, each sum rounded",
             "P = (-0.335789, -2.69392, 1.27673), (u, v) = (-2.16511, 1.75988), pixel "
             "(95, 124) from (95.3494, 124.294)",
             "Q = (-0.670611, -2.63063, 1.27673), (u, v) = (-1.94289, 1.84823), pixel "
             "(111, 118) from (111.222, 117.983)",
             "rounding moved P 0.456684 px and Q 0.222752 px; the walk follows the "
             "line between their pixels' centres",
             "shallow up: dx = 16, dy = -6",
             "drawn from P (95, 124) to Q (111, 118), left to right, going up",
             "with m = -dy = 6, d starts at 2·m - dx = 2·6 - 16 = -4",
             "each step adds 2·m = 2·6 = 12 where the row stays, 2·(m - dx) = 2·(6 - "
             "16) = -20 where it moves",
             "d is 2·dx times how far, in rows, the line between the end pixels' centres passes "
             "above the midpoint of the two pixels a step chooses from: where d > 0 "
             "the row moves up",
             walk}));
    QCOMPARE(ViewShowsReplay(), QString());
  }

  // The offset window leaves out the first segment of the first curve: its P, at the south pole,
  // maps below the raster (worked by hand below).
  void segmentLeftOutIsAStep() {
    TypeInto(Box(*panel_, "EditX1"), "-1");
    TypeInto(Box(*panel_, "EditX2"), "5");
    TypeInto(Box(*panel_, "EditY1"), "-2");
    OpenReplay();
    Replay().SeekTo(1);
    const TRunReplay& replay = *Replay().Replay();
    QVERIFY(replay.Current()->LeftOut);
    QVERIFY(AllWhite(View().Image().Painted()));
    const QStringList lines = Replay().StepText().split('\n');
    QCOMPARE(lines.value(1), QStringLiteral("red curve 1 of 50, fi = 0, segment 1 of 50"));
    // Worked by hand: the boxes are filled without leaving them, so Y2 keeps its 3.5, and the
    // window -1 to 5 by -2 to 3.5 maps v to the row (3.5 - v) 500/5.5; the first segment's P, at
    // psi = -1.57, has v = -2.81948551: the row 574.499, below the picture.
    QCOMPARE(lines.value(4),
             QStringLiteral("left out whole: P.y = 574 fails 0 <= P.y < 500; lines are never "
                            "clipped"));
  }

  // After the last step the text names the fault that stopped the run, and why. Worked by hand:
  // at alfa 90 and beta 14 the projection's square root is of a negative number, c2 being the
  // double just above 1, 1 + 2^-52, so that 1 - c2^2 rounds to -2^-51 = -4.44089e-16; with fi from
  // 1.6e38 to 1.75e38 the step is 3e35, and the 35th red curve, fi = 1.6e38 + 34 x 3e35 = 1.702e38,
  // is the first beyond the largest 6-byte real, about 1.7014e38.
  void faultNamedAfterTheLastStep_data() {
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("fi1");
    QTest::addColumn<QString>("fi2");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QString>("why");
    QTest::newRow("in the projection")
        << "90"
        << "0"
        << "6.28"
        << "the run stopped before its first curve: Invalid floating point operation."
        << "in the projection: Uy = sqrt(1 - c2^2) c4 with 1 - c2^2 = -4.44089e-16 below zero";
    QTest::newRow("in the points of a curve")
        << "30"
        << "1.6e38"
        << "1.75e38"
        << "then the run stopped working out the points of red curve 35: Floating point overflow."
        << "in a curve's points: fi = 1.702e+38 beyond the range of the 6-byte real (which holds "
           "magnitudes below 2^127 = 1.70141e+38)";
  }

  void faultNamedAfterTheLastStep() {
    QFETCH(QString, alfa);
    QFETCH(QString, fi1);
    QFETCH(QString, fi2);
    QFETCH(QString, stop);
    QFETCH(QString, why);
    TypeInto(Box(*panel_, "EditAlfa"), alfa);
    TypeInto(Box(*panel_, "EditBeta"), "14");
    TypeInto(Box(*panel_, "EditFi1"), fi1);
    TypeInto(Box(*panel_, "EditFi2"), fi2);
    OpenReplay();
    QCOMPARE(reports_.size(), 1);
    const QStringList lines = Replay().StepText().split('\n');
    QCOMPARE(lines.mid(lines.size() - 2), QStringList({stop, why}));
    QCOMPARE(Difference(View().Image().Painted(), RasterOf(View())), QString());
    // A run that stopped before its first write has no step to go to: the moves are disabled,
    // and the text still names the fault.
    const bool steps = Replay().Replay()->Steps() > 0;
    for (const char* move : {"PixelBack", "PixelForward", "SegmentBack", "SegmentForward",
                             "CurveBack", "CurveForward", "HomeButton", "PlayButton", "EndButton"})
      QVERIFY2(Control<QPushButton>(move).isEnabled() == steps, move);
    QCOMPARE(Control<QSlider>("StepSlider").isEnabled(), steps);
    if (!steps) return;
    QTest::keyClick(&Replay(), Qt::Key_Left);
    QVERIFY(!Replay().StepText().contains(stop));
  }

  // Right and Left step by one write, Ctrl with them by a segment, Ctrl+Shift by a curve; the
  // slider with the focus steps by one, and the view follows each.
  void keyboardSteps() {
    OpenReplay();
    const TRunReplay& replay = *Replay().Replay();
    Activate(Replay());
    QTest::keyClick(&Replay(), Qt::Key_Home);
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QCOMPARE(replay.Position(), std::size_t(1));
    QTest::keyClick(&Replay(), Qt::Key_Right, Qt::ControlModifier);
    const std::size_t segmentEnd = replay.Position();
    QVERIFY(segmentEnd > 1);
    QCOMPARE(replay.SegmentBack(), std::size_t(0));
    QTest::keyClick(&Replay(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    const std::size_t curveEnd = replay.Position();
    QVERIFY(curveEnd > segmentEnd);
    QCOMPARE(replay.CurrentSegment()->Index, 49u);  // the first curve's last segment
    QCOMPARE(ViewShowsReplay(), QString());
    QTest::keyClick(&Replay(), Qt::Key_Left);
    QCOMPARE(replay.Position(), curveEnd - 1);
    QTest::keyClick(&Replay(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(replay.Position(), std::size_t(0));

    auto& slider = Control<QSlider>("StepSlider");
    slider.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(replay.Position(), std::size_t(2));
    QCOMPARE(slider.value(), 2);
    QTest::keyClick(&slider, Qt::Key_End);
    QCOMPARE(replay.Position(), replay.Steps());
    // A page back is a twentieth of the run.
    QTest::keyClick(&slider, Qt::Key_PageDown);
    QCOMPARE(replay.Position(), replay.Steps() - replay.Steps() / 20);
    QCOMPARE(std::size_t(slider.value()), replay.Position());
    QCOMPARE(ViewShowsReplay(), QString());
  }

  // Zoomed in, the view follows the pixel each step writes, until the scroll bars are moved by
  // hand; once the step is in sight again, it follows again.
  void viewFollowsTheStep() {
    OpenReplay();
    const TRunReplay& replay = *Replay().Replay();
    TZoomArea& zoom = View().ZoomArea();
    zoom.ZoomTo(8, QPointF(0, 0));
    QCOMPARE(zoom.Zoom(), 8);
    auto& scroll = *qobject_cast<QScrollArea*>(Viewport().parentWidget());
    const auto inSight = [&] {
      const TScreenPoint pixel = replay.CurrentMark()->Written.back();
      const QRect block = zoom.AreaOf(QRect(pixel.x, pixel.y, 1, 1));
      return Viewport().rect().contains(
          QRect(View().Image().mapTo(&Viewport(), block.topLeft()), block.size()));
    };
    Activate(Replay());
    QTest::keyClick(&Replay(), Qt::Key_Home);
    for (int curve = 0; curve < 6; ++curve) {
      QTest::keyClick(&Replay(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::keyClick(&Replay(), Qt::Key_Right);
      QVERIFY2(inSight(), qPrintable(QString::number(replay.Position())));
    }
    // By hand to the top left corner, where the step is not: the view stays there.
    scroll.horizontalScrollBar()->setValue(0);
    scroll.verticalScrollBar()->setValue(0);
    QVERIFY(!inSight());
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QVERIFY(!inSight());
    QCOMPARE(scroll.horizontalScrollBar()->value(), 0);
    QCOMPARE(scroll.verticalScrollBar()->value(), 0);
    // Brought back to the step by hand, the view follows it again.
    const TScreenPoint pixel = replay.CurrentMark()->Written.back();
    const QPoint there =
        View().Image().mapTo(scroll.widget(), zoom.AreaOf(QRect(pixel.x, pixel.y, 1, 1)).center());
    scroll.ensureVisible(there.x(), there.y(), 100, 100);
    QVERIFY(inSight());
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QVERIFY(inSight());
    QTest::keyClick(&Replay(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QVERIFY(inSight());
  }

  // Play runs on by itself at the chosen speed and pauses; P does the same.
  void playAndPause() {
    OpenReplay();
    Activate(Replay());
    Control<QSpinBox>("Speed").setValue(5000);
    QTest::keyClick(&Replay(), Qt::Key_P);  // at the end, play starts from white
    QVERIFY(Replay().Playing());
    QTRY_VERIFY(Replay().Replay()->Position() > 200);
    // The list of the pixel's writes waits for the pause.
    auto& writes = Control<QComboBox>("WritesBox");
    QCOMPARE(writes.count(), 0);
    QVERIFY(!writes.isEnabled());
    QTest::keyClick(&Replay(), Qt::Key_P);
    QVERIFY(!Replay().Playing());
    const std::size_t paused = Replay().Replay()->Position();
    QVERIFY(writes.isEnabled());
    QCOMPARE(writes.currentData().value<std::size_t>(), paused);
    // Nothing is left to move it: the player's timer is stopped, and a tick already due is
    // dropped with it.
    QCoreApplication::processEvents();
    QVERIFY(!Replay().Playing());
    QCOMPARE(Replay().Replay()->Position(), paused);
    QCOMPARE(ViewShowsReplay(), QString());
  }

  // Played a segment or a curve at a time, each tick ends on the end of one; played a pixel at a
  // time at the fastest speed, it reaches the end of the run and pauses there.
  void playBySegmentCurveOrPixel_data() {
    QTest::addColumn<QString>("by");
    QTest::addColumn<int>("speed");
    QTest::newRow("a segment") << "a segment" << 50;
    QTest::newRow("a curve") << "a curve" << 50;
    QTest::newRow("a pixel, to the end") << "a pixel" << TReplayPlayer::FastestSpeed;
  }
  void playBySegmentCurveOrPixel() {
    QFETCH(QString, by);
    QFETCH(int, speed);
    OpenReplay();
    const TRunReplay& replay = *Replay().Replay();
    Activate(Replay());
    Control<QComboBox>("PlayBy").setCurrentText(by);
    QCOMPARE(Control<QComboBox>("PlayBy").currentText(), by);
    Control<QSpinBox>("Speed").setValue(speed);
    QTest::keyClick(&Replay(), Qt::Key_Home);
    QTest::keyClick(&Replay(), Qt::Key_P);
    if (speed == TReplayPlayer::FastestSpeed) {
      QTRY_VERIFY(!Replay().Playing());
      QCOMPARE(replay.Position(), replay.Steps());
      return;
    }
    QTRY_VERIFY(replay.Position() > 0);
    QTest::keyClick(&Replay(), Qt::Key_P);
    QVERIFY(!Replay().Playing());
    // One step back and one move on come back to where play paused: the end of a segment, or of
    // a curve.
    const std::size_t paused = replay.Position();
    Replay().SeekTo(paused - 1);
    const std::size_t next = by == "a curve" ? replay.CurveForward() : replay.SegmentForward();
    QCOMPARE(next, paused);
  }

  // An event typed into the box and Enter or Go to go there; the box shows each step's event
  // while it is not being typed into, and holds no more than the run's last.
  void goToTheEventTyped() {
    OpenReplay();
    const TRunReplay& replay = *Replay().Replay();
    Activate(Replay());
    auto& box = Control<QSpinBox>("EventBox");
    QCOMPARE(std::size_t(box.value()), replay.Steps());
    QCOMPARE(std::size_t(box.maximum()), replay.Steps());
    box.setFocus(Qt::TabFocusReason);
    box.selectAll();
    QTest::keyClicks(&box, "1234");
    QCOMPARE(replay.Position(), replay.Steps());  // nothing moves while typing
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(replay.Position(), std::size_t(1234));
    QCOMPARE(Control<QSlider>("StepSlider").value(), 1234);
    QCOMPARE(ViewShowsReplay(), QString());

    box.selectAll();
    QTest::keyClicks(&box, "77");
    QTest::mouseClick(&Control<QPushButton>("GoToButton"), Qt::LeftButton);
    QCOMPARE(replay.Position(), std::size_t(77));
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QCOMPARE(replay.Position(), std::size_t(78));
    QCOMPARE(box.value(), 78);
  }

  // The segment that wrote the pixel under the mouse last, up to the step shown, is marked beside
  // the current one: at pixel 100, 122 the green segment (95,124)-(111,118) with its 17 pixels
  // once the run is whole, the red diagonal (98,124)-(107,115) with its 10 just before the green
  // step reaches it (both worked by hand in PixelReadoutTest), nothing at the start. Zoomed, its
  // pixel centres and ideal line are on the screen in their own colour.
  void hoveredSegmentMarked() {
    OpenReplay();
    const TReplayOverlay& overlay = Replay().Overlay();
    Hover(QPoint(100, 122));
    QVERIFY(overlay.Hovered().has_value());
    QCOMPARE(QPoint(overlay.Hovered()->P.x, overlay.Hovered()->P.y), QPoint(95, 124));
    QCOMPARE(QPoint(overlay.Hovered()->Q.x, overlay.Hovered()->Q.y), QPoint(111, 118));
    QCOMPARE(overlay.Hovered()->Written.size(), std::size_t(17));
    // The unrounded end, 95.3494, 124.294, in raster points: half a pixel on.
    QVERIFY(overlay.Hovered()->IdealP.has_value());
    QVERIFY(std::abs(overlay.Hovered()->IdealP->x() - 95.8494) < 1e-4);
    QVERIFY(std::abs(overlay.Hovered()->IdealP->y() - 124.794) < 1e-3);

    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, 5) - 1));
    QVERIFY(overlay.Hovered().has_value());
    QCOMPARE(QPoint(overlay.Hovered()->P.x, overlay.Hovered()->P.y), QPoint(98, 124));
    QCOMPARE(QPoint(overlay.Hovered()->Q.x, overlay.Hovered()->Q.y), QPoint(107, 115));
    QCOMPARE(overlay.Hovered()->Written.size(), std::size_t(10));
    Hover(QPoint(5, 5));  // no line touches it
    QVERIFY(!overlay.Hovered().has_value());
    Hover(QPoint(100, 122));
    QTest::keyClick(&Replay(), Qt::Key_Home);
    QVERIFY(!overlay.Hovered().has_value());

    QTest::keyClick(&Replay(), Qt::Key_End);
    View().ZoomArea().ZoomTo(8, View().Image().mapTo(&Viewport(), QPointF(100.5, 122.5)));
    Hover(View().ZoomArea().PointOf(QPointF(101.5, 125.5)));  // no line touches it
    QVERIFY(!overlay.Hovered().has_value());
    QVERIFY(!Shows(qRgb(170, 0, 200)));
    Hover(View().ZoomArea().PointOf(QPointF(100.5, 122.5)));
    QVERIFY(overlay.Hovered().has_value());
    QVERIFY(Shows(qRgb(170, 0, 200)));
  }

  // Zoomed, the grid and the ideal line are drawn over the view; Save and Copy give the picture
  // alone, byte for byte as the renderer draws it, and the view's raster is unchanged.
  void overlayNeverReachesSaveOrCopy() {
    OpenReplay();
    const QImage picture = RasterOf(View());
    // About pixel 100, 122, which keeps its place in the client area.
    View().ZoomArea().ZoomTo(
        8, View().Image().mapTo(&Viewport(), View().ZoomArea().PointOf(QPointF(100.5, 122.5))));
    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, 5)));
    QVERIFY(Replay().Overlay().isVisible());
    QVERIFY(Replay().Overlay().Mark().has_value());
    QCOMPARE(Replay().Overlay().Mark()->Written.size(), std::size_t(6));
    // The overlay is on the screen: the current pixel's outline, the ideal line and the grid.
    QVERIFY(Shows(qRgb(255, 140, 0)));
    QVERIFY(Shows(qRgb(0, 90, 255)));
    QVERIFY(GreyPixels() > 1000);
    Control<QCheckBox>("GridCheck").click();
    QCOMPARE(GreyPixels(), 0);
    QVERIFY(Shows(qRgb(255, 140, 0)));

    const QString file = folder_->filePath("replayed.png");
    QVERIFY(View().Actions().SavePictureAs(file));
    QCOMPARE(Difference(QImage(file), RenderedPicture(TEntries())), QString());
    View().Actions().CopyPicture();
    QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
    QCOMPARE(Difference(QGuiApplication::clipboard()->image(), picture), QString());
    QCOMPARE(Difference(RasterOf(View()), picture), QString());
  }

  // At 8 x, beside the ideal line between the unrounded ends, the dashed line between the centres
  // of the rounded end pixels, the one d measures against. Segment 27 of green curve 33 (worked by
  // hand above) has P at column 95.3494, row 124.294, rounded to pixel (95, 124): an end moved
  // 0.35 of a pixel along the row and 0.46 in all, which at 8 x sets the two lines 3 screen
  // pixels apart at P; Q, at (111.222, 117.983), moved only 0.22, and the lines nearly meet there.
  // Each line's pixels stand along it, and not along the other; Save and Copy give the picture.
  void roundedEndsLineBesideTheIdealOne() {
    OpenReplay();
    const QImage picture = RasterOf(View());
    View().ZoomArea().ZoomTo(
        8, View().Image().mapTo(&Viewport(), View().ZoomArea().PointOf(QPointF(100.5, 122.5))));
    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, 16)));
    const TReplayOverlay::TMark& mark = *Replay().Overlay().Mark();
    QVERIFY(mark.Walked);
    QVERIFY(std::abs(mark.IdealP->x() - 0.5 - 95.3494) < 1e-4);
    // A raster point as it stands in the grab of the view, in the screen's pixels: the zoom counts
    // them on a scaled screen too.
    const double unit = View().devicePixelRatioF();
    const auto onScreen = [&](double x, double y) {
      return View().Image().mapTo(&View(), View().ZoomArea().PointOf(QPointF(x, y))) * unit;
    };
    const QPointF idealP = onScreen(mark.IdealP->x(), mark.IdealP->y());
    const QPointF idealQ = onScreen(mark.IdealQ->x(), mark.IdealQ->y());
    const QPointF roundedP = onScreen(95.5, 124.5), roundedQ = onScreen(111.5, 118.5);
    QVERIFY(std::hypot(idealP.x() - roundedP.x(), idealP.y() - roundedP.y()) > 8 / 3.0);
    // Inside the segment's dashed box, and off the rings that mark the ideal ends.
    const QImage shown = Shown();
    QImage inside = shown;
    const int inset = int(std::ceil(3 * unit));
    const QRect box = QRectF(onScreen(95, 118), onScreen(112, 125))
                          .toRect()
                          .adjusted(inset, inset, -inset, -inset);
    for (int y = 0; y < inside.height(); ++y)
      for (int x = 0; x < inside.width(); ++x) {
        const QPointF centre(x + 0.5, y + 0.5);
        const auto near = [&](QPointF end) {
          return std::hypot(centre.x() - end.x(), centre.y() - end.y()) < 5 * unit;
        };
        if (!box.contains(x, y) || near(idealP) || near(idealQ)) inside.setPixel(x, y, 0);
      }
    const QRgb ideal = TReplayOverlay::IdealLinePen().color().rgb();
    const QRgb rounded = TReplayOverlay::RoundedLinePen().color().rgb();
    const TLineOnScreen idealLine = LineOnScreen(inside, box, idealP, idealQ, ideal, unit);
    const TLineOnScreen roundedLine = LineOnScreen(inside, box, roundedP, roundedQ, rounded, unit);
    QCOMPARE(idealLine.Stray, 0);
    QCOMPARE(roundedLine.Stray, 0);
    QVERIFY2(idealLine.Covered > 0.6, qPrintable(QString::number(idealLine.Covered)));
    QVERIFY2(roundedLine.Covered > 0.4 && roundedLine.Covered < 0.9,
             qPrintable(QString::number(roundedLine.Covered)));
    // Neither line is drawn along the other's place: near P they are apart.
    QVERIFY(LineOnScreen(inside, box, roundedP, roundedQ, ideal, unit).Stray > 0);
    QVERIFY(LineOnScreen(inside, box, idealP, idealQ, rounded, unit).Stray > 0);
    // The legend names both, in the words every front end uses.
    QCOMPARE(Control<QLabel>("IdealLineLegend").text(), QString::fromStdString(IdealLineLegend()));
    QCOMPARE(Control<QLabel>("RoundedLineLegend").text(),
             QString::fromStdString(RoundedLineLegend()));

    const QString file = folder_->filePath("lines.png");
    QVERIFY(View().Actions().SavePictureAs(file));
    QCOMPARE(Difference(QImage(file), picture), QString());
    View().Actions().CopyPicture();
    QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
    QCOMPARE(Difference(QGuiApplication::clipboard()->image(), picture), QString());
  }

  // A segment left out measured nothing: no line between rounded ends is drawn for it.
  void noRoundedLineForASegmentLeftOut() {
    TypeInto(Box(*panel_, "EditX1"), "-1");
    TypeInto(Box(*panel_, "EditX2"), "5");
    TypeInto(Box(*panel_, "EditY1"), "-2");
    OpenReplay();
    Replay().SeekTo(1);
    QVERIFY(Replay().Replay()->Current()->LeftOut);
    QVERIFY(!Replay().Overlay().Mark()->Walked);
  }

  // All digits, from the replay's box or the view's Ctrl+D, writes the step's and the readout's
  // numbers as stored, the shortest text that reads back to each; the two stay one setting.
  void allDigitsOnDemand() {
    OpenReplay();
    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, 5)));
    const TSegmentTrace& segment = *Replay().Replay()->CurrentSegment();
    const TRunTrace& trace = Replay().Replay()->Trace();
    // The shortest text that reads back to a double.
    const auto shortest = [](double value) {
      char digits[32];
      return std::string(digits, std::to_chars(digits, digits + 32, value).ptr);
    };
    const std::string exact = shortest(trace.UnroundedP(segment).Column);
    const QString psi =
        QStringLiteral("psi = %1,")
            .arg(QString::fromStdString(shortest(trace.CurveOf(segment).Parameter)));
    QVERIFY(psi != QStringLiteral("psi = 0.4396,"));
    QVERIFY(exact.size() > 8);
    QVERIFY(!Replay().StepText().contains(QString::fromStdString(exact)));
    auto& check = Control<QCheckBox>("DigitsCheck");
    Activate(Replay());
    QTest::keyClick(&Replay(), Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(check.isChecked());
    QVERIFY2(Replay().StepText().contains(QString::fromStdString(exact)),
             qPrintable(Replay().StepText()));
    const QAction* viewAction = View().findChild<QAction*>("AllDigitsAction");
    QVERIFY(viewAction->isChecked());
    Hover(QPoint(100, 122));
    const QString readout = View().Readout().Shown();
    QVERIFY2(readout.contains(psi), qPrintable(readout));

    Activate(View());
    QTest::keyClick(&View(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!viewAction->isChecked());
    QVERIFY(!check.isChecked());
    QVERIFY(!Replay().StepText().contains(QString::fromStdString(exact)));
    QVERIFY(View().Readout().Shown().contains("psi = 0.4396,"));
  }

  // Pixel 100, 122 is written twice (worked by hand in PixelReadoutTest): by red curve 20 at its
  // step 2 and by green curve 33 at its step 5. Standing at the green write, the list offers both,
  // in order with their events; Up takes the replay to the red one, from the keyboard. A click on
  // the picture chooses another pixel.
  void writesOfThePixelJumpToTheirEvents() {
    OpenReplay();
    const TRunReplay& replay = *Replay().Replay();
    const std::size_t green = replay.PositionAfterWrite(GreenWrite(33, 27, 5));
    Replay().SeekTo(green);
    auto& box = Control<QComboBox>("WritesBox");
    QCOMPARE(Control<QLabel>("WritesLabel").text(), QStringLiteral("&Writes to (100, 122)"));
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.currentIndex(), 1);
    const std::size_t red = box.itemData(0).value<std::size_t>();
    QVERIFY(red < green);
    QCOMPARE(box.itemText(0), QStringLiteral("event %1 of 58910, red curve 20 of 50, fi = 2.3864, "
                                             "segment 38 of 50: diagonal up, step 2 of 9")
                                  .arg(red));
    QCOMPARE(box.itemText(1), QStringLiteral("event %1 of 58910, green curve 33 of 51, psi = "
                                             "0.4396, segment 27 of 49: shallow up, step 5 of 16, "
                                             "d = 12 then -8")
                                  .arg(green));
    Activate(Replay());
    QTest::keyClick(&Replay(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), &box);
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(replay.Position(), red);
    QCOMPARE(replay.CurrentWrite()->Column, 100);
    QCOMPARE(replay.CurrentWrite()->Row, 122);
    QCOMPARE(box.currentIndex(), 0);
    QCOMPARE(ViewShowsReplay(), QString());
    // A step to another pixel offers that pixel's writes; Home, before any write, keeps them.
    QTest::keyClick(&Replay(), Qt::Key_Right);
    QVERIFY(Control<QLabel>("WritesLabel").text() != QStringLiteral("&Writes to (100, 122)"));
    QTest::keyClick(&Replay(), Qt::Key_Home);
    QVERIFY(box.count() > 0);
    QCOMPARE(box.currentIndex(), -1);
    // A click on the picture chooses the pixel there: (300, 100), written once, by step 10 of
    // green curve 33's segment 36; choosing its write goes there.
    QTest::mouseClick(&View().Image(), Qt::LeftButton, {}, QPoint(300, 100));  // actual pixels
    QCOMPARE(Control<QLabel>("WritesLabel").text(), QStringLiteral("&Writes to (300, 100)"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.currentIndex(), -1);
    Activate(Replay());
    box.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(replay.Position(), replay.PositionAfterWrite(GreenWrite(33, 36, 10)));
    QCOMPARE(box.currentIndex(), 0);
  }

  // At its default size the window shows the step text whole, down to its last line, with every
  // control and all digits on: a long step, and the last one of a run that faulted.
  void stepTextWholeAtTheDefaultSize() {
    OpenReplay();
    const QSize size = Replay().size();
    Control<QCheckBox>("DigitsCheck").setChecked(true);
    const auto lastLineShown = [&] {
      auto& text = Control<QPlainTextEdit>("StepText");
      QTRY_VERIFY(text.isVisible());
      QTextCursor end(text.document());
      end.movePosition(QTextCursor::End);
      const QRect last = text.cursorRect(end);
      QVERIFY2(text.viewport()->rect().contains(last),
               qPrintable(QStringLiteral("last line at %1, %2 in a viewport of %3 x %4")
                              .arg(last.left())
                              .arg(last.bottom())
                              .arg(text.viewport()->width())
                              .arg(text.viewport()->height())));
      QCOMPARE(text.verticalScrollBar()->value(), 0);
    };
    Replay().SeekTo(Replay().Replay()->PositionAfterWrite(GreenWrite(33, 27, 4)));
    lastLineShown();
    // The run of faultNamedAfterTheLastStep that overflows in red curve 35: its last step names
    // the fault below the walk.
    TypeInto(Box(*panel_, "EditFi1"), "1.6e38");
    TypeInto(Box(*panel_, "EditFi2"), "1.75e38");
    Start();
    QVERIFY(Replay().Replay() != nullptr);
    QVERIFY(Replay().StepText().contains("overflow"));
    lastLineShown();
    QCOMPARE(Replay().size(), size);
  }

  // A Start while a run draws leaves a picture of two runs, replayed as it was drawn: the second
  // Start's clear is passed over forward and back, and the last step is the picture.
  void picturesOfTwoRunsAreReplayed() {
    OpenReplay();
    StartWhileDrawing();
    QVERIFY(Replay().Replay() != nullptr);
    QCOMPARE(Replay().Notice(), QString());
    const QImage picture = RasterOf(View());
    QCOMPARE(Difference(View().Image().Painted(), picture), QString());
    Replay().SeekTo(3);
    Replay().SeekTo(Replay().Replay()->Steps());
    QCOMPARE(Difference(View().Image().Painted(), picture), QString());
    QVERIFY2(Replay().StepText().contains("green curve"), qPrintable(Replay().StepText()));
  }

  // While a run draws, the view shows the run's own raster and the replay waits, its moves
  // disabled; once the run ends it stands at the new run's last step.
  void waitsForARunThatDraws() {
    OpenReplay();
    Replay().SeekTo(10);
    TypeInto(Box(*panel_, "EditAlfa"), "60");
    QString notice;
    bool showsRaster = false, movesEnabled = true;
    QTimer::singleShot(0, this, [&] {
      notice = Replay().Notice();
      showsRaster = View().Image().ShowsRaster();
      movesEnabled = Control<QPushButton>("PixelForward").isEnabled();
    });
    Start();
    QCOMPARE(notice, QStringLiteral("A run is drawing: the replay follows it once it ends."));
    QVERIFY(showsRaster);
    QVERIFY(!movesEnabled);
    QVERIFY(Control<QPushButton>("PixelForward").isEnabled());
    QCOMPARE(Replay().Replay()->Position(), Replay().Replay()->Steps());
    QCOMPARE(Difference(View().Image().Painted(), RenderedPicture(TEntries{.Alfa = "60"})),
             QString());
  }

  // Before any run the replay says why it has nothing, in the words the page takes too.
  void noFinishedRunToReplay() {
    Replay().Open();
    QVERIFY(QTest::qWaitForWindowExposed(&Replay()));
    QVERIFY(Replay().Replay() == nullptr);
    QCOMPARE(Replay().Notice(),
             QStringLiteral("No finished run to replay: once Start has drawn the picture, the "
                            "replay shows it."));
    QCOMPARE(Replay().Notice(), QString::fromStdString(NoReplayLine(TNoReplay::NoFinishedRun)));
    QVERIFY(!Control<QPushButton>("PixelForward").isEnabled());
  }

  // A record of a family that never ends, cut at its limit, then a run started after the cut:
  // End shows the picture the record ends on, not the white of that run's clear, and says what
  // the record holds.
  void cutRecordEndsOnItsPicture() {
    TRunExplanation& explanation = View().Explanation();
    TRunTrace& trace = explanation.Session().Adopt();
    trace.Clear(20000);
    TMemoryImage image;
    TDrawState state(image);
    state.SetImageSize(500, 500);
    TRunEntries endless;
    endless.Fi1 = endless.Fi2 = 1;
    TUntilCutHost host(trace);
    RecordRun(state, endless, host, trace);
    RecordRun(state, TRunEntries{}, host, trace);
    explanation.Session().Adopted(TRunEntries{});
    emit explanation.Changed();
    Replay().Open();
    QVERIFY(QTest::qWaitForWindowExposed(&Replay()));
    QVERIFY(Replay().Replay() != nullptr);
    QTest::keyClick(&Replay(), Qt::Key_End);
    const QImage shown = View().Image().Painted().convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) inked += shown.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY2(inked > 100,
             qPrintable(QString::number(inked)));  // the red curve at fi = 1, drawn over and over
    QVERIFY2(Replay().StepText().endsWith(
                 "the trace was cut short: it holds the first 20000 pixel writes, and the picture "
                 "on the screen was drawn on past them by run 2, started after the cut, which the "
                 "trace does not hold"),
             qPrintable(Replay().StepText()));
  }

  // The view's menu offers the replay.
  void openedFromTheMenu() {
    Start();
    const TMenuWatch watch([](QMenu& menu) {
      for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Replay the run\u2026")) action->trigger();
      menu.close();
    });
    QWidget* focus = View().focusWidget() != nullptr ? View().focusWidget() : &View();
    QTest::keyClick(focus, Qt::Key_Menu);
    QTRY_VERIFY(Replay().isVisible());
    QVERIFY(Replay().Replay() != nullptr);
  }

  // Every control has a name and a description for a screen reader, and Tab reaches each in
  // order; the step's text is read from the text panel.
  void controlsNamedAndReachedByTab() {
    OpenReplay();
    Activate(Replay());
    const QStringList order{
        "StepSlider",   "PixelBack",  "PixelForward", "SegmentBack", "SegmentForward", "CurveBack",
        "CurveForward", "HomeButton", "PlayButton",   "EndButton",   "Speed",          "PlayBy",
        "EventBox",     "GoToButton", "GridCheck",    "DigitsCheck", "WritesBox",      "StepText"};
    const QStringList names{"Step of the run",
                            "Back one pixel",
                            "Forward one pixel",
                            "Back one segment",
                            "Forward one segment",
                            "Back one curve",
                            "Forward one curve",
                            "Home: before the first step",
                            "Play",
                            "End: the whole picture",
                            "Speed",
                            "Play by",  // a list: read as its item, named by this label
                            "Event",
                            "Go to the event",
                            "Pixel grid and lines",
                            "All digits",
                            "Writes",  // as Play by
                            "Step description"};
    Control<QSlider>("StepSlider").setFocus(Qt::TabFocusReason);
    QStringList walked{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      walked.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(walked, order);
    for (int i = 0; i < order.size(); ++i) {
      QWidget* widget = Replay().findChild<QWidget*>(order[i]);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      QVERIFY(accessible != nullptr);
      QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(order[i]));
      // A list that is not typed into is read as the item it shows, named by its label.
      if (auto* list = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(accessible->text(QAccessible::Name), list->currentText());
        QCOMPARE(accessible->relations(QAccessible::Label).size(), 1);
        const QString label =
            accessible->relations(QAccessible::Label).first().first->text(QAccessible::Name);
        QCOMPARE(label.left(names[i].size()), names[i]);
        continue;
      }
      QCOMPARE(accessible->text(QAccessible::Name), names[i]);
    }
    QAccessibleInterface* text =
        QAccessible::queryAccessibleInterface(&Control<QPlainTextEdit>("StepText"));
    QVERIFY(text->textInterface() != nullptr);
    QCOMPARE(text->textInterface()->text(0, text->textInterface()->characterCount()),
             Replay().StepText());
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(ReplayWindowTest)
#include "ReplayWindowTest.moc"
