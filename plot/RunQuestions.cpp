/*
 * Turns the recorded trace of a plot run into questions with their right answers and explanations,
 * checks a learner's answers against them, and reads and writes the one-line text that describes
 * an exercise. That text is parsed into choices, the choices are resolved to a starting position
 * among the trace's events, and TAsker then tests which kinds of question fit a position and poses
 * them. Applies has to hold before Pose is called, because posing indexes events and writes
 * without checking again. Positions count from 0 and stand before their event, whereas the numbers
 * in exercise texts and messages count from 1. Questions are not stored: an answer is checked by
 * posing the question again from its position and kind.
 */
#include "plot/RunQuestions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "engine/LineTrace.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunWords.h"
#include "plot/WordParts.h"

namespace kestrune {

using words::HasDecisionValue;
using words::Int;
using words::MinorWord;
using words::Pixel;

namespace {

// The two pixels a midpoint walk's step chooses from, after the pixel `from`: where the minor
// coordinate stays, then where it moves. Every midpoint walk runs left to right; the shallow ones
// step a column, the steep ones a row, down or up.
std::array<TScreenPoint, 2> Candidates(TLineCase lineCase, TScreenPoint from) {
  // The order is part of the result: the pixel that keeps the minor coordinate comes first, and
  // NextPixel offers its choices in this order. From (3, 4), ShallowUp gives (4, 4) and (4, 3).
  // The default branch answers for SteepUp, and other cases would land there too, so callers check
  // HasDecisionValue first.
  switch (lineCase) {
    case TLineCase::ShallowDown:
      return {{{from.x + 1, from.y}, {from.x + 1, from.y + 1}}};
    case TLineCase::ShallowUp:
      return {{{from.x + 1, from.y}, {from.x + 1, from.y - 1}}};
    case TLineCase::SteepDown:
      return {{{from.x, from.y + 1}, {from.x + 1, from.y + 1}}};
    default:
      return {{{from.x, from.y - 1}, {from.x + 1, from.y - 1}}};
  }
}

// The pixel a value rounds to with halves to the even one, as the window mapping rounds; none
// where it is not a pixel's coordinate. x - floor(x) is exact in doubles.
std::optional<std::int64_t> RoundedHalfToEven(double value) {
  // The range test has to come before the cast below, since converting a NaN, an infinity or a
  // value too large for the integer type is undefined.
  if (!std::isfinite(value) || std::abs(value) > 2147483647.0) return std::nullopt;
  const double below = std::floor(value);
  const double fraction = value - below;
  const auto whole = static_cast<std::int64_t>(below);
  if (fraction < 0.5) return whole;
  if (fraction > 0.5) return whole + 1;
  // An exact half goes to the even neighbour: 2.5 has floor 2 and gives 2, 3.5 has floor 3 and
  // gives 4. It holds below zero as well: -2.5 has floor -3 and fraction 0.5, and -3 is odd, so it
  // gives -2.
  return whole % 2 == 0 ? whole : whole + 1;
}

// The run's steps a fault can strike in, in their order.
constexpr std::array RunSteps{
    TRunStep::StoringEntries, TRunStep::WindowMapping, TRunStep::Projection,
    TRunStep::RunSteps,       TRunStep::CurvePoints,   TRunStep::Advancing,
    TRunStep::EndProjection,  TRunStep::EndMapping,
};

// The choices of the FaultWhy question, in the order they are offered.
constexpr std::array FaultKinds{FaultKind::DivisionByZero, FaultKind::InvalidOperation,
                                FaultKind::Overflow};

// The order of the choices after DrawnChoice in the LeftOut question, so PColumn is choice 1 and
// QRow is choice 4.
constexpr std::array AcceptanceTests{TAcceptanceTest::PColumn, TAcceptanceTest::PRow,
                                     TAcceptanceTest::QColumn, TAcceptanceTest::QRow};

// "left out: P.x fails 0 <= P.x < 60": a choice of the LeftOut question.
std::string LeftOutChoice(TAcceptanceTest test, int width, int height) {
  // Two flags pick the wording: which end the test looks at, and whether it is a column, held
  // against the width, or a row, held against the height. QRow on a raster 40 high gives "left
  // out: Q.y fails 0 <= Q.y < 40".
  const bool p = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::PRow;
  const bool column = test == TAcceptanceTest::PColumn || test == TAcceptanceTest::QColumn;
  const std::string name = std::string(p ? "P" : "Q") + (column ? ".x" : ".y");
  return "left out: " + name + " fails 0 <= " + name + " < " + Int(column ? width : height);
}

// Stands first among the LeftOut choices. For a drawn segment no test matches, and RightChoice
// keeps the value the question was created with, so this choice must not move down the list.
constexpr std::string_view DrawnChoice = "drawn: both ends pass the four tests";

// The trace's events and the questions each can be asked, with a replay of its own for the step
// words once an event is taken, moved forward as the questions go.
class TAsker {
 public:
  // Keeps a reference to the trace and a pointer into it, so the trace must outlive the asker and
  // its runs must not be moved meanwhile.
  TAsker(const TRunTrace& trace, int width, int height)
      : trace_(trace), width_(width), height_(height) {
    // Copied into a vector so that a replay position can index its event directly: position k is
    // the state before events_[k].
    trace.ForEachEvent([this](const TRunEvent& event) { events_.push_back(event); });
    for (const TRecordedRun& run : trace.Runs)
      if (run.Fault) {
        // The first run with a fault is the one asked about; later ones are not looked at.
        fault_ = &*run.Fault;
        break;
      }
  }

  const std::vector<TRunEvent>& Events() const { return events_; }

  // The position the fault's questions are asked at: before the last event.
  std::size_t FaultPosition() const { return events_.empty() ? 0 : events_.size() - 1; }
  bool HasFault() const { return fault_ != nullptr; }

