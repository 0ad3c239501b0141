#pragma once

// Driving the desktop program's windows in tests as a user would, and the pictures to compare the
// view with.

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>

#include <sys/prctl.h>

#include "engine/Extended.h"
#include "engine/PackedImage.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "text/NumberReader.h"
#include "ui/AccessibleRoles.h"
#include "ui/ControlPanel.h"
#include "ui/Draw3D.h"
#include "ui/Edit.h"
#include "ui/Image.h"

namespace kestrune::testing {

inline TEdit* Box(TControl_Panel& panel, const char* name) {
  auto* box = panel.findChild<TEdit*>(QLatin1String(name));
  if (box == nullptr) qFatal("no edit box %s", name);
  return box;
}

inline QPushButton* Button(TControl_Panel& panel, const char* name) {
  auto* button = panel.findChild<QPushButton*>(QLatin1String(name));
  if (button == nullptr) qFatal("no button %s", name);
  return button;
}

// Clicks into the box, selects its text and types over it. The focus stays in the box.
inline void TypeInto(TEdit* box, const QString& text) {
  QTest::mouseClick(box, Qt::LeftButton);
  box->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(box, Qt::Key_Delete);
  } else {
    QTest::keyClicks(box, text);
  }
}

enum class TPanelReady { Exposed, Active };

// What the desktop tests share: the control panel, and with it the view, made afresh for every
// test function by OpenPanel (from init()) and taken down by ClosePanel (from cleanup()). Fault
// reports are collected in reports_ instead of shown.
class TPanelTest : public QObject {
 protected:
  TControl_Panel& Panel() { return *panel_; }
  TDraw3D& View() { return panel_->Draw3D(); }
  TEdit* Edit(const char* name) { return Box(*panel_, name); }
  void ClickStart() { QTest::mouseClick(Button(*panel_, "Start_Button"), Qt::LeftButton); }

  // Shows the windows as start-up does and waits until they can be seen, or until the panel is
  // the active window too (which on a bare X server nothing grants).
  void OpenPanel(TPanelReady ready) {
    QApplication::setQuitOnLastWindowClosed(false);
    InstallAccessibleRoles();
    panel_ = std::make_unique<TControl_Panel>();
    panel_->SetErrorReport([this](const QString& text) { reports_.append(text); });
    panel_->show();
    if (ready == TPanelReady::Active) {
      panel_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(panel_.get()));
    } else {
      QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
      QVERIFY(QTest::qWaitForWindowExposed(&View()));
    }
    reports_.clear();
  }

  void ClosePanel() { panel_.reset(); }

  std::unique_ptr<TControl_Panel> panel_;
  QStringList reports_;
};

