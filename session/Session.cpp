/*
 * Runs form a stack: Start pushes one that records into the shared trace, Step advances the one on
 * top, and the end of the last one opens the trace, and for a single run its entries, to the
 * answers about the picture. Two members decide those answers: ended_ false hides the trace, and
 * ended_ true without entries_ means a picture that was stopped or mixed. Turning an angle and
 * opening settings touch none of this state, so they work while runs draw.
 */
#include "session/Session.h"

#include <cmath>
#include <exception>
#include <new>

#include "command/RenderOptions.h"
#include "engine/ArithmeticFault.h"
#include "picture/PictureSettings.h"
#include "picture/SettingsWords.h"
#include "text/AngleTurn.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "text/Sentence.h"

namespace kestrune {

namespace {

// A fault's report: its text as a sentence, with its full stop.
std::string FaultReport(const std::exception& fault) {
  return AsSentence(std::string(fault.what()) + ".");
}

}  // namespace

TBoxReading ReadBox(std::string_view text) {
  const TNumberReading reading = ReadNumber(text);
  // The double decides the mark and goes into the warning; the Value handed on stays at extended
  // precision.
  const double stored = static_cast<double>(reading.Value);
  TBoxReading box{.Value = reading.Value};
  if (reading.Valid) {
    box.Mark = TBoxMark::Clear;
  } else if (std::isfinite(stored)) {
    box.Mark = TBoxMark::Set;
    box.Warning = NotANumberWarning(text, stored);
  } else {
    box.Mark = TBoxMark::Keep;
  }
  return box;
}

TSession::TSession(TDrawState& state, TPlotHost& host)
    : state_(state), host_(host), trace_(std::make_unique<TRunTrace>()) {}

TSession::~TSession() = default;

TLeftBox TSession::LeaveBox(std::string_view x1, std::string_view x2, std::string_view y1,
                            int clientWidth, int clientHeight) {
  TLeftBox left;
  const auto stored = [&](std::string_view text) {
    // Kept before it is stored, so a box whose storing faults still has its reading in Read: a
    // fault on x to gives two readings, a new X1, and the old X2, Y1 and Y2.
    left.Read.push_back(ReadBox(text));
    return StoreReal(left.Read.back().Value);
  };
  try {
    state_.X1 = stored(x1);
    state_.X2 = stored(x2);
    state_.Y1 = stored(y1);
    state_.Y2 = ViewShapeY2(state_.X1, state_.X2, state_.Y1, clientWidth, clientHeight);
    left.Y2Text = FixedPointText(state_.Y2);
  } catch (const std::exception& fault) {
    left.Fault = FaultReport(fault);
  }
  return left;
}

bool TSession::CanStart() const { return runs_.size() < MostRunsInProgress; }

// The view explains the picture once the runs that drew it have ended; a Start while a run draws
// records into the same trace, as the next run.
bool TSession::Start(const TRunEntries& entries) {
  if (!CanStart()) return false;
  // Only a Start that finds no run clears the trace; a nested one would wipe what the runs below
  // have recorded. It clears before the run is made, as the run is given the same trace.
  if (runs_.empty()) Forget();
  lastEntries_ = entries;
  runs_.push_back(std::make_unique<TRecordingRun>(state_, entries, host_, *trace_));
  return true;
}

bool TSession::Start(const TBoxTexts& texts) {
  TRunEntries entries;
  for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
    entries.*RunEntryTable[i].Field = ReadBox(texts[i]).Value;
  return Start(entries);
}

TStepAnswer TSession::Step() {
  TStepAnswer step;
  if (!runs_.empty()) {
    try {
      // Only the top run moves; those below wait until it is popped. True means it has more to
      // draw, and after false State keeps its default, Ended.
      if (runs_.back()->Step()) {
        step.State = TRunState::Drawing;
      } else {
        RunEnded();
      }
    } catch (const ArithmeticFault& fault) {
      // A faulted run leaves the stack as a finished one does, so if it was alone its entries
      // still become the picture's.
      RunEnded();
      step.State = TRunState::Faulted;
      step.Fault = FaultReport(fault);
    } catch (const std::bad_alloc&) {
      RunEnded();
      step.State = TRunState::Faulted;
      step.Fault = "Not enough memory for the run.";
    }
  }
  step.RunsInProgress = RunsInProgress();
  return step;
}

void TSession::Stop() {
  // Without this, a Stop after the last run has ended would take the settings from a finished
  // picture.
  if (runs_.empty()) return;
  runs_.clear();
  ended_ = true;
  entries_.reset();
}

// Whatever was worked out for the picture before is of another picture now.
void TSession::Forget() {
  entries_.reset();
  ended_ = false;
  trace_->Clear();
}

TRunTrace& TSession::Adopt() {
  Forget();
  return *trace_;
}

void TSession::Adopted(const TRunEntries& entries) {
  lastEntries_ = entries;
  // Set before Mixed() is asked, which answers false while ended_ is false and would let a picture
  // of several runs keep one run's entries.
  ended_ = true;
  entries_ = Mixed() ? std::nullopt : std::optional<TRunEntries>(entries);
}

// A picture of several runs cannot be drawn again from one run's entries.
void TSession::RunEnded() {
  runs_.pop_back();
  if (!runs_.empty()) return;
  ended_ = true;
  if (Mixed())
    entries_.reset();
  else
    entries_ = lastEntries_;
}

std::vector<TWordLine> TSession::Readout(TScreenPoint pixel, int red, int green, int blue,
                                         std::optional<std::size_t> shownWrites) const {
  const TWindowMapping mapping = state_.Mapping();
  return ReadoutWordLines(pixel, red, green, blue, WindowSet() ? &mapping : nullptr, Trace(),
                          shownWrites.value_or(trace_->Lines.Pixels.size()), style_);
}

std::vector<TPixelWriteLines> TSession::Writes(TScreenPoint pixel) const {
  std::vector<TPixelWriteLines> writes;
  if (Trace() == nullptr) return writes;
  for (const TWordLine& line :
       PixelWordLines(*trace_, pixel, trace_->Lines.Pixels.size(), style_)) {
    // Event 0 marks a line that belongs to no write. The rest are grouped by neighbouring equal
    // events: 0, 3, 3, 7 gives two writes, event 3 with two lines and event 7 with one.
    if (line.Event == 0) continue;
    if (writes.empty() || writes.back().Event != line.Event) writes.push_back({line.Event, {}});
    writes.back().Lines.push_back(line.Text);
  }
  return writes;
}

TTextOrWhy TSession::Command(int width, int height, std::string_view output) const {
  if (!entries_) return {.Why = AsSentence(NoSettingsToCopyLine())};
  return {.Text = RenderCommand({*entries_, width, height}, output)};
}

TTextOrWhy TSession::SettingsChunk(int width, int height) const {
  if (!entries_) return {.Why = std::string(NoSettingsGoWithItLine(Mixed()))};
  return {.Text = PngSettingsChunk({*entries_, width, height})};
}

namespace {

template <typename Reader>
TOpenedSettings Opened(const Reader& read, std::string_view name, const TViewSizes& view) {
  TOpenedSettings opened;
  try {
    const TPictureSettings settings = read();
    TBoxTexts texts;
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      texts[i] = EntryText(settings.Entries.*RunEntryTable[i].Field);
    opened.Notice =
        SettingsNotice(settings, name, view.RasterWidth, view.RasterHeight, ViewShapeY2Rule(view));
    // Filled last, so a failure in reading or in wording the notice leaves Texts empty and only
    // Why set.
    opened.Texts = std::move(texts);
  } catch (const TSettingsError& error) {
    opened.Why = CannotOpenSettingsLine(error.what());
  } catch (const std::bad_alloc&) {
    opened.Why = TSession::CannotOpen(name, "not enough memory");
  }
  return opened;
}

}  // namespace

TOpenedSettings TSession::OpenSettings(std::span<const std::uint8_t> bytes, std::string_view name,
                                       const TViewSizes& view) {
  return Opened(
      [&] {
        try {
          return ReadPictureSettings(bytes);
        } catch (const TSettingsError& error) {
          // As the file's reader names the file it reads.
          throw TSettingsError(Quoted(name) + ": " + error.what());
        }
      },
      name, view);
}

TOpenedSettings TSession::OpenSettingsFile(const std::string& path, const TViewSizes& view) {
  return Opened([&] { return ReadPictureSettings(path); }, path, view);
}

std::string TSession::TooLargeToOpen(std::string_view name, std::uint64_t size) {
  // A file of exactly 67108864 bytes, 64 MiB, is still accepted; one byte more is refused.
  if (size <= LargestOpenedPicture) return {};
  return CannotOpen(name, "the file is larger than " +
                              std::to_string(LargestOpenedPicture / 1024 / 1024) +
                              " MiB, more than a Kestrune picture with its settings needs");
}

std::string TSession::CannotOpen(std::string_view name, std::string_view why) {
  return CannotOpenSettingsLine(Quoted(name) + ": " + std::string(why));
}

TTurnAnswer TSession::Turn(TTurn turn, std::string_view angleText, std::string_view stepText) {
  const TRunEntry& entry = TurnedEntry(turn);
  const TAngleTurn turned = TurnAngle(angleText, stepText, TurnSteps(turn), DefaultTurnStep);
  TTurnAnswer answer{.Entry = &entry};
  if (turned.Text.empty())
    answer.Why = CannotTurnLine(entry, turned.Why);
  else
    answer.Text = turned.Text;
  return answer;
}

TViewShapeY2 ViewShapeY2Rule(const TViewSizes& view) {
  // The sizes are copied into the rule, which may outlive the view it was made from.
  return [width = view.ClientWidth, height = view.ClientHeight](double x1, double x2, double y1) {
    return ViewShapeY2(x1, x2, y1, width, height);
  };
}

std::string TSession::TraceWhy() const {
  // The order picks the reason: Trace() is also null while a run draws, and a mixed picture also
  // has no entries, so the last test is left with a single run that was stopped.
  if (RunsInProgress() > 0) return std::string(NoTraceLine(TNoTrace::RunDrawing));
  if (Trace() == nullptr) return std::string(NoTraceLine(TNoTrace::NoFinishedRun));
  if (Mixed()) return std::string(NoTraceLine(TNoTrace::Mixed));
  if (!Entries()) return std::string(NoTraceLine(TNoTrace::Stopped));
  return {};
}

TRunEntries TSession::LinkEntries(const std::optional<TBoxTexts>& texts) const {
  if (entries_) return *entries_;
  TRunEntries entries;
  // A text that is not a number gives the value ReadBox falls back to, as in Start; without texts
  // the entries stay as constructed.
  if (texts)
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      entries.*RunEntryTable[i].Field = ReadBox((*texts)[i]).Value;
  return entries;
}

}  // namespace kestrune
