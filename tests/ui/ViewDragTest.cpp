// Dragging the view: at actual pixels, or with Shift, a drag turns the sphere by half a degree a
// pixel, each frame a Start with the angles reached, the latest angles winning over the runs
// still to draw; zoomed in, a drag pans. The boxes and the picture at the end are those a Start
// with the boxes' angles gives, and a fault during a drag is reported once.

#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "ViewTestSupport.h"
#include "session/Session.h"
#include "ui/RunExplanation.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

// Where a drag begins, in the image's coordinates.
constexpr QPoint Middle(250, 250);

}  // namespace

class ViewDragTest : public TViewTest {
  Q_OBJECT

 private:
  TSession& Session() { return View().Explanation().Session(); }

  // Presses the left button at the first point, moves it through the others and lets it go at
  // the last, each event handled before the next is sent.
  void Drag(const std::vector<QPoint>& points, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mousePress(&View().Image(), Qt::LeftButton, modifiers, points.front());
    for (std::size_t i = 1; i < points.size(); ++i) QTest::mouseMove(&View().Image(), points[i]);
    QTest::mouseRelease(&View().Image(), Qt::LeftButton, modifiers, points.back());
  }

  // A drag from a pointer faster than the runs: the button goes down at `from`, the first move,
  // to points.front(), starts a frame, and each later move comes when events are handled, so that
  // they arrive while frames draw. Returns once the button is let go and no run is left drawing.
  void FastDrag(QPoint from, const std::vector<QPoint>& points) {
    QTest::mousePress(&View().Image(), Qt::LeftButton, {}, from);
    std::size_t next = 1;
    QTimer pointer;
    connect(&pointer, &QTimer::timeout, this, [&] {
      if (next < points.size()) {
        QTest::mouseMove(&View().Image(), points[next++]);
      } else {
        pointer.stop();
        QTest::mouseRelease(&View().Image(), Qt::LeftButton, {}, points.back());
      }
    });
    pointer.start(0);
    // Sent from here, not from the timer, which does not fire again while its own handler runs.
    QTest::mouseMove(&View().Image(), points.front());
    QTRY_VERIFY_WITH_TIMEOUT(!pointer.isActive() && Session().RunsInProgress() == 0, 60000);
  }

  static std::vector<QPoint> Path(QPoint from, QPoint to, int moves) {
    std::vector<QPoint> points;
    for (int i = 0; i <= moves; ++i) points.push_back(from + (to - from) * i / moves);
    return points;
  }

  QString Alfa() { return Edit("EditAlfa")->text(); }
  QString Beta() { return Edit("EditBeta")->text(); }

