// What the page must show, worked out natively by the session both front ends work in
// (session/Session.h), with the desktop's words, for the browser tests
// (tests/web/*.test.js), as JSON on standard output:
//
//   kestrune-web-expect cases SEED COUNT
//     the golden cases and COUNT seeded random cases (tests/render/RandomRenderCases.h) as the ten
//     texts of the boxes, with the fault or the stalled families each one's run ends with on a
//     500 by 500 view, and whether Start could store the entries before the run
//   kestrune-web-expect turn ANGLE right|left|up|down
//     the angle's text after the turn key, by the desktop's step of 5 degrees, or why it cannot be
//     turned
//   kestrune-web-expect drag ALFA BETA DX DY
//     the angles' texts after a drag of DX pixels right and DY down from ALFA and BETA, at the
//     drag's rate, or why an angle cannot be turned
//   kestrune-web-expect run TEXT x 10
//     the same for the run of the ten texts
//   kestrune-web-expect y2 X1 X2 Y1
//     the text the upper y limit follows the x range with on a 500 by 500 view, or its fault
//   kestrune-web-expect readout TEXT x 10  COLUMN ROW [COLUMN ROW ...]
//     the readout's lines for each pixel after a run of the texts: colour, plane point and who
//     wrote the pixel
//   kestrune-web-expect writes TEXT x 10  COLUMN ROW [COLUMN ROW ...]
//     the writes list of each pixel as the desktop's replay lists them: every write, {event, text}
//   kestrune-web-expect no-replay
//     why the replay shows no steps: {noFinishedRun, runDrawing, outOfMemory}
//   kestrune-web-expect steps TEXT x 10  ACTION [ACTION ...]
//     the replay's step lines after each action: home, end, forward, back, segment-forward,
//     segment-back, curve-forward, curve-back; for readout:COLUMN,ROW the readout's lines of that
//     pixel with the picture as it stands at that step
//
// The texts are in the order of RunEntryTable, which is the order the page reads its boxes in.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/PackedImage.h"
#include "plot/PanelWords.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunReplay.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"
#include "session/DragTurn.h"
#include "session/Session.h"
#include "tests/render/GoldenCases.h"
#include "tests/render/RandomRenderCases.h"
#include "text/NumberReader.h"

namespace kestrune {
namespace {

constexpr int ViewSize = 500;
constexpr std::size_t EntryCount = RunEntryTable.size();
using TTexts = TBoxTexts;

int Usage();

std::string Json(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

std::string Json(const std::vector<std::string>& lines) {
  std::string list = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) list += ", ";
    list += Json(lines[i]);
  }
  return list + ']';
}

TRunEntries EntriesOf(const TTexts& texts) {
  TRunEntries entries;
  for (std::size_t i = 0; i < EntryCount; ++i)
    entries.*RunEntryTable[i].Field = ReadNumber(texts[i]).Value;
  return entries;
}

// The page's session on a 500 by 500 view. A family that does not advance is ended after its
// first curve, where the page would draw that curve until stopped.
struct TTracedRun {
  TMemoryImage Image;
  TDrawState State{Image};
  THeadlessHost Host;
  TSession Session{State, Host};
  // The trace of the run, once it has ended.
  const TRunTrace* Trace = nullptr;
};

void Run(const TTexts& texts, TTracedRun& run) {
  run.State.SetImageSize(ViewSize, ViewSize);
  run.State.ClearImage(255, 255, 255);
  run.Session.Start(texts);
  while (run.Session.Step().State == TRunState::Drawing) {
  }
  run.Trace = run.Session.Trace();
}

// The readout of a pixel whose blue, green and red bytes are at `bgr`.
std::vector<std::string> ReadoutOf(const TTracedRun& run, TScreenPoint pixel,
                                   const std::uint8_t* bgr, std::size_t shownWrites) {
  std::vector<std::string> lines;
  for (const TWordLine& line : run.Session.Readout(pixel, bgr[2], bgr[1], bgr[0], shownWrites))
    lines.push_back(line.Text);
  return lines;
}

std::string CaseJson(const std::string& name, const TTexts& texts) {
  TTracedRun run;
  Run(texts, run);
  std::vector<std::string> stalled;
  for (const TFamily family : run.Host.StalledFamilies) stalled.emplace_back(FamilyWord(family));
  const std::optional<TRunFault>& fault = run.Trace->Runs.front().Fault;
  // Start stores the entries before the run clears the raster: a value that overflows there
  // leaves the picture before it as it was.
  bool stored = true;
  try {
    TMemoryImage scratch;
    TDrawState state(scratch);
    StoreRunEntries(state, EntriesOf(texts));
  } catch (const ArithmeticFault&) {
    stored = false;
  }
  std::vector<std::string> textList(texts.begin(), texts.end());
  return "{\"name\": " + Json(name) + ", \"texts\": " + Json(textList) +
         ", \"fault\": " + (fault ? Json(FaultLine(fault->Kind)) : std::string("null")) +
         ", \"stored\": " + (stored ? "true" : "false") + ", \"stalled\": " + Json(stalled) + "}";
}

int PrintCases(std::uint64_t seed, std::uint64_t count) {
  std::cout << "[\n";
  bool first = true;
  for (const testing::TGoldenCase& golden : testing::GoldenCases) {
    // The page's view is always 500 by 500: the ten numbers are what it takes from a case.
    TTexts texts;
    for (std::size_t i = 0; i < EntryCount; ++i) texts[i] = RunEntryTable[i].InitialText;
    for (std::size_t i = 0; i + 1 < golden.Options.size(); ++i)
      for (std::size_t entry = 0; entry < EntryCount; ++entry)
        if (golden.Options[i] == RunEntryTable[entry].Option) texts[entry] = golden.Options[i + 1];
    std::cout << (first ? "" : ",\n") << CaseJson("golden " + golden.Name, texts);
    first = false;
  }
  for (std::uint64_t index = 0; index < count; ++index) {
    const testing::random_cases::TCase random = testing::random_cases::CaseOf(seed, index);
    std::cout << (first ? "" : ",\n")
              << CaseJson("random " + std::to_string(seed) + "/" + std::to_string(index),
                          random.texts);
    first = false;
  }
  std::cout << "\n]\n";
  return 0;
}

int PrintReadout(const TTexts& texts, const std::vector<int>& pixels) {
  TTracedRun run;
  Run(texts, run);
  std::cout << "[\n";
  for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) {
    const TScreenPoint pixel{pixels[i], pixels[i + 1]};
    std::cout << (i ? ",\n" : "")
              << Json(ReadoutOf(run, pixel, run.Image.ScanLine(pixel.y) + 3 * pixel.x,
                                run.Trace->Lines.Pixels.size()));
  }
  std::cout << "\n]\n";
  return 0;
}

