// The web page's side of the program: the session below both front ends (session/Session.h),
// called from JavaScript through embind. The page owns no numbers and no sentences: it asks here
// for every box it reads, every picture it shows and every line it writes, and this file only
// turns the session's answers into JavaScript values.
//
// The run goes one curve a step(), so that the page can give the browser a frame between two
// curves, as the desktop lets its events run between the session's steps.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/DrawState.h"
#include "engine/RasterImage.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "picture/PictureSettings.h"
#include "session/Session.h"
#include "session/ViewRules.h"
#include "text/Sentence.h"

namespace kestrune {
namespace {

using emscripten::val;

constexpr int ViewSide = 500;
constexpr TViewSizes View{ViewSide, ViewSide, ViewSide, ViewSide};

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
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::KeepDrawing; }
};

val Strings(const std::vector<std::string>& lines) {
  val array = val::array();
  for (const std::string& line : lines) array.call<void>("push", line);
  return array;
}

val Bytes(const std::string& bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

val TextOrWhy(const TTextOrWhy& answer, const char* textName) {
  val result = val::object();
  if (answer.Why.empty())
    result.set(textName, answer.Text);
  else
    result.set("why", answer.Why);
  return result;
}

val WordLines(const std::vector<TWordLine>& lines) {
  val rows = val::array();
  for (const TWordLine& line : lines) {
    val row = val::object();
    row.set("text", line.Text);
    row.set("event", static_cast<double>(line.Event));
    rows.call<void>("push", row);
  }
  return rows;
}

bool InView(int x, int y) { return x >= 0 && y >= 0 && x < ViewSide && y < ViewSide; }

// The names the page knows the overlay's shapes by.
std::string_view MarkRoleName(TMarkRole role) {
  switch (role) {
    case TMarkRole::SegmentBox:
      return "segmentBox";
    case TMarkRole::IdealLine:
      return "idealLine";
    case TMarkRole::RoundedLine:
      return "roundedLine";
    case TMarkRole::PixelCentres:
      return "pixelCentres";
    case TMarkRole::CurrentPixel:
      return "currentPixel";
    case TMarkRole::HoveredIdealLine:
      return "hoveredIdealLine";
    case TMarkRole::HoveredPixelCentres:
      return "hoveredPixelCentres";
  }
  return "";
}

// The session of the page's one view, with the raster the page shows and the replay it opens.
class TPageSession {
 public:
  TPageSession() {
    state_.SetImageSize(ViewSide, ViewSide);
    state_.ClearImage(255, 255, 255);
    rgba_.assign(static_cast<std::size_t>(ViewSide) * ViewSide * 4, 255);
  }

  // A box's text -> what the box shows of its reading: {mark: "clear" | "set" | "keep", warning}.
  static val Reading(const std::string& text) {
    const TBoxReading reading = ReadBox(text);
    val result = val::object();
    result.set("mark", std::string(reading.Mark == TBoxMark::Clear ? "clear"
                                   : reading.Mark == TBoxMark::Set ? "set"
                                                                   : "keep"));
    if (reading.Mark == TBoxMark::Set) result.set("warning", reading.Warning);
    return result;
  }

  // Leaving x from, x to or y from: {y2} or {fault}.
  val SetY2(const std::string& x1, const std::string& x2, const std::string& y1) {
    const TLeftBox left = session_.LeaveBox(x1, x2, y1, ViewSide, ViewSide);
    val result = val::object();
    if (left.Fault.empty())
      result.set("y2", left.Y2Text);
    else
      result.set("fault", left.Fault);
    return result;
  }

  // Start with the ten boxes' texts in RunEntryTable's order: false where it starts no run.
  bool Start(const val& texts) {
    if (texts["length"].as<unsigned>() != RunEntryTable.size()) return false;
    TBoxTexts boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = texts[i].as<std::string>();
    if (session_.RunsInProgress() == 0) CloseReplay();
    return session_.Start(boxes);
  }

  // One curve of the run on top: {state: "drawing" | "ended" | "faulted", fault, runs}.
  val Step() {
    const TStepAnswer step = session_.Step();
    val result = val::object();
    result.set("state", std::string(step.State == TRunState::Drawing ? "drawing"
                                    : step.State == TRunState::Ended ? "ended"
                                                                     : "faulted"));
    if (step.State == TRunState::Faulted) result.set("fault", step.Fault);
    result.set("runs", step.RunsInProgress);
    return result;
  }

  void Stop() { session_.Stop(); }
  int RunsInProgress() const { return session_.RunsInProgress(); }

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
    std::string rgb(static_cast<std::size_t>(ViewSide) * ViewSide * 3, '\0');
    for (int y = 0; y < ViewSide; ++y) {
      const std::uint8_t* from = image_.ScanLine(y);
      char* to = rgb.data() + static_cast<std::size_t>(y) * ViewSide * 3;
      for (int x = 0; x < ViewSide; ++x, from += 3, to += 3) {
        to[0] = static_cast<char>(from[2]);
        to[1] = static_cast<char>(from[1]);
        to[2] = static_cast<char>(from[0]);
      }
    }
    return Bytes(rgb);
  }

  // The readout of pixel (x, y) as the view shows it now: [{text, event}].
  val Readout(int x, int y) const {
    if (!InView(x, y)) return val::array();
    const std::uint8_t* bytes = ShownRow(y) + 3 * x;
    return WordLines(session_.Readout({x, y}, bytes[2], bytes[1], bytes[0],
                                      replay_ ? std::optional(ReplayWrites()) : std::nullopt));
  }

  // The writes of pixel (x, y) in the whole run: [{event, lines}].
  val Writes(int x, int y) const {
    val writes = val::array();
    if (!InView(x, y)) return writes;
    for (const TPixelWriteLines& write : session_.Writes({x, y})) {
      val row = val::object();
      row.set("event", static_cast<double>(write.Event));
      row.set("lines", Strings(write.Lines));
      writes.call<void>("push", row);
    }
    return writes;
  }

  void SetAllDigits(bool all) { session_.SetAllDigits(all); }

  // The replay of the picture's trace, from its end; false while a run draws, before any has, or
  // where memory runs out (ReplayWhy says which).
  bool OpenReplay() {
    if (session_.Trace() == nullptr) return false;
    try {
      replay_ = std::make_unique<TRunReplay>(*session_.Trace(), ViewSide, ViewSide);
    } catch (const std::bad_alloc&) {
      replayFailed_ = true;
      return false;
    }
    replayFailed_ = false;
    replayDirty_ = true;
    return true;
  }

  void CloseReplay() {
    if (!replay_) return;
    replay_.reset();
    image_.TouchAll();
  }

  bool ReplayOpen() const { return replay_ != nullptr; }

  // Why the replay shows no steps, in the desktop's words: "" where it opens.
  std::string ReplayWhy() const {
    if (session_.RunsInProgress() > 0) return NoReplayLine(TNoReplay::RunDrawing);
    if (session_.Trace() == nullptr) return NoReplayLine(TNoReplay::NoFinishedRun);
    if (replayFailed_ && !replay_) return NoReplayLine(TNoReplay::OutOfMemory);
    return {};
  }

  // "forward", "back", "segmentForward", "segmentBack", "curveForward", "curveBack", "home" or
  // "end": the replay's moves (TReplayMove); anything else stays where it is.
  void ReplayMove(const std::string& where) {
    if (!replay_) return;
    static constexpr std::pair<const char*, TReplayMove> Moves[] = {
        {"back", TReplayMove::PixelBack},
        {"forward", TReplayMove::PixelForward},
        {"segmentBack", TReplayMove::SegmentBack},
        {"segmentForward", TReplayMove::SegmentForward},
        {"curveBack", TReplayMove::CurveBack},
        {"curveForward", TReplayMove::CurveForward},
        {"home", TReplayMove::Home},
        {"end", TReplayMove::End},
    };
    for (const auto& [name, move] : Moves)
      if (where == name) ReplaySeek(static_cast<double>(replay_->PositionAfter(move)));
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
    // Each line with the fact it states ("segment", "ends", "rounding", "case", "formula",
    // "step", ...), for the page to set the facts apart.
    val lines = val::array();
    val roles = val::array();
    for (const TStepLine& line : ReplayStepRoleLines(*replay_, session_.NumberStyle())) {
      lines.call<void>("push", line.Text);
      roles.call<void>("push", std::string(StepLineRoleName(line.Role)));
    }
    result.set("lines", lines);
    result.set("roles", roles);
    if (const std::optional<TSegmentMark> current = replay_->CurrentMark()) {
      val mark = val::object();
      mark.set("px", current->P.x);
      mark.set("py", current->P.y);
      mark.set("qx", current->Q.x);
      mark.set("qy", current->Q.y);
      // A walked segment's pixels follow the line between its end pixels' centres.
      mark.set("walked", current->Walked);
      if (current->IdealP && current->IdealQ) {
        mark.set("idealPx", current->IdealP->X);
        mark.set("idealPy", current->IdealP->Y);
        mark.set("idealQx", current->IdealQ->X);
        mark.set("idealQy", current->IdealQ->Y);
      }
      val written = val::array();
      for (const TScreenPoint pixel : current->Written) {
        written.call<void>("push", pixel.x);
        written.call<void>("push", pixel.y);
      }
      mark.set("written", written);
      result.set("mark", mark);
    }
    return result;
  }

  // What the overlay draws for the current step, with the mouse over raster pixel (x, y) (off the
  // picture: any pixel outside it): [{role, points, withGrid}], points being raster points
  // [x0, y0, x1, y1, ...] (pixel c covers c to c + 1) and withGrid whether the shape is drawn only
  // with the grid, at GridZoom and more. Empty while no step is shown.
  val ReplayMarks(int x, int y) const {
    val shapes = val::array();
    if (!replay_) return shapes;
    const std::optional<TSegmentMark> current = replay_->CurrentMark();
    if (!current) return shapes;
    const std::optional<TSegmentMark> hovered = replay_->MarkOfPixel({x, y});
    for (const TMarkShape& shape : MarkShapes(*current, hovered ? &*hovered : nullptr)) {
      val row = val::object();
      row.set("role", std::string(MarkRoleName(shape.Role)));
      val points = val::array();
      for (const TRasterPoint point : shape.Points) {
        points.call<void>("push", point.X);
        points.call<void>("push", point.Y);
      }
      row.set("points", points);
      row.set("withGrid", DrawnWithGrid(shape.Role));
      shapes.call<void>("push", row);
    }
    return shapes;
  }

  // The writes list of pixel (x, y): every write to it in the whole run, in order,
  // [{event, text}], event being the replay position a jump to the write goes to, as the
  // desktop's list has them. None while a run draws or before any has ended. Without the replay
  // open, one is made for the answer and let go.
  val WriteList(int x, int y) const {
    val writes = val::array();
    if (session_.Trace() == nullptr) return writes;
    std::unique_ptr<TRunReplay> made;
    const TRunReplay* replay = replay_.get();
    try {
      if (replay == nullptr) {
        made = std::make_unique<TRunReplay>(*session_.Trace(), ViewSide, ViewSide);
        replay = made.get();
      }
    } catch (const std::bad_alloc&) {
      return writes;
    }
    for (const TWordLine& line : WriteListLines(*replay, {x, y}, session_.NumberStyle())) {
      val row = val::object();
      row.set("event", static_cast<double>(line.Event));
      row.set("text", line.Text);
      writes.call<void>("push", row);
    }
    return writes;
  }

  // The command that draws the picture again, or why there is none: {text} or {why}.
  val Command() const {
    return TextOrWhy(session_.Command(ViewSide, ViewSide, "kestrune.png"), "text");
  }

  // The PNG chunk that carries the settings: {chunk} or {why}.
  val SettingsChunk() const {
    const TTextOrWhy chunk = session_.SettingsChunk(ViewSide, ViewSide);
    if (!chunk.Why.empty()) return TextOrWhy(chunk, "chunk");
    val result = val::object();
    result.set("chunk", Bytes(chunk.Text));
    return result;
  }

  // A chosen picture's settings: {texts, notice} (the ten boxes' texts in RunEntryTable's order)
  // or {why}, a sentence.
  static val OpenSettings(const std::string& bytes, const std::string& name) {
    const TOpenedSettings opened = TSession::OpenSettings(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name, View);
    val result = val::object();
    if (!opened.Texts) {
      result.set("why", AsSentence(opened.Why));
      return result;
    }
    result.set("texts", Strings({opened.Texts->begin(), opened.Texts->end()}));
    result.set("notice", opened.Notice);
    return result;
  }

  static std::string TooLargeToOpen(const std::string& name, double size) {
    return AsSentence(TSession::TooLargeToOpen(name, static_cast<std::uint64_t>(size)));
  }

  // Why the file cannot be opened when the browser could not read it, as a sentence.
  static std::string CannotOpen(const std::string& name, const std::string& why) {
    return AsSentence(TSession::CannotOpen(name, why));
  }

  // A turn key: {box, text} with the angle box's new text, or {why}.
  static val Turn(const std::string& which, const std::string& angleText) {
    const TTurn turn = which == "right"  ? TTurn::Right
                       : which == "left" ? TTurn::Left
                       : which == "up"   ? TTurn::Up
                                         : TTurn::Down;
    const TTurnAnswer answer = TSession::Turn(turn, angleText);
    val result = val::object();
    result.set("box", std::string(answer.Entry->BoxName));
    if (answer.Text.empty())
      result.set("why", answer.Why);
    else
      result.set("text", answer.Text);
    return result;
  }

 private:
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
  TSession session_{state_, host_};
  std::unique_ptr<TRunReplay> replay_;
  bool replayDirty_ = false;
  // The last OpenReplay ran out of memory.
  bool replayFailed_ = false;
  std::vector<std::uint8_t> rgba_;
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
    row.set("name", std::string(entry.AccessibleName));
    row.set("description", std::string(entry.Description));
    row.set("setsY2", entry.SetsY2OnLeaving);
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
  using kestrune::TPageSession;
  function("entries", &kestrune::Entries);
  function("headings", &kestrune::Headings);
  function("turnNames", &kestrune::TurnNames);
  function("lineLegends", &kestrune::LineLegends);
  function("gridDrawnAt", &kestrune::OverlayGridDrawn);
  function("reading", &TPageSession::Reading);
  function("openSettings", &TPageSession::OpenSettings);
  function("tooLargeToOpen", &TPageSession::TooLargeToOpen);
  function("cannotOpen", &TPageSession::CannotOpen);
  function("turn", &TPageSession::Turn);
  class_<TPageSession>("Session")
      .constructor<>()
      .function("setY2", &TPageSession::SetY2)
      .function("start", &TPageSession::Start)
      .function("step", &TPageSession::Step)
      .function("stop", &TPageSession::Stop)
      .function("runsInProgress", &TPageSession::RunsInProgress)
      .function("takeChanged", &TPageSession::TakeChanged)
      .function("rgbaAddress", &TPageSession::RgbaAddress)
      .function("rgb", &TPageSession::Rgb)
      .function("readout", &TPageSession::Readout)
      .function("writes", &TPageSession::Writes)
      .function("setAllDigits", &TPageSession::SetAllDigits)
      .function("openReplay", &TPageSession::OpenReplay)
      .function("closeReplay", &TPageSession::CloseReplay)
      .function("replayOpen", &TPageSession::ReplayOpen)
      .function("replayMove", &TPageSession::ReplayMove)
      .function("replaySeek", &TPageSession::ReplaySeek)
      .function("replayState", &TPageSession::ReplayState)
      .function("replayMarks", &TPageSession::ReplayMarks)
      .function("replayWhy", &TPageSession::ReplayWhy)
      .function("writeList", &TPageSession::WriteList)
      .function("command", &TPageSession::Command)
      .function("settingsChunk", &TPageSession::SettingsChunk);
}

