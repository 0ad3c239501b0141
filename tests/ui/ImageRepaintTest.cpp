// The view repaints only the pixels written since the last repaint, and the screen must show
// exactly what a full repaint would: the raster, pixel for pixel, every time the run lets events
// run after a curve, and when it ends. The screen is read back from the window system (the backing
// store on the offscreen platform, the X server with --on-xvfb), not painted anew as
// QWidget::grab() would.
//
//   ImageRepaintTest [Qt Test options]              on the platform QT_QPA_PLATFORM names
//   ImageRepaintTest --on-xvfb [Qt Test options]    on an Xvfb of its own, with the xcb platform

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <cstring>
#include <memory>

#include "UiTestSupport.h"

Q_DECLARE_METATYPE(kestrune::testing::TEntries)

using namespace kestrune;
using namespace kestrune::testing;

class ImageRepaintTest : public TPanelTest {
  Q_OBJECT

 private:
  // The part of the raster that can be seen, in the image's coordinates.
  QRect Seen() {
    TImage& image = View().Image();
    return image.visibleRegion().boundingRect() & image.Raster().rect();
  }

  // That part as the window system shows it.
  QImage Screen() {
    const QRect seen = Seen();
    const QPoint at = View().Image().mapTo(&View(), seen.topLeft());
    return View()
        .screen()
        ->grabWindow(View().winId(), at.x(), at.y(), seen.width(), seen.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Where the screen differs from the seen part of the picture; empty when it shows it exactly.
  QString ScreenDifference(const QImage& picture) {
    const QRect seen = Seen();
    if (seen.isEmpty()) return {};
    const QImage screen = Screen();
    const QImage expected = picture.copy(seen).convertToFormat(QImage::Format_RGB32);
    if (screen.size() == expected.size()) {
      bool same = true;
      for (int y = 0; y < screen.height() && same; ++y)
        same = std::memcmp(screen.constScanLine(y), expected.constScanLine(y),
                           4 * static_cast<std::size_t>(screen.width())) == 0;
      if (same) return {};
    }
    return QStringLiteral("in %1,%2 %3x%4: %5")
        .arg(seen.x())
        .arg(seen.y())
        .arg(seen.width())
        .arg(seen.height())
        .arg(Difference(screen, expected));
  }

  // Where the screen still differs from the raster once it has had 10 s to catch up with it.
  QString ScreenOnceItShowsRaster() {
    return WaitForNoDifference([&] { return ScreenDifference(RasterOf(View())); }, 10000, 10);
  }

  // One comparison of the screen with the raster, made while the run lets events run. The first
  // difference is kept.
  void CheckScreen() {
    if (!View().isVisible()) return;
    ++checks_;
    const QString difference = ScreenDifference(RasterOf(View()));
    if (!difference.isEmpty() && firstDifference_.isEmpty())
      firstDifference_ = QStringLiteral("at check %1, %2").arg(checks_).arg(difference);
  }

  // Clicks Start and compares the screen with the raster every time the run lets events run.
  // Returns the number of comparisons; a difference fails the test.
  int RunChecked() {
    checks_ = 0;
    firstDifference_.clear();
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, &ImageRepaintTest::CheckScreen);
    ticker.start();
    ClickStart();
    ticker.stop();
    return checks_;
  }

  int checks_ = 0;
  QString firstDifference_;

 private slots:
  void init() { OpenPanel(TPanelReady::Exposed); }

  void cleanup() { ClosePanel(); }

  void screenShowsRaster_data() {
    QTest::addColumn<TEntries>("before");
    QTest::addColumn<TEntries>("entries");
    TEntries other;
    other.Alfa = "120";
    other.Beta = "45";
    other.X1 = "-4";
    other.X2 = "3";
    other.Y1 = "-5";
    TEntries band;
    band.Psi1 = "0";
    band.Psi2 = "0.5";
    TEntries reversed;
    reversed.Fi1 = "6.28";
    reversed.Fi2 = "0";
    QTest::newRow("defaults over another view") << other << TEntries{};
    QTest::newRow("band over defaults") << TEntries{} << band;
    QTest::newRow("one red curve over defaults") << TEntries{} << reversed;
    QTest::newRow("another view over defaults") << TEntries{} << other;
    QTest::newRow("defaults again") << TEntries{} << TEntries{};
  }

  // A run over the picture of an earlier one: no pixel of the earlier picture may stay.
  void screenShowsRaster() {
    QFETCH(TEntries, before);
    QFETCH(TEntries, entries);
    TypeEntries(*panel_, before);
    QVERIFY(RunChecked() > 0);
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));