// Makes a process started by a test end when the test ends, even when the test is killed: an
// orphaned kestrune in an endless run, or an Xvfb, would otherwise live on.
inline void EndWithTest(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// The ten entries, in the order the renderer's options name them.
struct TEntries {
  QString Alfa = "30", Beta = "20";
  QString X1 = "-3.5", X2 = "3.5", Y1 = "-3.5", Y2 = "3.5";
  QString Fi1 = "0", Fi2 = "6.28", Psi1 = "-1.57", Psi2 = "1.57";
};

// Types the entries into the boxes (EditY2 takes no typing: SetY2 fills it) and leaves the focus
// in the last box typed into.
inline void TypeEntries(TControl_Panel& panel, const TEntries& entries) {
  TypeInto(Box(panel, "EditAlfa"), entries.Alfa);
  TypeInto(Box(panel, "EditBeta"), entries.Beta);
  TypeInto(Box(panel, "EditX1"), entries.X1);
  TypeInto(Box(panel, "EditX2"), entries.X2);
  TypeInto(Box(panel, "EditY1"), entries.Y1);
  TypeInto(Box(panel, "EditFi1"), entries.Fi1);
  TypeInto(Box(panel, "EditFi2"), entries.Fi2);
  TypeInto(Box(panel, "EditPsi1"), entries.Psi1);
  TypeInto(Box(panel, "EditPsi2"), entries.Psi2);
}

// The entries as the panel shows them now.
inline TEntries EntriesShown(TControl_Panel& panel) {
  TEntries shown;
  shown.Alfa = Box(panel, "EditAlfa")->text();
  shown.Beta = Box(panel, "EditBeta")->text();
  shown.X1 = Box(panel, "EditX1")->text();
  shown.X2 = Box(panel, "EditX2")->text();
  shown.Y1 = Box(panel, "EditY1")->text();
  shown.Y2 = Box(panel, "EditY2")->text();
  shown.Fi1 = Box(panel, "EditFi1")->text();
  shown.Fi2 = Box(panel, "EditFi2")->text();
  shown.Psi1 = Box(panel, "EditPsi1")->text();
  shown.Psi2 = Box(panel, "EditPsi2")->text();
  return shown;
}

inline double Number(const QString& text) {
  return StoreReal(ReadNumber(text.toStdString()).Value);
}

// The picture a run with these entries draws on a 500 x 500 raster, made in this process by the
// same plot run on a memory raster. A run that faults leaves what it drew up to the fault.
inline QImage ExpectedPicture(const TEntries& entries) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(500, 500);
  state.ClearImage(255, 255, 255);
  auto read = [](const QString& text) { return ReadNumber(text.toStdString()).Value; };
  const TRunEntries numbers{read(entries.X1),   read(entries.X2),   read(entries.Y1),
                            read(entries.Y2),   read(entries.Fi1),  read(entries.Fi2),
                            read(entries.Psi1), read(entries.Psi2), read(entries.Alfa),
                            read(entries.Beta)};
  THeadlessHost host;
  try {
    PlotRun(state, numbers, host);
  } catch (const ArithmeticFault&) {
    // A run that faults leaves what it drew so far; one whose entries fault never starts.
  }

  QImage picture(image.Width(), image.Height(), QImage::Format_BGR888);
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(picture.scanLine(y), image.ScanLine(y),
                static_cast<std::size_t>(image.Width()) * 3);
  return picture;
}

// The picture kestrune-render draws for these entries, which must all be valid numbers; a null
// image when it fails. Where the renderer is not built, the same plot run in this process draws it.
inline QImage RenderedPicture(const TEntries& entries) {
#ifdef KESTRUNE_RENDER
  const QTemporaryDir folder;
  const QString file = folder.filePath("expected.png");
  QProcess render;
  render.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  render.start(
      KESTRUNE_RENDER,
      {"--alfa", entries.Alfa, "--beta", entries.Beta, "--x1",  entries.X1,  "--x2",  entries.X2,
       "--y1",   entries.Y1,   "--y2",   entries.Y2,   "--fi1", entries.Fi1, "--fi2", entries.Fi2,
       "--psi1", entries.Psi1, "--psi2", entries.Psi2, "-o",    file});
  if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit ||
      render.exitCode() != 0)
    return {};
  return QImage(file).convertToFormat(QImage::Format_BGR888);
#else
  return ExpectedPicture(entries);
#endif
}

// The view's raster, as the drawing code left it.
inline QImage RasterOf(TDraw3D& view) { return view.Image().Raster().copy(); }

// Where two pictures differ, as a short text for a failure message; empty when they are equal.
inline QString Difference(const QImage& actual, const QImage& expected) {
  if (actual.size() != expected.size())
    return QStringLiteral("size %1x%2, expected %3x%4")
        .arg(actual.width())
        .arg(actual.height())
        .arg(expected.width())
        .arg(expected.height());
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage e = expected.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  QString first;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != e.pixel(x, y)) {
        if (count++ == 0)
          first = QStringLiteral("first at %1,%2: %3, expected %4")
                      .arg(x)
                      .arg(y)
                      .arg(a.pixel(x, y), 6, 16)
                      .arg(e.pixel(x, y), 6, 16);
      }
  return count == 0 ? QString() : QStringLiteral("%1 pixels differ, %2").arg(count).arg(first);
}

