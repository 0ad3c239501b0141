// The step-through replay beside the view: it opens from the view's menu and key beside the
// view, whose client area keeps its size; the view shows exactly the raster after each step; the
// step is written out as worked by hand; the keys and the slider step it; the overlay never
// reaches a saved or copied picture; a picture of two runs is not replayed, and a new run is
// followed once it ends.

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "ViewTestSupport.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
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

  // Worked by hand: green curve 33 has psi = -1.57 + 32 x 0.0628 = 0.4396, and its segment 27 runs
  // from fi = 26 x 0.1256 = 3.2656 to 3.3912: P = 3 (sin fi cos psi, cos fi cos psi, sin psi) =
  // (-0.335789, -2.69392, 1.27673), projected at alfa 30, beta 20 (u = -x/2 + y cos 30,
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

  // After the last step the text names the fault that stopped the run. Worked by hand: at
  // alfa 90 and beta 14 the projection's square root is of a negative number; with fi from
  // 1.6e38 to 1.75e38 the step is 3e35, and the 35th red curve, fi = 1.6e38 + 34 x 3e35 = 1.702e38,
  // is the first beyond the largest 6-byte real, about 1.7014e38.
  void faultNamedAfterTheLastStep_data() {
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("fi1");
    QTest::addColumn<QString>("fi2");
    QTest::addColumn<QString>("stop");
    QTest::newRow("in the projection")
        << "90"
        << "0"
        << "6.28"
        << "the run stopped before its first curve: Invalid floating point operation.";
    QTest::newRow("in the points of a curve")
        << "30"
        << "1.6e38"
        << "1.75e38"
        << "then the run stopped working out the points of red curve 35: Floating point overflow.";
  }

  void faultNamedAfterTheLastStep() {
    QFETCH(QString, alfa);
    QFETCH(QString, fi1);
    QFETCH(QString, fi2);
    QFETCH(QString, stop);
    TypeInto(Box(*panel_, "EditAlfa"), alfa);
    TypeInto(Box(*panel_, "EditBeta"), "14");
    TypeInto(Box(*panel_, "EditFi1"), fi1);
    TypeInto(Box(*panel_, "EditFi2"), fi2);
    OpenReplay();
    QCOMPARE(reports_.size(), 1);
    QCOMPARE(Replay().StepText().split('\n').last(), stop);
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

  // Play runs on by itself at the chosen speed and pauses; P does the same.
  void playAndPause() {
    OpenReplay();
    Activate(Replay());
    Control<QSpinBox>("Speed").setValue(5000);
    QTest::keyClick(&Replay(), Qt::Key_P);  // at the end, play starts from white
    QVERIFY(Replay().Playing());
    QTRY_VERIFY(Replay().Replay()->Position() > 200);
    QTest::keyClick(&Replay(), Qt::Key_P);
    QVERIFY(!Replay().Playing());
    const std::size_t paused = Replay().Replay()->Position();
    QTest::qWait(100);
    QCOMPARE(Replay().Replay()->Position(), paused);
    QCOMPARE(ViewShowsReplay(), QString());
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
    View().ZoomArea().ZoomTo(8, View().Image().mapTo(&Viewport(), QPointF(100.5, 122.5)));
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

  // The view's menu offers the replay.
  void openedFromTheMenu() {
    Start();
    QTimer::singleShot(200, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Replay the run\u2026")) action->trigger();
      menu->close();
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
    const QStringList order{"StepSlider",     "PixelBack", "PixelForward", "SegmentBack",
                            "SegmentForward", "CurveBack", "CurveForward", "HomeButton",
                            "PlayButton",     "EndButton", "Speed",        "GridCheck",
                            "StepText"};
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
                            "Pixel grid and ideal line",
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
      QCOMPARE(accessible->text(QAccessible::Name), names[i]);
      QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(order[i]));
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