  // Fault questions concern the end of the run, not an event's write, so they have their own
  // position rule, their own posing and their own pass in ExerciseQuestions.
  static bool OfFault(TQuestionKind kind) {
    return kind == TQuestionKind::FaultWhere || kind == TQuestionKind::FaultWhy;
  }

  // Every lookup that Pose makes without a check is covered here: that the position has an event,
  // that there is a fault, and that a NextPixel write has a usable predecessor. A condition
  // loosened here needs a matching check there.
  bool Applies(TQuestionKind kind, std::size_t position) const {
    if (OfFault(kind)) {
      // Decided before the bounds check on events_, because a run that stopped before its first
      // event has no events and yet can be asked about its fault at position 0.
      if (fault_ == nullptr || position != FaultPosition()) return false;
      // FaultWhy can be asked of any recorded fault, FaultWhere just where FaultWhyLine has words
      // for it.
      return kind == TQuestionKind::FaultWhy || !FaultWhyLine(*fault_).empty();
    }
    // The position after the last event is a valid place for a replay to stand, but no event
    // follows it that could be asked about.
    if (position >= events_.size()) return false;
    const TRunEvent& event = events_[position];
    const TSegmentTrace& segment = trace_.Lines.Segments[event.Segment];
    // Has to return before a write is looked up: a left-out segment writes no pixel, and if it
    // comes before the first write, WritesAfter - 1 would not be a valid index.
    if (event.LeftOut)
      return kind == TQuestionKind::LeftOut ||
             (kind == TQuestionKind::Rounding && RoundingShown(segment));
    // WritesAfter counts the writes up to and including this event, so the event's own write is
    // one below it.
    const TPixelWrite& write = trace_.Lines.Pixels[event.WritesAfter - 1];
    const bool walk = HasDecisionValue(write.Case);
    switch (kind) {
      // Step 0 has no pixel before it. A non-null PreviousWrite is also what allows PoseEvent to
      // dereference it.
      case TQuestionKind::NextPixel:
        return walk && write.Step > 0 && PreviousWrite(write) != nullptr;
      // At step 0 the question asks where d starts, which needs no earlier value. Later steps
      // quote d before the step in the prompt, so it must have been recorded.
      case TQuestionKind::DecisionValue:
        return walk && write.HasDAfter && (write.Step == 0 || write.HasDBefore);
      case TQuestionKind::Tie:
        return walk && write.Step > 0 && write.HasDBefore;
      // Questions about the segment as a whole are tied to its first write; otherwise each pixel
      // of the walk would raise them again.
      case TQuestionKind::Case:
      case TQuestionKind::LeftOut:
        return write.Step == 0;
      // With P and Q on the same pixel the two choices would read alike and neither could be
      // called right.
      case TQuestionKind::StartEnd:
        return write.Step == 0 && !(segment.PPixel == segment.QPixel);
      case TQuestionKind::Rounding:
        return write.Step == 0 && RoundingShown(segment);
      default:
        return false;
    }
  }

  // Expects that Applies(kind, position) returned true. Besides the prompt and the right answer it
  // fills in the explanation, which moves the asker's own replay.
  TQuestion Pose(TQuestionKind kind, std::size_t position) {
    TQuestion question;
    question.Kind = kind;
    question.Position = position;
    if (OfFault(kind))
      PoseFault(question);
    else
      PoseEvent(question);
    // The explanation shows the state after the event, hence position + 1. A fault question is
    // asked before the last event but explained from the end of the record, where the run stopped.
    question.Explanation = StepLines(OfFault(kind) ? events_.size() : position + 1);
    return question;
  }

 private:
  // Whether Q's unrounded column and row, as a learner reads them with every digit, round with
  // halves to even to the pixel the engine gave. The engine rounds its extended value, which the
  // trace keeps as a double: a value just off a half could be stored as the half, and such a
  // question would have no right answer from what it shows.
  bool RoundingShown(const TSegmentTrace& segment) const {
    // The unrounded values are asked for just where the segment is marked InSpace.
    if (!segment.InSpace) return false;
    const TUnroundedPixel q = trace_.UnroundedQ(segment);
    // An empty result equals no coordinate, so a value out of range fails here too. If the
    // engine's extended value lay just above 12.5 and gave 13, while the stored double is exactly
    // 12.5, this rounds to 12, the comparison fails and the question is not asked.
    return RoundedHalfToEven(q.Column) == segment.QPixel.x &&
           RoundedHalfToEven(q.Row) == segment.QPixel.y;
  }

  // The write of the step before, where the write's pixel is one of the two its case chooses
  // from after it.
  const TPixelWrite* PreviousWrite(const TPixelWrite& write) const {
    // The step number serves as an index into the segment's own writes, so the write of step k is
    // expected at place k. Step 0 and steps past the end have no predecessor to return.
    const std::span<const TPixelWrite> writes = trace_.WritesOf(write.Segment);
    const auto step = static_cast<std::size_t>(write.Step);
    if (step == 0 || step >= writes.size()) return nullptr;
    const TPixelWrite& previous = writes[step - 1];
    const auto candidates = Candidates(write.Case, {previous.Column, previous.Row});
    const TScreenPoint written{write.Column, write.Row};
    // NextPixel offers exactly these two pixels. A write that is neither of them would leave the
    // question without a right choice, so it counts as having no predecessor.
    if (!(candidates[0] == written) && !(candidates[1] == written)) return nullptr;
    return &previous;
  }

  std::vector<std::string> StepLines(std::size_t position) {
    // Built at the first explanation, so an asker that just tests Applies does not pay for a
    // replay. Later explanations move the same replay on instead of starting again.
    if (!replay_) replay_.emplace(trace_, width_, height_);
    replay_->Seek(position);
    return ReplayStepLines(*replay_);
  }

