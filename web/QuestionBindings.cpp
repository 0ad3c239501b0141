// The exercises as the page calls them: the questions asked before a step, the answers checked
// against the record, the exercise sets and the questions' grids (plot/RunQuestions.h), turned
// into JavaScript values.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/RunQuestions.h"
#include "plot/RunWords.h"
#include "web/PageSession.h"

namespace kestrune::web {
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

// A replay position the page gives: none for anything below 0 (or not a number).
std::optional<std::size_t> GivenPosition(double position) {
  if (!(position >= 0)) return std::nullopt;
  return static_cast<std::size_t>(position);
}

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
  TGivenAnswer given;
  if (answer.hasOwnProperty("choice")) {
    given.By = TGivenAnswer::TBy::Choice;
    given.Choice = answer["choice"].as<double>();
  } else if (answer.hasOwnProperty("text")) {
    given.By = TGivenAnswer::TBy::Text;
    given.Text = answer["text"].as<std::string>();
  } else {
    given.By = TGivenAnswer::TBy::Pixel;
    given.Pixel = {answer["x"].as<int>(), answer["y"].as<int>()};
  }
  const TCheckedAnswer checked = kestrune::CheckAnswerAt(page.EndedTrace(), ViewSide, ViewSide,
                                                         GivenPosition(position), kind, given);
  if (!checked.Verdict) return WithError(checked.Error);
  val result = val::object();
  result.set("right", checked.Verdict->Right);
  result.set("text", checked.Verdict->Text);
  return result;
}

// An exercise set's questions for the picture's run: {questions} or {error}.
val ExerciseQuestionsOf(TPageSession& page, const std::string& text) {
  const TExerciseQuestions set =
      ExerciseQuestionsOfText(page.EndedTrace(), ViewSide, ViewSide, text);
  if (!set.Error.empty()) return WithError(set.Error);
  val result = val::object();
  result.set("questions", QuestionObjects(set.Questions));
  return result;
}

// The text of an exercise set from the form's fields as typed: {kinds: ["next", ...], from:
// "event" | "curve" | "segment", event, family: "red" | "green", curve, segment, count} ->
// {text} or {error} (ExerciseTextOfFields).
val ExerciseTextOf(const val& fields) {
  const auto field = [&fields](const char* name) { return fields[name].as<std::string>(); };
  TExerciseFields given;
  const val kinds = fields["kinds"];
  const unsigned count = kinds["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) given.Kinds.push_back(kinds[i].as<std::string>());
  given.From = field("from");
  if (given.From == "event") {
    given.Event = field("event");
  } else {
    given.Family = field("family");
    given.Curve = field("curve");
  }
  if (given.From == "segment") given.Segment = field("segment");
  given.Count = field("count");
  const TExerciseTextOrError text = ExerciseTextOfFields(given);
  if (!text.Error.empty()) return WithError(text.Error);
  val result = val::object();
  result.set("text", text.Text);
  return result;
}

// The pictures of questions' grids, as the raster stood before each question's step: for each
// replay position, {x, y, rgb} (QuestionGrids), null where the question has no step to centre on.
val QuestionGridsOf(TPageSession& page, const val& positions, int radius) {
  val grids = val::array();
  const TRunTrace* trace = page.EndedTrace();
  if (trace == nullptr) return grids;
  std::vector<std::optional<std::size_t>> given;
  const unsigned count = positions["length"].as<unsigned>();
  for (unsigned i = 0; i < count; ++i) given.push_back(GivenPosition(positions[i].as<double>()));
  std::vector<std::optional<TQuestionGrid>> pictures;
  try {
    pictures = QuestionGrids(*trace, ViewSide, ViewSide, given, radius);
  } catch (const std::bad_alloc&) {
    return grids;
  }
  for (const std::optional<TQuestionGrid>& picture : pictures) {
    if (!picture) {
      grids.call<void>("push", val::null());
      continue;
    }
    val grid = val::object();
    grid.set("x", picture->Centre.x);
    grid.set("y", picture->Centre.y);
    grid.set("rgb", Bytes(picture->Rgb));
    grids.call<void>("push", grid);
  }
  return grids;
}

// The words an exercise set names a curve's family by, as the run's words name it: ["red", "green"].
val ExerciseFamilies() {
  val words = val::array();
  for (const TFamily family : {TFamily::ConstantFi, TFamily::ConstantPsi})
    words.call<void>("push", std::string(FamilyWord(family)));
  return words;
}

// The kinds of question an exercise set asks, in the order they are posed: [{key, label}], key as
// a set's text names the kind, label what the form says after its box.
val ExerciseKinds() {
  val kinds = val::array();
  for (const TQuestionKind kind : AllQuestionKinds) {
    val row = val::object();
    row.set("key", std::string(QuestionKindKey(kind)));
    row.set("label", std::string(QuestionKindLabel(kind)));
    kinds.call<void>("push", row);
  }
  return kinds;
}

}  // namespace
}  // namespace kestrune::web

EMSCRIPTEN_BINDINGS(kestrune_web_questions) {
  emscripten::function("exerciseFamilies", &kestrune::web::ExerciseFamilies);
  emscripten::function("exerciseKinds", &kestrune::web::ExerciseKinds);
  emscripten::function("questionsAt", &kestrune::web::QuestionsAtReplay);
  emscripten::function("checkAnswer", &kestrune::web::CheckAnswerAt);
  emscripten::function("exerciseQuestions", &kestrune::web::ExerciseQuestionsOf);
  emscripten::function("exerciseText", &kestrune::web::ExerciseTextOf);
  emscripten::function("questionGrids", &kestrune::web::QuestionGridsOf);
}
