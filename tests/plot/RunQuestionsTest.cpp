// The questions a learner is asked before a step, their answers and the checker, against the
// runs worked by hand in tests/data/explanations.txt ("question" lines, whose comments hold the
// working), and the exercise sets' texts.

#include "plot/RunQuestions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "tests/engine/TestRaster.h"
#include "tests/plot/ExplanationCases.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

using testing::TExplanationCase;
using testing::TExplanationQuery;
using testing::TWhiteCanvas;

// Opens and parses the table anew on each call, so a caller that needs the cases for long keeps
// the vector itself, as TRuns does.
std::vector<TExplanationCase> Cases() {
  std::ifstream file(KESTRUNE_EXPLANATIONS);
  // EXPECT rather than ASSERT, since a failed ASSERT returns without a value and this function has
  // one to give. An unreadable file is reported here and reading goes on with the failed stream.
  EXPECT_TRUE(file) << "cannot read " << KESTRUNE_EXPLANATIONS;
  return testing::ReadExplanationCases(file);
}

// Finds the first case, in table order, whose name begins with the given words. The pointer leads
// into the caller's vector, so that vector must outlive it and not be changed meanwhile. TRuns
// dereferences the result directly, so each beginning it names must match a case in the table.
const TExplanationCase* CaseNamed(const std::vector<TExplanationCase>& cases,
                                  const std::string& start) {
  // rfind with position 0 can match only at the very start of the name, which makes it a prefix
  // test: the words found later in a name do not count.
  for (const TExplanationCase& runCase : cases)
    if (runCase.Name.rfind(start, 0) == 0) return &runCase;
  ADD_FAILURE() << "no case " << start;
  return nullptr;
}

// Starts from the default entries and replaces just the numbers the case writes down: a case that
// gives Y1 and Y2 alone runs with the defaults for the other eight.
TRunEntries EntriesOf(const TExplanationCase& runCase) {
  TRunEntries entries;
  for (const auto& [key, text] : runCase.Entries) {
    const TRunEntry* entry = FindRunEntry(key);
    const TNumberReading reading = ReadNumber(text);
    // A key or number that cannot be read is reported and skipped, so the entry keeps its default.
    // Both tests must come before the store below, which goes through the entry pointer.
    if (entry == nullptr || !reading.Valid) {
      ADD_FAILURE() << runCase.Name << ": no number " << key << "=" << text;
      continue;
    }
    entries.*(entry->Field) = reading.Value;
  }
  return entries;
}

// Lets a run go through unattended: it draws and waits for nothing, and a family that stalls is
// ended without asking anyone.
class TQuietHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::EndFamily; }
};

// One case's run, traced on a raster of the case's own size. Construction does the whole run, so a
// finished object holds both the picture and its trace.
struct TCaseRun {
  TWhiteCanvas canvas;
  TRunTrace trace;

  // The canvas is built in the initialiser list because the trace below is recorded by drawing on
  // its state. The host is needed only while TraceRun works and ends with the constructor.
  explicit TCaseRun(const TExplanationCase& runCase) : canvas(runCase.Width, runCase.Height) {
    TQuietHost host;
    trace = TraceRun(canvas.state, EntriesOf(runCase), host);
  }

  // The size handed to the question functions is read back from the image, so questions are asked
  // about the raster the run was really drawn on.
  int Width() const { return canvas.image.Width(); }
  int Height() const { return canvas.image.Height(); }
};

// A question as the table writes it: its prompt, its choices, the right answer's words and the
// lines that answer it.
std::vector<std::string> Lines(const TQuestion& question) {
  // The leading words and the order (prompt, choices, answer, whys) have to match the table's own
  // lines, because the two lists are compared whole: a missing, extra or reordered line fails.
  std::vector<std::string> lines{"prompt " + question.Prompt};
  for (const TQuestionChoice& choice : question.Choices) lines.push_back("choice " + choice.Text);
  lines.push_back("answer " + question.RightText);
  for (const std::string& why : question.Why) lines.push_back("why " + why);
  return lines;
}

// "question KIND EVENT": asked before event EVENT is taken ("end": before the last one).
std::optional<TQuestion> Asked(const TCaseRun& run, const TExplanationQuery& query) {
  const std::optional<TQuestionKind> kind = QuestionKindOfKey(query.Arguments.at(0));
  if (!kind) {
    ADD_FAILURE() << "no kind " << query.Arguments[0];
    return std::nullopt;
  }
  const std::string& event = query.Arguments.at(1);
  const std::size_t events = run.trace.Events();
  // The table counts events from 1 and positions count from 0, so "3" becomes position 2, with two
  // events already taken. For "end", a run of 11577 events gives 11576. A run without events gives
  // 0, where its fault is asked about; the test for 0 keeps the unsigned subtraction from wrapping
  // round.
  const std::size_t position =
      event == "end" ? (events == 0 ? 0 : events - 1) : std::stoul(event) - 1;
  // Empty when the kind does not apply at that position; the caller turns that into a failure.
  return QuestionAt(run.trace, run.Width(), run.Height(), position, *kind);
}