  // The given write belongs to this segment, so the list has at least one element and back() is
  // valid.
  std::uint32_t LastStep(const TPixelWrite& write) const {
    return static_cast<std::uint32_t>(trace_.WritesOf(write.Segment).back().Step);
  }

  void PoseEvent(TQuestion& question) {
    const TRunEvent& event = events_[question.Position];
    const TSegmentTrace& segment = trace_.Lines.Segments[event.Segment];
    const std::string ends = "P " + Pixel(segment.PPixel) + " to Q " + Pixel(segment.QPixel);
    // LeftOut and Rounding go to PoseSegment even when the segment is drawn, since they ask about
    // its ends and not about a step. A left-out event must not go past this point, as the code
    // below reads its write.
    if (event.LeftOut || question.Kind == TQuestionKind::LeftOut ||
        question.Kind == TQuestionKind::Rounding) {
      PoseSegment(question, event, segment);
      return;
    }
    const std::size_t index = event.WritesAfter - 1;
    const TPixelWrite& write = trace_.Lines.Pixels[index];
    const std::string step = "step " + Int(write.Step) + " of " + Int(LastStep(write));
    // The reason given for the kinds about a single step and for StartEnd; Case replaces it below
    // with the line of the whole write event.
    question.Why = {WalkStepLine(trace_, index)};
    switch (question.Kind) {
      case TQuestionKind::NextPixel: {
        // Not null here, because Applies accepts NextPixel only when PreviousWrite finds one.
        const TPixelWrite& previous = *PreviousWrite(write);
        const TScreenPoint from{previous.Column, previous.Row};
        const TScreenPoint written{write.Column, write.Row};
        question.Prompt = step + ": which pixel does the walk write after " + Pixel(from) + "?";
        // The form is Pixel although choices are filled in as well, so CheckAnswer takes either a
        // pixel or one of the two choices.
        question.Form = TAnswerForm::Pixel;
        for (const TScreenPoint& candidate : Candidates(write.Case, from)) {
          // Before the push, the size of the list is the index this candidate is about to get: if
          // the second one was written, the size is 1 and RightChoice becomes 1. The other
          // questions with choices use the same trick, so the comparison must stay ahead of the
          // push.
          if (candidate == written) question.RightChoice = question.Choices.size();
          question.Choices.push_back({Pixel(candidate), candidate});
        }
        question.RightPixel = written;
        question.RightText = "the walk writes " + Pixel(written);
        break;
      }
      case TQuestionKind::DecisionValue:
        question.Form = TAnswerForm::Integer;
        question.RightInteger = write.DAfter;
        // The start of the walk is described by the drawn ends, which may be P and Q swapped,
        // because d belongs to the direction the line is walked in.
        if (write.Step == 0) {
          question.Prompt = "the walk from " + Pixel(segment.DrawnP) + " to " +
                            Pixel(segment.DrawnQ) + ": where does d start?";
          question.RightText = "d starts at " + Int(write.DAfter);
        } else {
          question.Prompt =
              step + ": d is " + Int(write.DBefore) + " before it; what is d after it?";
          question.RightText = "d becomes " + Int(write.DAfter);
        }
        break;
      case TQuestionKind::Tie:
        question.Prompt = "is " + step + " of this walk a tie?";
        question.Choices = {
            {"a tie: d = 0, and the walk keeps the " + std::string(MinorWord(write.Case)), {}},
            {"not a tie: d is not 0", {}}};
        // Follows the order of the two choices above: 0 is the tie, 1 is not a tie.
        question.RightChoice = write.Tie ? 0 : 1;
        question.RightText = question.Choices[question.RightChoice].Text;
        break;
      case TQuestionKind::Case:
        question.Prompt =
            "the segment from " + ends + ": which of the rasterizer's ten cases is it?";
        // Walks the enumeration by number, which relies on its values running without gaps from 0
        // to SteepUp. A case added after SteepUp would not be offered, and the word "ten" in the
        // prompt is fixed text.
        for (std::uint8_t k = 0; k <= static_cast<std::uint8_t>(TLineCase::SteepUp); ++k) {
          const auto lineCase = static_cast<TLineCase>(k);
          if (lineCase == segment.Case) question.RightChoice = question.Choices.size();
          question.Choices.push_back({std::string(LineCaseName(lineCase)), {}});
        }
        question.RightText = std::string(LineCaseName(segment.Case));
        // Position counts from 0 while the line numbers events from 1, so position 0 is spoken of
        // as event 1.
        question.Why = {WriteEventLine(trace_, index, question.Position + 1, events_.size())};
        break;
      case TQuestionKind::StartEnd: {
        // Applies has ruled out equal ends, so comparing the drawn start with P alone settles
        // which end it is.
        question.Prompt = "the segment from " + ends + ": which end does the walk start from?";
        question.Choices = {{"P " + Pixel(segment.PPixel), segment.PPixel},
                            {"Q " + Pixel(segment.QPixel), segment.QPixel}};
        // The rasterizer swaps the ends of a line it draws the other way round.
        question.RightChoice = segment.DrawnP == segment.PPixel ? 0 : 1;
        question.RightText = "the walk starts from " + question.Choices[question.RightChoice].Text;
        break;
      }
      // The remaining kinds are posed by PoseSegment or PoseFault and do not reach this switch.
      default:
        break;
    }
  }

