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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "plot/RunQuestions.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "plot/RunWords.h"
#include "session/DragTurn.h"
#include "session/Session.h"
#include "session/SessionView.h"
#include "session/ViewLink.h"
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

  // The session below, for the functions of the link and the trace (at the end of this file).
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

 public:
  // For the exercises' and the link's bindings: the trace of the picture's run once it has ended,
  // the open replay (nullptr where there is none) and the session.
  const TRunTrace* EndedTrace() const {
    return view_.Session().RunsInProgress() == 0 ? view_.Session().Trace() : nullptr;
  }
  const TRunReplay* Replay() const { return view_.Replay(); }
  TSession& Session() { return view_.Session(); }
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

namespace kestrune {
namespace {

// A drag of (dx, dy) CSS pixels from the angles' texts when it began: {alfa, beta} or {why}.
val DragTurnOf(const std::string& alfaText, const std::string& betaText, int dx, int dy) {
  const TDragTurn turned = DragTurn(alfaText, betaText, dx, dy);
  val result = val::object();
  if (turned.Why.empty()) {
    result.set("alfa", turned.AlfaText);
    result.set("beta", turned.BetaText);
  } else {
    result.set("why", turned.Why);
  }
  return result;
}

}  // namespace
}  // namespace kestrune

EMSCRIPTEN_BINDINGS(kestrune_web_drag) { emscripten::function("dragTurn", &kestrune::DragTurnOf); }

EMSCRIPTEN_BINDINGS(kestrune_web_view) {
  emscripten::function("zoomedBy", &kestrune::ZoomedBy);
  emscripten::function("actualPixelsBlock", &kestrune::ViewActualPixelsBlock);
  emscripten::function("viewRules", &kestrune::ViewRules);
  emscripten::function("pngWithSettings", &kestrune::PngWithSettings);
}

// ---- The exercises: questions asked before a step, checked against the record
// ---------------

