// The web page's side of the program: the same run, trace, replay and words as the desktop's,
// called from JavaScript through embind. The page owns no numbers and no sentences: it asks here
// for every box it reads, every picture it shows and every line it writes.
//
// The run goes one curve a Step() (TRecordingRun), so that the page can give the browser a frame
// between two curves, as the desktop lets its events run. A Start while a run draws begins a run
// that draws to its end before the one it interrupted goes on, as a Start inside the desktop's
// event loop does: the runs in progress are a stack, and Step() works on the top one.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "engine/RasterImage.h"
#include "picture/PictureSettings.h"
#include "picture/SettingsWords.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "text/AngleTurn.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"
#include "command/RenderOptions.h"

namespace kestrune {
namespace {

using emscripten::val;

constexpr int ViewSide = 500;
// The desktop's Start does nothing while this many runs are in progress.
constexpr int MostRunsInProgress = 100;
// A chosen picture larger than this is not read for its settings.
constexpr double LargestOpenedPicture = 64.0 * 1024 * 1024;
constexpr const char* TurnStep = "5";

// The view's raster in memory, three bytes a pixel (blue, green, red) as the engine writes it, and
// the box of the pixels written since the page last took them.
class TWebImage final : public TRasterImage {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint8_t* ScanLine(int y) override {
    return bytes_.data() + static_cast<std::size_t>(y) * width_ * 3;
  }
  const std::uint8_t* ScanLine(int y) const {
    return bytes_.data() + static_cast<std::size_t>(y) * width_ * 3;
  }
  void Written(TScreenPoint first, TScreenPoint last) override {
    Touch(std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x),
          std::max(first.y, last.y));
  }
  void SetPanelSize(int, int) override {}
  void ReleaseImageAlignment() override {}
  void NewRaster() override {
    width_ = height_ = 0;
    bytes_.clear();
  }
  void SetRasterSize(int width, int height) override {
    NewRaster();
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    bytes_.assign(static_cast<std::size_t>(width_) * height_ * 3, 0);
    TouchAll();
  }
  void SetImageControlSize(int, int) override {}
  void ShowImage() override {}

  void TouchAll() { Touch(0, 0, width_ - 1, height_ - 1); }
  // The box written since the last call: x, y, width, height (all 0 for none).
  std::array<int, 4> TakeWritten() {
    if (dirtyLeft_ > dirtyRight_) return {0, 0, 0, 0};
    const std::array<int, 4> box{dirtyLeft_, dirtyTop_, dirtyRight_ - dirtyLeft_ + 1,
                                 dirtyBottom_ - dirtyTop_ + 1};
    dirtyLeft_ = dirtyTop_ = INT32_MAX;
    dirtyRight_ = dirtyBottom_ = -1;
    return box;
  }

 private:
  void Touch(int left, int top, int right, int bottom) {
    dirtyLeft_ = std::min(dirtyLeft_, left);
    dirtyTop_ = std::min(dirtyTop_, top);
    dirtyRight_ = std::max(dirtyRight_, right);
    dirtyBottom_ = std::max(dirtyBottom_, bottom);
  }

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bytes_;
  int dirtyLeft_ = INT32_MAX, dirtyTop_ = INT32_MAX, dirtyRight_ = -1, dirtyBottom_ = -1;
};

// The page runs its events between the steps, so ProcessEvents has nothing to do. A family that
// never ends goes on drawing, as on the desktop, until Exit.
class TWebHost final : public TPlotHost {
 public:
  void ShowView() override { windowSet = false; }
  void RepaintView() override {}
  void ProcessEvents() override {}
  void WindowSet() override { windowSet = true; }
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::KeepDrawing; }

  bool windowSet = false;
};

// The desktop's report of an error: its text as a sentence, capital first.
std::string AsSentence(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  return text;
}

std::string FaultReport(const std::exception& fault) {
  return AsSentence(std::string(fault.what()) + ".");
}

val Strings(const std::vector<std::string>& lines) {
  val array = val::array();
  for (const std::string& line : lines) array.call<void>("push", line);
  return array;
}

std::vector<std::string> StringsOf(const val& array) {
  std::vector<std::string> strings;
  const auto length = array["length"].as<unsigned>();
  for (unsigned i = 0; i < length; ++i) strings.push_back(array[i].as<std::string>());
  return strings;
}

class TSession {
 public:
  TSession() {
    state_.SetImageSize(ViewSide, ViewSide);
    state_.ClearImage(255, 255, 255);
    rgba_.assign(static_cast<std::size_t>(ViewSide) * ViewSide * 4, 255);
  }

