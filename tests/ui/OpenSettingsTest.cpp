// The settings a picture carries, in the desktop program: Open settings… fills the boxes as a
// user could have typed them and draws nothing, Start then draws the picture again; a picture of
// another shape gets a notice; files without settings that can be read change nothing. Copy
// settings as command gives the renderer's command line of the picture shown.

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "ViewTestSupport.h"
#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "tests/render/RendererProcess.h"
#include "text/Sentence.h"

using namespace kestrune;
using namespace kestrune::testing;

namespace {

void WriteContents(const QString& fileName, const QByteArray& bytes) {
  WriteBytes(QFile::encodeName(fileName).toStdString(), bytes.toStdString());
}

std::vector<std::string> Arguments(const QStringList& options) {
  std::vector<std::string> arguments;
  for (const QString& option : options) arguments.push_back(option.toStdString());
  return arguments;
}

// Runs a command line in /bin/sh in `folder`, with the renderer found on the PATH as
// kestrune-render; returns its exit status, or -1.
int RunInShell(const QString& command, const QString& folder) {
  const std::string renderer = std::filesystem::path(RendererPath()).parent_path().string();
  const std::string shell = "cd '" + folder.toStdString() + "' && PATH='" + renderer +
                            "':\"$PATH\" " + command.toStdString() + " 2>/dev/null";
  const int status = std::system(shell.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

class OpenSettingsTest : public TViewTest {
  Q_OBJECT

 private:
  QStringList notices_;

  // Draws a picture with the renderer; its file name, empty when the renderer failed.
  QString Render(const QStringList& options, const QString& name) {
    const QString path = folder_->filePath(name);
    const TRendererRun run = RunRenderer(Arguments(options + QStringList{"-o", path}));
    return run.ExitStatus == 0 ? path : QString();
  }

  // Opens the settings of the file by Ctrl+O in `window`, the file dialog answered with it.
  void OpenBy(QWidget& window, const QString& path) {
    bool asked = false;
    Panel().SetSettingsFileQuestion([&] {
      asked = true;
      return path;
    });
    Activate(window);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(asked);
  }

 private slots:
  void init() {
    OpenView();
    notices_.clear();
    Panel().SetNoticeReport([this](const QString& text) { notices_.append(text); });
  }

  void cleanup() { ClosePanel(); }

  void openThenStart_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("noticeSays");  // empty: no notice
    QTest::newRow("initial, PNG") << QStringList{} << "initial.png" << QStringList{};
    QTest::newRow("turned, PPM") << QStringList{"--alfa", "120", "--beta", "45",
                                                "--psi1", "0",   "--psi2", "0.5"}
                                 << "turned.ppm" << QStringList{};
    QTest::newRow("numbers not decimal in binary") << QStringList{"--alfa", "0.1",
                                                                  "--beta", "-1E-1",
                                                                  "--x1",   "-3.25",
                                                                  "--x2",   "3.75",
                                                                  "--fi1",  ".5",
                                                                  "--fi2",  "6.2831853071795864769",
                                                                  "--psi1", "-1.5707963267948966",
                                                                  "--psi2", "1.4"}
                                                   << "binary.png" << QStringList{};
    QTest::newRow("upper y limit of its own")
        << QStringList{"--y2", "2.75"} << "own-y2.png"
        << QStringList{"upper y limit is 2.75", "sets it to 3.50"};
    // Drawn at 300 x 200, with the upper y limit that fits that shape: 200 / 300 * 7 - 3.5.
    QTest::newRow("another size") << QStringList{"--size", "300x200", "--y2",
                                                 "1.17",   "--alfa",  "60"}
                                  << "small.png"
                                  << QStringList{"300 × 200", "500 × 500", "upper y limit is 1.17",
                                                 "sets it to 3.50"};
  }

  // The boxes show text a user could have typed that reads back to the very values of the
  // picture's run; nothing is drawn until Start, which then draws what the renderer draws.
  void openThenStart() {
    QFETCH(QStringList, options);
    QFETCH(QString, name);
    QFETCH(QStringList, noticeSays);
    const QString picture = Render(options, name);
    QVERIFY(!picture.isEmpty());
    OpenBy(View(), picture);
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    QVERIFY(AllWhite(RasterOf(View())));

    const TPictureSettings settings = ReadPictureSettings(picture.toStdString());
    for (const TRunEntry& entry : RunEntryTable) {
      const QString text = Edit(entry.BoxName)->text();
      const TNumberReading reading = ReadNumber(text.toStdString());
      QVERIFY2(reading.Valid, qPrintable(text));
      QVERIFY2(reading.Value == settings.Entries.*entry.Field, qPrintable(text));
      QVERIFY(!Edit(entry.BoxName)->IsMarked());
    }
    if (noticeSays.isEmpty()) {
      QVERIFY2(notices_.isEmpty(), qPrintable(notices_.join('\n')));
    } else {
      QCOMPARE(notices_.size(), 1);
      for (const QString& part : noticeSays)
        QVERIFY2(notices_[0].contains(part), qPrintable(notices_[0]));
    }

    ClickStart();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    const TEntries shown = EntriesShown(Panel());
    const QString mismatch =
        ComparePictures(RasterOf(View()), RenderedPicture(shown), QTest::currentDataTag(), shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    if (settings.Width == 500 && settings.Height == 500) {
      const QString same = Difference(RasterOf(View()), QImage(picture));
      QVERIFY2(same.isEmpty(), qPrintable(same));
    }
  }

  // The notice is the program's own message box, with an information icon and the program's
  // name as its caption, which screen readers read out as it opens.
  void noticeIsAMessageBox() {
    const QString picture = Render({"--size", "640x480"}, "wide.png");
    QVERIFY(!picture.isEmpty());
    Panel().SetNoticeReport(ShowNotice);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      box->accept();
    });
    poll.start(50);
    QVERIFY(Panel().OpenSettingsFrom(picture));
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(caption, QCoreApplication::applicationName());
    QCOMPARE(text, QStringLiteral("The picture is 640 × 480 pixels; Start draws 500 × 500 in the "
                                  "view."));
  }

  // Through Qt's own file dialog: the name typed and Enter pressed.
  void openThroughTheDialog() {
    const QString picture = Render({"--beta", "33"}, "dialog.png");
    QVERIFY(!picture.isEmpty());
    Panel().SetSettingsFileQuestion(nullptr);
    QVERIFY(WorkFileDialog(
        [&](QFileDialog& dialog) {
          dialog.setDirectory(folder_->path());
          auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
          name->setText("dialog.png");
          QTest::keyClick(name, Qt::Key_Return);
        },
        [&] { Panel().OpenSettings(); }));
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    QCOMPARE(Edit("EditBeta")->text(), QStringLiteral("33"));
  }

  // The exact texts for a few values, and Ctrl+O from the control panel.
  void boxesShowWhatAUserWouldType() {
    const QString picture = Render(
        {"--alfa", "-1E-1", "--beta", "+20.50", "--x1", " -3.5", "--psi2", "1e5000"}, "texts.png");
    QVERIFY(picture.isEmpty());  // psi2 beyond the range stops the run
    const QString drawn = folder_->filePath("texts.png");
    QVERIFY(QFile::exists(drawn));
    OpenBy(Panel(), drawn);
    QCOMPARE(Edit("EditAlfa")->text(), QStringLiteral("-0.1"));
    QCOMPARE(Edit("EditBeta")->text(), QStringLiteral("20.5"));
    QCOMPARE(Edit("EditX1")->text(), QStringLiteral("-3.5"));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("3.5"));
    QCOMPARE(Edit("EditPsi2")->text(), QStringLiteral("1e9999"));
    // The run faults as the renderer's did.
    ClickStart();
    QCOMPARE(reports_, QStringList{"Floating point overflow."});
  }

