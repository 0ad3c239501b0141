// Kestrune end to end on a real X server: an Xvfb of the test's own is started (XvfbServer.h),
// kestrune is started on it, xdotool clicks Start, the view window is read back with xwd and
// compared pixel by pixel with the picture of the same entries; then Exit is clicked and the
// program must end with status 0. A screenshot of both windows is kept as kestrune-windows.png in
// the working folder (docs/kestrune-windows.png is a copy of one), and one of the replay beside
// the zoomed view as kestrune-replay.png (docs/kestrune-replay.png).
//
// Needs no display of its own: CI runs it like any other test.

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <bit>
#include <csignal>
#include <optional>

#include "UiTestSupport.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"

using namespace kestrune::testing;

namespace {

// One X window's position and size on the screen.
struct TWindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};

quint32 BigEndian32(const QByteArray& bytes, qsizetype offset) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + offset);
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Reads xwd's dump of a 24-bit TrueColor or DirectColor window, with 3 or 4 bytes a pixel (which
// one xwd writes depends on the visuals the clients use). Returns a null image for anything else.
QImage ReadXwd(const QByteArray& dump) {
  if (dump.size() < 100) return {};
  const auto field = [&](int index) { return BigEndian32(dump, 4 * index); };
  const quint32 headerSize = field(0), format = field(2), width = field(4), height = field(5),
                byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                visualClass = field(13), redMask = field(14), greenMask = field(15),
                blueMask = field(16), colours = field(19);
  constexpr quint32 DirectColor = 5;
  constexpr qsizetype ColourSize = 12;  // pixel, red, green, blue, flags, pad
  const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * ColourSize;
  const quint32 bytesPerPixel = bitsPerPixel / 8;
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || redMask == 0 || greenMask == 0 ||
      blueMask == 0 || (visualClass == DirectColor && colours < 256) ||
      dump.size() < start + qsizetype(bytesPerLine) * height)
    return {};

  // A DirectColor pixel's channels index the colour map, whose entries hold 16-bit intensities.
  const auto channel = [&](quint32 pixel, quint32 mask, int which) {
    const int value = int((pixel & mask) >> std::countr_zero(mask));
    if (visualClass != DirectColor) return value;
    const qsizetype entry = qsizetype(headerSize) + value * ColourSize + 4 + 2 * which;
    const auto* p = reinterpret_cast<const uchar*>(dump.constData() + entry);
    return int(p[0]);  // the high byte of the 16-bit intensity
  };
  QImage image(int(width), int(height), QImage::Format_RGB32);
  for (quint32 y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uchar*>(dump.constData() + start + y * bytesPerLine);
    for (quint32 x = 0; x < width; ++x) {
      const uchar* p = row + bytesPerPixel * x;
      quint32 pixel = 0;
      for (quint32 i = 0; i < bytesPerPixel; ++i) {
        const quint32 byte = byteOrder == 0 ? p[i] : p[bytesPerPixel - 1 - i];
        pixel |= byte << (8 * i);
      }
      image.setPixel(int(x), int(y),
                     qRgb(channel(pixel, redMask, 0), channel(pixel, greenMask, 1),
                          channel(pixel, blueMask, 2)));
    }
  }
  return image;
}

// Whether a process ignores a signal, as the kernel shows it in /proc.
bool IgnoresSignal(qint64 process, int signal) {
  QFile status(QStringLiteral("/proc/%1/status").arg(process));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigIgn:")) continue;
    bool valid = false;
    const qulonglong ignored = line.mid(7).trimmed().toULongLong(&valid, 16);
    return valid && ((ignored >> (signal - 1)) & 1) != 0;
  }
  return false;
}

}  // namespace

class KestruneOnXvfbTest : public QObject {
  Q_OBJECT

 private:
  // Wide and high enough for the replay window at its default size beside the view.
  TXvfbServer server_{"1280x1024x24"};
  QProcessEnvironment environment_;
  QProcess kestrune_;