// The renderer's command line that draws the picture of these entries.
inline QString RenderCommand(const TEntries& entries, const QString& output) {
  return QStringLiteral(
             "kestrune-render --alfa '%1' --beta '%2' --x1 '%3' --x2 '%4' --y1 '%5' "
             "--y2 '%6' --fi1 '%7' --fi2 '%8' --psi1 '%9' --psi2 '%10' -o %11")
      .arg(entries.Alfa, entries.Beta, entries.X1, entries.X2, entries.Y1, entries.Y2, entries.Fi1,
           entries.Fi2, entries.Psi1)
      .arg(entries.Psi2, output);
}

// Compares the view's picture with the expected one. On a difference, writes NAME-actual.png,
// NAME-expected.png and NAME-diff.png (differing pixels black on white) into the working folder
// and returns a message with a command line that redraws the expected picture; otherwise returns
// an empty text.
inline QString ComparePictures(const QImage& actual, const QImage& expected, const QString& name,
                               const TEntries& entries) {
  const QString difference = Difference(actual, expected);
  if (difference.isEmpty()) return difference;
  actual.save(name + "-actual.png");
  expected.save(name + "-expected.png");
  if (actual.size() == expected.size()) {
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != e.pixel(x, y)) diff.setPixel(x, y, qRgb(0, 0, 0));
    diff.save(name + "-diff.png");
  }
  return QStringLiteral("%1; pictures written as %2-*.png; expected: %3")
      .arg(difference, name, RenderCommand(entries, name + "-expected.png"));
}

// Whether every pixel is white.
inline bool AllWhite(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if (rgb.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}

}  // namespace kestrune::testing

namespace kestrune::testing {

// Starts Xvfb on a free display, runs this program again on it with the xcb platform and the
// remaining arguments, and returns its exit status.
inline int RunOnOwnXvfb(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  QProcess xvfb;
  EndWithTest(xvfb);
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  if (!xvfb.waitForStarted(10000)) {
    qWarning("Xvfb did not start: run tools/install-deps");
    return 1;
  }
  const QDeadlineTimer deadline(30000);
  while (!xvfb.canReadLine() && !deadline.hasExpired()) xvfb.waitForReadyRead(500);
  const QByteArray display = xvfb.readLine().trimmed();
  if (display.isEmpty()) {
    qWarning("Xvfb accepts no clients: %s", xvfb.readAllStandardError().constData());
    return 1;
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", ":" + QString::fromLatin1(display));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.remove("WAYLAND_DISPLAY");
  QProcess test;
  EndWithTest(test);
  test.setProcessEnvironment(environment);
  test.setProcessChannelMode(QProcess::ForwardedChannels);
  test.start(QCoreApplication::applicationFilePath(), application.arguments().mid(2));
  const bool finished = test.waitForFinished(240000);
  xvfb.terminate();
  if (!xvfb.waitForFinished(5000)) xvfb.kill();
  if (!finished || test.exitStatus() != QProcess::NormalExit) return 1;
  return test.exitCode();
}

}  // namespace kestrune::testing

// The main function of a Qt test that runs on the platform QT_QPA_PLATFORM names, or with
// --on-xvfb as its first argument on an Xvfb of its own with the xcb platform.
//
// On X11 Qt connects to the D-Bus session bus from a thread of its own, and libdbus keeps an
// allocation from that connection until the process ends. The leak checker of the sanitizer build
// is told so; the hook is unused in other builds.
#define KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(TestClass)                     \
  extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { \
    return "leak:libdbus-1.so\n";                                              \
  }                                                                            \
  int main(int argc, char* argv[]) {                                           \
    if (argc > 1 && std::strcmp(argv[1], "--on-xvfb") == 0)                    \
      return kestrune::testing::RunOnOwnXvfb(argc, argv);                      \
    QApplication application(argc, argv);                                      \
    application.setAttribute(Qt::AA_Use96Dpi, true);                           \
    TestClass test;                                                            \
    QTEST_SET_MAIN_SOURCE_PATH                                                 \
    return QTest::qExec(&test, argc, argv);                                    \
  }