TEST(RunQuestions, AnswersWorkedByHand) {
  std::size_t asked = 0;
  for (const TExplanationCase& runCase : Cases()) {
    // Skipped before the run is built, so cases without question lines cost no tracing.
    if (runCase.Questions.empty()) continue;
    SCOPED_TRACE(runCase.Name);
    const TCaseRun run(runCase);
    for (const TExplanationQuery& query : runCase.Questions) {
      SCOPED_TRACE("line " + std::to_string(query.LineNumber));
      const std::optional<TQuestion> question = Asked(run, query);
      // ASSERT, because the lines below dereference the question; one that is missing ends the
      // whole test.
      ASSERT_TRUE(question) << "no such question there";
      EXPECT_EQ(Lines(*question), query.Lines);
      // Once answered, the replay shows the step's words as it always has.
      TRunReplay replay(run.trace, run.Width(), run.Height());
      // A question's position is the one before its step, so one more shows the step taken: a
      // question before event 3 has position 2, and the replay seeks 3. In a run without events
      // the seek stops at its end, 0.
      replay.Seek(question->Position + 1);
      EXPECT_EQ(question->Explanation, ReplayStepLines(replay));
      ++asked;
    }
  }
  // Without this the test would pass with nothing checked if the table were empty or its question
  // lines were no longer recognised.
  EXPECT_GE(asked, 10u);
}

// The runs the tests below ask about, from the table.
struct TRuns {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // runs below look their cases up in this vector.
  std::vector<TExplanationCase> cases = Cases();
  TCaseRun initial{*CaseNamed(cases, "the initial entries, the first event")};
  TCaseRun walks{*CaseNamed(cases, "the walks")};
  TCaseRun mappingFault{*CaseNamed(cases, "the window mapping divides by zero: Y1 = Y2")};
};

// The three runs are traced once, on the first call, and shared by the tests that follow. They are
// const, so no test can alter what another sees.
const TRuns& Runs() {
  static const TRuns runs;
  return runs;
}

// Keeps the order in which QuestionsAt gives the kinds, so the comparisons below check that order
// as well as which kinds apply.
std::vector<TQuestionKind> KindsAt(const TCaseRun& run, std::size_t position) {
  std::vector<TQuestionKind> kinds;
  for (const TQuestion& question : QuestionsAt(run.trace, run.Width(), run.Height(), position))
    kinds.push_back(question.Kind);
  return kinds;
}

// Where each kind applies, from the walks worked in the table: event 1 is the horizontal's step
// 0, event 2 its step 1 (no choice to make); event 3 the tie's segment's step 0, event 4 its tie;
// event 361 the point, whose ends are one pixel; the run has no fault.
TEST(RunQuestions, EachKindWhereItApplies) {
  using enum TQuestionKind;
  // The positions below are one less than the event numbers in the comment above: position 0 asks
  // about event 1, position 360 about event 361.
  const TCaseRun& walks = Runs().walks;
  EXPECT_EQ(KindsAt(walks, 0), (std::vector{Case, StartEnd, Rounding, LeftOut}));
  EXPECT_EQ(KindsAt(walks, 1), std::vector<TQuestionKind>{});
  EXPECT_EQ(KindsAt(walks, 2), (std::vector{DecisionValue, Case, StartEnd, Rounding, LeftOut}));
  EXPECT_EQ(KindsAt(walks, 3), (std::vector{NextPixel, DecisionValue, Tie}));
  EXPECT_EQ(KindsAt(walks, 360), (std::vector{Case, Rounding, LeftOut}));
  EXPECT_EQ(KindsAt(walks, walks.trace.Events() - 1).size(), 3u);  // a last step, no fault
  // With every event taken there is no step left to ask about, and this run has no fault to ask
  // about instead.
  EXPECT_EQ(KindsAt(walks, walks.trace.Events()), std::vector<TQuestionKind>{});
  // The fault's questions, at once in a run that stopped before its first event.
  EXPECT_EQ(KindsAt(Runs().mappingFault, 0), (std::vector{FaultWhere, FaultWhy}));
  // Position 0 is already the end of this run, which has 0 events, and so the place of its fault;
  // position 1 lies past it and offers nothing.
  EXPECT_EQ(KindsAt(Runs().mappingFault, 1), std::vector<TQuestionKind>{});

  // The replay's own position asks the same.
  TRunReplay replay(walks.trace, walks.Width(), walks.Height());
  // Three events taken, so the questions are about the fourth, the same ones as KindsAt(walks, 3)
  // lists.
  replay.Seek(3);
  const std::vector<TQuestion> questions = QuestionsAt(replay);
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].Prompt, "step 1 of 2: which pixel does the walk write after (31, 54)?");
}