  // The questions of a segment as a whole, drawn or left out: the rounding of its end Q and the
  // acceptance tests.
  void PoseSegment(TQuestion& question, const TRunEvent& event, const TSegmentTrace& segment) {
    if (question.Kind == TQuestionKind::Rounding) {
      const TUnroundedPixel q = trace_.UnroundedQ(segment);
      // Every digit: six could show a half where the value is not one.
      question.Prompt = "the window mapping takes Q to column " +
                        ExplanationNumber(q.Column, TNumberStyle::AllDigits) + ", row " +
                        ExplanationNumber(q.Row, TNumberStyle::AllDigits) +
                        ": to which pixel does it round?";
      question.Form = TAnswerForm::Pixel;
      // The engine's own pixel is the answer; RoundingShown has made sure that the numbers in the
      // prompt round to it.
      question.RightPixel = segment.QPixel;
      question.RightText = "Q rounds to " + Pixel(segment.QPixel);
      question.Why = {PlaneParityLine(segment.QPixel)};
      return;
    }
    question.Prompt = SegmentName(trace_, segment) + ": its ends are the pixels P " +
                      Pixel(segment.PPixel) + " and Q " + Pixel(segment.QPixel) + " on a raster " +
                      Int(width_) + " by " + Int(height_) +
                      "; is it drawn, or left out, and by which test?";
    question.Choices.push_back({std::string(DrawnChoice), {}});
    for (const TAcceptanceTest test : AcceptanceTests) {
      // For a segment that fails at QColumn, the drawn choice and the two tests of P are already
      // in the list, so RightChoice becomes 3.
      if (segment.LeftOutBecause == test) question.RightChoice = question.Choices.size();
      question.Choices.push_back({LeftOutChoice(test, width_, height_), {}});
    }
    question.RightText = question.Choices[question.RightChoice].Text;
    // A left-out segment is explained by the test it failed, a drawn one by its first write, which
    // is the event at this position.
    if (event.LeftOut)
      question.Why = {LeftOutLine(segment, width_, height_)};
    else
      question.Why = {
          WriteEventLine(trace_, event.WritesAfter - 1, question.Position + 1, events_.size())};
  }

  // Needs a fault, which Applies has checked. The reason starts with the line that says where the
  // run stopped, followed by the explanation of the fault when there is one.
  void PoseFault(TQuestion& question) {
    const TRunFault& fault = *fault_;
    question.Why = {StopLine(trace_, fault)};
    if (std::string why = FaultWhyLine(fault); !why.empty()) question.Why.push_back(std::move(why));
    if (question.Kind == TQuestionKind::FaultWhere) {
      question.Prompt = "the run stops at an arithmetic fault: in which of its steps?";
      for (std::size_t k = 0; k < RunSteps.size(); ++k) {
        if (RunSteps[k] == fault.Why.Site->Step) question.RightChoice = question.Choices.size();
        question.Choices.push_back({std::string(StepWords(RunSteps[k])), {}});
      }
    } else {
      const std::string step(StepWords(fault.Why.Site->Step));
      // A step without words of its own would leave a gap in the sentence, so the prompt then
      // leaves the step out.
      question.Prompt = step.empty() ? "the run stops at an arithmetic fault: which one?"
                                     : "the run stops in " + step + ": which fault stops it?";
      for (const FaultKind kind : FaultKinds) {
        if (kind == fault.Kind) question.RightChoice = question.Choices.size();
        question.Choices.push_back({FaultText(kind), {}});
      }
    }
    question.RightText = question.Choices[question.RightChoice].Text;
  }

  // A reference, not a copy; fault_ points into the same trace.
  const TRunTrace& trace_;
  int width_, height_;
  std::vector<TRunEvent> events_;
  const TRunFault* fault_ = nullptr;
  // Empty until StepLines first needs it.
  std::optional<TRunReplay> replay_;
};

// Strips spaces but no tabs or other blanks. Text of nothing but spaces gives an empty view, and
// past that check the second search is sure to find a character.
std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
}

// A whole number with an optional minus sign and nothing else.
template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  Integer value{};
  // from_chars stops at the first character that does not fit and reports overflow through the
  // error code, so both have to be checked: "12a" parses as 12 but ends before the end of the text
  // and is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A count from 1, digits only, below a billion.
std::optional<std::uint32_t> Counting(std::string_view text) {
  // Refusing a leading zero rules out 0 and gives each number a single spelling. Nine digits reach
  // 999999999 at most, which fits 32 bits, so the conversion cannot overflow.
  if (text.empty() || text.size() > 9 || text.front() == '0' ||
      text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return WholeNumber<std::uint32_t>(text);
}

// Gives one part more than there are separators, empty parts included, so "a,,b" gives three and
// an empty text gives one empty part. Callers rely on this when they read parts[0] unchecked. The
// parts are views into the text and live no longer than it does.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find(separator, at);
    // Without another separator the length is computed from npos and comes out huge; substr cuts
    // it to the rest of the text.
    parts.push_back(text.substr(at, next - at));
    if (next == std::string_view::npos) return parts;
    at = next + 1;
  }
}

std::optional<TFamily> FamilyOfWord(std::string_view word) {
  for (const TFamily family : {TFamily::ConstantFi, TFamily::ConstantPsi})
    if (word == FamilyWord(family)) return family;
  return std::nullopt;
}

// Reads the three forms that StartText writes, such as "event:5", "curve:red:2" and
// "segment:green:2:7". The number of parts must match exactly. The numbers stay counted from 1 as
// typed; StartPosition checks them against the run and converts them.
std::optional<TExerciseStart> ReadStart(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, ':');
  TExerciseStart start;
  if (parts[0] == "event" && parts.size() == 2) {
    const std::optional<std::uint32_t> event = Counting(parts[1]);
    if (!event) return std::nullopt;
    start.Event = *event;
    return start;
  }
  const bool curve = parts[0] == "curve" && parts.size() == 3;
  if (!curve && !(parts[0] == "segment" && parts.size() == 4)) return std::nullopt;
  const std::optional<TFamily> family = FamilyOfWord(parts[1]);
  const std::optional<std::uint32_t> index = Counting(parts[2]);
  if (!family || !index) return std::nullopt;
  start.From = curve ? TExerciseFrom::Curve : TExerciseFrom::Segment;
  start.Family = *family;
  start.Curve = *index;
  if (curve) return start;
  const std::optional<std::uint32_t> segment = Counting(parts[3]);
  if (!segment) return std::nullopt;
  start.Segment = *segment;
  return start;
}

