// The view's picture actions: Save picture… through the file dialog and the same writer as
// kestrune-render, the report of a failed save, Copy picture and the context menu.

#include <sys/resource.h>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>

#include "ViewTestSupport.h"
#include "ui/RunExplanation.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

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

class PictureActionsTest : public TViewTest {
  Q_OBJECT

 private:
  // Types a name into Qt's own save dialog, with the kind of picture at `filter` of its list,
  // and presses Enter; `check` looks at the dialog first and may close it itself.
  void SaveThroughDialog(const QString& typed, int filter,
                         const std::function<void(QFileDialog&)>& check = {}) {
    View().Actions().SetFileNameQuestion(nullptr);
    QVERIFY(WorkFileDialog(
        [&](QFileDialog& dialog) {
          dialog.setDirectory(folder_->path());
          auto* kinds = dialog.findChild<QComboBox*>("fileTypeCombo");
          kinds->setCurrentIndex(filter);
          emit kinds->activated(filter);
          emit kinds->textActivated(kinds->currentText());
          auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
          name->setText(typed);
          if (check) check(dialog);
          if (dialog.isVisible()) QTest::keyClick(name, Qt::Key_Return);
        },
        [&] { View().Actions().SavePicture(); }));
  }

 private slots:
  void init() { OpenView(); }

  void cleanup() { ClosePanel(); }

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
    View().ZoomArea().ZoomTo(4, Viewport().rect().center());
    const QString path = folder_->filePath(name);
    View().Actions().SetFileNameQuestion([&] { return path; });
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
    View().Actions().SetFileNameQuestion([&] { return path; });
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
    const bool saved_ = View().Actions().SavePictureAs(folder_->filePath(name));
    std::signal(SIGXFSZ, previous);
    if (limit) setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!saved_);
    QCOMPARE(saveErrors_.size(), 1);
    QVERIFY2(saveErrors_[0].contains(folder_->filePath(name)) && saveErrors_[0].contains(reason),
             qPrintable(saveErrors_[0]));
    QCOMPARE(Contents(old), QByteArray("the old picture"));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.png"});
  }

  void saveDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("PNG chosen, no ending") << "pic" << 0 << "pic.png";
    QTest::newRow("PPM chosen, no ending") << "pic" << 1 << "pic.ppm";
    QTest::newRow("PPM chosen, a PNG name") << "pic.png" << 1 << "pic.png";
    QTest::newRow("a bare point") << "pic." << 0 << "pic.png";
    QTest::newRow("a bare point, PPM chosen") << "pic." << 1 << "pic.ppm";
  }

  // A name without an ending takes the one of the kind of picture chosen in the dialog.
  void saveDialog() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    SaveThroughDialog(typed, filter);
    QVERIFY2(saveErrors_.isEmpty(), qPrintable(saveErrors_.join('\n')));
    QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    const QByteArray header = Contents(folder_->filePath(written)).left(8);
    QVERIFY(written.endsWith(".ppm") ? header.startsWith("P6\n") : header.startsWith("\x89PNG"));
  }

  // Qt's dialog greys out Save for a name longer than the folder allows; a line says why.
  void saveDialogSaysWhyANameIsRefused() {
    QString reason;
    SaveThroughDialog(QString(300, 'a') + ".png", 0, [&](QFileDialog& dialog) {
      auto* why = dialog.findChild<QLabel*>("RefusedNameReason");
      if (why != nullptr && why->isVisible()) reason = why->text();
      dialog.reject();
    });
    QVERIFY2(reason.contains(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))),
             qPrintable(reason));
    QVERIFY(QDir(folder_->path()).isEmpty());
  }

  // A picture of one run carries its settings and the dialog says nothing of them; a picture of
  // two runs carries none, and a line in the dialog says so before it is saved.
  void saveDialogSaysWhenNoSettingsGoWithThePicture() {
    const auto notice = [this](const QString& name) {
      QString shown;
      SaveThroughDialog(name, 0, [&](QFileDialog& dialog) {
        auto* line = dialog.findChild<QLabel*>("NoSettingsNotice");
        if (line != nullptr && line->isVisible()) shown = line->text();
      });
      return shown;
    };
    Start();
    QCOMPARE(notice("one.png"), QString());
    QVERIFY(Contents(folder_->filePath("one.png")).contains("Kestrune settings"));

    StartWhileDrawing();
    const QString mixed = notice("two.png");
    QVERIFY2(mixed.startsWith("This picture will carry no settings: it was drawn by more than one "
                              "run"),
             qPrintable(mixed));
    QVERIFY(!Contents(folder_->filePath("two.png")).contains("Kestrune settings"));
  }

  // Ctrl+C puts the raster on the clipboard at actual pixels, zoomed or not.
  void copy() {
    Start();
    View().ZoomArea().ZoomTo(3, Viewport().rect().center());
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             RasterOf(View()).convertToFormat(QImage::Format_RGB32));
  }

  // The context menu holds the view's actions, the replay and the readout's all-digits setting, by
  // their names, and opens from the keyboard.
  void contextMenu() {
    const QStringList names{"Zoom in",
                            "Zoom out",
                            "Actual pixels",
                            "Save picture\u2026",
                            "Copy picture",
                            "Open settings\u2026",
                            "Copy settings as command",
                            "Replay the run\u2026",
                            "All digits in the readout"};
    QStringList seen;
    bool opened = false;
    const TMenuWatch watch([&](QMenu& menu) {
      opened = true;
      for (QAction* action : menu.actions())
        if (!action->isSeparator()) seen.append(action->text());
      menu.close();
    });
    QWidget* focus = View().focusWidget() != nullptr ? View().focusWidget() : &View();
    QTest::keyClick(focus, Qt::Key_Menu);
    QTRY_VERIFY(opened);
    QCOMPARE(seen, names);
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(PictureActionsTest)
#include "PictureActionsTest.moc"