  // Runs an X client to its end and returns what it wrote; a null array when it failed.
  QByteArray RunClient(const QString& program, const QStringList& arguments) {
    QProcess client;
    client.setProcessEnvironment(environment_);
    EndWithTest(client);
    client.start(program, arguments);
    if (!client.waitForFinished(20000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
      return {};
    QByteArray output = client.readAllStandardOutput();
    if (output.isNull()) output = QByteArray("");
    return output;
  }

  // The window whose name is exactly `name`, once it is mapped (within 30 s).
  std::optional<QString> WaitForWindow(const QString& name) {
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      const QByteArray found =
          RunClient("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"});
      if (!found.trimmed().isEmpty()) return QString::fromLatin1(found.trimmed().split('\n')[0]);
      QThread::msleep(100);
    }
    return std::nullopt;
  }

  std::optional<TWindowGeometry> Geometry(const QString& window) {
    const QByteArray shell = RunClient("xdotool", {"getwindowgeometry", "--shell", window});
    TWindowGeometry geometry;
    int seen = 0;
    for (const QByteArray& line : shell.split('\n')) {
      const QList<QByteArray> pair = line.split('=');
      if (pair.size() != 2) continue;
      const int value = pair[1].toInt();
      if (pair[0] == "X") geometry.x = value, ++seen;
      if (pair[0] == "Y") geometry.y = value, ++seen;
      if (pair[0] == "WIDTH") geometry.width = value, ++seen;
      if (pair[0] == "HEIGHT") geometry.height = value, ++seen;
    }
    if (seen != 4) return std::nullopt;
    return geometry;
  }

  QImage Screenshot() { return ReadXwd(RunClient("xwd", {"-root", "-silent"})); }

