// The control panel and start-up, driven through the real windows on the offscreen platform.

#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "UiTestSupport.h"
#include "plot/RunEntries.h"

Q_DECLARE_METATYPE(kestrune::testing::TEntries)

using namespace kestrune;
using namespace kestrune::testing;

class ControlPanelTest : public TPanelTest {
  Q_OBJECT

 private:
  void LeaveBox() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

 private slots:
  void initTestCase() {
    // Run under a locale with a decimal comma, the numbers must still be read and written with a
    // point. QApplication has switched the C library to the locale the environment names.
    if (const char* commaLocale = std::getenv("KESTRUNE_COMMA_LOCALE")) {
      const QString decimalPoint = QString::fromLatin1(std::localeconv()->decimal_point);
      QVERIFY2(decimalPoint == ",",
               qPrintable(QStringLiteral("%1 is not in effect (is it generated?)")
                              .arg(QString::fromLatin1(commaLocale))));
    }
  }

  void init() { OpenPanel(TPanelReady::Active); }

  void cleanup() { ClosePanel(); }

  void startUpState() {
    QCOMPARE(Panel().objectName(), QStringLiteral("Control_Panel"));
    QCOMPARE(Panel().windowTitle(), QStringLiteral("Control Panel"));
    QCOMPARE(Panel().pos(), QPoint(198, 6));
    QCOMPARE(Panel().size(), QSize(413, 118));
    QCOMPARE(Panel().font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(Panel().font().pixelSize(), 10);

    // Every edit box is an entry's; entryBoxes checks each against its row.
    QCOMPARE(Panel().findChildren<TEdit*>().size(), qsizetype(RunEntryTable.size()));
    for (const TRunEntry& entry : RunEntryTable) {
      TEdit* box = Edit(entry.BoxName);
      QCOMPARE(box->text(), QString::fromLatin1(entry.InitialText));
      QCOMPARE(box->isEnabled(), std::string_view(entry.BoxName) != "EditY2");
      QCOMPARE(box->font().pixelSize(), 10);
      QVERIFY(!box->IsMarked());
    }
    const QList<QLabel*> labels = Panel().findChildren<QLabel*>();
    QCOMPARE(labels.size(), 9);
    for (QLabel* label : labels) {
      QCOMPARE(label->font().family(), QStringLiteral("MS Sans Serif"));
      QCOMPARE(label->font().pixelSize(), 15);
    }
    QCOMPARE(Panel().findChild<QLabel*>("StaticText1")->text(),
             QStringLiteral("Parameters limits"));
    QCOMPARE(Panel().findChild<QLabel*>("StaticText1")->geometry(), QRect(267, 7, 107, 20));
    QCOMPARE(Button(Panel(), "Start_Button")->geometry(), QRect(301, 85, 39, 20));
    QCOMPARE(Button(Panel(), "Exit_Button")->text(), QStringLiteral("Exit"));

    // The focus chain, from Start on, in tab order.
    const QStringList tabOrder = {"Start_Button", "EditAlfa", "EditBeta", "EditX1",
                                  "EditX2",       "EditY1",   "EditY2",   "Exit_Button",
                                  "EditFi1",      "EditFi2",  "EditPsi1", "EditPsi2"};
    QStringList chain;
    QWidget* widget = Button(Panel(), "Start_Button");
    do {
      if (widget->focusPolicy() & Qt::TabFocus) chain.append(widget->objectName());
      widget = widget->nextInFocusChain();
    } while (widget != Button(Panel(), "Start_Button"));
    QCOMPARE(chain, tabOrder);

    QVERIFY(View().isVisible());
    QCOMPARE(View().windowTitle(), QStringLiteral("Kestrune"));
    QCOMPARE(View().pos(), QPoint(200, 150));
    QCOMPARE(View().size(), QSize(500, 500));
    QCOMPARE(View().ClientWidth(), 500);
    QCOMPARE(View().ClientHeight(), 500);
    QCOMPARE(View().Width(), 500);
    QCOMPARE(View().Height(), 500);
    QCOMPARE(View().Image().Raster().size(), QSize(500, 500));
    QVERIFY(AllWhite(RasterOf(View())));
  }

  void entryBoxes_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      QTest::newRow(RunEntryTable[i].BoxName) << int(i);
  }