  // The ten boxes' texts in the order of RunEntryTable -> what each box shows of its reading:
  // {mark: "clear" | "set" | "keep", warning}. A value beyond the double range is used nowhere
  // (storing it overflows), so it leaves the box's mark as it was.
  static val Reading(const std::string& text) {
    const TNumberReading reading = ReadNumber(text);
    const double stored = static_cast<double>(reading.Value);
    val result = val::object();
    if (reading.Valid) {
      result.set("mark", std::string("clear"));
    } else if (std::isfinite(stored)) {
      result.set("mark", std::string("set"));
      result.set("warning", NotANumberWarning(text, stored));
    } else {
      result.set("mark", std::string("keep"));
    }
    return result;
  }

  // Leaving x from, x to or y from: the three are stored and y to follows them and the view's
  // shape. {y2, fault}.
  val SetY2(const std::string& x1, const std::string& x2, const std::string& y1) {
    val result = val::object();
    try {
      state_.X1 = StoreReal(ReadNumber(x1).Value);
      state_.X2 = StoreReal(ReadNumber(x2).Value);
      state_.Y1 = StoreReal(ReadNumber(y1).Value);
      state_.Y2 = ViewShapeY2(state_.X1, state_.X2, state_.Y1);
      result.set("y2", FixedPointText(state_.Y2));
    } catch (const std::exception& fault) {
      result.set("fault", FaultReport(fault));
    }
    return result;
  }

  // The y limit that keeps the view's square shape.
  static double ViewShapeY2(double x1, double x2, double y1) {
    return kestrune::ViewShapeY2(x1, x2, y1, ViewSide, ViewSide);
  }

  // Start: false where the desktop's would do nothing.
  bool Start(const val& texts) {
    if (runs_.size() >= MostRunsInProgress) return false;
    const std::vector<std::string> boxes = StringsOf(texts);
    if (boxes.size() != RunEntryTable.size()) return false;
    if (runs_.empty()) Forget();
    TRunEntries entries;
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      entries.*RunEntryTable[i].Field = ReadNumber(boxes[i]).Value;
    lastEntries_ = entries;
    runs_.push_back(std::make_unique<TRecordingRun>(state_, entries, host_, trace_));
    return true;
  }

  // One curve of the run on top: {state: "drawing" | "ended" | "faulted", fault, runs}, runs being
  // the runs still in progress.
  val Step() {
    val result = val::object();
    std::string state = "drawing";
    if (runs_.empty()) {
      state = "ended";
    } else {
      try {
        if (!runs_.back()->Step()) {
          RunEnded();
          state = "ended";
        }
      } catch (const ArithmeticFault& fault) {
        RunEnded();
        state = "faulted";
        result.set("fault", FaultReport(fault));
      } catch (const std::bad_alloc&) {
        RunEnded();
        state = "faulted";
        result.set("fault", std::string("Not enough memory for the run."));
      }
    }
    result.set("state", state);
    result.set("runs", static_cast<int>(runs_.size()));
    return result;
  }

  // Exit: every run in progress is dropped where it stands; the picture keeps what they drew.
  void Stop() {
    if (runs_.empty()) return;
    runs_.clear();
    ended_ = true;
    explained_.reset();
  }

  int RunsInProgress() const { return static_cast<int>(runs_.size()); }