namespace kestrune {
namespace {

std::string_view FormName(TAnswerForm form) {
  switch (form) {
    case TAnswerForm::Choice:
      return "choice";
    case TAnswerForm::Integer:
      return "integer";
    case TAnswerForm::Pixel:
      return "pixel";
  }
  return "";
}

// {kind, position, prompt, form, choices: [{text, x, y}], answer, why, explanation}: kind as an
// exercise text names it, form "choice" | "integer" | "pixel", x and y where a choice names a
// pixel, answer the right answer's words.
val QuestionObject(const TQuestion& question) {
  val result = val::object();
  result.set("kind", std::string(QuestionKindKey(question.Kind)));
  result.set("position", static_cast<double>(question.Position));
  result.set("prompt", question.Prompt);
  result.set("form", std::string(FormName(question.Form)));
  val choices = val::array();
  for (const TQuestionChoice& choice : question.Choices) {
    val row = val::object();
    row.set("text", choice.Text);
    if (choice.Pixel) {
      row.set("x", choice.Pixel->x);
      row.set("y", choice.Pixel->y);
    }
    choices.call<void>("push", row);
  }
  result.set("choices", choices);
  result.set("answer", question.RightText);
  result.set("why", Strings(question.Why));
  result.set("explanation", Strings(question.Explanation));
  return result;
}

val QuestionObjects(const std::vector<TQuestion>& questions) {
  val rows = val::array();
  for (const TQuestion& question : questions) rows.call<void>("push", QuestionObject(question));
  return rows;
}

val WithError(const std::string& error) {
  val result = val::object();
  result.set("error", error);
  return result;
}

const std::string NoRecord = "no run has ended to ask about";
const std::string OutOfMemory = "the questions could not be worked out: memory ran out";

// The questions at the open replay's position, none while it is closed.
val QuestionsAtReplay(TPageSession& page) {
  const TRunReplay* replay = page.Replay();
  if (replay == nullptr || page.EndedTrace() == nullptr) return val::array();
  try {
    return QuestionObjects(QuestionsAt(*replay));
  } catch (const std::bad_alloc&) {
    return val::array();
  }
}

// An answer to the question of kind `kind` at replay position `position`: {choice: index},
// {text: typed} or {x, y}, a pixel chosen on the grid. {right, text} or {error}.
val CheckAnswerAt(TPageSession& page, double position, const std::string& kind, const val& answer) {
  const TRunTrace* trace = page.EndedTrace();
  if (trace == nullptr) return WithError(NoRecord);
  const std::optional<TQuestionKind> which = QuestionKindOfKey(kind);
  if (!which || !(position >= 0)) return WithError("no such question");
  std::optional<TQuestion> question;
  try {
    question = QuestionAt(*trace, ViewSide, ViewSide, static_cast<std::size_t>(position), *which);
  } catch (const std::bad_alloc&) {
    return WithError(OutOfMemory);
  }
  if (!question) return WithError("no such question");
  TLearnerAnswer learner;
  if (answer.hasOwnProperty("choice")) {
    learner.Form = TAnswerForm::Choice;
    const double choice = answer["choice"].as<double>();
    if (!(choice >= 0)) return WithError("no such choice");
    learner.Choice = static_cast<std::size_t>(choice);
  } else if (answer.hasOwnProperty("text")) {
    const TTypedAnswer typed = ReadTypedAnswer(*question, answer["text"].as<std::string>());
    if (!typed.Answer) return WithError(typed.Error);
    learner = *typed.Answer;
  } else {
    learner.Form = TAnswerForm::Pixel;
    learner.Pixel = {answer["x"].as<int>(), answer["y"].as<int>()};
  }
  const TAnswerVerdict verdict = CheckAnswer(*question, learner);
  val result = val::object();
  result.set("right", verdict.Right);
  result.set("text", verdict.Text);
  return result;
}

// An exercise set's questions for the picture's run: {questions} or {error}.
val ExerciseQuestionsOf(TPageSession& page, const std::string& text) {
  const TExerciseReading reading = ReadExerciseText(text);
  if (!reading.Choices) return WithError(reading.Error);
  const TRunTrace* trace = page.EndedTrace();
  if (trace == nullptr) return WithError(NoRecord);
  try {
    const TExerciseQuestions set = ExerciseQuestions(*trace, ViewSide, ViewSide, *reading.Choices);
    if (!set.Error.empty()) return WithError(set.Error);
    val result = val::object();
    result.set("questions", QuestionObjects(set.Questions));
    return result;
  } catch (const std::bad_alloc&) {
    return WithError(OutOfMemory);
  }
}

// The text of an exercise set from the form's fields as typed: {kinds: ["next", ...], from:
// "event" | "curve" | "segment", event, family: "red" | "green", curve, segment, count} ->
// {text} or {error}. The fields are put in an exercise text and read back as a link's would be,
// so that a bad field gets the reader's own words, and every key is written once: a field that
// holds a key of its own makes that key twice, and is refused.
val ExerciseTextOf(const val& fields) {
  const auto field = [&fields](const char* name) { return fields[name].as<std::string>(); };
  std::string text = "kinds=";
  const val kinds = fields["kinds"];
  const unsigned count = kinds["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) text += (i > 0 ? "," : "") + kinds[i].as<std::string>();
  const std::string from = field("from");
  text += "&from=" + from + ":";
  if (from == "event")
    text += field("event");
  else
    text += field("family") + ":" + field("curve");
  if (from == "segment") text += ":" + field("segment");
  text += "&count=" + field("count");
  const TExerciseReading reading = ReadExerciseText(text);
  if (!reading.Choices) return WithError(reading.Error);
  val result = val::object();
  result.set("text", ExerciseText(*reading.Choices));
  return result;
}

// The pixel a question's grid is centred on: where the walk stands before the step it asks about,
// or the segment's end P where the step starts a walk or is a segment left out.
std::optional<TScreenPoint> GridCentre(const TRunTrace& trace, const TRunReplay& replay,
                                       std::size_t position) {
  if (position >= replay.Steps()) return std::nullopt;
  const TRunEvent event = replay.EventAt(position + 1);
  const TSegmentTrace& segment = trace.Lines.Segments[event.Segment];
  if (!event.LeftOut && event.WritesAfter >= 2) {
    const TPixelWrite& write = trace.Lines.Pixels[event.WritesAfter - 1];
    const TPixelWrite& previous = trace.Lines.Pixels[event.WritesAfter - 2];
    if (write.Step > 0 && previous.Segment == write.Segment)
      return TScreenPoint{previous.Column, previous.Row};
  }
  return segment.PPixel;
}

// The pictures of questions' grids, as the raster stood before each question's step: for each
// replay position, {x, y, rgb}, the (2 radius + 1) square of pixels about (x, y) as red, green,
// blue bytes, top row first, white off the raster; null where the question has no step to centre
// on. They are read from a replay of their own.
val QuestionGrids(TPageSession& page, const val& positions, int radius) {
  val grids = val::array();
  const TRunTrace* trace = page.EndedTrace();
  if (trace == nullptr || radius < 0 || radius > 50) return grids;
  // A replay of its own, so that the one the page shows stays where it is.
  std::unique_ptr<TRunReplay> replay;
  try {
    replay = std::make_unique<TRunReplay>(*trace, ViewSide, ViewSide);
  } catch (const std::bad_alloc&) {
    return grids;
  }
  const int side = 2 * radius + 1;
  const unsigned count = positions["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) {
    const double position = positions[i].as<double>();
    const std::optional<TScreenPoint> centre =
        position >= 0 ? GridCentre(*trace, *replay, static_cast<std::size_t>(position))
                      : std::nullopt;
    if (!centre) {
      grids.call<void>("push", val::null());
      continue;
    }
    replay->Seek(static_cast<std::size_t>(position));
    std::string rgb(static_cast<std::size_t>(side) * side * 3, static_cast<char>(255));
    for (int dy = 0; dy < side; ++dy) {
      const int y = centre->y - radius + dy;
      for (int dx = 0; dx < side; ++dx) {
        const int x = centre->x - radius + dx;
        if (x < 0 || y < 0 || x >= ViewSide || y >= ViewSide) continue;
        const std::uint8_t* from = replay->Raster().ScanLine(y) + 3 * x;
        char* to = rgb.data() + (static_cast<std::size_t>(dy) * side + dx) * 3;
        to[0] = static_cast<char>(from[2]);
        to[1] = static_cast<char>(from[1]);
        to[2] = static_cast<char>(from[0]);
      }
    }
    val grid = val::object();
    grid.set("x", centre->x);
    grid.set("y", centre->y);
    grid.set("rgb", Bytes(rgb));
    grids.call<void>("push", grid);
  }
  return grids;
}

}  // namespace
}  // namespace kestrune

EMSCRIPTEN_BINDINGS(kestrune_web_questions) {
  emscripten::function("questionsAt", &kestrune::QuestionsAtReplay);
  emscripten::function("checkAnswer", &kestrune::CheckAnswerAt);
  emscripten::function("exerciseQuestions", &kestrune::ExerciseQuestionsOf);
  emscripten::function("exerciseText", &kestrune::ExerciseTextOf);
  emscripten::function("questionGrids", &kestrune::QuestionGrids);
}

// ---- The link that holds the view, and the run's trace as CSV
// --------------------------------

namespace kestrune {
namespace {

// The upper y limit the page's square view gives, as leaving x from, x to or y from works it out.
const TViewShapeY2 PageY2Rule = [](double x1, double x2, double y1) {
  return ViewShapeY2(x1, x2, y1, View.ClientWidth, View.ClientHeight);
};

val PointOrUndefined(const std::optional<TScreenPoint>& point) {
  if (!point) return val::undefined();
  val shown = val::object();
  shown.set("x", point->x);
  shown.set("y", point->y);
  return shown;
}

// A count the page gives, or nothing where it gives none or no whole number from 0 up.
std::optional<double> GivenCount(const val& value) {
  if (!value.isNumber()) return std::nullopt;
  const double number = value.as<double>();
  if (!(number >= 0 && number <= 9007199254740992.0) ||
      number != static_cast<double>(static_cast<std::int64_t>(number)))
    return std::nullopt;
  return number;
}

std::optional<TScreenPoint> GivenPoint(const val& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  const std::optional<double> x = GivenCount(value["x"]), y = GivenCount(value["y"]);
  if (!x || !y || *x >= ViewSide || *y >= ViewSide) return std::nullopt;
  return TScreenPoint{static_cast<int>(*x), static_cast<int>(*y)};
}

// A link's fragment, as location.hash holds it: {texts, notice, allDigits, exercise, and event,
// zoom, centre {x, y} and pixel {x, y} where the link gives them}.
val ReadLink(const std::string& fragment) {
  const TOpenedLink opened = ReadViewLink(fragment, ViewSide, ViewSide, PageY2Rule);
  val result = val::object();
  result.set("texts", Strings({opened.Texts.begin(), opened.Texts.end()}));
  result.set("notice", opened.Notice);
  if (opened.Link.Event) result.set("event", static_cast<double>(*opened.Link.Event));
  if (opened.Link.Zoom) result.set("zoom", *opened.Link.Zoom);
  if (opened.Link.Centre) result.set("centre", PointOrUndefined(opened.Link.Centre));
  if (opened.Link.Pixel) result.set("pixel", PointOrUndefined(opened.Link.Pixel));
  result.set("allDigits", opened.Link.AllDigits);
  result.set("exercise", opened.Link.Exercise);
  return result;
}

// The fragment's text of the view: the entries of the picture shown, or where it is not one
// run's, the ten boxes' texts (RunEntryTable's order) as the run reads them; and of `view`,
// {event, zoom, centre, pixel, allDigits, exercise}, what it gives.
std::string LinkText(const TPageSession& page, const val& texts, const val& view) {
  TViewLink link;
  if (page.Session().Entries()) {
    link.Entries = *page.Session().Entries();
  } else if (texts["length"].as<unsigned>() == RunEntryTable.size()) {
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      link.Entries.*RunEntryTable[i].Field = ReadBox(texts[i].as<std::string>()).Value;
  }
  if (const std::optional<double> event = GivenCount(view["event"]))
    link.Event = static_cast<std::size_t>(*event);
  if (const std::optional<double> zoom = GivenCount(view["zoom"]); zoom && *zoom <= LargestZoom)
    link.Zoom = static_cast<int>(*zoom);
  link.Centre = GivenPoint(view["centre"]);
  link.Pixel = GivenPoint(view["pixel"]);
  link.AllDigits = view["allDigits"].isTrue();
  if (view["exercise"].isString()) link.Exercise = view["exercise"].as<std::string>();
  return ViewLinkText(link, PageY2Rule);
}

// Where the replay of a run of `steps` events goes for a link's event: {position, notice}.
val LinkEvent(double event, double steps) {
  const TLinkEvent where = LinkEventInRun(static_cast<std::size_t>(std::max(event, 0.0)),
                                          static_cast<std::size_t>(std::max(steps, 0.0)));
  val result = val::object();
  result.set("position", static_cast<double>(where.Position));
  result.set("notice", where.Notice);
  return result;
}

// Why the page has no trace to download, a sentence; "" where it has: the trace of one whole
// run that has ended.
std::string TraceWhy(const TPageSession& page) {
  const TSession& session = page.Session();
  if (session.RunsInProgress() > 0) return std::string(NoTraceLine(TNoTrace::RunDrawing));
  if (session.Trace() == nullptr) return std::string(NoTraceLine(TNoTrace::NoFinishedRun));
  if (session.Mixed()) return std::string(NoTraceLine(TNoTrace::Mixed));
  if (!session.Entries()) return std::string(NoTraceLine(TNoTrace::Stopped));
  return {};
}

// The run's trace as the renderer's --trace writes it: {pieces} (Uint8Arrays, in order) or {why}.
val TraceCsvPieces(const TPageSession& page) {
  val result = val::object();
  if (const std::string why = TraceWhy(page); !why.empty()) {
    result.set("why", why);
    return result;
  }
  val pieces = val::array();
  WriteTraceCsv(*page.Session().Trace(), [&](std::string_view piece) {
    pieces.call<void>("push",
                      val::global("Uint8Array")
                          .new_(emscripten::typed_memory_view(
                              piece.size(), reinterpret_cast<const std::uint8_t*>(piece.data()))));
  });
  result.set("pieces", pieces);
  return result;
}

}  // namespace
}  // namespace kestrune

EMSCRIPTEN_BINDINGS(kestrune_web_link) {
  emscripten::function("readLink", &kestrune::ReadLink);
  emscripten::function("linkText", &kestrune::LinkText);
  emscripten::function("linkEvent", &kestrune::LinkEvent);
  emscripten::function("traceWhy", &kestrune::TraceWhy);
  emscripten::function("traceCsv", &kestrune::TraceCsvPieces);
}