  // The panel fills its boxes and labels from the table: the box of each entry holds its initial
  // text, stands under its column's heading and beside a label that shows its row's words.
  void entryBoxes() {
    QFETCH(int, row);
    const TRunEntry& entry = RunEntryTable[std::size_t(row)];
    const QList<TEdit*> named = Panel().findChildren<TEdit*>(QString::fromLatin1(entry.BoxName));
    QCOMPARE(named.size(), 1);
    const QRect box = named.front()->geometry();
    QCOMPARE(named.front()->text(), QString::fromLatin1(entry.InitialText));

    // The label beside it is the nearest to its left on its row; a heading is a label above the
    // top row of boxes, and the box's is the nearest at or left of its left edge.
    int topRow = box.top();
    for (const TEdit* other : Panel().findChildren<TEdit*>())
      topRow = std::min(topRow, other->geometry().top());
    const QLabel* label = nullptr;
    const QLabel* heading = nullptr;
    for (const QLabel* candidate : Panel().findChildren<QLabel*>()) {
      const QRect place = candidate->geometry();
      if (place.top() == box.top() && place.right() < box.left() &&
          (label == nullptr || place.left() > label->geometry().left()))
        label = candidate;
      if (place.bottom() < topRow && place.left() <= box.left() &&
          (heading == nullptr || place.left() > heading->geometry().left()))
        heading = candidate;
    }
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), QString::fromLatin1(entry.Label));
    const std::map<TPanelColumn, QString> headings{
        {TPanelColumn::Projection, "Projection"},
        {TPanelColumn::Scale, "Scale"},
        {TPanelColumn::ParametersLimits, "Parameters limits"}};
    QVERIFY(heading != nullptr);
    QCOMPARE(heading->text(), headings.at(entry.Column));
  }

  void setY2_data() {
    QTest::addColumn<QString>("x1");
    QTest::addColumn<QString>("x2");
    QTest::addColumn<QString>("y1");
    QTest::addColumn<QString>("y2");
    QTest::newRow("x2 of 7") << "-3.5"
                             << "7"
                             << "-3.5"
                             << "7.00";
    QTest::newRow("defaults") << "-3.5"
                              << "3.5"
                              << "-3.5"
                              << "3.50";
    QTest::newRow("exact half up") << "0"
                                   << "0"
                                   << "0.125"
                                   << "0.13";
    QTest::newRow("stored below a half") << "0"
                                         << "0"
                                         << "2.675"
                                         << "2.67";
    QTest::newRow("half carried") << "0"
                                  << "0"
                                  << "999.995"
                                  << "1000.00";
    QTest::newRow("negative") << "0"
                              << "0"
                              << "-3.5"
                              << "-3.50";
    QTest::newRow("negative to zero") << "0"
                                      << "0"
                                      << "-0.004"
                                      << "-0.00";
    QTest::newRow("zero") << "1"
                          << "1"
                          << "0"
                          << "0.00";
    QTest::newRow("twenty digits") << "0"
                                   << "0"
                                   << "12345678901234567890"
                                   << "12345678901234567200.00";
    QTest::newRow("exponent form") << "0"
                                   << "0"
                                   << "1e36"
                                   << "1.00E+36";
  }

  void setY2() {
    QFETCH(QString, x1);
    QFETCH(QString, x2);
    QFETCH(QString, y1);
    QFETCH(QString, y2);
    TypeInto(Edit("EditX1"), x1);
    TypeInto(Edit("EditX2"), x2);
    TypeInto(Edit("EditY1"), y1);
    LeaveBox();
    QCOMPARE(Edit("EditY2")->text(), y2);
    QVERIFY(reports_.isEmpty());
  }

  // Leaving a box runs SetY2 even when its text did not change: a resized view gives a new Y2.
  void setY2OnLeavingUnchangedBox() {
    View().resize(500, 250);
    QTest::mouseClick(Edit("EditX1"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Edit("EditX1"));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.5"));
    QTest::mouseClick(Edit("EditFi1"), Qt::LeftButton);
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("0.00"));
  }

  // Focus that leaves with the whole window is not an exit from the box.
  void noSetY2WhenWindowDeactivates() {
    QTest::mouseClick(Edit("EditX2"), Qt::LeftButton);
    View().resize(500, 250);
    View().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&View()));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.5"));
  }

  void startDrawsPicture_data() {
    QTest::addColumn<TEntries>("entries");
    QTest::newRow("defaults") << TEntries{};
    TEntries band;
    band.Psi1 = "0";
    band.Psi2 = "0.5";
    QTest::newRow("band") << band;
    TEntries reversed;
    reversed.Fi1 = "6.28";
    reversed.Fi2 = "0";
    QTest::newRow("fi reversed") << reversed;
    TEntries other;
    other.Alfa = "120";
    other.Beta = "45";
    other.X1 = "-4";
    other.X2 = "3";
    other.Y1 = "-5";
    QTest::newRow("other view and window") << other;
  }

  void startDrawsPicture() {
    QFETCH(TEntries, entries);
    TypeEntries(Panel(), entries);
    ClickStart();
    QVERIFY(reports_.isEmpty());
    const QString mismatch =
        ComparePictures(RasterOf(View()), RenderedPicture(EntriesShown(Panel())),
                        QTest::currentDataTag(), EntriesShown(Panel()));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // What the image paints is the raster.
    const QImage shown = View().Image().grab().toImage();
    QVERIFY2(Difference(shown, RasterOf(View())).isEmpty(),
             qPrintable(Difference(shown, RasterOf(View()))));
  }

  // A click on Start with the focus in EditX2 runs SetY2 first: the run uses the new Y2.
  void turnWithAltArrows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("right, in the view") << "view" << int(Qt::Key_Right) << "EditAlfa"
                                        << "30"
                                        << "35";
    QTest::newRow("left, in the panel") << "panel" << int(Qt::Key_Left) << "EditAlfa"
                                        << "30"
                                        << "25";
    QTest::newRow("up") << "view" << int(Qt::Key_Up) << "EditBeta"
                        << "20"
                        << "25";
    QTest::newRow("down") << "panel" << int(Qt::Key_Down) << "EditBeta"
                          << "20"
                          << "15";
    QTest::newRow("in decimal") << "view" << int(Qt::Key_Right) << "EditAlfa"
                                << "0.1"
                                << "5.1";
    QTest::newRow("from another form") << "view" << int(Qt::Key_Up) << "EditBeta"
                                       << "-1E-1"
                                       << "4.9";
    QTest::newRow("not a number") << "view" << int(Qt::Key_Right) << "EditAlfa"
                                  << "30,5"
                                  << "35";
  }

  // Alt + arrow steps an angle by 5 degrees, shows it as a user would type it, and draws as a
  // click on Start would: here with the focus still in the x range, so SetY2 runs first.
  void turnWithAltArrows() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, after);
    TypeInto(Edit(qPrintable(box)), before);
    TypeInto(Edit("EditX2"), "3");
    QWidget& target = window == "view" ? static_cast<QWidget&>(View()) : Panel();
    target.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&target));
    QTest::keyClick(&target, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(Edit(qPrintable(box))->text(), after);
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.00"));
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    const QString mismatch =
        ComparePictures(RasterOf(View()), RenderedPicture(EntriesShown(Panel())),
                        QTest::currentDataTag(), EntriesShown(Panel()));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  // A turn onto a knife edge faults as Start would: Alfa 90 with Beta 14 takes the square root of
  // a negative number.
  void turnIntoAFault() {
    TypeInto(Edit("EditAlfa"), "85");
    TypeInto(Edit("EditBeta"), "14");
    QTest::keyClick(&Panel(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Edit("EditAlfa")->text(), QStringLiteral("90"));
    QCOMPARE(reports_, QStringList{"Invalid floating point operation."});
  }

  // An angle that cannot be turned says why in a message, as a fault of Start would, and
  // nothing changes; a key press that only beeped said nothing on many desktops.
  void turnThatCannotBeWorked_data() {
    QTest::addColumn<QString>("alfa");
    QTest::addColumn<QString>("report");
    QTest::newRow("beyond the range")
        << "1e400"
        << "Horizont. angle cannot be turned: 1e400 lies beyond the range of a real; Start would "
           "stop at it with an overflow.";
    QTest::newRow("too many digits")
        << QString(37, QLatin1Char('9'))
        << "Horizont. angle cannot be turned: its value turned by 5 needs more than 36 digits to "
           "be worked exactly.";
  }

  void turnThatCannotBeWorked() {
    QFETCH(QString, alfa);
    QFETCH(QString, report);
    TypeInto(Edit("EditAlfa"), alfa);
    const QImage before = RasterOf(View());
    QTest::keyClick(&Panel(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(reports_, QStringList{report});
    QCOMPARE(Edit("EditAlfa")->text(), alfa);
    QVERIFY(Difference(RasterOf(View()), before).isEmpty());
  }

  // A turn that cannot be worked is no arithmetic fault: its message box has a warning icon, the
  // stop icon being the faults'.
  void turnThatCannotBeWorkedIsAWarning() {
    Panel().SetWarningReport(ShowWarning);
    TypeInto(Edit("EditAlfa"), "1e400");
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      icon = box->icon();
      box->accept();
    });
    poll.start(50);
    QTest::keyClick(&Panel(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY2(text.startsWith("Horizont. angle cannot be turned: "), qPrintable(text));
    QVERIFY(reports_.isEmpty());
  }

  void setY2RunsBeforeStart() {
    TypeInto(Edit("EditX2"), "5");
    ClickStart();
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("5.00"));
    TEntries expected;
    expected.X2 = "5";
    expected.Y2 = "5.00";
    const QString mismatch = ComparePictures(RasterOf(View()), RenderedPicture(expected),
                                             "setY2RunsBeforeStart", expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  void faults_data() {
    QTest::addColumn<QStringList>("typed");  // box=text pairs
    QTest::addColumn<bool>("onStart");
    QTest::addColumn<QString>("report");
    QTest::newRow("zero-width window")
        << QStringList{"EditX2=-3.5"} << true << "Floating point division by zero.";
    QTest::newRow("zero horizontal angle")
        << QStringList{"EditAlfa=0"} << true << "Floating point division by zero.";
    QTest::newRow("knife-edge angle")
        << QStringList{"EditAlfa=90", "EditBeta=14"} << true << "Invalid floating point operation.";
    QTest::newRow("limit beyond range on Start")
        << QStringList{"EditFi1=1e400"} << true << "Floating point overflow.";
    QTest::newRow("parameter beyond the sphere's range mid-run")
        << QStringList{"EditFi2=2e38"} << true << "Floating point overflow.";
    QTest::newRow("x1 beyond range on leaving")
        << QStringList{"EditX1=1e400"} << false << "Floating point overflow.";
    QTest::newRow("y2 beyond range on leaving")
        << QStringList{"EditX1=-1e308", "EditX2=1e308"} << false << "Floating point overflow.";
  }

  // Each fault ends its handler with one report; what was drawn stays, and the program goes on.
  void faults() {
    QFETCH(QStringList, typed);
    QFETCH(bool, onStart);
    QFETCH(QString, report);
    for (const QString& pair : typed) {
      const QStringList parts = pair.split('=');
      TypeInto(Edit(parts[0].toLatin1().constData()), parts[1]);
    }
    reports_.clear();  // typing into EditX2 leaves EditX1, which may already fault
    const QString y2Before = Edit("EditY2")->text();
    if (onStart) {
      ClickStart();
    } else {
      LeaveBox();
      QCOMPARE(Edit("EditY2")->text(), y2Before);
    }
    QCOMPARE(reports_, QStringList{report});

    const QString mismatch =
        ComparePictures(RasterOf(View()), ExpectedPicture(EntriesShown(Panel())),
                        QTest::currentDataTag(), EntriesShown(Panel()));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // Afterwards events go on: the default entries draw their picture.
    TypeEntries(Panel(), TEntries{});
    LeaveBox();
    reports_.clear();
    ClickStart();
    QVERIFY(reports_.isEmpty());
    QVERIFY(Difference(RasterOf(View()), ExpectedPicture(TEntries{})).isEmpty());
  }

  // A view shrunk to height 0 makes Y2 equal to Y1, and the next Start divides by zero.
  void viewOfHeightZero() {
    View().setMinimumSize(0, 0);
    View().resize(500, 0);
    if (View().ClientHeight() != 0) QSKIP("the platform keeps the window at least one pixel high");
    QTest::mouseClick(Edit("EditX1"), Qt::LeftButton);
    LeaveBox();
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("-3.50"));
    ClickStart();
    QCOMPARE(reports_, QStringList{"Floating point division by zero."});
  }

  // The program's own report, shown for real and dismissed with its OK button.
  void realMessageBox() {
    panel_->SetErrorReport(ShowErrorReport);
    TypeInto(Edit("EditAlfa"), "0");
    bool seen = false;
    // Should the box not be found, this still dismisses it so that the test ends.
    QTimer::singleShot(10000, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      seen = true;
      auto dismiss =
          qScopeGuard([box] { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
      QCOMPARE(box->icon(), QMessageBox::Critical);
      QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
      QCOMPARE(box->windowTitle(), QCoreApplication::applicationName());
      QCOMPARE(box->text(), QStringLiteral("Floating point division by zero."));
      QCOMPARE(box->windowModality(), Qt::ApplicationModal);
      QCOMPARE(QGuiApplication::modalWindow(), box->windowHandle());
      // A click that reaches the panel's window through the platform goes nowhere.
      TEdit* other = Edit("EditFi1");
      QTest::mouseClick(Panel().windowHandle(), Qt::LeftButton, {},
                        other->mapTo(&Panel(), other->rect().center()));
      QVERIFY(!other->hasFocus());
    });
    ClickStart();
    QVERIFY(seen);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(AllWhite(RasterOf(View())));
  }

  void notANumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("leading space") << " 2" << true << 2.0;
    QTest::newRow("trailing point") << "2." << true << 2.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e1" << true << 10.0;
    QTest::newRow("signed exponent") << "-1E-1" << true << -0.1;
    QTest::newRow("lone point") << "." << true << 0.0;
    QTest::newRow("trailing space") << "2 " << false << 2.0;
    QTest::newRow("decimal comma") << "1,25" << false << Number("1");
    QTest::newRow("empty") << "" << false << 0.0;
  }

  // Text that is not a number is used as the reader gives it, and the box says so.
  void notANumber() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    TypeInto(Edit("EditPsi2"), text);
    ClickStart();
    QVERIFY(reports_.isEmpty());
    QCOMPARE(View().State().Psi2, value);
    QVERIFY(Difference(RasterOf(View()), ExpectedPicture(EntriesShown(Panel()))).isEmpty());

    TEdit* box = Edit("EditPsi2");
    QCOMPARE(box->IsMarked(), !valid);
    if (valid) {
      QVERIFY(box->toolTip().isEmpty());
      return;
    }
    QCOMPARE(box->palette().color(QPalette::Text), TEdit::WarningColour());
    QVERIFY2(box->toolTip().contains("\"" + text + "\" is not a number"),
             qPrintable(box->toolTip()));
    QVERIFY2(box->toolTip().contains(QString::number(value)), qPrintable(box->toolTip()));
    // The warning colour reaches the screen.
    if (!text.trimmed().isEmpty()) {
      const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
      bool warningSeen = false;
      for (int y = 0; y < shown.height() && !warningSeen; ++y)
        for (int x = 0; x < shown.width() && !warningSeen; ++x) {
          const QColor colour = shown.pixelColor(x, y);
          warningSeen = colour.red() > 120 && colour.green() < 80 && colour.blue() < 80;
        }
      QVERIFY(warningSeen);
    }

    // Valid text shows as normal again at once.
    TypeInto(box, "1.57");
    QVERIFY(!box->IsMarked());
    QVERIFY(box->toolTip().isEmpty());
    QCOMPARE(box->palette().color(QPalette::Text), QPalette().color(QPalette::Text));
  }

  // Start clicked during a run runs a second run inside the first, on the same state; the first
  // then carries on with what it finds and ends without spoiling the picture.
  void nestedStart() {
    QImage innerPicture;
    bool innerClicked = false;
    QTimer::singleShot(0, this, [&] {
      TEntries band;
      band.Psi1 = "0";
      band.Psi2 = "0.5";
      TypeInto(Edit("EditPsi1"), band.Psi1);
      TypeInto(Edit("EditPsi2"), band.Psi2);
      ClickStart();
      innerClicked = true;
      innerPicture = RasterOf(View());
    });
    ClickStart();
    QVERIFY(innerClicked);
    TEntries band;
    band.Psi1 = "0";
    band.Psi2 = "0.5";
    const QImage expected = ExpectedPicture(band);
    // The inner run was complete when its click returned, inside the outer run.
    QVERIFY2(Difference(innerPicture, expected).isEmpty(),
             qPrintable(Difference(innerPicture, expected)));
    QVERIFY2(Difference(RasterOf(View()), expected).isEmpty(),
             qPrintable(Difference(RasterOf(View()), expected)));
    QVERIFY(reports_.isEmpty());
  }

  // Closing the view during a run lets the run finish; then the event loop ends with status 0.
  void closingViewDuringRun() {
    QImage whenRunReturned;
    bool closed = false;
    QTimer::singleShot(0, this, [&] {
      ClickStart();
      whenRunReturned = RasterOf(View());
    });
    QTimer::singleShot(0, this, [&] {
      closed = View().close();
      QVERIFY(View().isVisible());
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!closed);
    QVERIFY(Difference(whenRunReturned, ExpectedPicture(TEntries{})).isEmpty());
  }

  // A run that never ends by itself (Fi1 = Fi2), with the panel closed and so Exit out of reach:
  // closing the view ends the family that does not advance, the run finishes and the program ends.
  void closingViewEndsEndlessRun() {
    TEntries endless;
    endless.Fi1 = "1";
    endless.Fi2 = "1";
    TypeInto(Edit("EditFi1"), endless.Fi1);
    TypeInto(Edit("EditFi2"), endless.Fi2);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { qFatal("closing the view did not end the run"); });
    watchdog.start(120000);
    bool runReturned = false;
    QTimer::singleShot(0, this, [&] {
      QVERIFY(Panel().close());
      Button(Panel(), "Start_Button")->click();
      runReturned = true;
    });
    // Closed inside the run, once it has drawn a curve.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
      if (AllWhite(RasterOf(View()))) return;
      closer.stop();
      View().close();
    });
    closer.start(0);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(runReturned);
    QVERIFY(reports_.isEmpty());
    const QString mismatch = ComparePictures(RasterOf(View()), ExpectedPicture(endless),
                                             "closingViewEndsEndlessRun", endless);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
  }

  void closingViewWhenIdleEndsEventLoop() {
    QTimer::singleShot(0, this, [&] { View().close(); });
    QCOMPARE(QApplication::exec(), 0);
  }

  // The program ends with the focus wherever the user left it: in a box whose exit runs SetY2,
  // holding text that faults.
  void endsWithFocusInBox() {
    TypeInto(Edit("EditX1"), "1e400");
    QVERIFY(Edit("EditX1")->hasFocus());
    panel_.reset();
    QVERIFY(reports_.isEmpty());
  }

  void closingPanelOnlyHidesIt() {
    QVERIFY(Panel().close());
    QVERIFY(!Panel().isVisible());
    QVERIFY(View().isVisible());
    // The panel stays hidden, whatever the view does.
    View().showMinimized();
    View().showNormal();
    QVERIFY(!Panel().isVisible());
  }

  void minimizingViewMinimizesPanel() {
    View().showMinimized();
    QVERIFY(Panel().isMinimized());
    View().showNormal();
    QVERIFY(!Panel().isMinimized());
    QVERIFY(Panel().isVisible());
  }

  // Exit in the middle of a run that never ends: the process ends at once with status 0. The run
  // goes on in a process of its own (tests/ui/ExitScenario.cpp).
  void exitDuringRun() {
    const QString fault = ExitScenarioFault({});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
};

QTEST_MAIN(ControlPanelTest)
#include "ControlPanelTest.moc"