  // The RGBA bytes of the shown raster (the replay's while it is open) that changed since the
  // last call: {x, y, width, height}, the bytes at RgbaAddress() for the whole raster.
  val TakeChanged() {
    const std::array<int, 4> box = replay_ ? TakeReplayChanged() : image_.TakeWritten();
    for (int y = box[1]; y < box[1] + box[3]; ++y) {
      const std::uint8_t* from = ShownRow(y) + box[0] * 3;
      std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * ViewSide + box[0]) * 4;
      for (int x = 0; x < box[2]; ++x, from += 3, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    val result = val::object();
    result.set("x", box[0]);
    result.set("y", box[1]);
    result.set("width", box[2]);
    result.set("height", box[3]);
    return result;
  }

  std::uintptr_t RgbaAddress() const { return reinterpret_cast<std::uintptr_t>(rgba_.data()); }

  // The whole raster as red, green, blue bytes, top row first.
  val Rgb() const {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(ViewSide) * ViewSide * 3);
    for (int y = 0; y < ViewSide; ++y) {
      const std::uint8_t* from = image_.ScanLine(y);
      std::uint8_t* to = rgb.data() + static_cast<std::size_t>(y) * ViewSide * 3;
      for (int x = 0; x < ViewSide; ++x, from += 3, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(rgb.size(), rgb.data()));
  }

  // The readout of pixel (x, y) as the view shows it now: [{text, event}], event being the
  // replay position just after the write the line names (0 where it names none).
  val Readout(int x, int y) const {
    val lines = val::array();
    if (x < 0 || y < 0 || x >= ViewSide || y >= ViewSide) return lines;
    const std::uint8_t* bytes = ShownRow(y) + 3 * x;
    const TWindowMapping mapping = state_.Mapping();
    const bool explained = ended_ && runs_.empty();
    for (const TWordLine& line :
         ReadoutWordLines({x, y}, bytes[2], bytes[1], bytes[0],
                          host_.windowSet ? &mapping : nullptr, explained ? &trace_ : nullptr,
                          replay_ ? ReplayWrites() : trace_.Lines.Pixels.size(), style_)) {
      val row = val::object();
      row.set("text", line.Text);
      row.set("event", static_cast<double>(line.Event));
      lines.call<void>("push", row);
    }
    return lines;
  }

  // The writes of pixel (x, y) in the whole run, in order, as the readout names them (up to
  // ListedPixelWrites, then the last): [{event, lines}], event being the replay position a jump
  // to the write goes to. None while a run draws or before any has ended.
  val Writes(int x, int y) const {
    val writes = val::array();
    if (!ended_ || !runs_.empty() || x < 0 || y < 0 || x >= ViewSide || y >= ViewSide)
      return writes;
    val current = val::null();
    std::size_t currentEvent = 0;
    for (const TWordLine& line :
         PixelWordLines(trace_, {x, y}, trace_.Lines.Pixels.size(), style_)) {
      if (line.Event == 0) continue;
      if (line.Event != currentEvent || current.isNull()) {
        current = val::object();
        current.set("event", static_cast<double>(line.Event));
        current.set("lines", val::array());
        writes.call<void>("push", current);
        currentEvent = line.Event;
      }
      current["lines"].call<void>("push", line.Text);
    }
    return writes;
  }

  // The numbers of the readout and the step text: six digits, or all a double needs.
  void SetAllDigits(bool all) { style_ = all ? TNumberStyle::AllDigits : TNumberStyle::SixDigits; }

  // The replay of the picture's trace, from its end; false while a run draws or before any has.
  bool OpenReplay() {
    if (!ended_ || !runs_.empty()) return false;
    replay_ = std::make_unique<TRunReplay>(trace_, ViewSide, ViewSide);
    replayDirty_ = true;
    return true;
  }

  void CloseReplay() {
    if (!replay_) return;
    replay_.reset();
    image_.TouchAll();
  }

  bool ReplayOpen() const { return replay_ != nullptr; }

  // "step", "back", "segmentForward", ..., "home", "end", or a position.
  void ReplayMove(const std::string& where) {
    if (!replay_) return;
    const TRunReplay& r = *replay_;
    std::size_t to = r.Position();
    if (where == "forward")
      to = r.Position() + 1;
    else if (where == "back")
      to = r.Position() == 0 ? 0 : r.Position() - 1;
    else if (where == "segmentForward")
      to = r.SegmentForward();
    else if (where == "segmentBack")
      to = r.SegmentBack();
    else if (where == "curveForward")
      to = r.CurveForward();
    else if (where == "curveBack")
      to = r.CurveBack();
    else if (where == "home")
      to = 0;
    else if (where == "end")
      to = r.Steps();
    ReplaySeek(static_cast<double>(to));
  }

  void ReplaySeek(double position) {
    if (!replay_ || !(position >= 0)) return;
    replay_->Seek(static_cast<std::size_t>(std::min<double>(position, replay_->Steps())));
    replayDirty_ = true;
  }

  // {position, steps, lines, mark}: the mark of the current step's segment for the overlay, with
  // its ends as pixels, its ideal ends (unrounded positions at the centres' scale) and the pixels
  // it has written so far.
  val ReplayState() const {
    val result = val::object();
    if (!replay_) return result;
    result.set("position", static_cast<double>(replay_->Position()));
    result.set("steps", static_cast<double>(replay_->Steps()));
    result.set("lines", Strings(ReplayStepLines(*replay_, style_)));
    if (const TSegmentTrace* segment = replay_->CurrentSegment()) {
      val mark = val::object();
      mark.set("px", segment->PPixel.x);
      mark.set("py", segment->PPixel.y);
      mark.set("qx", segment->QPixel.x);
      mark.set("qy", segment->QPixel.y);
      // A walked segment's pixels follow the line between its end pixels' centres.
      mark.set("walked", !segment->LeftOutBecause.has_value());
      if (segment->InSpace) {
        const TUnroundedPixel p = trace_.UnroundedP(*segment);
        const TUnroundedPixel q = trace_.UnroundedQ(*segment);
        mark.set("idealPx", p.Column + 0.5);
        mark.set("idealPy", p.Row + 0.5);
        mark.set("idealQx", q.Column + 0.5);
        mark.set("idealQy", q.Row + 0.5);
      }
      val written = val::array();
      const std::uint32_t index = replay_->Current()->Segment;
      const std::size_t done = ReplayWrites();
      const std::span<const TPixelWrite> writes = trace_.WritesOf(index);
      for (const TPixelWrite& write : writes) {
        if (static_cast<std::size_t>(&write - trace_.Lines.Pixels.data()) >= done) break;
        written.call<void>("push", write.Column);
        written.call<void>("push", write.Row);
      }
      mark.set("written", written);
      result.set("mark", mark);
    }
    return result;
  }

  // The command that draws the picture again, or why there is none: {text} or {why}.
  val Command() const {
    val result = val::object();
    if (!explained_)
      result.set("why", AsSentence(std::string(NoSettingsToCopyLine())));
    else
      result.set("text", RenderCommand({*explained_, ViewSide, ViewSide}, "kestrune.png"));
    return result;
  }

  // The PNG chunk that carries the settings, or why none goes with the picture: {chunk} or {why}.
  val SettingsChunk() const {
    val result = val::object();
    if (!explained_) {
      result.set("why", std::string(NoSettingsGoWithItLine(ended_ && trace_.Runs.size() > 1)));
    } else {
      const std::string chunk = PngSettingsChunk({*explained_, ViewSide, ViewSide});
      result.set("chunk",
                 val::global("Uint8Array")
                     .new_(emscripten::typed_memory_view(
                         chunk.size(), reinterpret_cast<const std::uint8_t*>(chunk.data()))));
    }
    return result;
  }

  // A chosen picture's settings: {texts, notice} (the ten boxes' texts in RunEntryTable's order)
  // or {why}.
  static val OpenSettings(const std::string& bytes, const std::string& name) {
    val result = val::object();
    try {
      const TPictureSettings settings = ReadPictureSettings(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      std::vector<std::string> texts;
      for (const TRunEntry& entry : RunEntryTable)
        texts.push_back(EntryText(settings.Entries.*entry.Field));
      result.set("texts", Strings(texts));
      result.set("notice", SettingsNotice(settings, ViewSide, ViewSide, ViewShapeY2));
    } catch (const TSettingsError& error) {
      result.set("why", AsSentence(CannotOpenSettingsLine(name + ": " + error.what())));
    } catch (const std::bad_alloc&) {
      result.set("why", AsSentence(CannotOpenSettingsLine(name + ": not enough memory")));
    }
    return result;
  }

  static std::string TooLargeToOpen(const std::string& name, double size) {
    if (size <= LargestOpenedPicture) return {};
    return AsSentence(CannotOpenSettingsLine(
        name + ": the file is larger than " +
        std::to_string(static_cast<long long>(LargestOpenedPicture / 1024 / 1024)) +
        " MiB, more than a Kestrune picture with its settings needs"));
  }

  // A turn key: {box, text} with the angle box's new text, or {why}.
  static val Turn(const std::string& which, const std::string& angleText) {
    const TTurn turn = which == "right"  ? TTurn::Right
                       : which == "left" ? TTurn::Left
                       : which == "up"   ? TTurn::Up
                                         : TTurn::Down;
    const TRunEntry& entry = TurnedEntry(turn);
    const TAngleTurn turned = TurnAngle(angleText, TurnStep, TurnSteps(turn), TurnStep);
    val result = val::object();
    result.set("box", std::string(entry.BoxName));
    if (turned.Text.empty())
      result.set("why", CannotTurnLine(entry, turned.Why));
    else
      result.set("text", turned.Text);
    return result;
  }

 private:
  void Forget() {
    CloseReplay();
    explained_.reset();
    ended_ = false;
    trace_.Clear();
  }

  void RunEnded() {
    runs_.pop_back();
    if (!runs_.empty()) return;
    ended_ = true;
    // A picture of several runs cannot be drawn again from one run's entries.
    if (trace_.Runs.size() > 1)
      explained_.reset();
    else
      explained_ = lastEntries_;
  }

  std::size_t ReplayWrites() const {
    return replay_->Current() != nullptr ? replay_->Current()->WritesAfter : 0;
  }

  std::array<int, 4> TakeReplayChanged() {
    if (!replayDirty_) return {0, 0, 0, 0};
    replayDirty_ = false;
    return {0, 0, ViewSide, ViewSide};
  }

  const std::uint8_t* ShownRow(int y) const {
    if (replay_) return replay_->Raster().ScanLine(y);
    return image_.ScanLine(y);
  }

  TWebImage image_;
  TDrawState state_{image_};
  TWebHost host_;
  TRunTrace trace_;
  std::vector<std::unique_ptr<TRecordingRun>> runs_;
  TRunEntries lastEntries_;
  // The entries of the one run whose picture the view shows; empty while runs draw, for a picture
  // of several runs and for one stopped by Exit.
  std::optional<TRunEntries> explained_;
  bool ended_ = false;
  std::unique_ptr<TRunReplay> replay_;
  bool replayDirty_ = false;
  std::vector<std::uint8_t> rgba_;
  TNumberStyle style_ = TNumberStyle::SixDigits;
};

// The panel's boxes in RunEntryTable's order, with everything the page shows of them.
val Entries() {
  val entries = val::array();
  for (const TRunEntry& entry : RunEntryTable) {
    val row = val::object();
    row.set("box", std::string(entry.BoxName));
    row.set("key", std::string(entry.Key()));
    row.set("label", std::string(entry.Label));
    row.set("initialText", std::string(entry.InitialText));
    row.set("column", static_cast<int>(entry.Column));
    row.set("name", std::string(EntryAccessibleName(entry)));
    row.set("description", std::string(EntryDescription(entry)));
    entries.call<void>("push", row);
  }
  return entries;
}

val Headings() {
  val headings = val::array();
  for (const TPanelColumn column :
       {TPanelColumn::Projection, TPanelColumn::Scale, TPanelColumn::ParametersLimits})
    headings.call<void>("push", std::string(ColumnHeading(column)));
  return headings;
}

val TurnNames() {
  val names = val::object();
  names.set("right", std::string(TurnName(TTurn::Right)));
  names.set("left", std::string(TurnName(TTurn::Left)));
  names.set("up", std::string(TurnName(TTurn::Up)));
  names.set("down", std::string(TurnName(TTurn::Down)));
  return names;
}

// The overlay's legend of the two lines over a walked segment.
val LineLegends() {
  val legends = val::object();
  legends.set("ideal", IdealLineLegend());
  legends.set("rounded", RoundedLineLegend());
  return legends;
}

}  // namespace
}  // namespace kestrune

