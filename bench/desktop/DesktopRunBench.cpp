// The desktop run through the real windows: the time from a click on Start, which draws and records
// the run, until the last curve of the default picture is on the screen, against the same run
// drawn into the view unrecorded, and against the time of 101 full repaints of the view's
// 500 x 500 image (one for each curve of the default picture) in the same process. And the
// replay's dearest jump of the slider, from the end to the step before it, until the view shows
// that step. And the frames a drag over the view draws per second, each a Start of the angles
// reached.
//
//   DesktopRunBench [--platform=offscreen|xcb] [Google Benchmark options]
//
// On xcb the program starts an Xvfb of its own. Times are wall-clock times: on xcb part of the
// work is the X server's, and "on the screen" means the server has taken it, which a read-back of
// one pixel of the view window waits for.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/PackedImage.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "tests/support/XvfbServer.h"
#include "ui/ControlPanel.h"
#include "ui/Draw3D.h"
#include "ui/FontSubstitute.h"
#include "ui/Image.h"
#include "ui/ReplayWindow.h"
#include "ui/RunExplanation.h"

namespace {

using kestrune::TControl_Panel;
using kestrune::TDraw3D;

// The number of curves the default entries draw: 50 of constant fi and 51 of constant psi.
constexpr int DefaultCurves = 101;

TControl_Panel* panel = nullptr;

// Waits until the X server (or the offscreen platform) has taken everything painted so far: a
// one-pixel read-back of the view window is answered only after the requests before it.
void WaitUntilShown(TDraw3D& view) {
  const QPixmap pixel = view.screen()->grabWindow(view.winId(), 0, 0, 1, 1);
  benchmark::DoNotOptimize(pixel.isNull());
}

void DesktopRun(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  auto* start = panel->findChild<QPushButton*>(QStringLiteral("Start_Button"));
  for (auto _ : state) {
    start->click();
    WaitUntilShown(view);
  }
}

// The same run drawn into the view by the plain PlotRun, with the view as its host, recording
// nothing: what Start would cost without its trace.
void PlainRunInView(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  for (auto _ : state) {
    kestrune::PlotRun(view.State(), kestrune::TRunEntries{}, view);
    WaitUntilShown(view);
  }
}

void FullRepaints(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  for (auto _ : state) {
    for (int curve = 0; curve < DefaultCurves; ++curve) view.Image().repaint();
    WaitUntilShown(view);
  }
}

// A drag over the view of range(0) moves, each to another offset, and back to where it began as
// the button is let go: each move draws a frame, a Start of the angles reached (the default
// picture turned by 6 to 17.5 degrees), and frames_per_second counts the frames drawn and on the
// screen per second of the drag. The boxes end as they began.
void DragFrames(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  QWidget& image = view.Image();
  const QPoint from(250, 250);
  // A frame's Start and its end each change the picture shown.
  int changes = 0;
  const QMetaObject::Connection counting = QObject::connect(
      &view.Explanation(), &kestrune::TRunExplanation::Changed, [&changes] { ++changes; });
  for (auto _ : state) {
    QTest::mousePress(&image, Qt::LeftButton, {}, from);
    for (int move = 0; move < state.range(0); ++move)
      QTest::mouseMove(&image, from + QPoint(12 + move % 24, 0));
    QTest::mouseRelease(&image, Qt::LeftButton, {}, from);
    WaitUntilShown(view);
  }
  QObject::disconnect(counting);
  state.counters["frames_per_second"] =
      benchmark::Counter(changes / 2, benchmark::Counter::kIsRate);
}

// A jump back from the end to the step before it: the raster rebuilt from white through nearly
// every write, the step's text and marks, and the whole image painted and on the screen.
void ReplayJump(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  kestrune::TReplayWindow& replay = view.Replay();
  replay.Open();
  if (replay.Replay() == nullptr) {
    state.SkipWithError("no replay");
    return;
  }
  const std::size_t steps = replay.Replay()->Steps();
  for (auto _ : state) {
    state.PauseTiming();
    replay.SeekTo(steps);
    view.Image().repaint();
    WaitUntilShown(view);
    state.ResumeTiming();
    replay.SeekTo(steps - 1);
    view.Image().repaint();
    WaitUntilShown(view);
  }
  replay.close();
}

// Keeps drawing a family that does not advance until the trace is cut, as the desktop does.
class TUntilCutHost final : public kestrune::TPlotHost {
 public:
  explicit TUntilCutHost(const kestrune::TRunTrace& trace) : trace_(trace) {}
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  kestrune::TStalledFamilyAction FamilyStalled(kestrune::TFamily) override {
    return trace_.Cut() ? kestrune::TStalledFamilyAction::EndFamily
                        : kestrune::TStalledFamilyAction::KeepDrawing;
  }

 private:
  const kestrune::TRunTrace& trace_;
};

// The replay window on a record at its bound (fi from 1 to 1, cut at 5,000,000 writes), given
// to the view's explanation as its run's: range(0) 0 opens the window (the replay made, the step
// text, the list of the last pixel's 10,439 writes, the image painted), 1 takes one step back from
// the end (another pixel: its writes listed), 2 jumps to the middle. Registered last: the view
// explains this record from then on.
void ReplayLongRecord(benchmark::State& state) {
  TDraw3D& view = panel->Draw3D();
  kestrune::TRunExplanation& explanation = view.Explanation();
  if (explanation.Trace() == nullptr || explanation.Trace()->Lines.Pixels.size() < 1000000) {
    kestrune::TRunTrace& trace = explanation.Session().Adopt();
    kestrune::TMemoryImage image;
    kestrune::TDrawState drawState(image);
    drawState.SetImageSize(500, 500);
    kestrune::TRunEntries entries;
    entries.Fi1 = entries.Fi2 = 1;
    TUntilCutHost host(trace);
    kestrune::RecordRun(drawState, entries, host, trace);
    explanation.Session().Adopted(entries);
    emit explanation.Changed();
  }
  kestrune::TReplayWindow& replay = view.Replay();
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 0) replay.close();
    if (state.range(0) != 0) replay.Open();
    if (replay.Replay() != nullptr) replay.SeekTo(replay.Replay()->Steps());
    view.Image().repaint();
    WaitUntilShown(view);
    state.ResumeTiming();
    if (state.range(0) == 0) replay.Open();
    if (state.range(0) == 1) replay.SeekTo(replay.Replay()->Steps() - 1);
    if (state.range(0) == 2) replay.SeekTo(replay.Replay()->Steps() / 2);
    view.Image().repaint();
    WaitUntilShown(view);
  }
  if (replay.Replay() != nullptr)
    state.counters["steps"] = static_cast<double>(replay.Replay()->Steps());
  replay.close();
}

