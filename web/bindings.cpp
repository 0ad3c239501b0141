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
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "session/Session.h"
#include "session/SessionView.h"
#include "session/ViewRules.h"
#include "text/Sentence.h"

namespace kestrune {
namespace {

using emscripten::val;

constexpr int ViewSide = 500;
constexpr TViewSizes View{ViewSide, ViewSide, ViewSide, ViewSide};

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

// The names the page knows the overlay's shapes by.
std::string MarkRoleName(TMarkRole role) {
  static constexpr std::pair<TMarkRole, const char*> Names[] = {
      {TMarkRole::SegmentBox, "segmentBox"},
      {TMarkRole::IdealLine, "idealLine"},
      {TMarkRole::RoundedLine, "roundedLine"},
      {TMarkRole::PixelCentres, "pixelCentres"},
      {TMarkRole::CurrentPixel, "currentPixel"},
      {TMarkRole::HoveredIdealLine, "hoveredIdealLine"},
      {TMarkRole::HoveredPixelCentres, "hoveredPixelCentres"},
  };
  for (const auto& [named, name] : Names)
    if (named == role) return name;
  return "";
}

// The session of the page's one view, with the raster the page shows and the replay it opens.
class TPageSession {
 public:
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
    const TLeftBox left = view_.Session().LeaveBox(x1, x2, y1, ViewSide, ViewSide);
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
    return view_.Start(boxes);
  }

  // One curve of the run on top: {state: "drawing" | "ended" | "faulted", fault, runs}.
  val Step() {
    const TStepAnswer step = view_.Session().Step();
    val result = val::object();
    result.set("state", std::string(step.State == TRunState::Drawing ? "drawing"
                                    : step.State == TRunState::Ended ? "ended"
                                                                     : "faulted"));
    if (step.State == TRunState::Faulted) result.set("fault", step.Fault);
    result.set("runs", step.RunsInProgress);
    return result;
  }

  void Stop() { view_.Session().Stop(); }
  int RunsInProgress() const { return view_.Session().RunsInProgress(); }

  // The RGBA bytes of the shown raster (the replay's while it is open) that changed since the
  // last call: {x, y, width, height}, the bytes at RgbaAddress() for the whole raster.
  val TakeChanged() {
    const TPixelBox box = view_.TakeChanged();
    val result = val::object();
    result.set("x", box.X);
    result.set("y", box.Y);
    result.set("width", box.Width);
    result.set("height", box.Height);
    return result;
  }

  std::uintptr_t RgbaAddress() const {
    return reinterpret_cast<std::uintptr_t>(view_.Rgba().data());
  }

  // The whole raster as red, green, blue bytes, top row first.
  val Rgb() const { return Bytes(view_.Rgb()); }

  // The readout of pixel (x, y) as the view shows it now: [{text, event}].
  val Readout(int x, int y) const { return WordLines(view_.Readout({x, y})); }

  void SetAllDigits(bool all) { view_.Session().SetAllDigits(all); }

  // The replay of the picture's trace, from its end; false where replayWhy says why not.
  bool OpenReplay() { return view_.OpenReplay(); }
  void CloseReplay() { view_.CloseReplay(); }
  bool ReplayOpen() const { return view_.Replay() != nullptr; }
  std::string ReplayWhy() const { return view_.ReplayWhy(); }

  // "forward", "back", "segmentForward", "segmentBack", "curveForward", "curveBack", "home" or
  // "end": the replay's moves (TReplayMove); anything else stays where it is.
  void ReplayMove(const std::string& where) {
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
      if (where == name) view_.ReplayMove(move);
  }

  void ReplaySeek(double position) {
    const TRunReplay* replay = view_.Replay();
    if (replay == nullptr || !(position >= 0)) return;
    view_.ReplaySeek(static_cast<std::size_t>(std::min<double>(position, replay->Steps())));
  }

  // {position, steps, lines}: where the replay stands and the current step's words.
  val ReplayState() const {
    val result = val::object();
    const TRunReplay* replay = view_.Replay();
    if (replay == nullptr) return result;
    result.set("position", static_cast<double>(replay->Position()));
    result.set("steps", static_cast<double>(replay->Steps()));
    result.set("lines", Strings(ReplayStepLines(*replay, view_.Session().NumberStyle())));
    return result;
  }

  // What the overlay draws for the current step, with the mouse over raster pixel (x, y) (off the
  // picture: any pixel outside it): [{role, points, withGrid}], points being raster points
  // [x0, y0, x1, y1, ...] (pixel c covers c to c + 1) and withGrid whether the shape is drawn only
  // with the grid, at GridZoom and more. Empty while no step is shown.
  val ReplayMarks(int x, int y) const {
    val shapes = val::array();
    for (const TMarkShape& shape : view_.ReplayMarks({x, y})) {
      val row = val::object();
      row.set("role", MarkRoleName(shape.Role));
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
  // desktop's list has them.
  val WriteList(int x, int y) const { return WordLines(view_.WriteList({x, y})); }

  // The command that draws the picture again, or why there is none: {text} or {why}.
  val Command() const {
    return TextOrWhy(view_.Session().Command(ViewSide, ViewSide, "kestrune.png"), "text");
  }

  // The PNG chunk that carries the settings: {chunk} or {why}.
  val SettingsChunk() const {
    const TTextOrWhy chunk = view_.Session().SettingsChunk(ViewSide, ViewSide);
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
  TSessionView view_{ViewSide, ViewSide};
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
    result.set("png", Bytes(carrying));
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
