// The words of real runs against the table worked by hand (tests/data/explanations.txt), the same
// table the page's browser tests hold the page to.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "plot/RunWords.h"
#include "tests/engine/TestRaster.h"
#include "tests/plot/ExplanationCases.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

using testing::TExplanationCase;
using testing::TExplanationQuery;
using testing::TWhiteCanvas;

// Every case in the table becomes one real run, traced once on a white canvas of the case's size,
// and all its questions are answered from that trace and canvas. The typed entries are turned into
// numbers by the same ReadNumber that other tests use for entry text, and Answer picks the wording
// function by the question's kind. Answers are compared as whole lists of lines, so a missing or
// extra line fails as well as a changed word.
std::vector<TExplanationCase> Cases() {
  std::ifstream file(KESTRUNE_EXPLANATIONS);
  EXPECT_TRUE(file) << "cannot read " << KESTRUNE_EXPLANATIONS;
  return testing::ReadExplanationCases(file);
}

TRunEntries EntriesOf(const TExplanationCase& runCase) {
  TRunEntries entries;
  for (const auto& [key, text] : runCase.Entries) {
    const TRunEntry* entry = FindRunEntry(key);
    const TNumberReading reading = ReadNumber(text);
    // The null check comes first because the entry is dereferenced below. A bad pair fails the
    // test but leaves that entry at its initial value, and the remaining pairs are still read.
    if (entry == nullptr || !reading.Valid) {
      ADD_FAILURE() << runCase.Name << ": no number " << key << "=" << text;
      continue;
    }
    entries.*(entry->Field) = reading.Value;
  }
  return entries;
}

// The trace's rows after its last pixel write or left-out segment: the fault or the cut.
std::vector<std::string> EndRows(const TRunTrace& trace) {
  std::vector<std::string> rows;
  const std::string csv = TraceCsv(trace);
  std::size_t start = 0;
  for (std::size_t end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string row = csv.substr(start, end - start);
    // rfind with position 0 can match only at the start, so it tests for a prefix: "fault,..."
    // counts, a row with "fault" further on does not. A last row without a line end would not be
    // seen, as the loop stops when no '\n' is left.
    if (row.rfind("fault", 0) == 0 || row.rfind("cut", 0) == 0) rows.push_back(std::move(row));
  }
  return rows;
}

struct TCaseRun {
  TWhiteCanvas canvas;
  TRunTrace trace;
  bool windowSet = false;

  explicit TCaseRun(const TExplanationCase& runCase) : canvas(runCase.Width, runCase.Height) {
    // A host without a screen that knows, as the front ends' does, whether the run set its window
    // mapping: the readout gives a pixel's range in the plane only then.
    THeadlessHost headless;
    TWindowNotingHost host(headless);
    trace = TraceRun(canvas.state, EntriesOf(runCase), host);
    windowSet = host.WindowWasSet();
  }

  std::vector<std::string> Answer(const TExplanationQuery& query) const {
    const std::vector<std::string>& words = query.Arguments;
    const TNumberStyle style =
        query.Kind.ends_with("-digits") ? TNumberStyle::AllDigits : TNumberStyle::SixDigits;
    if ((query.Kind == "replay" || query.Kind == "replay-digits") && words.size() == 1) {
      TRunReplay replay(trace, canvas.image.Width(), canvas.image.Height());
      replay.Seek(words[0] == "end" ? replay.Steps() : std::stoul(words[0]));
      return ReplayStepLines(replay, style);
    }
    if ((query.Kind == "readout" || query.Kind == "readout-digits") && words.size() == 2) {
      const TScreenPoint pixel{std::stoi(words[0]), std::stoi(words[1])};
      const testing::TRgb colour = testing::PixelAt(canvas.image, pixel.x, pixel.y);
      const TWindowMapping mapping = canvas.state.Mapping();
      return ReadoutLines(pixel, colour.r, colour.g, colour.b, windowSet ? &mapping : nullptr,
                          &trace, SIZE_MAX, style);
    }
    // The readout's lines that name a write, each after the event a window jumps to from it.
    if (query.Kind == "writes" && words.size() == 2) {
      std::vector<std::string> lines;
      const TScreenPoint pixel{std::stoi(words[0]), std::stoi(words[1])};
      for (const TWordLine& line : PixelWordLines(trace, pixel, SIZE_MAX))
        if (line.Event != 0) lines.push_back(std::to_string(line.Event) + " " + line.Text);
      return lines;
    }
    if (query.Kind == "csv-fault" && words.empty()) return EndRows(trace);
    ADD_FAILURE() << "line " << query.LineNumber << ": no question '" << query.Kind << "'";
    return {};
  }
};

TEST(ExplanationCases, AnswersWorkedByHand) {
  const std::vector<TExplanationCase> cases = Cases();
  EXPECT_FALSE(cases.empty());
  for (const TExplanationCase& runCase : cases) {
    SCOPED_TRACE(runCase.Name);
    const TCaseRun run(runCase);
    for (const TExplanationQuery& query : runCase.Queries) {
      SCOPED_TRACE("line " + std::to_string(query.LineNumber) + ": " + query.Kind);
      EXPECT_EQ(run.Answer(query), query.Lines);
    }
  }
}

}  // namespace
}  // namespace kestrune