// ---- The rules the page shares with the desktop's view, and the PNG it saves
// ---------------------

namespace kestrune {
namespace {

val Colour(TOverlayColour colour) {
  val shown = val::object();
  shown.set("red", colour.Red);
  shown.set("green", colour.Green);
  shown.set("blue", colour.Blue);
  shown.set("alpha", colour.Alpha);
  return shown;
}

// Zoom 1's block of device pixels for the 500 x 500 picture in a room of `roomWidth` by
// `roomHeight` device pixels.
int ViewActualPixelsBlock(double devicePixelRatio, int roomWidth, int roomHeight) {
  return ActualPixelsBlock(devicePixelRatio, {500, 500}, {roomWidth, roomHeight});
}

// The zooms and the overlay's colours of session/ViewRules.h.
val ViewRules() {
  val rules = val::object();
  rules.set("largestZoom", LargestZoom);
  rules.set("gridZoom", GridZoom);
  val colours = val::object();
  colours.set("segment", Colour(SegmentColour));
  colours.set("roundedLine", Colour(RoundedLineColour));
  colours.set("hovered", Colour(HoveredColour));
  colours.set("pixel", Colour(PixelColour));
  colours.set("grid", Colour(GridColour));
  colours.set("centre", Colour(CentreColour));
  rules.set("colours", colours);
  return rules;
}

// The browser's PNG with the settings chunk after its IHDR: {png} (a Uint8Array) or {why}.
val PngWithSettings(const std::string& png, const std::string& chunk) {
  val result = val::object();
  try {
    const std::string carrying = PngWithSettingsChunk(png, chunk);
    result.set("png",
               val::global("Uint8Array")
                   .new_(emscripten::typed_memory_view(
                       carrying.size(), reinterpret_cast<const std::uint8_t*>(carrying.data()))));
  } catch (const TSettingsError& error) {
    result.set("why", std::string(error.what()));
  }
  return result;
}

}  // namespace
}  // namespace kestrune

EMSCRIPTEN_BINDINGS(kestrune_web_view) {
  emscripten::function("zoomedBy", &kestrune::ZoomedBy);
  emscripten::function("actualPixelsBlock", &kestrune::ViewActualPixelsBlock);
  emscripten::function("viewRules", &kestrune::ViewRules);
  emscripten::function("pngWithSettings", &kestrune::PngWithSettings);
}
