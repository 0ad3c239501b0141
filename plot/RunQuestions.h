#pragma once

// Questions a learner answers before the replay tells: trace -> the event the replay takes next
// -> the questions that apply to it, each with its prompt, its choices or the form of a free
// answer, the right answer from the record and the step's words (RunWords.h) to show once it is
// answered -> a checker that says right or wrong. An exercise set names where to start, which
// kinds and how many, and lists its questions for a trace the same way on every machine; it reads
// and writes itself as a short key=value text a link can carry.
//
// Every answer is the record's own: the pixel the walk wrote, the d it left, the case and the
// ends the rasterizer ordered, the pixel an end was rounded to, the acceptance test that left a
// segment out, the step and the fault that stopped the run. Nothing is worked out again here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Types.h"
#include "plot/PlotRun.h"
#include "plot/RunTrace.h"

namespace kestrune {

class TRunReplay;

// The kinds of question, in the order they are posed at one event.
enum class TQuestionKind : std::uint8_t {
  NextPixel,      // which pixel a midpoint walk writes next: where its minor coordinate stays
                  // or moves (a straight line has no choice to make)
  DecisionValue,  // d after this step (where it starts, at a walk's first end)
  Tie,            // whether this step is a tie
  Case,           // which of the rasterizer's ten cases a segment is
  StartEnd,       // which end, P or Q, the walk starts from
  Rounding,       // to which pixel Q rounds, from its unrounded column and row
  LeftOut,        // whether a segment is drawn, or left out and by which acceptance test
  FaultWhere,     // in which step of the run the fault struck
  FaultWhy,       // which fault it was
};

inline constexpr std::array AllQuestionKinds{
    TQuestionKind::NextPixel, TQuestionKind::DecisionValue, TQuestionKind::Tie,
    TQuestionKind::Case,      TQuestionKind::StartEnd,      TQuestionKind::Rounding,
    TQuestionKind::LeftOut,   TQuestionKind::FaultWhere,    TQuestionKind::FaultWhy,
};

// The kind's name in an exercise text: "next", "d", "tie", "case", "start", "round", "leftout",
// "fault-where", "fault-why".
std::string_view QuestionKindKey(TQuestionKind kind);
std::optional<TQuestionKind> QuestionKindOfKey(std::string_view key);
// What a form that makes an exercise set calls the kind, after its box: "which pixel the walk
// writes next", "d after the step", ...
std::string_view QuestionKindLabel(TQuestionKind kind);

// How a question is answered: by one of its choices, by a whole number, or by a pixel (chosen on
// the zoomed grid; NextPixel offers its candidates as choices as well).
enum class TAnswerForm : std::uint8_t { Choice, Integer, Pixel };

struct TQuestionChoice {
  std::string Text;
  std::optional<TScreenPoint> Pixel;  // the pixel the choice names, for the grid to mark
  friend bool operator==(const TQuestionChoice&, const TQuestionChoice&) = default;
};

struct TQuestion {
  TQuestionKind Kind = TQuestionKind::NextPixel;
  // The replay's position when it is asked: the event it asks about is Position + 1 ("event
  // Position + 1 of M"). The fault's questions are asked before the last event, which ends the
  // replay where the run stopped (at 0 where it stopped before its first event).
  std::size_t Position = 0;
  std::string Prompt;
  TAnswerForm Form = TAnswerForm::Choice;
  std::vector<TQuestionChoice> Choices;
  // The right answer: the choice's index (for Choice, and for NextPixel), the whole number (for
  // Integer) or the pixel (for Pixel and NextPixel).
  std::size_t RightChoice = 0;
  std::int64_t RightInteger = 0;
  TScreenPoint RightPixel{};
  // The right answer in words: "d becomes -4", "the walk writes (252, 452)".
  std::string RightText;
  // The lines of the step's words that answer it, as RunWords says them: the walk's step, the
  // segment left out, where the run stopped and why.
  std::vector<std::string> Why;
  // The replay's whole step text once the event is taken (ReplayStepLines, six digits).
  std::vector<std::string> Explanation;
};

// A learner's answer: a choice's index, a whole number or a pixel, as the question's form asks.
struct TLearnerAnswer {
  TAnswerForm Form = TAnswerForm::Choice;
  std::size_t Choice = 0;
  std::int64_t Integer = 0;
  TScreenPoint Pixel{};
};

struct TAnswerVerdict {
  bool Right = false;
  std::string Text;  // "right: d becomes -4", "wrong: d becomes -4"
};

// Right where the answer is the record's. A pixel answers a NextPixel question as well as its
// choice does; an answer of another form is wrong, with the right answer's words all the same.
TAnswerVerdict CheckAnswer(const TQuestion& question, const TLearnerAnswer& answer);

// A typed answer to an Integer or Pixel question: "-8", "(252, 452)" or "252, 452", spaces
// around the numbers allowed. Empty with a message naming what was wrong for anything else.
struct TTypedAnswer {
  std::optional<TLearnerAnswer> Answer;
  std::string Error;
};
TTypedAnswer ReadTypedAnswer(const TQuestion& question, std::string_view text);

// The question of the kind asked at the replay's position `position` among the trace's events,
// for a raster `width` by `height` (the run's); none where the kind does not apply there. The
// step's words come from a replay of the trace's own; it throws std::bad_alloc when memory runs
// out (1.3 ms for the questions of an event of the initial entries' run).
std::optional<TQuestion> QuestionAt(const TRunTrace& trace, int width, int height,
                                    std::size_t position, TQuestionKind kind);
// Every question that applies at the position, in the order of AllQuestionKinds.
std::vector<TQuestion> QuestionsAt(const TRunTrace& trace, int width, int height,
                                   std::size_t position);
// The same at the replay's own position, for its trace and raster.
std::vector<TQuestion> QuestionsAt(const TRunReplay& replay);

// Where an exercise set starts: at an event (counted from 1, as the replay counts them), at the
// first event of a curve ("red curve 3") or of a segment of it ("segment 19 of red curve 3").
enum class TExerciseFrom : std::uint8_t { Event, Curve, Segment };

struct TExerciseStart {
  TExerciseFrom From = TExerciseFrom::Event;
  std::size_t Event = 1;
  TFamily Family = TFamily::ConstantFi;
  std::uint32_t Curve = 1;    // in its family, from 1
  std::uint32_t Segment = 1;  // in its curve, from 1
  friend bool operator==(const TExerciseStart&, const TExerciseStart&) = default;
};

// The exercise part of a set: which kinds, where to start, how many questions.
struct TExerciseChoices {
  std::vector<TQuestionKind> Kinds{AllQuestionKinds.begin(), AllQuestionKinds.end()};
  TExerciseStart Start;
  std::size_t Count = 10;
  friend bool operator==(const TExerciseChoices&, const TExerciseChoices&) = default;
};

inline constexpr std::size_t LargestExerciseCount = 100;
// A longer exercise text is refused unread.
inline constexpr std::size_t LongestExerciseText = 1000;

// A set a teacher hands out: the ten entries as typed, in RunEntryTable's order (their initial
// texts unless set), and the exercise.
struct TExerciseSet {
  std::array<std::string, 10> Entries = InitialEntryTexts();
  TExerciseChoices Exercise;