// The counterpart of ReadStart: a form changed in one has to change in the other. An event start
// leaves the switch and is written by the last line.
std::string StartText(const TExerciseStart& start) {
  switch (start.From) {
    case TExerciseFrom::Event:
      break;
    case TExerciseFrom::Curve:
      return "curve:" + std::string(FamilyWord(start.Family)) + ":" + Int(start.Curve);
    case TExerciseFrom::Segment:
      return "segment:" + std::string(FamilyWord(start.Family)) + ":" + Int(start.Curve) + ":" +
             Int(start.Segment);
  }
  return "event:" + Int(start.Event);
}

std::string KindList() {
  std::string list;
  for (const TQuestionKind kind : AllQuestionKinds)
    list += (list.empty() ? "" : ", ") + std::string(QuestionKindKey(kind));
  return list;
}

// The replay position the set starts at, or why there is none.
struct TStartPosition {
  // Means something only while Error is empty; a failure leaves it at 0, which is also a valid
  // position.
  std::size_t Position = 0;
  std::string Error;
};

// Turns a start written in counts from 1 into a position from 0. Each way it can fail has its own
// message, which tells what the run does have.
TStartPosition StartPosition(const TRunTrace& trace, const std::vector<TRunEvent>& events,
                             const TExerciseStart& start) {
  if (start.From == TExerciseFrom::Event) {
    // A run that stopped before its first event still has its fault to ask about, at 0.
    if (start.Event < 1) return {0, "the exercise starts at event 0: events are counted from 1"};
    // With 12 events, event 12 is accepted and gives position 11, and event 13 is refused. The
    // maximum with 1 lets event 1 through for a run without events.
    if (start.Event > std::max<std::size_t>(events.size(), 1))
      return {0, "the exercise starts at event " + Int(start.Event) +
                     ", past the end: the run has " + Int(events.size()) + " events"};
    return {start.Event - 1, {}};
  }
  const std::string family(FamilyWord(start.Family));
  std::optional<std::uint32_t> curve;
  std::size_t curves = 0;
  // The trace holds the curves of both families in one list, so the curve's number within its
  // family has to be translated into its place in that list. The loop runs on after a match
  // because the message below needs the family's total.
  for (std::uint32_t k = 0; k < trace.Curves.size(); ++k) {
    if (trace.Curves[k].Family != start.Family) continue;
    ++curves;
    if (!curve && trace.Curves[k].Index + 1 == start.Curve) curve = k;
  }
  const std::string named = family + " curve " + Int(start.Curve);
  if (!curve)
    return {0, "the run has no " + named + ": it has " + Int(curves) + " " + family + " curves"};
  if (start.From == TExerciseFrom::Segment && start.Segment > trace.SegmentsOf(*curve))
    return {0, named + " has no segment " + Int(start.Segment) + ": it has " +
                   Int(trace.SegmentsOf(*curve))};
  // Events are searched in replay order, so the set starts at the earliest event of the curve or
  // segment, be it a pixel write or a left-out segment.
  for (std::size_t k = 0; k < events.size(); ++k) {
    const TSegmentTrace& segment = trace.Lines.Segments[events[k].Segment];
    if (segment.Curve == *curve &&
        (start.From == TExerciseFrom::Curve || segment.Index + 1 == start.Segment))
      return {k, {}};
  }
  // The curve or segment exists, but no recorded event belongs to it.
  return {0,
          (start.From == TExerciseFrom::Curve ? named
                                              : "segment " + Int(start.Segment) + " of " + named) +
              " has no event in the record"};
}

}  // namespace

// These keys are written into exercise texts and passed to CheckAnswerAt, so changing one makes
// texts already written unreadable. They must stay distinct and keep to the characters
// ReadExerciseText allows, without a comma, '&' or '='.
std::string_view QuestionKindKey(TQuestionKind kind) {
  switch (kind) {
    case TQuestionKind::NextPixel:
      return "next";
    case TQuestionKind::DecisionValue:
      return "d";
    case TQuestionKind::Tie:
      return "tie";
    case TQuestionKind::Case:
      return "case";
    case TQuestionKind::StartEnd:
      return "start";
    case TQuestionKind::Rounding:
      return "round";
    case TQuestionKind::LeftOut:
      return "leftout";
    case TQuestionKind::FaultWhere:
      return "fault-where";
    case TQuestionKind::FaultWhy:
      return "fault-why";
  }
  return "";
}

// Searches AllQuestionKinds, so a kind missing from that list cannot be named in a text even if it
// has a key.
std::optional<TQuestionKind> QuestionKindOfKey(std::string_view key) {
  for (const TQuestionKind kind : AllQuestionKinds)
    if (QuestionKindKey(kind) == key) return kind;
  return std::nullopt;
}

std::string_view QuestionKindLabel(TQuestionKind kind) {
  switch (kind) {
    case TQuestionKind::NextPixel:
      return "which pixel the walk writes next";
    case TQuestionKind::DecisionValue:
      return "d after the step";
    case TQuestionKind::Tie:
      return "whether the step is a tie";
    case TQuestionKind::Case:
      return "which of the ten cases a segment is";
    case TQuestionKind::StartEnd:
      return "which end the walk starts from";
    case TQuestionKind::Rounding:
      return "to which pixel an end rounds";
    case TQuestionKind::LeftOut:
      return "whether a segment is left out, and by which test";
    case TQuestionKind::FaultWhere:
      return "in which step the run faults";
    case TQuestionKind::FaultWhy:
      return "which fault it is";
  }
  return "";
}