int PrintSteps(const TTexts& texts, const std::vector<std::string>& actions) {
  TTracedRun run;
  Run(texts, run);
  TRunReplay replay(*run.Trace, ViewSize, ViewSize);
  const std::map<std::string, TReplayMove> moves{{"home", TReplayMove::Home},
                                                 {"end", TReplayMove::End},
                                                 {"forward", TReplayMove::PixelForward},
                                                 {"back", TReplayMove::PixelBack},
                                                 {"segment-forward", TReplayMove::SegmentForward},
                                                 {"segment-back", TReplayMove::SegmentBack},
                                                 {"curve-forward", TReplayMove::CurveForward},
                                                 {"curve-back", TReplayMove::CurveBack}};
  std::cout << "[\n";
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const std::string& action = actions[i];
    if (const auto move = moves.find(action); move != moves.end()) {
      replay.Move(move->second);
    } else if (action.starts_with("readout:")) {
      // The readout of a pixel with the picture as it stood at this step.
      int column = -1, row = -1;
      const char* end = action.data() + action.size();
      const auto first = std::from_chars(action.data() + 8, end, column);
      const bool read = first.ec == std::errc() && first.ptr < end && *first.ptr == ',' && [&] {
        const auto second = std::from_chars(first.ptr + 1, end, row);
        return second.ec == std::errc() && second.ptr == end;
      }();
      if (!read || column < 0 || row < 0 || column >= ViewSize || row >= ViewSize) return Usage();
      const std::size_t shown = replay.Current() != nullptr ? replay.Current()->WritesAfter : 0;
      std::cout << (i ? ",\n" : "")
                << Json(ReadoutOf(run, {column, row}, replay.Raster().ScanLine(row) + 3 * column,
                                  shown));
      continue;
    } else {
      std::cerr << "kestrune-web-expect: no action " << action << "\n";
      return 2;
    }
    std::cout << (i ? ",\n" : "") << Json(ReplayStepLines(replay));
  }
  std::cout << "\n]\n";
  return 0;
}

// The writes list of each pixel after a run of the texts, as the desktop's replay lists them:
// every write, with the event a jump to it goes to.
int PrintWrites(const TTexts& texts, const std::vector<int>& pixels) {
  TTracedRun run;
  Run(texts, run);
  const TRunReplay replay(*run.Trace, ViewSize, ViewSize);
  std::cout << "[\n";
  for (std::size_t i = 0; i + 1 < pixels.size(); i += 2) {
    std::cout << (i ? ",\n" : "") << "[";
    const std::vector<TWordLine> lines = WriteListLines(replay, {pixels[i], pixels[i + 1]});
    for (std::size_t k = 0; k < lines.size(); ++k)
      std::cout << (k ? ", " : "") << "{\"event\": " << lines[k].Event
                << ", \"text\": " << Json(lines[k].Text) << "}";
    std::cout << "]";
  }
  std::cout << "\n]\n";
  return 0;
}