// The initial entries' step 1, worked in the table: d = -8 stays, to (251, 451), d becomes -4.
TEST(RunQuestions, CheckerSaysRightOrWrongWithTheRightAnswer) {
  const TCaseRun& run = Runs().initial;
  // Position 1 is event 2, the first segment's step 1. The optional is dereferenced unchecked, so
  // this may be called only with kinds that apply there, as the three below do.
  const auto at = [&run](TQuestionKind kind) {
    return *QuestionAt(run.trace, run.Width(), run.Height(), 1, kind);
  };
  const TQuestion d = at(TQuestionKind::DecisionValue);
  const TQuestion next = at(TQuestionKind::NextPixel);
  const TQuestion tie = at(TQuestionKind::Tie);
  // Holds a reference to its question, so the named questions above must outlive the rows; a
  // temporary from the lambda would not do here.
  struct TRow {
    const char* name;
    const TQuestion& question;
    TLearnerAnswer answer;
    bool right;
    const char* text;
  };
  using enum TAnswerForm;
  // An answer in a form that does not suit the question, a pixel that is no neighbour and a choice
  // past the last all get the verdict "wrong", not an error. Each verdict's text names the right
  // answer, whichever way the learner went. For the tie question choice 0 says it is a tie and
  // choice 1 that it is not.
  const TRow rows[] = {
      {"d right", d, {.Form = Integer, .Integer = -4}, true, "right: d becomes -4"},
      {"d before, not after", d, {.Form = Integer, .Integer = -8}, false, "wrong: d becomes -4"},
      {"d answered by a choice", d, {.Form = Choice, .Choice = 0}, false, "wrong: d becomes -4"},
      {"pixel on the grid",
       next,
       {.Form = Pixel, .Pixel = {251, 451}},
       true,
       "right: the walk writes (251, 451)"},
      {"pixel where the row moves",
       next,
       {.Form = Pixel, .Pixel = {251, 452}},
       false,
       "wrong: the walk writes (251, 451)"},
      {"pixel no neighbour",
       next,
       {.Form = Pixel, .Pixel = {250, 451}},
       false,
       "wrong: the walk writes (251, 451)"},
      {"pixel by its choice",
       next,
       {.Form = Choice, .Choice = 0},
       true,
       "right: the walk writes (251, 451)"},
      {"the other choice",
       next,
       {.Form = Choice, .Choice = 1},
       false,
       "wrong: the walk writes (251, 451)"},
      {"no tie", tie, {.Form = Choice, .Choice = 1}, true, "right: not a tie: d is not 0"},
      {"a tie, wrongly", tie, {.Form = Choice, .Choice = 0}, false, "wrong: not a tie: d is not 0"},
      {"a choice past the last",
       tie,
       {.Form = Choice, .Choice = 7},
       false,
       "wrong: not a tie: d is not 0"},
  };
  for (const TRow& row : rows) {
    const TAnswerVerdict verdict = CheckAnswer(row.question, row.answer);
    EXPECT_EQ(verdict.Right, row.right) << row.name;
    EXPECT_EQ(verdict.Text, row.text) << row.name;
  }
}