// The same run on a memory raster with no window: what the drawing alone costs.
void PlotRunWithoutView(benchmark::State& state) {
  kestrune::THeadlessHost host;
  kestrune::TMemoryImage image;
  kestrune::TDrawState drawState(image);
  drawState.SetImageSize(500, 500);
  for (auto _ : state) {
    kestrune::PlotRun(drawState, kestrune::TRunEntries{}, host);
    benchmark::DoNotOptimize(image.Bytes().data());
  }
}

// Prints what Google Benchmark prints, then the ratio of the desktop run to the full repaints,
// both taken from this one run (the medians when repetitions are asked for).
class TRatioReporter final : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as Google Benchmark's own reporter does by default.
  TRatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!single && run.aggregate_name != "median") continue;
      seconds_[run.run_name.function_name] =
          run.GetAdjustedRealTime() * TimeUnitSeconds(run.time_unit);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto run = seconds_.find("DesktopRun");
    if (run == seconds_.end()) return;
    if (const auto plain = seconds_.find("PlainRunInView"); plain != seconds_.end())
      std::printf("Desktop run (recorded) / plain run in the view: %.3f\n",
                  run->second / plain->second);
    const auto repaints = seconds_.find("FullRepaints");
    if (repaints == seconds_.end()) return;
    std::printf("One full repaint: %.1f us\n", repaints->second / DefaultCurves * 1e6);
    std::printf("Desktop run / %d full repaints: %.3f\n", DefaultCurves,
                run->second / repaints->second);
  }

 private:
  static double TimeUnitSeconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-9;
      case benchmark::kMicrosecond:
        return 1e-6;
      case benchmark::kMillisecond:
        return 1e-3;
      case benchmark::kSecond:
        return 1;
    }
    return 1;
  }

  std::map<std::string, double> seconds_;
};

double Smallest(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double Largest(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

}  // namespace

// On X11 Qt connects to the D-Bus session bus from a thread of its own, and libdbus keeps an
// allocation from that connection until the process ends. The leak checker of the sanitizer build
// is told so; the hook is unused in other builds.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char* argv[]) {
  std::string platform = "offscreen";
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--platform=")) {
      platform = argument.substr(std::string_view("--platform=").size());
    } else {
      arguments.push_back(argv[i]);
    }
  }
  if (platform != "offscreen" && platform != "xcb") {
    std::fprintf(stderr, "DesktopRunBench: unknown platform '%s' (offscreen or xcb)\n",
                 platform.c_str());
    return 2;
  }

  kestrune::testing::TXvfbServer xvfb;
  if (platform == "xcb") {
    if (!xvfb.Start()) {
      std::fprintf(stderr, "DesktopRunBench: %s\n", xvfb.Failure().c_str());
      return 1;
    }
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
  }
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");

  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  kestrune::SubstituteMsSansSerif();

  auto controlPanel = std::make_unique<TControl_Panel>();
  bool faulted = false;
  controlPanel->SetErrorReport([&faulted](const QString& text) {
    std::fprintf(stderr, "DesktopRunBench: the run faulted: %s\n", qPrintable(text));
    faulted = true;
  });
  controlPanel->show();
  if (!QTest::qWaitForWindowExposed(controlPanel.get()) ||
      !QTest::qWaitForWindowExposed(&controlPanel->Draw3D())) {
    std::fprintf(stderr, "DesktopRunBench: the windows were not shown\n");
    return 1;
  }
  panel = controlPanel.get();
  // A first run, as a user's first Start: the view then holds a picture, and its copy of what it
  // shows, as at every later Start.
  panel->findChild<QPushButton*>(QStringLiteral("Start_Button"))->click();

  const auto withStatistics = [](benchmark::internal::Benchmark* benchmark) {
    benchmark->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Smallest)
        ->ComputeStatistics("max", Largest);
  };
  withStatistics(benchmark::RegisterBenchmark("DesktopRun", DesktopRun));
  withStatistics(benchmark::RegisterBenchmark("PlainRunInView", PlainRunInView));
  withStatistics(benchmark::RegisterBenchmark("FullRepaints", FullRepaints));
  withStatistics(benchmark::RegisterBenchmark("PlotRunWithoutView", PlotRunWithoutView));
  withStatistics(benchmark::RegisterBenchmark("DragFrames", DragFrames)->Arg(60));
  withStatistics(benchmark::RegisterBenchmark("ReplayJump", ReplayJump));
  withStatistics(benchmark::RegisterBenchmark("ReplayLongRecord", ReplayLongRecord)
                     ->Arg(0)
                     ->Arg(1)
                     ->Arg(2)
                     ->Iterations(5));

  int benchmarkArgc = static_cast<int>(arguments.size());
  benchmark::Initialize(&benchmarkArgc, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, arguments.data())) return 2;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return faulted ? 1 : 0;
}
