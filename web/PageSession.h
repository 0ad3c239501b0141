#pragma once
// The session of the page's one view as the page's modules call it (web/bridge.js), and the
// conversions of the session's plain structs to JavaScript values that every binding file uses.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "session/Session.h"
#include "session/SessionView.h"
#include "session/ViewRules.h"
#include "text/Sentence.h"

namespace kestrune::web {

using emscripten::val;

inline constexpr int ViewSide = 500;
inline constexpr TViewSizes View{ViewSide, ViewSide, ViewSide, ViewSide};

inline val Strings(const std::vector<std::string>& lines) {
  val array = val::array();
  for (const std::string& line : lines) array.call<void>("push", line);
  return array;
}

inline val Bytes(const std::string& bytes) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(bytes.size(),
                                          reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

inline val TextOrWhy(const TTextOrWhy& answer, const char* textName) {
  val result = val::object();
  if (answer.Why.empty())
    result.set(textName, answer.Text);
  else
    result.set("why", answer.Why);
  return result;
}

inline val WordLines(const std::vector<TWordLine>& lines) {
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
inline std::string MarkRoleName(TMarkRole role) {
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

  // Play: starting owes nothing; each frame takes what `milliseconds` at `speed` steps a second
  // owe, `by` "forward", "segmentForward" or "curveForward". True at the end.
  void ReplayPlayStart() { player_.Restart(); }
  bool ReplayPlay(double milliseconds, double speed, const std::string& by) {
    const TReplayMove move = by == "segmentForward" ? TReplayMove::SegmentForward
                             : by == "curveForward" ? TReplayMove::CurveForward
                                                    : TReplayMove::PixelForward;
    return view_.ReplayPlay(player_, milliseconds, speed, move);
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
    // Each line with the fact it states ("segment", "ends", "rounding", "case", "formula",
    // "step", ...), for the page to set the facts apart.
    val lines = val::array();
    val roles = val::array();
    for (const TStepLine& line : ReplayStepRoleLines(*replay, view_.Session().NumberStyle())) {
      lines.call<void>("push", line.Text);
      roles.call<void>("push", std::string(StepLineRoleName(line.Role)));
    }
    result.set("lines", lines);
    result.set("roles", roles);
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

  // The session below, for the functions of the link and the trace (LinkBindings.cpp).
  const TSession& Session() const { return view_.Session(); }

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
  TReplayPlayer player_;

 public:
  // For the exercises' and the link's bindings (QuestionBindings.cpp, LinkBindings.cpp): the trace
  // of the picture's run once it has ended, the open replay (nullptr where there is none) and the
  // session.
  const TRunTrace* EndedTrace() const {
    return view_.Session().RunsInProgress() == 0 ? view_.Session().Trace() : nullptr;
  }
  const TRunReplay* Replay() const { return view_.Replay(); }
  TSession& Session() { return view_.Session(); }
};

}  // namespace kestrune::web