// The question decides how the text is read: a whole number for d, a column and row for the next
// pixel, and no typed text at all for a question answered by choices.
TEST(RunQuestions, TypedAnswers) {
  const TCaseRun& run = Runs().initial;
  const TQuestion d =
      *QuestionAt(run.trace, run.Width(), run.Height(), 1, TQuestionKind::DecisionValue);
  const TQuestion next =
      *QuestionAt(run.trace, run.Width(), run.Height(), 1, TQuestionKind::NextPixel);
  const TQuestion tie = *QuestionAt(run.trace, run.Width(), run.Height(), 1, TQuestionKind::Tie);
  for (const char* text : {"-4", " -4 "}) {
    const TTypedAnswer typed = ReadTypedAnswer(d, text);
    ASSERT_TRUE(typed.Answer) << text;
    EXPECT_TRUE(CheckAnswer(d, *typed.Answer).Right) << text;
  }
  // Brackets may be left out and spaces may stand around either number.
  for (const char* text : {"(251, 451)", "251,451", " ( 251 , 451 ) "}) {
    const TTypedAnswer typed = ReadTypedAnswer(next, text);
    ASSERT_TRUE(typed.Answer) << text;
    EXPECT_TRUE(CheckAnswer(next, *typed.Answer).Right) << text;
  }
  struct TBad {
    const TQuestion& question;
    const char* text;
    const char* error;
  };
  // Text that cannot be read gives an error and no answer, so it is never judged wrong. A plus
  // sign and a decimal part are refused even where the value would be whole. The twenty nines do
  // not fit in 64 bits, and 3000000000 is past 2147483647, the largest signed 32-bit number.
  const TBad bad[] = {
      {d, "+4", "'+4' is not a whole number"},
      {d, "4.0", "'4.0' is not a whole number"},
      {d, "", "'' is not a whole number"},
      {d, "99999999999999999999", "'99999999999999999999' is not a whole number"},
      {next, "251", "'251' is not a pixel: write its column and row, e.g. (3, 4)"},
      {next, "(251, 451, 2)",
       "'(251, 451, 2)' is not a pixel: write its column and row, e.g. (3, 4)"},
      {next, "(3000000000, 1)",
       "'(3000000000, 1)' is not a pixel: write its column and row, e.g. (3, 4)"},
      {tie, "1", "this question is answered by one of its choices"},
  };
  for (const TBad& row : bad) {
    const TTypedAnswer typed = ReadTypedAnswer(row.question, row.text);
    EXPECT_FALSE(typed.Answer) << row.text;
    EXPECT_EQ(typed.Error, row.error) << row.text;
  }
  // An error quotes a long text only in part: 100 sevens are shown as the first 40 and three dots,
  // while the twenty nines above appear whole.
  EXPECT_EQ(ReadTypedAnswer(d, std::string(100, '7')).Error,
            "'" + std::string(40, '7') + "...' is not a whole number");
}

TEST(RunQuestions, ExerciseTextReadsBackAndTakesDefaults) {
  using enum TQuestionKind;
  for (const char* text : {"kinds=next,d,tie&from=event:120&count=10",
                           "kinds=fault-why,leftout&from=curve:green:12&count=1",
                           "kinds=round,case,start,fault-where&from=segment:red:3:19&count=100"}) {
    const TExerciseReading reading = ReadExerciseText(text);
    ASSERT_TRUE(reading.Choices) << text << ": " << reading.Error;
    // The text must come back character for character, so the kinds keep the order they were
    // written in, even when that is not the usual one, as in the third text.
    EXPECT_EQ(ExerciseText(*reading.Choices), text);
  }
  const TExerciseReading segment = ReadExerciseText("from=segment:red:3:19");
  ASSERT_TRUE(segment.Choices);
  // "red" reads as the ConstantFi family. The text names no event, so the 1 is the default left in
  // place.
  EXPECT_EQ(segment.Choices->Start,
            (TExerciseStart{TExerciseFrom::Segment, 1, TFamily::ConstantFi, 3, 19}));
  // Keys left out keep their defaults: every kind, from event 1, ten questions.
  const TExerciseReading count = ReadExerciseText("count=3");
  ASSERT_TRUE(count.Choices);
  TExerciseChoices expected;
  expected.Count = 3;
  // Comparing the whole structure also shows up a key that changes something besides its own
  // field.
  EXPECT_EQ(*count.Choices, expected);
  EXPECT_EQ(
      ExerciseText(TExerciseChoices{}),
      "kinds=next,d,tie,case,start,round,leftout,fault-where,fault-why&from=event:1&count=10");
}

// Each kind's key and the words a form names it by, in the order the kinds are posed.
TEST(RunQuestions, KindsAsASetNamesThemAndAsTheFormLabelsThem) {
  // A new kind needs its row here, and its key both in the default exercise text above and in the
  // list of kinds that BadExerciseTextsSayWhatWasWrong expects.
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"next", "which pixel the walk writes next"},
      {"d", "d after the step"},
      {"tie", "whether the step is a tie"},
      {"case", "which of the ten cases a segment is"},
      {"start", "which end the walk starts from"},
      {"round", "to which pixel an end rounds"},
      {"leftout", "whether a segment is left out, and by which test"},
      {"fault-where", "in which step the run faults"},
      {"fault-why", "which fault it is"},
  };
  std::vector<std::pair<std::string_view, std::string_view>> kinds;
  for (const TQuestionKind kind : AllQuestionKinds) {
    kinds.emplace_back(QuestionKindKey(kind), QuestionKindLabel(kind));
    // Key to kind must undo kind to key; two kinds sharing a key would fail here for at least one
    // of them.
    EXPECT_EQ(QuestionKindOfKey(QuestionKindKey(kind)), kind);
  }
  EXPECT_EQ(kinds, expected);
}