    TypeEntries(*panel_, entries);
    const int checks = RunChecked();
    QVERIFY(reports_.isEmpty());
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));
    QVERIFY(checks > 0);
    const QString afterRun = ScreenDifference(RasterOf(View()));
    QVERIFY2(afterRun.isEmpty(), qPrintable(afterRun));
    const QString picture = Difference(RasterOf(View()), ExpectedPicture(EntriesShown(*panel_)));
    QVERIFY2(picture.isEmpty(), qPrintable(picture));
  }

  // A second run started inside the first, which then ends without drawing over it.
  void nestedStart() {
    TEntries band;
    band.Psi1 = "0";
    band.Psi2 = "0.5";
    bool innerClicked = false;
    QTimer::singleShot(0, this, [&] {
      TypeInto(Edit("EditPsi1"), band.Psi1);
      TypeInto(Edit("EditPsi2"), band.Psi2);
      ClickStart();
      innerClicked = true;
    });
    const int checks = RunChecked();
    QVERIFY(innerClicked);
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));
    QVERIFY(checks > 101);
    const QString afterRun = ScreenDifference(RasterOf(View()));
    QVERIFY2(afterRun.isEmpty(), qPrintable(afterRun));
    QVERIFY(Difference(RasterOf(View()), ExpectedPicture(band)).isEmpty());
  }

  void faultMidRun_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    QTest::newRow("zero-width window, after the clear") << "EditX2"
                                                        << "-3.5"
                                                        << "Floating point division by zero.";
    QTest::newRow("parameter beyond the sphere's range, after some curves")
        << "EditFi2"
        << "2e38"
        << "Floating point overflow.";
  }

  // A fault leaves the raster as it stands (cleared, at least), and the screen shows it before
  // the report comes up, not the picture of the run before. Pictures taken of the window then
  // change nothing; the next run leaves nothing of the old picture on the screen.
  void faultMidRun() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, report);
    RunChecked();
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));

    TypeInto(Edit(box.toLatin1().constData()), text);
    reports_.clear();
    QString whenReported;
    panel_->SetErrorReport([&](const QString& text) {
      reports_.append(text);
      whenReported = ScreenDifference(RasterOf(View()));
    });
    RunChecked();
    QCOMPARE(reports_, QStringList{report});
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));
    QVERIFY2(whenReported.isEmpty(), qPrintable(whenReported));

    QVERIFY(!View().grab().isNull());
    QVERIFY(!View().Image().grab().isNull());

    TypeEntries(*panel_, TEntries{});
    reports_.clear();
    QVERIFY(RunChecked() > 0);
    QVERIFY(reports_.isEmpty());
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));
    const QString afterRun = ScreenDifference(RasterOf(View()));
    QVERIFY2(afterRun.isEmpty(), qPrintable(afterRun));
    QVERIFY(Difference(RasterOf(View()), ExpectedPicture(TEntries{})).isEmpty());
  }

  // A new raster of the same size, black as SetImageSize leaves it: the next repaint shows all of
  // it, though nothing was drawn into it.
  void newRasterOfSameSize() {
    RunChecked();
    View().State().SetImageSize(500, 500);
    View().RepaintView();
    const QString shown = ScreenDifference(RasterOf(View()));
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(RasterOf(View()).pixel(250, 250), qRgb(0, 0, 0));
  }

  // Hidden after the first curve, the view shows the whole picture once it is shown again.
  void hiddenDuringRun() {
    TEntries other;
    other.Alfa = "200";
    other.Beta = "60";
    TypeEntries(*panel_, other);
    RunChecked();
    TypeEntries(*panel_, TEntries{});
    QTimer::singleShot(0, this, [&] { View().hide(); });
    RunChecked();
    QVERIFY(!View().isVisible());
    View().show();
    QVERIFY(QTest::qWaitForWindowExposed(&View()));
    const QString shown = ScreenOnceItShowsRaster();
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
  }

  // With scroll bars only part of the image can be seen; the screen shows that part of the raster
  // during the run, and all of it once the window is large again.
  void scrolledView() {
    auto* scrollBox = View().findChild<QScrollArea*>("ScrollBox");
    QVERIFY(scrollBox != nullptr);
    RunChecked();
    View().resize(300, 200);
    QTRY_VERIFY(scrollBox->horizontalScrollBar()->isVisible());
    scrollBox->horizontalScrollBar()->setValue(120);
    scrollBox->verticalScrollBar()->setValue(170);
    const QString scrolled = ScreenOnceItShowsRaster();
    QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled));
    QVERIFY(Seen().width() < 300 && Seen().x() > 0 && Seen().y() > 0);

    TEntries other;
    other.Alfa = "200";
    other.Beta = "60";
    TypeEntries(*panel_, other);
    QVERIFY(RunChecked() > 0);
    QVERIFY2(firstDifference_.isEmpty(), qPrintable(firstDifference_));

    scrollBox->horizontalScrollBar()->setValue(0);
    scrollBox->verticalScrollBar()->setValue(0);
    View().resize(520, 520);
    QTRY_VERIFY(!scrollBox->horizontalScrollBar()->isVisible());
    const QString shown = ScreenOnceItShowsRaster();
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(Seen().size(), QSize(499, 499));
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(ImageRepaintTest)

#include "ImageRepaintTest.moc"