  static std::array<std::string, 10> InitialEntryTexts();
};

// "kinds=next,d,tie&from=event:120&count=10"; the start is written "event:N", "curve:red:3" or
// "segment:green:12:7". Every key is written, in that order.
std::string ExerciseText(const TExerciseChoices& choices);

// The keys of an exercise text, for a link that carries other keys beside them.
inline constexpr std::array<std::string_view, 3> ExerciseKeys{"kinds", "from", "count"};

// Reads ExerciseText's form back. A key left out keeps its default (every kind, from event 1,
// 10 questions). Unknown keys, a key given twice, bad values and a text longer than
// LongestExerciseText give no choices and a message naming what was wrong.
struct TExerciseReading {
  std::optional<TExerciseChoices> Choices;
  std::string Error;
};
TExerciseReading ReadExerciseText(std::string_view text);

// A set's questions for the trace of its run, drawn into a raster `width` by `height`: from the
// start, each event in turn gets at most one question, of the first of the set's kinds that
// applies there, taking the kinds in turn (after a question of one kind, the next event is
// offered the kinds after it first); the fault is the last place to ask, after the events. Ends
// at Count questions (LargestExerciseCount at most) or at the end of the run. A start past the end
// of the run, or a curve or segment the record does not hold, gives no questions and a message
// saying so.
struct TExerciseQuestions {
  std::vector<TQuestion> Questions;
  std::string Error;
};
TExerciseQuestions ExerciseQuestions(const TRunTrace& trace, int width, int height,
                                     const TExerciseChoices& choices);

// The words of a question or an answer that cannot be had: no run has ended, the kind or the
// position names no question there, the choice is none of the question's, memory ran out.
inline constexpr std::string_view NoEndedRunToAskLine = "no run has ended to ask about";
inline constexpr std::string_view NoSuchQuestionLine = "no such question";
inline constexpr std::string_view NoSuchChoiceLine = "no such choice";
inline constexpr std::string_view QuestionsOutOfMemoryLine =
    "the questions could not be worked out: memory ran out";

// An answer as a front end gives it: the index of a choice, a typed text (read by
// ReadTypedAnswer) or a pixel chosen on the grid. A choice below 0 is none.
struct TGivenAnswer {
  enum class TBy : std::uint8_t { Choice, Text, Pixel };
  TBy By = TBy::Choice;
  double Choice = 0;
  std::string Text;
  TScreenPoint Pixel{};
};

// The verdict on an answer, or the words of why there is none.
struct TCheckedAnswer {
  std::optional<TAnswerVerdict> Verdict;
  std::string Error;
};

// The answer to the question of kind `kindKey` (QuestionKindKey's names) at replay position
// `position` (none: no position) of the ended run's trace (nullptr: none has ended).
TCheckedAnswer CheckAnswerAt(const TRunTrace* trace, int width, int height,
                             std::optional<std::size_t> position, std::string_view kindKey,
                             const TGivenAnswer& answer);

// An exercise text's questions for the ended run's trace (nullptr: none has ended): the reader's,
// ExerciseQuestions' or this function's own words where there are none.
TExerciseQuestions ExerciseQuestionsOfText(const TRunTrace* trace, int width, int height,
                                           std::string_view text);

// An exercise set's form as typed: the kinds' keys, where it starts from ("event", "curve" or
// "segment"), the event, the family ("red" or "green"), the curve, the segment and the count.
struct TExerciseFields {
  std::vector<std::string> Kinds;
  std::string From, Event, Family, Curve, Segment, Count;
};

// The exercise text of the fields, or the reader's words of what was wrong: the fields are put in
// an exercise text and read back as a link's would be, so that a bad field gets the reader's own
// words, and every key is written once (a field that holds a key of its own makes that key twice,
// and is refused).
struct TExerciseTextOrError {
  std::string Text;
  std::string Error;
};
TExerciseTextOrError ExerciseTextOfFields(const TExerciseFields& fields);

// The picture of a question's grid: the pixel the walk stands on before the step the question
// asks about (the segment's end P where the step starts a walk or is a segment left out), and the
// (2 radius + 1) square of pixels about it as the raster stood before that step, as red, green,
// blue bytes, top row first, white off the raster.
struct TQuestionGrid {
  TScreenPoint Centre{};
  std::string Rgb;
};
inline constexpr int LargestQuestionGridRadius = 50;

// The grid's centre for replay position `position`: none at or past the replay's end.
std::optional<TScreenPoint> QuestionGridCentre(const TRunReplay& replay, std::size_t position);

// The grids of the positions (none for a position with no step to centre on), read from a replay
// of their own of the trace drawn into a raster `width` by `height`. Empty for a radius below 0 or
// over LargestQuestionGridRadius; throws std::bad_alloc where memory runs out.
std::vector<std::optional<TQuestionGrid>> QuestionGrids(
    const TRunTrace& trace, int width, int height,
    const std::vector<std::optional<std::size_t>>& positions, int radius);

}  // namespace kestrune
