// The trace the page offers as CSV is the renderer's: the page runs a curve a step, into a trace
// it keeps across the steps, and WriteTraceCsv hands its text on in pieces; joined, they are the
// bytes `kestrune-render --trace` writes for the same entries at 500 × 500.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "session/ViewLink.h"
#include "tests/render/RendererProcess.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

using testing::CommandLine;
using testing::ReadBytes;
using testing::RunRenderer;
using testing::TScratchFolder;

constexpr int ViewSide = 500;

// The page's host: no view of its own to show, and events run between the steps.
class TPageHost final : public TPlotHost {
 public:
  void ShowView() override {}
  void RepaintView() override {}
  void ProcessEvents() override {}
  TStalledFamilyAction FamilyStalled(TFamily) override { return TStalledFamilyAction::KeepDrawing; }
};

// Start and then Step until the run ends, as the page does: the boxes' texts read by the number
// reader, a fault ending the run where it happened.
TRunTrace PageRun(const std::vector<std::string>& texts) {
  TMemoryImage image;
  TDrawState state(image);
  state.SetImageSize(ViewSide, ViewSide);
  state.ClearImage(255, 255, 255);
  TRunEntries entries;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    entries.*RunEntryTable[i].Field = ReadNumber(texts[i]).Value;
  TPageHost host;
  TRunTrace trace;
  TRecordingRun run(state, entries, host, trace);
  try {
    while (run.Step()) {
    }
  } catch (const ArithmeticFault&) {
  }
  return trace;
}

std::string PageCsv(const TRunTrace& trace, std::size_t& pieces) {
  std::string text;
  pieces = 0;
  WriteTraceCsv(trace, [&](std::string_view piece) {
    ++pieces;
    text += piece;
  });
  return text;
}

struct TTraceCase {
  const char* name;
  // As a link gives them.
  const char* link;
  int exitStatus;
  const char* lastRow;  // how the last row starts
};

TEST(PageTraceCsv, IsTheRenderersByteForByte) {
  const TTraceCase cases[] = {
      {"initial entries", "", 0, "\npixel,"},
      {"a fault in a curve's points", "fi1=1.6e38&fi2=1.75e38", 1, "\nfault,red,35,"},
  };
  for (const TTraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TOpenedLink opened =
        ReadViewLink(c.link, ViewSide, ViewSide, [](double x1, double x2, double y1) {
          return ViewShapeY2(x1, x2, y1, ViewSide, ViewSide);
        });
    ASSERT_EQ(opened.Notice, "");
    const std::vector<std::string> texts(opened.Texts.begin(), opened.Texts.end());

    const TScratchFolder folder;
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      arguments.insert(arguments.end(), {RunEntryTable[i].Option, texts[i]});
    arguments.insert(arguments.end(), {"--trace", folder / "trace.csv"});
    SCOPED_TRACE(CommandLine(arguments));
    const testing::TRendererRun renderer = RunRenderer(arguments);
    ASSERT_EQ(renderer.ExitStatus, c.exitStatus) << renderer.Errors;
    const std::string expected = ReadBytes(folder / "trace.csv");

    const TRunTrace trace = PageRun(texts);
    std::size_t pieces = 0;
    const std::string csv = PageCsv(trace, pieces);
    // Compared by size and first differing byte, not printed whole: the texts run to megabytes.
    ASSERT_EQ(csv.size(), expected.size());
    const auto [differs, _] = std::mismatch(csv.begin(), csv.end(), expected.begin());
    EXPECT_EQ(differs, csv.end()) << "first difference at byte " << (differs - csv.begin());
    EXPECT_GT(pieces, 1u) << "a trace of megabytes goes in pieces";
    EXPECT_EQ(TraceCsv(trace), csv);
    const std::size_t lastRow = csv.rfind('\n', csv.size() - 2);
    EXPECT_EQ(csv.compare(lastRow, std::string_view(c.lastRow).size(), c.lastRow), 0)
        << csv.substr(lastRow);
  }
}

}  // namespace
}  // namespace kestrune