// Why the replay shows no steps, in each case.
int PrintNoReplay() {
  std::cout << "{\"noFinishedRun\": " << Json(NoReplayLine(TNoReplay::NoFinishedRun))
            << ", \"runDrawing\": " << Json(NoReplayLine(TNoReplay::RunDrawing))
            << ", \"outOfMemory\": " << Json(NoReplayLine(TNoReplay::OutOfMemory)) << "}\n";
  return 0;
}

// As the session works it out when X1, X2 or Y1 is left, on a 500 by 500 view.
int PrintY2(const std::string& x1Text, const std::string& x2Text, const std::string& y1Text) {
  TTracedRun run;
  const TLeftBox left = run.Session.LeaveBox(x1Text, x2Text, y1Text, ViewSize, ViewSize);
  if (left.Fault.empty())
    std::cout << "{\"y2\": " << Json(left.Y2Text) << "}\n";
  else
    std::cout << "{\"fault\": " << Json(left.Fault) << "}\n";
  return 0;
}

int PrintTurn(const std::string& angle, const std::string& direction) {
  const std::map<std::string, TTurn> turns{
      {"right", TTurn::Right}, {"left", TTurn::Left}, {"up", TTurn::Up}, {"down", TTurn::Down}};
  const auto turn = turns.find(direction);
  if (turn == turns.end()) return Usage();
  // By the turn step the desktop starts with.
  const TTurnAnswer turned = TSession::Turn(turn->second, angle);
  std::cout << "{\"box\": " << Json(turned.Entry->BoxName) << ", "
            << (turned.Text.empty() ? "\"why\": " + Json(turned.Why)
                                    : "\"text\": " + Json(turned.Text))
            << "}\n";
  return 0;
}

int PrintDrag(const std::string& alfa, const std::string& beta, std::string_view dxText,
              std::string_view dyText) {
  int dx = 0, dy = 0;
  for (const auto& [text, value] : {std::pair{dxText, &dx}, std::pair{dyText, &dy}}) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (error != std::errc() || end != text.data() + text.size()) return Usage();
  }
  const TDragTurn turned = DragTurn(alfa, beta, dx, dy);
  if (turned.Why.empty())
    std::cout << "{\"alfa\": " << Json(turned.AlfaText) << ", \"beta\": " << Json(turned.BetaText)
              << "}\n";
  else
    std::cout << "{\"why\": " << Json(turned.Why) << "}\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: kestrune-web-expect cases SEED COUNT\n"
               "       kestrune-web-expect y2 X1 X2 Y1\n"
               "       kestrune-web-expect turn ANGLE right|left|up|down\n"
               "       kestrune-web-expect drag ALFA BETA DX DY\n"
               "       kestrune-web-expect run TEXT x 10\n"
               "       kestrune-web-expect readout TEXT x 10 COLUMN ROW...\n"
               "       kestrune-web-expect writes TEXT x 10 COLUMN ROW...\n"
               "       kestrune-web-expect steps TEXT x 10 ACTION...\n"
               "       kestrune-web-expect no-replay\n";
  return 2;
}

std::optional<std::uint64_t> Count(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  using namespace kestrune;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 3 && arguments[0] == "cases") {
    const auto seed = Count(arguments[1]), count = Count(arguments[2]);
    if (!seed || !count) return Usage();
    return PrintCases(*seed, *count);
  }
  if (arguments.size() == 1 && arguments[0] == "no-replay") return PrintNoReplay();
  if (arguments.size() == 3 && arguments[0] == "turn") return PrintTurn(arguments[1], arguments[2]);
  if (arguments.size() == 5 && arguments[0] == "drag")
    return PrintDrag(arguments[1], arguments[2], arguments[3], arguments[4]);
  if (arguments.size() == 4 && arguments[0] == "y2")
    return PrintY2(arguments[1], arguments[2], arguments[3]);
  if (arguments.size() < 1 + EntryCount || (arguments[0] != "run" && arguments[0] != "readout" &&
                                            arguments[0] != "writes" && arguments[0] != "steps"))
    return Usage();
  TTexts texts;
  for (std::size_t i = 0; i < EntryCount; ++i) texts[i] = arguments[1 + i];
  const std::vector<std::string> rest(arguments.begin() + 1 + EntryCount, arguments.end());
  if (arguments[0] == "run" && rest.empty()) {
    std::cout << CaseJson("run", texts) << "\n";
    return 0;
  }
  if (arguments[0] == "steps") return PrintSteps(texts, rest);
  std::vector<int> pixels;
  for (const std::string& text : rest) {
    const auto value = Count(text);
    if (!value || *value >= ViewSize) return Usage();
    pixels.push_back(static_cast<int>(*value));
  }
  if (pixels.empty() || pixels.size() % 2 != 0) return Usage();
  if (arguments[0] == "writes") return PrintWrites(texts, pixels);
  return PrintReadout(texts, pixels);
}