  bool Click(int x, int y) {
    return !RunClient("xdotool",
                      {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"})
                .isNull();
  }

  // The program with the initial picture drawn: its view window and the view's client area on
  // the screen, and that picture as the renderer draws it. The program is killed, if it still
  // runs, when this goes.
  struct TDrawn {
    QProcess kestrune;
    ~TDrawn() {
      kestrune.kill();
      kestrune.waitForFinished(5000);
    }
    QString view;
    QRect client;
    QImage picture;
    // The client area as it stood once drawn.
    QImage screen;
  };

  // Starts the program, clicks Start and waits until the view shows the initial picture (the
  // raster at 1,1 of the view, its last row and column hidden). On failure the test has failed
  // and `drawn` is incomplete.
  void StartAndDraw(TDrawn& drawn) {
    QProcess& kestrune = drawn.kestrune;
    kestrune.setProcessEnvironment(environment_);
    EndWithTest(kestrune);
    kestrune.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrune.start(KESTRUNE_PROGRAM, {});
    QVERIFY(kestrune.waitForStarted(10000));
    const std::optional<QString> view = WaitForWindow("Kestrune");
    const std::optional<QString> panel = WaitForWindow("Control Panel");
    QVERIFY2(view && panel, "the windows did not appear");
    const std::optional<TWindowGeometry> at = Geometry(*view);
    const std::optional<TWindowGeometry> panelAt = Geometry(*panel);
    QVERIFY(at && panelAt);
    QVERIFY(Click(panelAt->x + 301 + 19, panelAt->y + 85 + 10));  // Start
    drawn.view = *view;
    drawn.client = QRect(at->x, at->y, 500, 500);
    drawn.picture = RenderedPicture(TEntries());
    const QString difference = WaitForNoDifference(
        [&] {
          drawn.screen = Screenshot().copy(drawn.client);
          return Difference(drawn.screen.copy(1, 1, 499, 499), drawn.picture.copy(0, 0, 499, 499));
        },
        60000, 200);
    QVERIFY2(difference.isEmpty(), "the picture was not drawn");
  }

 private slots:
  void initTestCase() {
    for (const char* tool : {"xdotool", "xwd", "xclip"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        QFAIL(qPrintable(QStringLiteral("%1 is missing: run tools/install-deps").arg(tool)));

    QVERIFY2(server_.Start(), server_.Failure().c_str());
    environment_ = XcbEnvironment(server_);
  }

  // A client that cannot connect says little; the server may say why.
  void cleanup() {
    if (QTest::currentTestFailed() && !server_.Output().empty())
      qWarning("the X server %s printed:\n%s", server_.Display().c_str(), server_.Output().c_str());
  }

  void cleanupTestCase() {
    if (kestrune_.state() != QProcess::NotRunning) {
      kestrune_.kill();
      kestrune_.waitForFinished(5000);
    }
    server_.Stop();
  }

  void startClickExit() {
    kestrune_.setProcessEnvironment(environment_);
    EndWithTest(kestrune_);
    kestrune_.setProcessChannelMode(QProcess::ForwardedChannels);
    kestrune_.start(KESTRUNE_PROGRAM, {});
    QVERIFY(kestrune_.waitForStarted(10000));

    const std::optional<QString> view = WaitForWindow("Kestrune");
    const std::optional<QString> panel = WaitForWindow("Control Panel");
    QVERIFY2(view && panel, "the windows did not appear");
    // So that a picture saved beyond the file-size limit is a failed save, not the end.
    QVERIFY2(IgnoresSignal(kestrune_.processId(), SIGXFSZ), "SIGXFSZ is not ignored");
    const std::optional<TWindowGeometry> viewGeometry = Geometry(*view);
    const std::optional<TWindowGeometry> panelGeometry = Geometry(*panel);
    QVERIFY(viewGeometry && panelGeometry);
    QCOMPARE(viewGeometry->width, 500);
    QCOMPARE(viewGeometry->height, 500);
    // With no window manager there is no frame: the client area sits where the window was put.
    QCOMPARE(QPoint(viewGeometry->x, viewGeometry->y), QPoint(200, 150));
    QCOMPARE(QPoint(panelGeometry->x, panelGeometry->y), QPoint(198, 6));

    QVERIFY(Click(panelGeometry->x + 301 + 19, panelGeometry->y + 85 + 10));  // Start

    // The raster shows at 1,1 of the view; its last row and column are hidden.
    const TEntries entries;
    const QImage expected = RenderedPicture(entries).copy(0, 0, 499, 499);
    QImage shown;
    const QString difference = WaitForNoDifference(
        [&] {
          const QImage screen = Screenshot();
          if (screen.isNull()) return QStringLiteral("no screenshot");
          shown = screen.copy(viewGeometry->x + 1, viewGeometry->y + 1, 499, 499);
          return Difference(shown, expected);
        },
        60000, 200);
    if (!difference.isEmpty()) {
      const QString mismatch = ComparePictures(shown, expected, "KestruneOnXvfb", entries);
      QFAIL(qPrintable(mismatch));
    }

    const QRect both =
        QRect(panelGeometry->x, panelGeometry->y, panelGeometry->width, panelGeometry->height)
            .united(QRect(viewGeometry->x, viewGeometry->y, 500, 500))
            .adjusted(-8, -8, 8, 8);
    QVERIFY(Screenshot().copy(both).save("kestrune-windows.png"));

    QVERIFY(Click(panelGeometry->x + 346 + 20, panelGeometry->y + 85 + 10));  // Exit
    QVERIFY2(kestrune_.waitForFinished(20000), "Exit did not end the program");
    QCOMPARE(kestrune_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kestrune_.exitCode(), 0);
  }

  // Zoomed in four wheel steps about the mouse, every raster pixel in view is a 5 x 5 block of
  // its colour and the block under the mouse is the pixel that was under it; Ctrl+0 gives the
  // screen of actual pixels back. The zoomed view is kept as kestrune-zoomed.png
  // (docs/kestrune-zoomed.png is a copy of one). Then Ctrl+C hands the raster to other programs
  // at actual pixels, read back here with xclip.
  void zoomToPixelsAndCopy() {
    TDrawn drawn;
    StartAndDraw(drawn);
    if (QTest::currentTestFailed()) return;
    const QString& view = drawn.view;
    const QRect& client = drawn.client;
    const QImage& picture = drawn.picture;
    const QImage& actualPixels = drawn.screen;

    // At actual pixels the image sits at 1,1: the mouse there is over raster pixel 259, 239.
    const QPoint mouse(260, 240), pixel(259, 239);
    const QString x = QString::number(client.x() + mouse.x());
    const QString y = QString::number(client.y() + mouse.y());
    QVERIFY(!RunClient("xdotool", {"mousemove", "--sync", x, y}).isNull());
    for (int step = 0; step < 4; ++step)
      QVERIFY(!RunClient("xdotool", {"keydown", "ctrl", "click", "4", "keyup", "ctrl"}).isNull());
    // Away from the window, so that the pixel readout is not in the screenshot.
    QVERIFY(!RunClient("xdotool", {"mousemove", "--sync", "5", "760"}).isNull());

    // The blocks' grid is found from the screen: of the 25 ways to place pixel 259, 239 under the
    // mouse, one must show every pixel of the client area (short of where scroll bars may be) as
    // its raster pixel.
    constexpr int Zoom = 5;
    const QRect checked(0, 0, 450, 450);
    const auto matches = [&](const QImage& screen, QPoint within) {
      for (int sy = checked.top(); sy <= checked.bottom(); ++sy)
        for (int sx = checked.left(); sx <= checked.right(); ++sx) {
          const QPoint local = pixel * Zoom + within + QPoint(sx, sy) - mouse;
          const QPoint shown(local.x() / Zoom, local.y() / Zoom);
          if (local.x() < 0 || local.y() < 0 || !picture.rect().contains(shown)) return false;
          if (screen.pixel(sx, sy) != picture.pixel(shown)) return false;
        }
      return true;
    };
    QImage zoomed;
    bool found = false;
    const QDeadlineTimer painted(20000);
    while (!found && !painted.hasExpired()) {
      zoomed = Screenshot().copy(client);
      for (int within = 0; within < Zoom * Zoom && !found; ++within)
        found = matches(zoomed, QPoint(within % Zoom, within / Zoom));
      if (!found) QThread::msleep(200);
    }
    QVERIFY(zoomed.save("kestrune-zoomed.png"));
    QVERIFY2(found,
             "the zoomed view is not the raster in 5 x 5 blocks with pixel 259, 239 under "
             "the mouse; see kestrune-zoomed.png");

    // With no window manager the keyboard goes where it is put.
    QVERIFY(!RunClient("xdotool", {"windowfocus", "--sync", view, "key", "ctrl+0"}).isNull());
    QVERIFY(!RunClient("xdotool", {"mousemove", "--sync", "5", "760"}).isNull());
    const QString difference = WaitForNoDifference(
        [&] { return Difference(Screenshot().copy(client), actualPixels); }, 20000, 200);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QVERIFY(!RunClient("xdotool", {"windowfocus", "--sync", view, "key", "ctrl+c"}).isNull());
    QImage copied;
    const QDeadlineTimer offered(20000);
    while (copied.isNull() && !offered.hasExpired()) {
      copied = QImage::fromData(
          RunClient("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"}), "PNG");
      if (copied.isNull()) QThread::msleep(200);
    }
    QVERIFY2(!copied.isNull(), "no PNG image on the clipboard after Ctrl+C");
    const QString copyDifference = Difference(copied, picture);
    QVERIFY2(copyDifference.isEmpty(), qPrintable(copyDifference));
  }
  // The replay opened with Ctrl+R and stepped from the keyboard to pixel 100, 122 of the initial
  // picture (green curve 33, segment 27, step 5, a step after a tie): the view shows exactly the
  // raster the trace's writes up to that step make, apart from the marks over the current
  // segment. Zoomed in at that pixel, the replay window beside the view is kept as
  // kestrune-replay.png.
  void replayToAPixel() {
    TDrawn drawn;
    StartAndDraw(drawn);
    if (QTest::currentTestFailed()) return;
    const QRect& client = drawn.client;

    QVERIFY(!RunClient("xdotool", {"windowfocus", "--sync", drawn.view, "key", "ctrl+r"}).isNull());
    const std::optional<QString> replayWindow = WaitForWindow("Replay");
    QVERIFY2(replayWindow, "the replay window did not appear");
    const std::optional<TWindowGeometry> replayAt = Geometry(*replayWindow);
    QVERIFY(replayAt);
    QVERIFY2(replayAt->x >= client.right(), "the replay window covers the view");

    // The same moves on a replay of the same run made here: from the end, 18 curves back to the
    // end of green curve 33, 22 segments back to the end of its segment 27, 11 pixels back.
    kestrune::TMemoryImage image;
    kestrune::TDrawState state(image);
    state.SetImageSize(500, 500);
    state.ClearImage(255, 255, 255);
    kestrune::THeadlessHost host;
    const kestrune::TRunTrace trace = kestrune::TraceRun(state, kestrune::TRunEntries{}, host);
    kestrune::TRunReplay replay(trace, 500, 500);
    QStringList keys{"End"};
    for (int i = 0; i < 18; ++i) replay.Seek(replay.CurveBack()), keys << "ctrl+shift+Left";
    for (int i = 0; i < 22; ++i) replay.Seek(replay.SegmentBack()), keys << "ctrl+Left";
    for (int i = 0; i < 11; ++i) replay.Seek(replay.Position() - 1), keys << "Left";
    const kestrune::TPixelWrite* write = replay.CurrentWrite();
    QVERIFY(write != nullptr);
    QCOMPARE(QPoint(write->Column, write->Row), QPoint(100, 122));
    QCOMPARE(write->Step, 5);
    QVERIFY(!RunClient(
                 "xdotool",
                 QStringList{"windowfocus", "--sync", *replayWindow, "key", "--delay", "5"} + keys)
                 .isNull());

    QImage expected(500, 500, QImage::Format_RGB32);
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) {
        const std::uint8_t* pixel = replay.Raster().ScanLine(y) + 3 * x;
        expected.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
      }
    // The marks: the box of the segment's ends, a pixel out and the width of its pen beyond.
    const kestrune::TSegmentTrace& segment = *replay.CurrentSegment();
    const QRect marks = QRect(QPoint(segment.PPixel.x, segment.PPixel.y),
                              QPoint(segment.QPixel.x, segment.QPixel.y))
                            .normalized()
                            .adjusted(-3, -3, 3, 3);
    QImage shown;
    const QString difference = WaitForNoDifference(
        [&] {
          shown = Screenshot().copy(client.adjusted(1, 1, 0, 0));
          QImage unmarked = expected.copy(0, 0, 499, 499);
          for (int y = marks.top(); y <= marks.bottom(); ++y)
            for (int x = marks.left(); x <= marks.right(); ++x)
              if (unmarked.rect().contains(x, y)) unmarked.setPixel(x, y, shown.pixel(x, y));
          return Difference(shown, unmarked);
        },
        20000, 200);
    if (!difference.isEmpty()) {
      shown.save("KestruneOnXvfb-replay-actual.png");
      expected.save("KestruneOnXvfb-replay-expected.png");
      QFAIL(qPrintable(difference + "; see KestruneOnXvfb-replay-*.png"));
    }
    QVERIFY2(shown.copy(marks) != expected.copy(marks), "the current segment is not marked");

    // Zoomed in seven wheel steps at the pixel, to 8 x, where the grid and the ideal line show;
    // the picture is taken once the screen has settled.
    const QString x = QString::number(client.x() + 1 + 100);
    const QString y = QString::number(client.y() + 1 + 122);
    QVERIFY(!RunClient("xdotool", {"mousemove", "--sync", x, y}).isNull());
    for (int step = 0; step < 7; ++step)
      QVERIFY(!RunClient("xdotool", {"keydown", "ctrl", "click", "4", "keyup", "ctrl"}).isNull());
    QVERIFY(!RunClient("xdotool", {"mousemove", "--sync", "5", "760"}).isNull());
    QImage last;
    const QString settled = WaitForNoDifference(
        [&] {
          const QImage now = Screenshot().copy(client.adjusted(1, 1, 0, 0));
          const bool same = now == last && now != shown;
          last = now;
          return same ? QString() : QStringLiteral("the zoomed view did not settle");
        },
        20000, 200);
    QVERIFY2(settled.isEmpty(), qPrintable(settled));
    const QRect both =
        client.united(QRect(replayAt->x, replayAt->y, replayAt->width, replayAt->height))
            .adjusted(-8, -8, 8, 8);
    QVERIFY(Screenshot().copy(both).save("kestrune-replay.png"));
  }
};

QTEST_GUILESS_MAIN(KestruneOnXvfbTest)
#include "KestruneOnXvfbTest.moc"