// Goes by the form of the answer, not of the question. An answer in a form the question does not
// take is judged wrong rather than reported as an error, and the verdict names the right answer in
// both cases.
TAnswerVerdict CheckAnswer(const TQuestion& question, const TLearnerAnswer& answer) {
  bool right = false;
  switch (answer.Form) {
    case TAnswerForm::Choice:
      // Questions answered by a pixel may carry choices too, so a choice counts wherever there are
      // any. The bound keeps an index outside the list from being right even if it equals
      // RightChoice.
      right = (question.Form == TAnswerForm::Choice || !question.Choices.empty()) &&
              answer.Choice == question.RightChoice && answer.Choice < question.Choices.size();
      break;
    case TAnswerForm::Integer:
      right = question.Form == TAnswerForm::Integer && answer.Integer == question.RightInteger;
      break;
    case TAnswerForm::Pixel:
      right = question.Form == TAnswerForm::Pixel && answer.Pixel == question.RightPixel;
      break;
  }
  return {right, (right ? "right: " : "wrong: ") + question.RightText};
}

// Reads the text in the form the question asks for and gives either an answer or a message,
// without judging whether the answer is right.
TTypedAnswer ReadTypedAnswer(const TQuestion& question, std::string_view text) {
  const std::string_view answer = Trimmed(text);
  // The message quotes the text as typed, before trimming, and cuts it after 40 characters.
  const std::string quoted =
      "'" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "...'" : "'");
  TLearnerAnswer read;
  read.Form = question.Form;
  switch (question.Form) {
    case TAnswerForm::Choice:
      return {std::nullopt, "this question is answered by one of its choices"};
    case TAnswerForm::Integer:
      if (const std::optional<std::int64_t> value = WholeNumber<std::int64_t>(answer)) {
        read.Integer = *value;
        return {read, {}};
      }
      return {std::nullopt, quoted + " is not a whole number"};
    case TAnswerForm::Pixel:
      break;
  }
  std::string_view inner = answer;
  // The parentheses are optional but go as a pair: "(3, 4)" and "3,4" both give column 3, row 4,
  // while "(3,4" keeps its parenthesis and fails as a number. The length test also protects
  // front() and back() from an empty text.
  if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
    inner = inner.substr(1, inner.size() - 2);
  const std::vector<std::string_view> parts = Split(inner, ',');
  if (parts.size() == 2) {
    const auto column = WholeNumber<std::int32_t>(Trimmed(parts[0]));
    const auto row = WholeNumber<std::int32_t>(Trimmed(parts[1]));
    // A part that is empty, not a number or beyond 32 bits ends at the same message as a missing
    // comma.
    if (column && row) {
      read.Pixel = {*column, *row};
      return {read, {}};
    }
  }
  return {std::nullopt, quoted + " is not a pixel: write its column and row, e.g. (3, 4)"};
}

std::optional<TQuestion> QuestionAt(const TRunTrace& trace, int width, int height,
                                    std::size_t position, TQuestionKind kind) {
  // Building the asker goes through all events of the trace, so for several kinds at one position
  // QuestionsAt is cheaper, as it shares one asker and its replay.
  TAsker asker(trace, width, height);
  if (!asker.Applies(kind, position)) return std::nullopt;
  return asker.Pose(kind, position);
}

std::vector<TQuestion> QuestionsAt(const TRunTrace& trace, int width, int height,
                                   std::size_t position) {
  TAsker asker(trace, width, height);
  std::vector<TQuestion> questions;
  for (const TQuestionKind kind : AllQuestionKinds)
    if (asker.Applies(kind, position)) questions.push_back(asker.Pose(kind, position));
  return questions;
}

std::vector<TQuestion> QuestionsAt(const TRunReplay& replay) {
  // Only the position is taken from the given replay. The explanations run on the asker's own, so
  // the one passed in does not move.
  return QuestionsAt(replay.Trace(), replay.Raster().Width(), replay.Raster().Height(),
                     replay.Position());
}

std::array<std::string, 10> TExerciseSet::InitialEntryTexts() {
  std::array<std::string, 10> texts;
  // Entry k belongs to row k of RunEntryTable, whose order is that of the control panel's reading.
  // The size 10 in the return type has to grow with the table, as the loop is bounded by the
  // table.
  for (std::size_t k = 0; k < RunEntryTable.size(); ++k) texts[k] = RunEntryTable[k].InitialText;
  return texts;
}

// Writes the keys in one fixed order, e.g. "kinds=next,d&from=event:1&count=5". A choice without
// kinds gives "kinds=", which ReadExerciseText refuses.
std::string ExerciseText(const TExerciseChoices& choices) {
  std::string text = "kinds=";
  for (std::size_t k = 0; k < choices.Kinds.size(); ++k) {
    if (k > 0) text += ',';
    text += QuestionKindKey(choices.Kinds[k]);
  }
  text += "&from=";
  text += StartText(choices.Start);
  text += "&count=";
  text += Int(choices.Count);
  return text;
}

