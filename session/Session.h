#pragma once

// The picture shown, below both front ends: the control panel's boxes -> the runs in progress ->
// the trace and the entries of the picture the view shows -> what the readout, the copied command,
// the saved settings and the turn keys say of it.
//
// TSession is the room both front ends work in. The desktop's panel and view and the web page's
// binding only carry its answers to their screens: the session holds every rule of a Start, of a
// box read or left, of the end of a run and of what a picture of several runs can no longer offer.
// It draws through the plot run and the drawing state it is given, and never touches a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DrawState.h"
#include "engine/Extended.h"
#include "picture/SettingsWords.h"
#include "plot/PanelWords.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "plot/RunWords.h"

namespace kestrune {

class TRecordingRun;
struct TPictureSettings;

// The ten boxes' texts, in the order of RunEntryTable.
using TBoxTexts = std::array<std::string, RunEntryTable.size()>;

// What a box shows of its text once it is read.
enum class TBoxMark {
  Clear,  // a number: the box is unmarked
  Set,    // not a number: the box is marked, with the warning
  Keep,   // a value beyond the double range, used nowhere (storing it overflows): as it was
};

struct TBoxReading {
  Extended Value;
  TBoxMark Mark = TBoxMark::Clear;
  // "\"abc\" is not a number; the value 0 was used." where the mark is set.
  std::string Warning;
};

// Reads a box's text with the number reader, at extended precision.
TBoxReading ReadBox(std::string_view text);

// Leaving x from, x to or y from: the text y to shows now, or the fault that stopped the rule
// ("Floating point division by zero."), with what was stored before it left stored. Read holds
// the readings of the boxes read, in the order x from, x to, y from: a fault in storing one
// leaves those after it unread.
struct TLeftBox {
  std::string Y2Text;
  std::string Fault;
  std::vector<TBoxReading> Read;
};

enum class TRunState { Drawing, Ended, Faulted };

// What one step of the run on top did.
struct TStepAnswer {
  TRunState State = TRunState::Ended;
  // The report of the fault that ended the run: "Floating point overflow.".
  std::string Fault;
  int RunsInProgress = 0;
};

// An answer that is either a text or the reason there is none.
struct TTextOrWhy {
  std::string Text;
  std::string Why;
};

// A write of a pixel with the lines the readout says of it: Event is the replay's position just
// after it.
struct TPixelWriteLines {
  std::size_t Event = 0;
  std::vector<std::string> Lines;
};

// A picture's settings opened: the boxes' texts a user could have typed for the values its run
// used, and what the view would draw otherwise than that picture (empty when nothing); or, where
// nothing could be opened, only Why, a report ("cannot open the settings of 'NAME': WHY.").
struct TOpenedSettings {
  std::optional<TBoxTexts> Texts;
  std::string Notice;
  std::string Why;
};

// The view's raster and its client area, as the program sees them (at actual pixels).
struct TViewSizes {
  int RasterWidth, RasterHeight;
  int ClientWidth, ClientHeight;
};

// The upper y limit that keeps the shape of the view's client area (ViewShapeY2), as leaving a
// box, a link and a picture's settings work it out.
TViewShapeY2 ViewShapeY2Rule(const TViewSizes& view);

// A turn key: the angle's box and its new text, or why the angle cannot be turned.
struct TTurnAnswer {
  const TRunEntry* Entry = nullptr;
  std::string Text;
  std::string Why;
};

// The step of a turn, in degrees, where the setting gives none that can be used.
inline constexpr std::string_view DefaultTurnStep = "5";

// A picture read for its settings is at most this large.
inline constexpr std::uint64_t LargestOpenedPicture = 64u * 1024 * 1024;

class TSession {
 public:
  // A Start while this many runs are in progress does nothing: each one nests a level deeper, and
  // a few thousand would overflow the desktop's stack.
  static constexpr int MostRunsInProgress = 100;

  // The session draws through `state` (its raster is the view) and tells `host` what the run asks
  // of whoever shows the view. Both must outlive it.
  TSession(TDrawState& state, TPlotHost& host);
  ~TSession();
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  // Leaving x from, x to or y from (the boxes of RunEntryTable's SetsY2OnLeaving): the three are
  // stored and y to follows them and the shape of a client area `clientWidth` by `clientHeight`.
  TLeftBox LeaveBox(std::string_view x1, std::string_view x2, std::string_view y1, int clientWidth,
                    int clientHeight);

  // Whether a Start would begin a run now.
  bool CanStart() const;
  // Start: a run of the entries goes on top of the runs in progress, and draws from the next
  // Step(). Started alone, it forgets the picture there was. False, with nothing done, where
  // CanStart() is false.
  bool Start(const TRunEntries& entries);
  bool Start(const TBoxTexts& texts);
  // One curve of the run on top. A run that ends or faults leaves the stack; once none is left
  // the picture shown is theirs.
  TStepAnswer Step();
  // Every run in progress is dropped where it stands; the picture keeps what they drew, and
  // offers no settings.
  void Stop();
  int RunsInProgress() const { return static_cast<int>(runs_.size()); }