EMSCRIPTEN_BINDINGS(kestrune_web) {
  using namespace emscripten;
  using kestrune::TSession;
  function("entries", &kestrune::Entries);
  function("headings", &kestrune::Headings);
  function("turnNames", &kestrune::TurnNames);
  function("lineLegends", &kestrune::LineLegends);
  function("reading", &TSession::Reading);
  function("openSettings", &TSession::OpenSettings);
  function("tooLargeToOpen", &TSession::TooLargeToOpen);
  function("turn", &TSession::Turn);
  class_<TSession>("Session")
      .constructor<>()
      .function("setY2", &TSession::SetY2)
      .function("start", &TSession::Start)
      .function("step", &TSession::Step)
      .function("stop", &TSession::Stop)
      .function("runsInProgress", &TSession::RunsInProgress)
      .function("takeChanged", &TSession::TakeChanged)
      .function("rgbaAddress", &TSession::RgbaAddress)
      .function("rgb", &TSession::Rgb)
      .function("readout", &TSession::Readout)
      .function("writes", &TSession::Writes)
      .function("setAllDigits", &TSession::SetAllDigits)
      .function("openReplay", &TSession::OpenReplay)
      .function("closeReplay", &TSession::CloseReplay)
      .function("replayOpen", &TSession::ReplayOpen)
      .function("replayMove", &TSession::ReplayMove)
      .function("replaySeek", &TSession::ReplaySeek)
      .function("replayState", &TSession::ReplayState)
      .function("command", &TSession::Command)
      .function("settingsChunk", &TSession::SettingsChunk);
}
