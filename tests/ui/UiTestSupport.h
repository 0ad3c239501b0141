#pragma once

// Driving the desktop program's windows in tests as a user would, and the pictures to compare the
// view with.

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include <sys/prctl.h>

#include "engine/Extended.h"
#include "engine/PackedImage.h"
#include "plot/RunEntries.h"
#include "tests/render/HeadlessRun.h"
#include "tests/support/XvfbServer.h"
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
// reports and warnings are collected in reports_ instead of shown.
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
    panel_->SetWarningReport([this](const QString& text) { reports_.append(text); });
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
// orphaned kestrune in an endless run would otherwise live on.
inline void EndWithTest(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks `difference` every `interval` ms, letting events run in between, until it answers an empty
// text or `timeout` ms have passed; returns its last answer. For what the screen shows, which
// follows the program's own state only once the window system has caught up.
template <typename Difference>
QString WaitForNoDifference(Difference difference, int timeout, int interval) {
  const QDeadlineTimer deadline(timeout);
  QString last = difference();
  while (!last.isEmpty() && !deadline.hasExpired()) {
    QTest::qWait(interval);
    last = difference();
  }
  return last;
}

#ifdef KESTRUNE_EXIT_SCENARIO
// Exit pressed in the middle of a run that never ends, in a process of its own
// (tests/ui/ExitScenario.cpp) on the offscreen platform, the buttons pressed as `mode` says (empty:
// clicked with the mouse; "space" or "return": reached with Tab and pressed with that key). The
// process must end at once by itself, with status 0, inside the run after it has drawn a few
// curves. Returns an empty text when it did, otherwise what went wrong and the process's output.
inline QString ExitScenarioFault(const QString& mode) {
  QProcess scenario;
  scenario.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  scenario.setProcessEnvironment(environment);
  EndWithTest(scenario);
  scenario.start(KESTRUNE_EXIT_SCENARIO, mode.isEmpty() ? QStringList() : QStringList{mode});
  if (!scenario.waitForFinished(60000)) return QStringLiteral("still running after 60 s");
  const QString output = QString::fromUtf8(scenario.readAll());
  const QRegularExpressionMatch curves =
      QRegularExpression("curves drawn before Exit: (\\d+)").match(output);
  QString fault;
  if (scenario.exitStatus() != QProcess::NormalExit)
    fault = QStringLiteral("it crashed");
  else if (scenario.exitCode() != 0)
    fault = QStringLiteral("it ended with status %1").arg(scenario.exitCode());
  else if (!curves.hasMatch() || curves.captured(1).toInt() < 3)
    fault = QStringLiteral("Exit was not pressed after three curves of the run");
  else if (output.contains("no Tab reaches"))
    fault = QStringLiteral("Tab did not reach a button");
  else if (output.contains("run returned") || output.contains("Exit returned"))
    fault = QStringLiteral("Exit returned instead of ending the process");
  return fault.isEmpty() ? fault : fault + "; its output:\n" + output;
}
#endif

// The ten entries' texts, in the order the renderer's options name them, each an entry's initial
// text unless a test sets it.
inline QString InitialTextOf(Extended TRunEntries::*field) {
  for (const TRunEntry& row : RunEntryTable)
    if (row.Field == field) return QString::fromLatin1(row.InitialText);
  return {};
}

struct TEntries {
  QString Alfa = InitialTextOf(&TRunEntries::Alfa), Beta = InitialTextOf(&TRunEntries::Beta);
  QString X1 = InitialTextOf(&TRunEntries::X1), X2 = InitialTextOf(&TRunEntries::X2);
  QString Y1 = InitialTextOf(&TRunEntries::Y1), Y2 = InitialTextOf(&TRunEntries::Y2);
  QString Fi1 = InitialTextOf(&TRunEntries::Fi1), Fi2 = InitialTextOf(&TRunEntries::Fi2);
  QString Psi1 = InitialTextOf(&TRunEntries::Psi1), Psi2 = InitialTextOf(&TRunEntries::Psi2);

  // The text of the table's entry `row`.
  QString& operator[](const TRunEntry& row) {
    static constexpr std::pair<Extended TRunEntries::*, QString TEntries::*> Texts[] = {
        {&TRunEntries::Alfa, &TEntries::Alfa}, {&TRunEntries::Beta, &TEntries::Beta},
        {&TRunEntries::X1, &TEntries::X1},     {&TRunEntries::X2, &TEntries::X2},
        {&TRunEntries::Y1, &TEntries::Y1},     {&TRunEntries::Y2, &TEntries::Y2},
        {&TRunEntries::Fi1, &TEntries::Fi1},   {&TRunEntries::Fi2, &TEntries::Fi2},
        {&TRunEntries::Psi1, &TEntries::Psi1}, {&TRunEntries::Psi2, &TEntries::Psi2}};
    static_assert(std::size(Texts) == RunEntryTable.size());
    for (const auto& [field, text] : Texts)
      if (field == row.Field) return this->*text;
    qFatal("no text for the entry %s", row.BoxName);
  }
  const QString& operator[](const TRunEntry& row) const {
    return const_cast<TEntries&>(*this)[row];
  }
};

// Types the entries into the boxes (EditY2 takes no typing: SetY2 fills it) and leaves the focus
// in the last box typed into.
inline void TypeEntries(TControl_Panel& panel, const TEntries& entries) {
  for (const TRunEntry* row : ShownRunEntries())
    if (row->Field != &TRunEntries::Y2) TypeInto(Box(panel, row->BoxName), entries[*row]);
}

// The entries as the panel shows them now.
inline TEntries EntriesShown(TControl_Panel& panel) {
  TEntries shown;
  for (const TRunEntry& row : RunEntryTable) shown[row] = Box(panel, row.BoxName)->text();
  return shown;
}

inline double Number(const QString& text) {
  return StoreReal(ReadNumber(text.toStdString()).Value);
}

// The picture a run with these entries draws on a 500 x 500 raster, made in this process by the
// same plot run on a memory raster. A run that faults leaves what it drew up to the fault.
inline QImage ExpectedPicture(const TEntries& entries) {
  auto read = [](const QString& text) { return ReadNumber(text.toStdString()).Value; };
  TRunEntries numbers;
  for (const TRunEntry& row : RunEntryTable) numbers.*row.Field = read(entries[row]);
  const TMemoryImage image = RunHeadless(numbers).Image;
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
  QStringList arguments;
  for (const TRunEntry* row : ShownRunEntries())
    arguments << QString::fromLatin1(row->Option) << entries[*row];
  render.start(KESTRUNE_RENDER, arguments << "-o" << file);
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
  QString command = QStringLiteral("kestrune-render");
  for (const TRunEntry* row : ShownRunEntries())
    command += QStringLiteral(" %1 '%2'").arg(QString::fromLatin1(row->Option), entries[*row]);
  return command + QStringLiteral(" -o ") + output;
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

// The environment of a program that is to run on this X server with the xcb platform.
inline QProcessEnvironment XcbEnvironment(const TXvfbServer& server) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(server.Display()));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.remove("WAYLAND_DISPLAY");
  return environment;
}

// Starts an X server of its own, runs this program again on it with the xcb platform and the
// remaining arguments, and returns its exit status. When that is not 0, what the server printed
// goes with it.
inline int RunOnOwnXvfb(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  TXvfbServer server;
  if (!server.Start()) {
    qWarning("%s", server.Failure().c_str());
    return 1;
  }
  QProcess test;
  EndWithTest(test);
  test.setProcessEnvironment(XcbEnvironment(server));
  test.setProcessChannelMode(QProcess::ForwardedChannels);
  test.start(QCoreApplication::applicationFilePath(), application.arguments().mid(2));
  const bool finished = test.waitForFinished(240000);
  const int status = finished && test.exitStatus() == QProcess::NormalExit ? test.exitCode() : 1;
  if (status != 0 && !server.Output().empty())
    qWarning("the X server %s printed:\n%s", server.Display().c_str(), server.Output().c_str());
  return status;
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