// Accepts the keys in any order, and a key that is left out keeps the default of TExerciseChoices.
// The first problem found ends the reading with its message, and no partial choices are returned.
TExerciseReading ReadExerciseText(std::string_view text) {
  const auto fail = [](std::string why) { return TExerciseReading{std::nullopt, std::move(why)}; };
  // Checked first, so that the work below and the length of a quoted message stay bounded.
  if (text.size() > LongestExerciseText)
    return fail("the exercise text is " + Int(text.size()) + " characters long: at most " +
                Int(LongestExerciseText) + " are read");
  // Only what ExerciseText writes, so that a message can quote the text as it stands.
  constexpr std::string_view Allowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:,=&";
  if (const std::size_t bad = text.find_first_not_of(Allowed); bad != std::string_view::npos)
    return fail("character " + Int(bad + 1) +
                " of the exercise text is not a letter, a digit or one of - . _ ~ : , = &");
  if (text.empty()) return fail("the exercise text is empty");
  TExerciseChoices choices;
  std::array<bool, ExerciseKeys.size()> seen{};
  for (const std::string_view item : Split(text, '&')) {
    // The item is split at its first '='; a further one stays in the value and makes it fail
    // there.
    const std::size_t equals = item.find('=');
    if (item.empty()) return fail("the exercise text has an empty item between two '&'");
    if (equals == std::string_view::npos) return fail("'" + std::string(item) + "' has no '='");
    const std::string key(item.substr(0, equals));
    const std::string_view value = item.substr(equals + 1);
    const auto known = std::find(ExerciseKeys.begin(), ExerciseKeys.end(), key);
    if (known == ExerciseKeys.end())
      return fail("unknown key '" + key + "': an exercise has kinds, from and count");
    // The key's place in ExerciseKeys doubles as its index into seen, which is how a repeated key
    // is noticed.
    const auto which = static_cast<std::size_t>(known - ExerciseKeys.begin());
    if (seen[which]) return fail("the key '" + key + "' is given twice");
    seen[which] = true;
    const std::string quoted = "'" + std::string(value) + "'";
    if (key == "kinds") {
      // The default kinds must go first, or the ones named here would be added to them and could
      // be reported as given twice.
      choices.Kinds.clear();
      for (const std::string_view name : Split(value, ',')) {
        const std::optional<TQuestionKind> kind = QuestionKindOfKey(name);
        if (!kind)
          return fail("kinds: no kind '" + std::string(name) + "'; the kinds are " + KindList());
        if (std::find(choices.Kinds.begin(), choices.Kinds.end(), *kind) != choices.Kinds.end())
          return fail("kinds: '" + std::string(name) + "' is given twice");
        choices.Kinds.push_back(*kind);
      }
    } else if (key == "from") {
      const std::optional<TExerciseStart> start = ReadStart(value);
      if (!start)
        return fail("from: " + quoted +
                    " is not event:N, curve:red:N, curve:green:N or segment:red:N:S (green too), "
                    "each number a whole number from 1");
      choices.Start = *start;
    } else {
      // Reached by any known key other than kinds and from, so a key added to ExerciseKeys needs a
      // branch of its own before this one.
      const std::optional<std::uint32_t> count = Counting(value);
      if (!count || *count > LargestExerciseCount)
        return fail("count: " + quoted + " is not a whole number from 1 to " +
                    Int(LargestExerciseCount));
      choices.Count = *count;
    }
  }
  return {std::move(choices), {}};
}

// Goes forward from the start and asks at most one question per event, then at most one about the
// fault, until the count is reached. Fewer questions than asked for, or none, is not an error; an
// unusable start is.
TExerciseQuestions ExerciseQuestions(const TRunTrace& trace, int width, int height,
                                     const TExerciseChoices& choices) {
  TAsker asker(trace, width, height);
  const TStartPosition start = StartPosition(trace, asker.Events(), choices.Start);
  if (!start.Error.empty()) return {{}, start.Error};
  TExerciseQuestions set;
  const std::vector<TQuestionKind>& kinds = choices.Kinds;
  // As many as a text can ask for, whatever a caller put together.
  const std::size_t count = std::min(choices.Count, LargestExerciseCount);
  if (kinds.empty()) return set;
  // The kind that is offered first at the next position. With the kinds case, next, tie and turn
  // 0, a step where case does not apply but next does asks next and sets turn to (0 + 1 + 1) % 3 =
  // 2, so tie comes first at the following step.
  std::size_t turn = 0;
  // Offers the place the kinds in turn, from `turn`: true where one applied.
  const auto ask = [&](std::size_t position, bool ofFault) {
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const TQuestionKind kind = kinds[(turn + k) % kinds.size()];
      // The fault shares its position with the last event, so the two groups are kept apart: the
      // loop below skips fault kinds, and the call after it takes nothing else. That puts the
      // fault question last.
      if (TAsker::OfFault(kind) != ofFault || !asker.Applies(kind, position)) continue;
      set.Questions.push_back(asker.Pose(kind, position));
      turn = (turn + k + 1) % kinds.size();
      return;
    }
  };
  for (std::size_t position = start.Position;
       position < asker.Events().size() && set.Questions.size() < count; ++position)
    ask(position, false);
  // In a run without events the loop above does nothing, and this is the one question that can be
  // asked.
  if (asker.HasFault() && set.Questions.size() < count && asker.FaultPosition() >= start.Position)
    ask(asker.FaultPosition(), true);
  return set;
}

// The caller names the question by position and kind, and it is posed again here to get the right
// answer. A request that cannot be judged gives an error line; a wrong answer gives a verdict.
TCheckedAnswer CheckAnswerAt(const TRunTrace* trace, int width, int height,
                             std::optional<std::size_t> position, std::string_view kindKey,
                             const TGivenAnswer& answer) {
  const auto error = [](std::string_view words) {
    return TCheckedAnswer{std::nullopt, std::string(words)};
  };
  if (trace == nullptr) return error(NoEndedRunToAskLine);
  const std::optional<TQuestionKind> kind = QuestionKindOfKey(kindKey);
  if (!kind || !position) return error(NoSuchQuestionLine);
  std::optional<TQuestion> question;
  // Posing copies the event list and builds a replay, so running out of memory is turned into a
  // message here instead of reaching the caller as an exception.
  try {
    question = QuestionAt(*trace, width, height, *position, *kind);
  } catch (const std::bad_alloc&) {
    return error(QuestionsOutOfMemoryLine);
  }
  if (!question) return error(NoSuchQuestionLine);
  TLearnerAnswer learner;
  switch (answer.By) {
    case TGivenAnswer::TBy::Choice:
      // A negative choice has to be stopped before the cast to an unsigned index. One just past
      // the last choice goes through and is judged wrong by CheckAnswer.
      if (!(answer.Choice >= 0)) return error(NoSuchChoiceLine);
      learner.Form = TAnswerForm::Choice;
      learner.Choice = static_cast<std::size_t>(answer.Choice);
      break;
    case TGivenAnswer::TBy::Text: {
      const TTypedAnswer typed = ReadTypedAnswer(*question, answer.Text);
      // Text that cannot be read is answered with the reader's message, so a typing slip does not
      // count as a wrong answer.
      if (!typed.Answer) return error(typed.Error);
      learner = *typed.Answer;
      break;
    }
    case TGivenAnswer::TBy::Pixel:
      learner.Form = TAnswerForm::Pixel;
      learner.Pixel = answer.Pixel;
      break;
  }
  return {CheckAnswer(*question, learner), {}};
}