TEST(RunQuestions, BadExerciseTextsSayWhatWasWrong) {
  const std::string kinds =
      "the kinds are next, d, tie, case, start, round, leftout, "
      "fault-where, fault-why";
  const std::string from =
      " is not event:N, curve:red:N, curve:green:N or segment:red:N:S (green too), each number a "
      "whole number from 1";
  // Characters are counted from 1: in "kinds=d&from=event%3A1" the percent sign is the 19th.
  // Numbers are taken only as plainly written, so 007 is refused although 7 is in range. The last
  // text is 8 + 2000 = 2008 characters, and its length is reported rather than the unknown key it
  // ends with.
  const std::vector<std::pair<std::string, std::string>> rows{
      {"kinds=d&level=2", "unknown key 'level': an exercise has kinds, from and count"},
      {"count=1x", "count: '1x' is not a whole number from 1 to 100"},
      {"count=0", "count: '0' is not a whole number from 1 to 100"},
      {"count=101", "count: '101' is not a whole number from 1 to 100"},
      {"count=007", "count: '007' is not a whole number from 1 to 100"},
      {"count=", "count: '' is not a whole number from 1 to 100"},
      {"count=99999999999999999999",
       "count: '99999999999999999999' is not a whole number from 1 to 100"},
      {"from=event:0", "from: 'event:0'" + from},
      {"from=event:-3", "from: 'event:-3'" + from},
      {"from=event", "from: 'event'" + from},
      {"from=curve:blue:3", "from: 'curve:blue:3'" + from},
      {"from=segment:red:3", "from: 'segment:red:3'" + from},
      {"from=event:1:2", "from: 'event:1:2'" + from},
      {"kinds=d,walk", "kinds: no kind 'walk'; " + kinds},
      {"kinds=", "kinds: no kind ''; " + kinds},
      {"kinds=d,tie,d", "kinds: 'd' is given twice"},
      {"count=2&count=3", "the key 'count' is given twice"},
      {"kinds=d&&count=2", "the exercise text has an empty item between two '&'"},
      {"kinds", "'kinds' has no '='"},
      {"", "the exercise text is empty"},
      {"kinds=d&from=event%3A1",
       "character 19 of the exercise text is not a letter, a digit or "
       "one of - . _ ~ : , = &"},
      {"kinds=d\ncount=2",
       "character 8 of the exercise text is not a letter, a digit or one of "
       "- . _ ~ : , = &"},
      {"count=2&" + std::string(2000, 'a'),
       "the exercise text is 2008 characters long: at most 1000 are read"},
  };
  for (const auto& [text, error] : rows) {
    const TExerciseReading reading = ReadExerciseText(text);
    EXPECT_FALSE(reading.Choices) << text;
    EXPECT_EQ(reading.Error, error) << text;
  }
}