  // The picture shown is one recorded run's, with the angles the boxes show, and it is the
  // renderer's picture of the boxes' entries.
  void VerifyPictureOfTheBoxes(const QString& name) {
    QVERIFY(Session().Trace() != nullptr);
    QVERIFY(!Session().Mixed());
    QVERIFY(Session().Entries().has_value());
    QCOMPARE(static_cast<double>(Session().Entries()->Alfa), Number(Alfa()));
    QCOMPARE(static_cast<double>(Session().Entries()->Beta), Number(Beta()));
    const TEntries shown = EntriesShown(Panel());
    const QImage expected = RenderedPicture(shown);
    QVERIFY(!expected.isNull());
    const QString mismatch = ComparePictures(RasterOf(View()), expected, name, shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

 private slots:
  void init() {
    OpenView();
    Start();
    QTRY_VERIFY(Session().Trace() != nullptr);
  }

  void cleanup() { ClosePanel(); }

  void dragTurns_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("beta");
    // Right makes Alfa smaller and down makes Beta larger: the sphere's front follows the pointer.
    QTest::newRow("right and up") << 1 << false << QPoint(40, -20) << 4 << "10"
                                  << "10";
    QTest::newRow("left and down, in halves") << 1 << false << QPoint(-13, 21) << 3 << "36.5"
                                              << "30.5";
    QTest::newRow("long, across the view and beyond")
        << 1 << false << QPoint(-250, 100) << 25 << "155"
        << "70";
    QTest::newRow("to negative angles") << 1 << false << QPoint(80, -60) << 8 << "-10"
                                        << "-10";
    QTest::newRow("with Shift at actual pixels") << 1 << true << QPoint(-20, 0) << 2 << "40"
                                                 << "20";
    QTest::newRow("with Shift, zoomed in") << 3 << true << QPoint(15, 15) << 3 << "22.5"
                                           << "27.5";
  }

  void dragTurns() {
    QFETCH(int, zoom);
    QFETCH(bool, shift);
    QFETCH(QPoint, offset);
    QFETCH(int, moves);
    QFETCH(QString, alfa);
    QFETCH(QString, beta);
    View().ZoomArea().ZoomTo(zoom, QPointF(Middle));
    QSignalSpy clicks(&View().ZoomArea(), &TZoomArea::PictureClicked);
    Drag(Path(Middle, Middle + offset, moves), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(Session().RunsInProgress() == 0);
    QCOMPARE(Alfa(), alfa);
    QCOMPARE(Beta(), beta);
    QCOMPARE(clicks.count(), 0);
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    // The readout, put away while the sphere turned, speaks of the pixel under the pointer again
    // where that is over the picture.
    QCOMPARE(View().Readout().IsShown(), View().Image().rect().contains(Middle + offset));
    VerifyPictureOfTheBoxes(QTest::currentDataTag());
  }

  // A drag that comes back to where it began shows the boxes' texts as they were typed.
  void dragBackToTheStart() {
    TypeInto(Edit("EditAlfa"), "30.0");
    TypeInto(Edit("EditBeta"), "2e1");
    std::vector<QPoint> there = Path(Middle, Middle + QPoint(31, -17), 5);
    const std::vector<QPoint> back = Path(Middle + QPoint(31, -17), Middle, 5);
    there.insert(there.end(), back.begin() + 1, back.end());
    Drag(there);
    QTRY_VERIFY(Session().RunsInProgress() == 0);
    QCOMPARE(Alfa(), QStringLiteral("30.0"));
    QCOMPARE(Beta(), QStringLiteral("2e1"));
    VerifyPictureOfTheBoxes("drag-back");
  }

  // Moves that come while a frame draws only move the target: once the frame ends the next one
  // draws the latest angles, and no Start nests inside a run.
  void latestAnglesWin() {
    QSignalSpy changes(&View().Explanation(), &TRunExplanation::Changed);
    const int moves = 60;
    FastDrag(Middle, Path(Middle + QPoint(-12, 6), Middle + QPoint(-60, 30), moves));
    QCOMPARE(Alfa(), QStringLiteral("60"));
    QCOMPARE(Beta(), QStringLiteral("35"));
    // Each frame's Start, and its end, change the picture shown.
    const int frames = static_cast<int>(changes.count()) / 2;
    QVERIFY2(frames >= 2 && frames * 4 <= moves, qPrintable(QString::number(frames)));
    VerifyPictureOfTheBoxes("latest-wins");
  }

  // Below the drag distance a press and a release are a click, which chooses a pixel and turns
  // nothing.
  void clickStaysAClick() {
    QVERIFY(QApplication::startDragDistance() > 3);
    QSignalSpy clicks(&View().ZoomArea(), &TZoomArea::PictureClicked);
    QSignalSpy changes(&View().Explanation(), &TRunExplanation::Changed);
    Drag({Middle, Middle + QPoint(1, 1), Middle + QPoint(2, -1)});
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(Alfa(), QStringLiteral("30"));
    QCOMPARE(Beta(), QStringLiteral("20"));
  }

  // Zoomed in, a drag moves the picture with the pointer, as the scroll bars would, and turns
  // nothing.
  void zoomedInDragPans() {
    View().ZoomArea().ZoomTo(4, QPointF(Middle));
    QTRY_VERIFY(ScrollBox().horizontalScrollBar()->maximum() > 0);
    const QPoint scrolled(ScrollBox().horizontalScrollBar()->value(),
                          ScrollBox().verticalScrollBar()->value());
    const QImage raster = RasterOf(View());
    QSignalSpy changes(&View().Explanation(), &TRunExplanation::Changed);
    QTest::mousePress(&View().Image(), Qt::LeftButton, {}, Middle);
    const QPoint to = View().Image().mapToGlobal(Middle + QPoint(-30, -20));
    QTest::mouseMove(&View().Image(), Middle + QPoint(-30, -20));
    // The picture has moved under the pointer, which stays where it went.
    QTest::mouseRelease(&View().Image(), Qt::LeftButton, {}, View().Image().mapFromGlobal(to));
    QCOMPARE(QPoint(ScrollBox().horizontalScrollBar()->value(),
                    ScrollBox().verticalScrollBar()->value()),
             scrolled + QPoint(30, 20));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(Alfa(), QStringLiteral("30"));
    QCOMPARE(RasterOf(View()), raster);
  }

  void faultReportedOnce_data() {
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("beta");
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("alfaShown");
    QTest::addColumn<QStringList>("reports");
    // Left by 10 pixels Alfa 85 is 90, the knife edge where Beta 14 takes the root of a negative
    // number.
    QTest::newRow("ending on a knife edge")
        << "85"
        << "14" << -10 << "90" << QStringList{"Invalid floating point operation."};
    // The picture shown at the end drew whole: nothing is left to report.
    QTest::newRow("past a knife edge") << "85"
                                       << "14" << -40 << "105" << QStringList{};
    // With Beta 0 every frame faults.
    QTest::newRow("every frame faulting")
        << "30"
        << "0" << -40 << "50" << QStringList{"Floating point division by zero."};
    QTest::newRow("an angle that cannot be turned")
        << "1e400"
        << "20" << -40 << "1e400"
        << QStringList{
               "Horizont. angle cannot be turned: 1e400 lies beyond the range of a real; Start "
               "would stop at it with an overflow."};
  }

  // Frames that fault raise no report each: once the drag has ended, the fault of the last
  // frame, whose picture drawn up to the fault stays, is reported once, as Start reports it.
  void faultReportedOnce() {
    QFETCH(QString, alfa);
    QFETCH(QString, beta);
    QFETCH(int, dx);
    QFETCH(QString, alfaShown);
    QFETCH(QStringList, reports);
    TypeInto(Edit("EditAlfa"), alfa);
    TypeInto(Edit("EditBeta"), beta);
    const std::vector<QPoint> path = Path(Middle, Middle + QPoint(dx, 0), 4);
    QTest::mousePress(&View().Image(), Qt::LeftButton, {}, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) QTest::mouseMove(&View().Image(), path[i]);
    QTRY_VERIFY(Session().RunsInProgress() == 0);
    // While the button is held, only an angle that cannot be turned is reported.
    if (alfaShown != alfa) {
      QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
      QVERIFY(!View().Readout().IsShown());
    }
    QTest::mouseRelease(&View().Image(), Qt::LeftButton, {}, path.back());
    QTRY_VERIFY(Session().RunsInProgress() == 0);
    QCOMPARE(reports_, reports);
    QCOMPARE(Alfa(), alfaShown);
    if (alfaShown != alfa) {
      const TEntries shown = EntriesShown(Panel());
      const QString mismatch =
          ComparePictures(RasterOf(View()), ExpectedPicture(shown), QTest::currentDataTag(), shown);
      QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    // The next drag begins afresh, from the angles the boxes show.
    reports_.clear();
    TypeInto(Edit("EditAlfa"), "30");
    TypeInto(Edit("EditBeta"), "20");
    Drag(Path(Middle, Middle + QPoint(20, 0), 2));
    QTRY_VERIFY(Session().RunsInProgress() == 0);
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    QCOMPARE(Alfa(), QStringLiteral("20"));
    VerifyPictureOfTheBoxes(QStringLiteral("%1-then").arg(QTest::currentDataTag()));
  }
};

QTEST_MAIN(ViewDragTest)
#include "ViewDragTest.moc"