  // What the runs record into, from the Start that came alone on.
  TRunTrace& Recording() { return *trace_; }
  // A record made by runs of its own (a benchmark's, a test's long record) becomes the picture
  // shown: Adopt forgets the picture there was and gives the trace to record into, Adopted says
  // those runs have ended, `entries` being the last one's. Not while runs are in progress.
  TRunTrace& Adopt();
  void Adopted(const TRunEntries& entries);
  const TRunTrace& Recording() const { return *trace_; }
  // The trace of the picture shown; nullptr while a run draws, or before any has ended.
  const TRunTrace* Trace() const { return ended_ ? trace_.get() : nullptr; }
  // The entries of the run whose picture the view shows; empty while runs draw, for a picture of
  // several runs and for one stopped.
  const std::optional<TRunEntries>& Entries() const { return entries_; }
  // Whether the picture is not one run's: a Start came while a run was drawing.
  bool Mixed() const { return ended_ && trace_->Runs.size() > 1; }
  // Why there is no trace of the picture to save, in every front end's words (NoTraceLine): ""
  // where there is one, the trace of one whole run that has ended.
  std::string TraceWhy() const;
  // The entries a link of the view carries: the picture's where it is one run's, else the boxes'
  // texts (none: the initial entries) as a run reads them.
  TRunEntries LinkEntries(const std::optional<TBoxTexts>& texts) const;
  // Whether the last run to show the view set its window mapping, so that plane points can be
  // read.
  bool WindowSet() const { return host_.WindowWasSet(); }

  // How the readout and the replay write numbers: six digits, or all a double needs.
  TNumberStyle NumberStyle() const { return style_; }
  bool AllDigits() const { return style_ == TNumberStyle::AllDigits; }
  void SetAllDigits(bool all) { style_ = all ? TNumberStyle::AllDigits : TNumberStyle::SixDigits; }

  // The readout of `pixel`, whose colour on the screen is `red`, `green`, `blue`, speaking of the
  // trace's first `shownWrites` writes (all of them by default).
  std::vector<TWordLine> Readout(TScreenPoint pixel, int red, int green, int blue,
                                 std::optional<std::size_t> shownWrites = std::nullopt) const;
  // The writes of `pixel` in the whole run, in order, as the readout names them; none while a run
  // draws or before any has ended.
  std::vector<TPixelWriteLines> Writes(TScreenPoint pixel) const;

  // The command that draws the picture again at `width` by `height` into `output`, or why there is
  // none.
  TTextOrWhy Command(int width, int height, std::string_view output) const;
  // The PNG chunk that carries the settings of the picture at `width` by `height`, or why none
  // goes with it.
  TTextOrWhy SettingsChunk(int width, int height) const;

  // A picture's settings, read from the bytes of the file `name` or from the file at `path`, for
  // the view `view`: Start draws its raster's size, and leaving a box works out y to for its
  // client area's shape.
  static TOpenedSettings OpenSettings(std::span<const std::uint8_t> bytes, std::string_view name,
                                      const TViewSizes& view);
  static TOpenedSettings OpenSettingsFile(const std::string& path, const TViewSizes& view);
  // Why a file of `size` bytes is not read for its settings; empty where it may be.
  static std::string TooLargeToOpen(std::string_view name, std::uint64_t size);
  // The report for the file `name` whose settings cannot be opened because of `why` (a front
  // end's own reason, such as a read the browser refused): "cannot open the settings of 'NAME':
  // WHY.", as every other reason of Open settings is worded.
  static std::string CannotOpen(std::string_view name, std::string_view why);

  // The turn key `turn` on the angle `angleText`, by the step `stepText` (a setting's text:
  // DefaultTurnStep where it is not a number above 0).
  static TTurnAnswer Turn(TTurn turn, std::string_view angleText,
                          std::string_view stepText = DefaultTurnStep);

 private:
  void Forget();
  void RunEnded();

  TDrawState& state_;
  TWindowNotingHost host_;
  // Kept from run to run, its memory with it: a fresh trace would cost the drawing run its pages.
  std::unique_ptr<TRunTrace> trace_;
  std::vector<std::unique_ptr<TRecordingRun>> runs_;
  TRunEntries lastEntries_;
  std::optional<TRunEntries> entries_;
  // Whether the runs recorded in the trace have ended.
  bool ended_ = false;
  TNumberStyle style_ = TNumberStyle::SixDigits;
};

}  // namespace kestrune