  // A picture the desktop program saved, opened again after other runs, draws the same picture
  // and saves the same bytes.
  void desktopRoundTrip() {
    TEntries entries;
    entries.Alfa = "33.3";
    entries.Beta = "30,5";  // not a number: the run took 30 and the box was marked
    entries.X2 = "4.1";
    entries.Psi1 = "-1.2";
    Activate(Panel());
    TypeEntries(Panel(), entries);
    ClickStart();
    const QImage first = RasterOf(View());
    const QString saved = folder_->filePath("first.png");
    QVERIFY(View().Actions().SavePictureAs(saved));

    TypeEntries(Panel(), TEntries{});
    ClickStart();
    QVERIFY(!Difference(RasterOf(View()), first).isEmpty());
    OpenBy(View(), saved);
    QCOMPARE(Edit("EditBeta")->text(), QStringLiteral("30"));
    QCOMPARE(Edit("EditY2")->text(), QStringLiteral("4.1"));
    QVERIFY2(notices_.isEmpty(), qPrintable(notices_.join('\n')));
    ClickStart();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join('\n')));
    QVERIFY2(Difference(RasterOf(View()), first).isEmpty(),
             qPrintable(Difference(RasterOf(View()), first)));
    const QString again = folder_->filePath("again.png");
    QVERIFY(View().Actions().SavePictureAs(again));
    QCOMPARE(Contents(again), Contents(saved));
  }

  void badFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no settings") << "plain.png"
                                 << "holds no Kestrune settings";
    QTest::newRow("damaged chunk") << "damaged.png"
                                   << "CRC does not match";
    QTest::newRow("foreign file") << "notes.txt"
                                  << "neither a PNG nor a PPM";
    QTest::newRow("not a number") << "letters.ppm"
                                  << "alfa: 'thirty' is not a valid number";
    QTest::newRow("cut short") << "cut.png"
                               << "cut short";
    QTest::newRow("missing") << "missing.png" << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("a folder") << "folder.png"
                              << "it is a folder";
    QTest::newRow("a pipe") << "pipe.png"
                            << "not a picture file but a pipe";
  }

  // The report names the file and what is wrong with it; the boxes, their marks, the picture and
  // the view stay as they were.
  void badFiles() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString rendered = Render({"--alfa", "40"}, "rendered.png");
    QVERIFY(!rendered.isEmpty());
    const QByteArray good = Contents(rendered);
    const QString path = folder_->filePath(name);
    if (name == "plain.png") {
      QImage(20, 10, QImage::Format_RGB888).save(path);
    } else if (name == "damaged.png") {
      QByteArray bytes = good;
      const qsizetype at = bytes.indexOf("alfa=40");
      QVERIFY(at > 0);
      bytes[at + 5] = '5';
      WriteContents(path, bytes);
    } else if (name == "notes.txt") {
      WriteContents(path, "alfa=30 beta=20\n");
    } else if (name == "letters.ppm") {
      WriteContents(path,
                    "P6\n# Kestrune settings: alfa=thirty beta=20 x1=-3.5 x2=3.5 y1=-3.5 y2=3.5 "
                    "fi1=0 fi2=6.28 psi1=-1.57 psi2=1.57 size=1x1\n1 1\n255\nabc");
    } else if (name == "cut.png") {
      WriteContents(path, good.left(good.indexOf("alfa=40") + 3));
    } else if (name == "folder.png") {
      QVERIFY(QDir(folder_->path()).mkdir(name));
    } else if (name == "pipe.png") {
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    TypeInto(Edit("EditAlfa"), "12,5");
    ClickStart();
    QVERIFY(Edit("EditAlfa")->IsMarked());
    const TEntries before = EntriesShown(Panel());
    const QImage picture = RasterOf(View());
    reports_.clear();

    OpenBy(View(), path);
    QCOMPARE(reports_.size(), 1);
    QVERIFY2(reports_[0].startsWith("cannot open the settings of '" + path + "': ") &&
                 reports_[0].contains(reason) && reports_[0].endsWith('.'),
             qPrintable(reports_[0]));
    QVERIFY(notices_.isEmpty());
    const TEntries after = EntriesShown(Panel());
    QCOMPARE(after.Alfa, before.Alfa);
    QCOMPARE(after.Y2, before.Y2);
    QCOMPARE(after.Psi2, before.Psi2);
    QVERIFY(Edit("EditAlfa")->IsMarked());
    QVERIFY(Difference(RasterOf(View()), picture).isEmpty());
  }

  void reportsInAMessageBoxAreSentences_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::newRow("open settings") << "open"
                                   << "Cannot open the settings of 'FOLDER/missing.png': ";
    QTest::newRow("save picture") << "save"
                                  << "Cannot write 'FOLDER/picture.txt': its name ends in neither "
                                     ".png nor .ppm";
  }

  // A report shown in a message box is a sentence and begins with a capital, where the same words
  // after "kestrune-render: " do not.
  void reportsInAMessageBoxAreSentences() {
    QFETCH(QString, action);
    QFETCH(QString, text);
    text.replace("FOLDER", folder_->path());
    Panel().SetErrorReport(ShowErrorReport);
    View().Actions().SetSaveErrorReport(nullptr);
    QString shown;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      shown = box->text();
      box->accept();
    });
    poll.start(50);
    if (action == "open")
      QVERIFY(!Panel().OpenSettingsFrom(folder_->filePath("missing.png")));
    else
      QVERIFY(!View().Actions().SavePictureAs(folder_->filePath("picture.txt")));
    QVERIFY2(shown.startsWith(text), qPrintable(shown));
  }

  void copyCommand_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("view") << "view";
    QTest::newRow("panel") << "panel";
  }

  // Ctrl+Shift+C, in either window, puts the renderer's command line of the picture shown on the
  // clipboard; pasted into a shell, it writes the very file that Save picture… writes.
  void copyCommand() {
    QFETCH(QString, window);
    TEntries entries;
    entries.Alfa = "0.1";
    entries.Beta = "-12.5e0";
    entries.X1 = "-4";
    entries.Fi2 = "3.14159";
    TypeEntries(Panel(), entries);
    ClickStart();
    TypeInto(Edit("EditAlfa"), "75");  // typed after the run: not the picture's
    const QString saved = folder_->filePath("saved.png");
    QVERIFY(View().Actions().SavePictureAs(saved));
    QGuiApplication::clipboard()->clear();
    QWidget& target = window == "view" ? static_cast<QWidget&>(View()) : Panel();
    Activate(target);
    QTest::keyClick(&target, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
    const QString command = QGuiApplication::clipboard()->text();
    QVERIFY2(command.startsWith("kestrune-render --alfa 0.1 --beta -12.5 --x1 -4 ") &&
                 command.endsWith(" --size 500x500 -o kestrune.png"),
             qPrintable(command));
    QCOMPARE(RunInShell(command, folder_->path()), 0);
    QCOMPARE(Contents(folder_->filePath("kestrune.png")), Contents(saved));
  }

  // Before any run the picture has no settings to copy: the report says so in the sentence the
  // page says it in, and the clipboard keeps what it had.
  void copyCommandWithoutARun() {
    QGuiApplication::clipboard()->setText("kept");
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveErrors_.size(), 1);
    QVERIFY2(saveErrors_[0].contains("no settings to copy"), qPrintable(saveErrors_[0]));
    QCOMPARE(saveErrors_[0].toStdString(), AsSentence(NoSettingsToCopyLine()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  }

  // The view's menu offers both, and its Open settings… opens the settings.
  void fromTheMenu() {
    const QString picture = Render({"--alfa", "100"}, "menu.png");
    bool asked = false;
    Panel().SetSettingsFileQuestion([&] {
      asked = true;
      return picture;
    });
    QStringList seen;
    const TMenuWatch watch([&](QMenu& menu) {
      QAction* open = nullptr;
      for (QAction* action : menu.actions()) {
        seen.append(action->text());
        if (action->text() == "Open settings\u2026") open = action;
      }
      menu.close();
      if (open != nullptr) open->trigger();
    });
    QTest::keyClick(&View(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(asked);
    QVERIFY2(seen.contains("Copy settings as command"), qPrintable(seen.join(", ")));
    QCOMPARE(Edit("EditAlfa")->text(), QStringLiteral("100"));
  }
};

KESTRUNE_QTEST_MAIN_ON_PLATFORM_OR_XVFB(OpenSettingsTest)
#include "OpenSettingsTest.moc"
