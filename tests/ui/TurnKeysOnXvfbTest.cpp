// Turning the sphere with Alt + arrows on real windows: the program runs on an X server of the
// test's own, and the keys come from xdotool through the X server, as a keyboard's would. The box
// shows the new angle, the screen shows the renderer's picture of it, and a turn onto a
// knife-edge angle is reported as a click on Start at that angle is.

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include "UiTestSupport.h"

using namespace kestrune;
using namespace kestrune::testing;

class TurnKeysOnXvfbTest : public TPanelTest {
  Q_OBJECT

 private:
  // Runs xdotool to its end; whether it succeeded.
  static bool XDoTool(const QStringList& arguments) {
    QProcess tool;
    EndWithTest(tool);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start("xdotool", arguments);
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
  }

  // Gives the window the keyboard, as a click on it would, and presses the keys there.
  static bool PressIn(QWidget& window, const QString& keys) {
    return XDoTool({"windowfocus", "--sync", QString::number(window.winId()), "key", keys});
  }

  // The view as the X server shows it, from the image at 1,1 of its client area: the raster's
  // last row and column are hidden.
  QImage OnScreen() {
    return View()
        .screen()
        ->grabWindow(View().winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(1, 1, 499, 499);
  }

  QWidget& Window(const QString& name) {
    return name == "view" ? static_cast<QWidget&>(View()) : Panel();
  }

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != "xcb") QSKIP("needs an X server: run with --on-xvfb");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
      QFAIL("xdotool is missing: run tools/install-deps");
  }

  void init() { OpenPanel(TPanelReady::Exposed); }

  void cleanup() { ClosePanel(); }

  void turn_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("right, in the view") << "view"
                                        << "alt+Right"
                                        << "EditAlfa"
                                        << "30"
                                        << "35";
    QTest::newRow("left, in the panel") << "panel"
                                        << "alt+Left"
                                        << "EditAlfa"
                                        << "0.1"
                                        << "-4.9";
    QTest::newRow("up, in the panel") << "panel"
                                      << "alt+Up"
                                      << "EditBeta"
                                      << "20"
                                      << "25";
    QTest::newRow("down, in the view") << "view"
                                       << "alt+Down"
                                       << "EditBeta"
                                       << "-1E-1"
                                       << "-5.1";
  }

  // The box shows the angle as a user would type it, and the view on the screen shows the
  // renderer's picture of the entries the boxes show.
  void turn() {
    QFETCH(QString, window);
    QFETCH(QString, keys);
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TypeInto(Edit(qPrintable(box)), before);
    QVERIFY(PressIn(Window(window), keys));
    QTRY_COMPARE_WITH_TIMEOUT(Edit(qPrintable(box))->text(), after, 20000);
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    const TEntries shown = EntriesShown(Panel());
    const QImage expected = RenderedPicture(shown);
    QVERIFY(!expected.isNull());
    const QString mismatch =
        ComparePictures(RasterOf(View()), expected, QTest::currentDataTag(), shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const QImage visible = expected.copy(0, 0, 499, 499);
    const QString onScreen =
        WaitForNoDifference([&] { return Difference(OnScreen(), visible); }, 20000, 100);
    QVERIFY2(onScreen.isEmpty(), qPrintable(onScreen));
  }

  void turnIntoAFault_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("in the panel") << "panel";
    QTest::newRow("in the view") << "view";
  }

  // Alfa 85 turned right is 90, which with Beta 14 takes the square root of a negative number:
  // the same report, and the same picture drawn up to the fault, as a click on Start at 90.
  void turnIntoAFault() {
    QFETCH(QString, window);
    TypeInto(Edit("EditAlfa"), "85");
    TypeInto(Edit("EditBeta"), "14");
    QVERIFY(PressIn(Window(window), "alt+Right"));
    QTRY_COMPARE_WITH_TIMEOUT(reports_.size(), 1, 20000);
    QCOMPARE(Edit("EditAlfa")->text(), QStringLiteral("90"));
    const QStringList turnReports = reports_;
    const QImage turned = RasterOf(View());
    const QImage turnedOnScreen = OnScreen();

    // A fresh start, then the same angle clicked on Start through the X server.
    ClosePanel();
    OpenPanel(TPanelReady::Exposed);
    TypeInto(Edit("EditAlfa"), "90");
    TypeInto(Edit("EditBeta"), "14");
    QPushButton* start = Button(Panel(), "Start_Button");
    const QPoint middle = start->mapToGlobal(start->rect().center());
    QVERIFY(XDoTool({"mousemove", "--sync", QString::number(middle.x()),
                     QString::number(middle.y()), "click", "1"}));
    QTRY_COMPARE_WITH_TIMEOUT(reports_.size(), 1, 20000);
    QCOMPARE(reports_, turnReports);
    QCOMPARE(reports_, QStringList{"Invalid floating point operation."});
    QVERIFY2(Difference(RasterOf(View()), turned).isEmpty(),
             qPrintable(Difference(RasterOf(View()), turned)));
    TEntries knifeEdge;
    knifeEdge.Alfa = "90";
    knifeEdge.Beta = "14";
    QVERIFY(Difference(turned, ExpectedPicture(knifeEdge)).isEmpty());
    const QString onScreen =
        WaitForNoDifference([&] { return Difference(OnScreen(), turnedOnScreen); }, 20000, 100);
    QVERIFY2(onScreen.isEmpty(), qPrintable(onScreen));
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(TurnKeysOnXvfbTest)
#include "TurnKeysOnXvfbTest.moc"