TEST(RunQuestions, ExerciseSetAsksTheSameEverywhere) {
  using enum TQuestionKind;
  const TCaseRun& walks = Runs().walks;
  // A text that cannot be read is reported as a failure and the default choices stand in, so the
  // lambda never dereferences an empty optional.
  const auto set = [&walks](const std::string& text) {
    const TExerciseReading reading = ReadExerciseText(text);
    EXPECT_TRUE(reading.Choices) << reading.Error;
    return ExerciseQuestions(walks.trace, walks.Width(), walks.Height(),
                             reading.Choices.value_or(TExerciseChoices{}));
  };
  // From the tie's segment, worked in the table: at event 3 only d applies (its step 0: d starts
  // at 0); event 4 is offered tie first, and is the tie; event 5 next, to (33, 55).
  const TExerciseQuestions questions = set("kinds=next,d,tie&from=event:3&count=3");
  EXPECT_EQ(questions.Error, "");
  ASSERT_EQ(questions.Questions.size(), 3u);
  // The kinds are offered in turn, starting after the one asked last. At event 3 "next" does not
  // apply, so d is asked; event 4 then begins with tie, although next and d apply there too; event
  // 5 comes round to next.
  EXPECT_EQ(questions.Questions[0].Kind, DecisionValue);
  EXPECT_EQ(questions.Questions[0].Position, 2u);
  EXPECT_EQ(questions.Questions[0].RightText, "d starts at 0");
  EXPECT_EQ(questions.Questions[1].Kind, Tie);
  EXPECT_EQ(questions.Questions[1].RightText, "a tie: d = 0, and the walk keeps the row");
  EXPECT_EQ(questions.Questions[2].Kind, NextPixel);
  EXPECT_EQ(questions.Questions[2].RightPixel, (TScreenPoint{33, 55}));
  // The tie's segment is segment 2 of red curve 1, starting at event 3.
  const TExerciseQuestions fromSegment = set("kinds=next,d,tie&from=segment:red:1:2&count=3");
  ASSERT_EQ(fromSegment.Questions.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_EQ(Lines(fromSegment.Questions[k]), Lines(questions.Questions[k]));
  // Red curve 2 begins at event 117, which is position 116. That event is a segment's step 0,
  // where the case question applies, so the set asks it there at once.
  EXPECT_EQ(set("kinds=case&from=curve:red:2&count=1").Questions.at(0).Position, 116u);

  // A set runs out at the end of the run.
  EXPECT_EQ(set("kinds=fault-where,fault-why&count=5").Questions.size(), 0u);
  // Each event gives at most one question, and from event 11570 to the last, 11577, there are 8,
  // however many the count asks for.
  EXPECT_LE(set("kinds=next,d,tie&from=event:11570&count=100").Questions.size(), 8u);

  // These texts read without error; that the start is past the end shows only against the run.
  // Each number is one more than the run, or the curve, has.
  const std::vector<std::pair<std::string, std::string>> past{
      {"from=event:11578",
       "the exercise starts at event 11578, past the end: the run has 11577 events"},
      {"from=curve:red:51", "the run has no red curve 51: it has 50 red curves"},
      {"from=curve:green:52", "the run has no green curve 52: it has 51 green curves"},
      {"from=segment:red:1:51", "red curve 1 has no segment 51: it has 50"},
  };
  for (const auto& [text, error] : past) {
    const TExerciseQuestions none = set(text);
    EXPECT_TRUE(none.Questions.empty()) << text;
    EXPECT_EQ(none.Error, error) << text;
  }

  // Built by hand because ReadExerciseText already refuses "event:0", so no text could bring this
  // start to ExerciseQuestions.
  TExerciseChoices zero;
  zero.Start.Event = 0;
  EXPECT_EQ(ExerciseQuestions(walks.trace, walks.Width(), walks.Height(), zero).Error,
            "the exercise starts at event 0: events are counted from 1");

  // A run that stopped before its first event: its one place to ask is the fault.
  const TCaseRun& fault = Runs().mappingFault;
  const TExerciseQuestions faulted =
      ExerciseQuestions(fault.trace, fault.Width(), fault.Height(),
                        *ReadExerciseText("kinds=d,fault-why,fault-where&count=5").Choices);
  // Five are wanted, but one place gives one question. d does not apply there, and of the two
  // fault kinds the one written first is asked.
  ASSERT_EQ(faulted.Questions.size(), 1u);
  EXPECT_EQ(faulted.Questions[0].Kind, FaultWhy);
  EXPECT_EQ(faulted.Questions[0].RightText, "Floating point division by zero");
  // Event 1, the default, was accepted above in this run of 0 events, since its fault can be asked
  // about there; event 2 is the first to be refused.
  EXPECT_EQ(ExerciseQuestions(fault.trace, fault.Width(), fault.Height(),
                              *ReadExerciseText("from=event:2").Choices)
                .Error,
            "the exercise starts at event 2, past the end: the run has 0 events");
}

// The words a front end shows where a question or an answer cannot be had, in the order it
// finds the fault: no ended run, then no such question, then the answer itself.
TEST(RunQuestions, CheckingAtAPositionSaysWhyThereIsNoVerdict) {
  const TCaseRun& walks = Runs().walks;
  // A null trace stands for no ended run, and an empty position for a place that could not be
  // told.
  const auto check = [&walks](const TRunTrace* trace, std::optional<std::size_t> position,
                              std::string_view kind, const TGivenAnswer& answer) {
    return CheckAnswerAt(trace, walks.Width(), walks.Height(), position, kind, answer);
  };
  const TGivenAnswer first{TGivenAnswer::TBy::Choice, 0, "", {}};
  EXPECT_EQ(check(nullptr, 3, "next", first).Error, "no run has ended to ask about");
  // The unknown kind goes unmentioned because the missing run is reported first.
  EXPECT_EQ(check(nullptr, 3, "nope", first).Error, "no run has ended to ask about");
  EXPECT_EQ(check(&walks.trace, 3, "nope", first).Error, "no such question");
  EXPECT_EQ(check(&walks.trace, std::nullopt, "next", first).Error, "no such question");
  // A known kind that does not apply at the position gets the same words as an unknown one; this
  // run has no fault.
  EXPECT_EQ(check(&walks.trace, 3, "fault-where", first).Error, "no such question");
  EXPECT_EQ(check(&walks.trace, walks.trace.Events(), "next", first).Error, "no such question");
  // Here a choice that does not exist is an error without a verdict, unlike in CheckAnswer, where
  // choice 7 was simply wrong.
  EXPECT_EQ(check(&walks.trace, 3, "next", {TGivenAnswer::TBy::Choice, -1, "", {}}).Error,
            "no such choice");

  // Step 1 of the walk from (31, 54): asked by a pixel, a typed pixel or a choice.
  const std::optional<TQuestion> next =
      QuestionAt(walks.trace, walks.Width(), walks.Height(), 3, TQuestionKind::NextPixel);
  ASSERT_TRUE(next);
  const TCheckedAnswer byPixel =
      check(&walks.trace, 3, "next", {TGivenAnswer::TBy::Pixel, 0, "", next->RightPixel});
  ASSERT_TRUE(byPixel.Verdict) << byPixel.Error;
  EXPECT_TRUE(byPixel.Verdict->Right);
  EXPECT_EQ(byPixel.Verdict->Text, "right: " + next->RightText);
  const std::string typed =
      "(" + std::to_string(next->RightPixel.x) + ", " + std::to_string(next->RightPixel.y) + ")";
  const TCheckedAnswer byText =
      check(&walks.trace, 3, "next", {TGivenAnswer::TBy::Text, 0, typed, {}});
  ASSERT_TRUE(byText.Verdict) << byText.Error;
  EXPECT_TRUE(byText.Verdict->Right);
  // Takes choice 1 if 0 is right and 0 otherwise, so the answer is a real choice yet surely wrong.
  // The cast is needed because braces do not allow a computed integer to be narrowed to a
  // floating-point field.
  const TCheckedAnswer wrong = check(
      &walks.trace, 3, "next",
      {TGivenAnswer::TBy::Choice, static_cast<double>(next->RightChoice == 0 ? 1 : 0), "", {}});
  ASSERT_TRUE(wrong.Verdict) << wrong.Error;
  EXPECT_FALSE(wrong.Verdict->Right);
  EXPECT_EQ(wrong.Verdict->Text, "wrong: " + next->RightText);
  // A typed text that is no pixel gets the reader's words.
  const TCheckedAnswer garbled =
      check(&walks.trace, 3, "next", {TGivenAnswer::TBy::Text, 0, "x", {}});
  EXPECT_FALSE(garbled.Verdict);
  EXPECT_EQ(garbled.Error, ReadTypedAnswer(*next, "x").Error);
  // The comparison above would also hold if both errors were empty, so the error has to be shown
  // to have words.
  EXPECT_FALSE(garbled.Error.empty());
}

TEST(RunQuestions, ExerciseQuestionsOfATextReadTheTextFirst) {
  const TCaseRun& walks = Runs().walks;
  EXPECT_EQ(ExerciseQuestionsOfText(nullptr, 500, 500, "count=5").Error,
            "no run has ended to ask about");
  // A faulty text is reported even when there is no run: the text is read before the trace is
  // looked at, so the repeated key wins over the missing run.
  EXPECT_EQ(ExerciseQuestionsOfText(nullptr, 500, 500, "count=5&count=6").Error,
            ReadExerciseText("count=5&count=6").Error);
  const TExerciseQuestions set =
      ExerciseQuestionsOfText(&walks.trace, walks.Width(), walks.Height(), "kinds=next&count=2");
  ASSERT_EQ(set.Error, "");
  const TExerciseReading reading = ReadExerciseText("kinds=next&count=2");
  ASSERT_TRUE(reading.Choices);
  const TExerciseQuestions direct =
      ExerciseQuestions(walks.trace, walks.Width(), walks.Height(), *reading.Choices);
  ASSERT_EQ(set.Questions.size(), 2u);
  ASSERT_EQ(direct.Questions.size(), 2u);
  // Reading the text and asking in one call must lead to the same questions as doing the two steps
  // by hand.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(set.Questions[i].Prompt, direct.Questions[i].Prompt);
}

// The form's fields as an exercise text, each start's form, and a field that smuggles a key.
TEST(RunQuestions, ExerciseTextOfTheFormsFields) {
  // One of text and error is empty in each row, as the fields give either an exercise text or the
  // reason there is none.
  struct TCase {
    TExerciseFields fields;
    std::string text, error;
  };
  // The fields are the kinds, the sort of start, the event, the colour, the curve, the segment and
  // the count; those the start does not use are left empty. In the fourth row the count field
  // carries a second key, and the expected error is the one for a count given twice, so neither 5
  // nor 6 is taken.
  const TCase cases[] = {
      {{{"next", "d"}, "event", "120", "", "", "", "10"},
       "kinds=next,d&from=event:120&count=10",
       ""},
      {{{"tie"}, "curve", "", "red", "3", "", "5"}, "kinds=tie&from=curve:red:3&count=5", ""},
      {{{"case", "round"}, "segment", "", "green", "12", "7", "1"},
       "kinds=case,round&from=segment:green:12:7&count=1",
       ""},
      {{{"next"}, "event", "1", "", "", "", "5&count=6"},
       "",
       ReadExerciseText("kinds=next&from=event:1&count=5&count=6").Error},
      {{{"nope"}, "event", "1", "", "", "", "5"},
       "",
       ReadExerciseText("kinds=nope&from=event:1&count=5").Error},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text + c.error);
    const TExerciseTextOrError made = ExerciseTextOfFields(c.fields);
    EXPECT_EQ(made.Text, c.text);
    EXPECT_EQ(made.Error, c.error);
  }
  // The last two expected errors come from ReadExerciseText itself. Were they empty, the rows
  // would accept fields that made neither a text nor an error.
  EXPECT_FALSE(cases[3].error.empty());
  EXPECT_FALSE(cases[4].error.empty());
}

