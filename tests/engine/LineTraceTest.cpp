// The traced line: cases, steps, decision values and ties, worked by hand from the walks.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "engine/DrawState.h"
#include "engine/LineTrace.h"
#include "tests/engine/TestRaster.h"

// While set, every allocation of this program fails, as when memory runs out.
std::atomic<bool> allocationsFail = false;

void* operator new(std::size_t size) {
  if (allocationsFail.load()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace kestrune {
namespace {

using testing::TWhiteCanvas;

// Stands for an absent decision value, both in the step tables and where a write's flag is unset,
// so the two can be compared directly.
constexpr std::optional<int> none = std::nullopt;

// One pixel the walk should write. dBefore is the decision value this step was chosen by and
// dAfter the value left for the next, so in a walk that uses d, dBefore repeats the dAfter of the
// step above. The starting pixel needs no decision and has no dBefore; vertical, horizontal,
// diagonal and point lines have neither value. tie marks a step whose dBefore is exactly 0, not
// one that merely leaves 0 behind.
struct TStep {
  int column, row;
  std::optional<int> dBefore, dAfter;
  bool tie;
};

// p and q are the ends as passed to DrawLine, while lineCase and steps describe the walk after any
// swap of the ends. The name becomes part of the test's name, so it must be unique in the table
// and hold only letters, digits and underscores.
struct TTracedLineCase {
  const char* name;
  TScreenPoint p, q;
  TLineCase lineCase;
  std::vector<TStep> steps;
};

class TracedLines : public ::testing::TestWithParam<TTracedLineCase> {};

// Draws one table row into a fresh trace, checks the segment record, then compares the pixel
// writes with the steps in order, since the order of the walk matters as much as the pixels it
// covers.
TEST_P(TracedLines, RecordTheWalkStepByStep) {
  const TTracedLineCase& c = GetParam();
  TWhiteCanvas canvas(20, 20);
  TLineTrace trace;
  canvas.state.DrawLine(c.p, c.q, 200, 0, 0, trace);

  // Fatal on failure, because element 0 is read next.
  ASSERT_EQ(trace.Segments.size(), 1u);
  const TSegmentTrace& segment = trace.Segments[0];
  EXPECT_FALSE(segment.LeftOutBecause);
  EXPECT_EQ(segment.Case, c.lineCase);
  // PPixel and QPixel keep the caller's order even when the walk starts from the other end:
  // EndsSwapped expects PPixel (5,0) though its first pixel is (0,2).
  EXPECT_EQ(segment.PPixel, c.p);
  EXPECT_EQ(segment.QPixel, c.q);
  // The loop indexes Pixels by the length of steps, so a length mismatch has to end the test here.
  ASSERT_EQ(trace.Pixels.size(), c.steps.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    const TPixelWrite& write = trace.Pixels[i];
    const TStep& expected = c.steps[i];
    // Steps count from 0 at the starting pixel. With a single line in the trace, the step number
    // equals the index in Pixels.
    EXPECT_EQ(write.Step, static_cast<int>(i));
    EXPECT_EQ(write.Case, c.lineCase);
    // Segment is an index into trace.Segments, and this trace holds one segment.
    EXPECT_EQ(write.Segment, 0u);
    EXPECT_EQ(TScreenPoint(write.Column, write.Row), TScreenPoint(expected.column, expected.row));
    // DBefore is read only when its flag is set. Folding flag and value into one optional makes a
    // wrong flag fail as surely as a wrong number.
    EXPECT_EQ(write.HasDBefore ? std::optional<int>(write.DBefore) : none, expected.dBefore);
    EXPECT_EQ(write.HasDAfter ? std::optional<int>(write.DAfter) : none, expected.dAfter);
    EXPECT_EQ(write.Tie, expected.tie);
  }

  // The traced line draws exactly what the plain one draws.
  TWhiteCanvas plain(20, 20);
  // The canvas has the same size as the traced one, so equal bytes mean equal pixels, including
  // those left white.
  plain.state.DrawLine(c.p, c.q, 200, 0, 0);
  EXPECT_EQ(canvas.image.Bytes(), plain.image.Bytes());
}

// To check a row by hand, choose the move from dBefore, then add the matching increment to get
// dAfter. In ShallowDown, step 1 has d = -1, so y stays and d becomes -1 + 4 = 3; step 2 has d = 3
// > 0, so y moves and d becomes 3 - 6 = -3. SteepUp runs with the signs reversed: x moves when d <
// 0. In both forms d = 0 keeps the minor coordinate. Sloping and horizontal lines are walked from
// left to right, but vertical ones keep their direction, so Up starts at row 3.
INSTANTIATE_TEST_SUITE_P(
    DrawLine, TracedLines,
    ::testing::Values(
        // d starts at 2*2 - 5 = -1; each step adds 2*2 = 4 or, moving y, 2*(2 - 5) = -6.
        TTracedLineCase{"ShallowDown",
                        {0, 0},
                        {5, 2},
                        TLineCase::ShallowDown,
                        {{0, 0, none, -1, false},
                         {1, 0, -1, 3, false},
                         {2, 1, 3, -3, false},
                         {3, 1, -3, 1, false},
                         {4, 2, 1, -5, false},
                         {5, 2, -5, -1, false}}},
        // d starts at 2*2 - 4 = 0: a tie at steps 1 and 3 keeps y.
        TTracedLineCase{"ShallowDownTies",
                        {0, 0},
                        {4, 2},
                        TLineCase::ShallowDown,
                        {{0, 0, none, 0, false},
                         {1, 0, 0, 4, true},
                         {2, 1, 4, 0, false},
                         {3, 1, 0, 4, true},
                         {4, 2, 4, 0, false}}},
        // d starts at 2*2 - 5 = -1; +4, or moving x, 2*(2 - 5) = -6.
        TTracedLineCase{"SteepDown",
                        {0, 0},
                        {2, 5},
                        TLineCase::SteepDown,
                        {{0, 0, none, -1, false},
                         {0, 1, -1, 3, false},
                         {1, 2, 3, -3, false},
                         {1, 3, -3, 1, false},
                         {2, 4, 1, -5, false},
                         {2, 5, -5, -1, false}}},
        TTracedLineCase{"SteepDownTies",
                        {0, 0},
                        {2, 4},
                        TLineCase::SteepDown,
                        {{0, 0, none, 0, false},
                         {0, 1, 0, 4, true},
                         {1, 2, 4, 0, false},
                         {1, 3, 0, 4, true},
                         {2, 4, 4, 0, false}}},
        // M = 5, d starts at 5 - 2*2 = 1; -4, or moving x when d < 0, 2*(5 - 2) = +6.
        TTracedLineCase{"SteepUp",
                        {0, 5},
                        {2, 0},
                        TLineCase::SteepUp,
                        {{0, 5, none, 1, false},
                         {0, 4, 1, -3, false},
                         {1, 3, -3, 3, false},
                         {1, 2, 3, -1, false},
                         {2, 1, -1, 5, false},
                         {2, 0, 5, 1, false}}},
        // M = 4, d starts at 0: the mirror of SteepDownTies, ties at the same steps.
        TTracedLineCase{"SteepUpTies",
                        {0, 4},
                        {2, 0},
                        TLineCase::SteepUp,
                        {{0, 4, none, 0, false},
                         {0, 3, 0, -4, true},
                         {1, 2, -4, 0, false},
                         {1, 1, 0, -4, true},
                         {2, 0, -4, 0, false}}},
        // m = 2, d starts at 2*2 - 5 = -1.
        TTracedLineCase{"ShallowUp",
                        {0, 5},
                        {5, 3},
                        TLineCase::ShallowUp,
                        {{0, 5, none, -1, false},
                         {1, 5, -1, 3, false},
                         {2, 4, 3, -3, false},
                         {3, 4, -3, 1, false},
                         {4, 3, 1, -5, false},
                         {5, 3, -5, -1, false}}},
        // Walked from (0,2) after the swap; the segment keeps the ends as given.
        TTracedLineCase{"EndsSwapped",
                        {5, 0},
                        {0, 2},
                        TLineCase::ShallowUp,
                        {{0, 2, none, -1, false},
                         {1, 2, -1, 3, false},
                         {2, 1, 3, -3, false},
                         {3, 1, -3, 1, false},
                         {4, 0, 1, -5, false},
                         {5, 0, -5, -1, false}}},
        TTracedLineCase{"Up",
                        {3, 3},
                        {3, 0},
                        TLineCase::Up,
                        {{3, 3, none, none, false},
                         {3, 2, none, none, false},
                         {3, 1, none, none, false},
                         {3, 0, none, none, false}}},
        TTracedLineCase{
            "Down",
            {3, 0},
            {3, 2},
            TLineCase::Down,
            {{3, 0, none, none, false}, {3, 1, none, none, false}, {3, 2, none, none, false}}},
        TTracedLineCase{
            "DiagonalDown",
            {0, 0},
            {2, 2},
            TLineCase::DiagonalDown,
            {{0, 0, none, none, false}, {1, 1, none, none, false}, {2, 2, none, none, false}}},
        TTracedLineCase{
            "DiagonalUp",
            {4, 0},
            {2, 2},
            TLineCase::DiagonalUp,
            {{2, 2, none, none, false}, {3, 1, none, none, false}, {4, 0, none, none, false}}},
        TTracedLineCase{"Point", {2, 2}, {2, 2}, TLineCase::Point, {{2, 2, none, none, false}}},
        TTracedLineCase{"Horizontal",
                        {3, 1},
                        {0, 1},
                        TLineCase::Horizontal,
                        {{0, 1, none, none, false},
                         {1, 1, none, none, false},
                         {2, 1, none, none, false},
                         {3, 1, none, none, false}}}),
    [](const auto& info) { return info.param.name; });

// Each case as the walk records it for a line of that kind, and the name a learner reads for it.
TEST(DrawLine, NamesEachCase) {
  // "Up" means that the row number falls along the walk, since rows count from the top: (0,5) to
  // (5,3) is shallow up. The expected names are spelled out here, so a changed wording in
  // LineCaseName shows as a failure.
  const struct {
    TScreenPoint p, q;
    TLineCase lineCase;
    const char* name;
  } cases[] = {
      {{2, 2}, {2, 2}, TLineCase::Point, "point"},
      {{3, 0}, {3, 3}, TLineCase::Down, "down"},
      {{3, 3}, {3, 0}, TLineCase::Up, "up"},
      {{0, 1}, {6, 1}, TLineCase::Horizontal, "horizontal"},
      {{0, 0}, {4, 4}, TLineCase::DiagonalDown, "diagonal down"},
      {{0, 4}, {4, 0}, TLineCase::DiagonalUp, "diagonal up"},
      {{0, 0}, {5, 2}, TLineCase::ShallowDown, "shallow down"},
      {{0, 0}, {2, 5}, TLineCase::SteepDown, "steep down"},
      {{0, 5}, {5, 3}, TLineCase::ShallowUp, "shallow up"},
      {{0, 5}, {2, 0}, TLineCase::SteepUp, "steep up"},
      // Drawn from Q: the ends are swapped, and the case is the swapped line's.
      {{5, 0}, {0, 2}, TLineCase::ShallowUp, "shallow up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWhiteCanvas canvas(10, 10);
    // A new trace for each row keeps the line under test at Segments[0].
    TLineTrace trace;
    canvas.state.DrawLine(c.p, c.q, 200, 0, 0, trace);
    ASSERT_EQ(trace.Segments.size(), 1u);
    EXPECT_EQ(trace.Segments[0].Case, c.lineCase);
    EXPECT_EQ(LineCaseName(trace.Segments[0].Case), c.name);
  }
}

// The first acceptance test that fails is the one recorded, in the rasterizer's order.
TEST(DrawLine, RecordsTheAcceptanceTestThatLeftALineOut) {
  // failed is the one test that should be recorded, even when the ends break several.
  struct TLeftOutCase {
    TScreenPoint p, q;
    TAcceptanceTest failed;
  };
  // Columns and rows run from 0 to 499 here, so -1 and 500 lie just outside. The first line fails
  // all four tests and must report PColumn; the third fails on P's row and Q's column and must
  // report PRow, which shows that P is tested before Q.
  const TLeftOutCase cases[] = {
      {{500, -1}, {600, 600}, TAcceptanceTest::PColumn},
      {{-1, 100}, {250, 250}, TAcceptanceTest::PColumn},
      {{100, -1}, {600, 250}, TAcceptanceTest::PRow},
      {{250, 250}, {500, 100}, TAcceptanceTest::QColumn},
      {{250, 250}, {100, 500}, TAcceptanceTest::QRow},
  };
  for (const TLeftOutCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "(" << c.p.x << ", " << c.p.y << ") to (" << c.q.x << ", " << c.q.y << ")");
    TWhiteCanvas canvas(500, 500);
    TLineTrace trace;
    canvas.state.DrawLine(c.p, c.q, 200, 0, 0, trace);
    // A line that is left out still gets its segment record, which is where the reason is kept;
    // only the pixel list stays empty.
    ASSERT_EQ(trace.Segments.size(), 1u);
    EXPECT_EQ(trace.Segments[0].LeftOutBecause, c.failed);
    EXPECT_TRUE(trace.Pixels.empty());
  }
}

// A full trace stops recording, not drawing: the line is drawn whole, and a later line is drawn
// with nothing recorded of it.
TEST(DrawLine, StopsRecordingAtTheTracesLimitAndDrawsOn) {
  TWhiteCanvas canvas(20, 20);
  // The limit counts pixel writes. The first line has seven pixels, columns 0 to 6, so the trace
  // fills up partway through it.
  TLineTrace trace(3);
  canvas.state.DrawLine({0, 1}, {6, 1}, 200, 0, 0, trace);
  canvas.state.DrawLine({2, 3}, {2, 9}, 0, 200, 0, trace);
  EXPECT_TRUE(trace.Full);
  ASSERT_EQ(trace.Pixels.size(), 3u);
  // The second line begins with the trace already full, so it adds no segment record either.
  EXPECT_EQ(trace.Segments.size(), 1u);
  // The reference comes from the untraced overload, with the same two lines in the same order and
  // colours.
  TWhiteCanvas expected(20, 20);
  expected.state.DrawLine({0, 1}, {6, 1}, 200, 0, 0);
  expected.state.DrawLine({2, 3}, {2, 9}, 0, 200, 0);
  EXPECT_EQ(canvas.image.Bytes(), expected.image.Bytes());
}

// The ends are recorded as the walk ordered them: a line drawn right to left begins at Q.
TEST(DrawLine, RecordsTheEndsInTheOrderDrawn) {
  TWhiteCanvas canvas(20, 20);
  TLineTrace trace;
  // P lies to the right of Q (6 against 1), so the walk swaps the ends and starts at (1,2).
  canvas.state.DrawLine({6, 4}, {1, 2}, 200, 0, 0, trace);
  ASSERT_EQ(trace.Segments.size(), 1u);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(trace.Segments[0].DrawnP, (TScreenPoint{1, 2}));
  EXPECT_EQ(trace.Segments[0].DrawnQ, (TScreenPoint{6, 4}));
  // The first pixel written has to agree with DrawnP, so the recorded order is checked against the
  // walk itself.
  EXPECT_EQ(trace.Pixels.front().Column, 1);
  EXPECT_EQ(trace.Pixels.front().Row, 2);
}

// Memory that runs out for the segment's record ends the record, as it does for a pixel's, and the
// line is drawn all the same.
TEST(DrawLine, MemoryRunningOutEndsTheRecordNotTheLine) {
  TWhiteCanvas canvas(20, 20);
  TLineTrace trace;
  bool threw = false;
  allocationsFail = true;
  try {
    canvas.state.DrawLine({1, 2}, {6, 4}, 200, 0, 0, trace);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  allocationsFail = false;
  EXPECT_FALSE(threw);
  EXPECT_TRUE(trace.Full);
  EXPECT_TRUE(trace.Segments.empty());
  EXPECT_TRUE(trace.Pixels.empty());
  TWhiteCanvas expected(20, 20);
  expected.state.DrawLine({1, 2}, {6, 4}, 200, 0, 0);
  EXPECT_EQ(canvas.image.Bytes(), expected.image.Bytes());
}

}  // namespace
}  // namespace kestrune