TExerciseQuestions ExerciseQuestionsOfText(const TRunTrace* trace, int width, int height,
                                           std::string_view text) {
  // The text is read before the run is looked at, so a mistake in it is reported even when there
  // is no run to ask about.
  const TExerciseReading reading = ReadExerciseText(text);
  if (!reading.Choices) return {{}, reading.Error};
  if (trace == nullptr) return {{}, std::string(NoEndedRunToAskLine)};
  try {
    return ExerciseQuestions(*trace, width, height, *reading.Choices);
  } catch (const std::bad_alloc&) {
    return {{}, std::string(QuestionsOutOfMemoryLine)};
  }
}

// Joins the fields unchecked and leaves the checking to ReadExerciseText, so form fields and typed
// texts obey the same rules and give the same messages. Writing the result out again from the
// choices gives the standard spelling.
TExerciseTextOrError ExerciseTextOfFields(const TExerciseFields& fields) {
  std::string text = "kinds=";
  for (std::size_t i = 0; i < fields.Kinds.size(); ++i)
    text += (i > 0 ? "," : "") + fields.Kinds[i];
  text += "&from=" + fields.From + ":";
  // Fields that the chosen start does not use are ignored. From "segment", family "red", curve "2"
  // and segment "7" give "segment:red:2:7". An unknown start takes the second branch and is
  // refused when the text is read.
  if (fields.From == "event")
    text += fields.Event;
  else
    text += fields.Family + ":" + fields.Curve;
  if (fields.From == "segment") text += ":" + fields.Segment;
  text += "&count=" + fields.Count;
  const TExerciseReading reading = ReadExerciseText(text);
  if (!reading.Choices) return {{}, reading.Error};
  return {ExerciseText(*reading.Choices), {}};
}

// Picks the pixel the learner's view is centred on: the one written before the step in question,
// or P when the event opens a segment or leaves it out. The replay is just read, not moved.
std::optional<TScreenPoint> QuestionGridCentre(const TRunReplay& replay, std::size_t position) {
  if (position >= replay.Steps()) return std::nullopt;
  const TRunTrace& trace = replay.Trace();
  // EventAt counts from 1, so position + 1 is the event that follows the position.
  const TRunEvent event = replay.EventAt(position + 1);
  const TSegmentTrace& segment = trace.Lines.Segments[event.Segment];
  // Two writes are needed before the index WritesAfter - 2 is valid.
  if (!event.LeftOut && event.WritesAfter >= 2) {
    const TPixelWrite& write = trace.Lines.Pixels[event.WritesAfter - 1];
    const TPixelWrite& previous = trace.Lines.Pixels[event.WritesAfter - 2];
    // The write before may belong to another segment, whose last pixel says nothing about this
    // walk.
    if (write.Step > 0 && previous.Segment == write.Segment)
      return TScreenPoint{previous.Column, previous.Row};
  }
  return segment.PPixel;
}

// Gives one entry per position in the same order, empty where there is no position or no event
// after it, so the caller can match them by index. A radius out of range gives an empty list
// instead.
std::vector<std::optional<TQuestionGrid>> QuestionGrids(
    const TRunTrace& trace, int width, int height,
    const std::vector<std::optional<std::size_t>>& positions, int radius) {
  std::vector<std::optional<TQuestionGrid>> grids;
  if (radius < 0 || radius > LargestQuestionGridRadius) return grids;
  // A replay of its own, so that one a front end shows stays where it is.
  const auto replay = std::make_unique<TRunReplay>(trace, width, height);
  const int side = 2 * radius + 1;
  for (const std::optional<std::size_t> position : positions) {
    const std::optional<TScreenPoint> centre =
        position ? QuestionGridCentre(*replay, *position) : std::nullopt;
    if (!centre) {
      grids.emplace_back();
      continue;
    }
    // Stops before the event that is asked about, so the grid does not give away the pixel the
    // event writes.
    replay->Seek(*position);
    // Three bytes per pixel, all starting as white: radius 2 gives a side of 5 and 75 bytes. Cells
    // beyond the raster's edge are skipped below and stay white.
    TQuestionGrid grid{
        *centre, std::string(static_cast<std::size_t>(side) * side * 3, static_cast<char>(255))};
    for (int dy = 0; dy < side; ++dy) {
      const int y = centre->y - radius + dy;
      for (int dx = 0; dx < side; ++dx) {
        const int x = centre->x - radius + dx;
        // The centre may lie near the edge or, for a left-out segment, outside the raster, so each
        // cell is tested before ScanLine is read.
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        // The raster holds blue, green, red.
        const std::uint8_t* from = replay->Raster().ScanLine(y) + 3 * x;
        // Rows follow one another without padding: with side 5, the cell dy = 1, dx = 2 starts at
        // byte (1 * 5 + 2) * 3 = 21.
        char* to = grid.Rgb.data() + (static_cast<std::size_t>(dy) * side + dx) * 3;
        to[0] = static_cast<char>(from[2]);
        to[1] = static_cast<char>(from[1]);
        to[2] = static_cast<char>(from[0]);
      }
    }
    grids.push_back(std::move(grid));
  }
  return grids;
}

}  // namespace kestrune