// The grid of "which pixel does the walk write after (31, 54)?" is centred on (31, 54), drawn
// before the step: that pixel written in the curve's colour, the one the walk writes next still
// white; a segment's start is centred on its end P; white off the raster.
TEST(RunQuestions, QuestionGridsAsTheRasterStoodBeforeTheStep) {
  const TCaseRun& walks = Runs().walks;
  const std::size_t events = walks.trace.Events();
  const std::vector<std::optional<TQuestionGrid>> grids =
      QuestionGrids(walks.trace, walks.Width(), walks.Height(), {3, std::nullopt, events, 2}, 1);
  // One entry for each position asked, in the same order. A missing position and one with no step
  // left give an empty entry instead of being dropped, so the others keep their places.
  ASSERT_EQ(grids.size(), 4u);
  ASSERT_TRUE(grids[0]);
  EXPECT_EQ(grids[0]->Centre, (TScreenPoint{31, 54}));
  EXPECT_FALSE(grids[1]);
  EXPECT_FALSE(grids[2]);
  ASSERT_TRUE(grids[3]);
  TRunReplay replay(walks.trace, walks.Width(), walks.Height());
  // EventAt counts from 1, so the question at position 2 is about EventAt(3), the tie's segment's
  // step 0.
  EXPECT_EQ(grids[3]->Centre, walks.trace.Lines.Segments[replay.EventAt(3).Segment].PPixel);

  const std::string& rgb = grids[0]->Rgb;
  // Radius 1 gives 3 x 3 pixels of 3 bytes each.
  ASSERT_EQ(rgb.size(), 27u);
  const auto at = [&rgb](int dx, int dy) {
    // Rows run from the top and columns from the left, both starting one before the centre: the
    // centre itself is pixel 1 * 3 + 1 = 4, at byte 12.
    const std::size_t i = static_cast<std::size_t>((dy + 1) * 3 + dx + 1) * 3;
    return std::string(rgb, i, 3);
  };
  const std::string white(3, static_cast<char>(255));
  // The pixel written, in the raster's colour with red first (the raster keeps blue first).
  replay.Seek(3);
  // The raster has 3 bytes a pixel, so column 31 begins 93 bytes into row 54.
  const std::uint8_t* written = replay.Raster().ScanLine(54) + 3 * 31;
  // Shows that the pixel has been drawn at all; the comparison of colours below would also hold if
  // both were still white.
  EXPECT_NE(at(0, 0), white);
  EXPECT_EQ(at(0, 0), (std::string{static_cast<char>(written[2]), static_cast<char>(written[1]),
                                   static_cast<char>(written[0])}));
  const std::optional<TQuestion> next =
      QuestionAt(walks.trace, walks.Width(), walks.Height(), 3, TQuestionKind::NextPixel);
  ASSERT_TRUE(next);
  // The walk moves to a neighbouring pixel, so the offset from the centre is at most 1 each way
  // and stays inside the 3 x 3 grid.
  EXPECT_EQ(at(next->RightPixel.x - 31, next->RightPixel.y - 54), white);

  // Off the raster: a grid of radius 40 about (31, 54) reaches column -9.
  const std::vector<std::optional<TQuestionGrid>> wide =
      QuestionGrids(walks.trace, walks.Width(), walks.Height(), {3}, 40);
  ASSERT_TRUE(wide[0]);
  // Radius 40 makes rows of 81 pixels. The centre's row is row 40, and its first pixel is column
  // 31 - 40 = -9, off the raster; 40 pixels further on is the centre, with the same colour as in
  // the small grid.
  EXPECT_EQ(std::string(wide[0]->Rgb, ((40 * 81) + 0) * 3, 3), white);
  EXPECT_EQ(std::string(wide[0]->Rgb, ((40 * 81) + 40) * 3, 3), at(0, 0));

  // A radius out of range gives no entries at all, not an empty entry for each position, so a
  // caller must check the size before indexing. 50 is the largest taken.
  EXPECT_TRUE(QuestionGrids(walks.trace, walks.Width(), walks.Height(), {3}, -1).empty());
  EXPECT_TRUE(QuestionGrids(walks.trace, walks.Width(), walks.Height(), {3}, 51).empty());
  EXPECT_EQ(QuestionGrids(walks.trace, walks.Width(), walks.Height(), {3}, 50).size(), 1u);
}

}  // namespace
}  // namespace kestrune
