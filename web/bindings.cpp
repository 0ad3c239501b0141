// The web page's side of the program: the session below both front ends (session/Session.h),
// called from JavaScript through embind. The page owns no numbers and no sentences: it asks here
// for every box it reads, every picture it shows and every line it writes, and the binding files
// only turn the session's answers into JavaScript values: this one the session and its view
// (PageSession.h), QuestionBindings.cpp the exercises, LinkBindings.cpp the link and the trace.
//
// The run goes one curve a step(), so that the page can give the browser a frame between two
// curves, as the desktop lets its events run between the session's steps.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "picture/PictureSettings.h"
#include "plot/PanelWords.h"
#include "plot/RunEntries.h"
#include "session/DragTurn.h"
#include "session/ViewRules.h"
#include "web/PageSession.h"

namespace kestrune::web {
namespace {

// The panel's boxes in RunEntryTable's order, with everything the page shows of them.
val Entries() {
  val entries = val::array();
  for (const TRunEntry& entry : RunEntryTable) {
    val row = val::object();
    row.set("box", std::string(entry.BoxName));
    row.set("key", std::string(entry.Key()));
    row.set("label", std::string(entry.Label));
    row.set("initialText", std::string(entry.InitialText));
    row.set("column", static_cast<int>(entry.Column));
    row.set("name", std::string(entry.AccessibleName));
    row.set("description", std::string(entry.Description));
    row.set("setsY2", entry.SetsY2OnLeaving);
    entries.call<void>("push", row);
  }
  return entries;
}

val Headings() {
  val headings = val::array();
  for (const TPanelColumn column :
       {TPanelColumn::Projection, TPanelColumn::Scale, TPanelColumn::ParametersLimits})
    headings.call<void>("push", std::string(ColumnHeading(column)));
  return headings;
}

val TurnNames() {
  val names = val::object();
  names.set("right", std::string(TurnName(TTurn::Right)));
  names.set("left", std::string(TurnName(TTurn::Left)));
  names.set("up", std::string(TurnName(TTurn::Up)));
  names.set("down", std::string(TurnName(TTurn::Down)));
  return names;
}

// The overlay's legend of the two lines over a walked segment.
val LineLegends() {
  val legends = val::object();
  legends.set("ideal", IdealLineLegend());
  legends.set("rounded", RoundedLineLegend());
  return legends;
}

// ---- The rules the page shares with the desktop's view, and the PNG it saves

val Colour(TOverlayColour colour) {
  val shown = val::object();
  shown.set("red", colour.Red);
  shown.set("green", colour.Green);
  shown.set("blue", colour.Blue);
  shown.set("alpha", colour.Alpha);
  return shown;
}

// Zoom 1's block of device pixels for the 500 x 500 picture in a room of `roomWidth` by
// `roomHeight` device pixels.
int ViewActualPixelsBlock(double devicePixelRatio, int roomWidth, int roomHeight) {
  return ActualPixelsBlock(devicePixelRatio, {500, 500}, {roomWidth, roomHeight});
}

// The zooms and the overlay's colours of session/ViewRules.h.
val ViewRules() {
  val rules = val::object();
  rules.set("largestZoom", LargestZoom);
  rules.set("gridZoom", GridZoom);
  val colours = val::object();
  colours.set("segment", Colour(SegmentColour));
  colours.set("roundedLine", Colour(RoundedLineColour));
  colours.set("hovered", Colour(HoveredColour));
  colours.set("pixel", Colour(PixelColour));
  colours.set("grid", Colour(GridColour));
  colours.set("centre", Colour(CentreColour));
  rules.set("colours", colours);
  return rules;
}

// The browser's PNG with the settings chunk after its IHDR: {png} (a Uint8Array) or {why}.
val PngWithSettings(const std::string& png, const std::string& chunk) {
  val result = val::object();
  try {
    const std::string carrying = PngWithSettingsChunk(png, chunk);
    result.set("png", Bytes(carrying));
  } catch (const TSettingsError& error) {
    result.set("why", std::string(error.what()));
  }
  return result;
}

}  // namespace
}  // namespace kestrune::web

EMSCRIPTEN_BINDINGS(kestrune_web) {
  using namespace emscripten;
  using kestrune::web::TPageSession;
  function("entries", &kestrune::web::Entries);
  function("headings", &kestrune::web::Headings);
  function("turnNames", &kestrune::web::TurnNames);
  function("lineLegends", &kestrune::web::LineLegends);
  function("gridDrawnAt", &kestrune::OverlayGridDrawn);
  function("reading", &TPageSession::Reading);
  function("openSettings", &TPageSession::OpenSettings);
  function("tooLargeToOpen", &TPageSession::TooLargeToOpen);
  function("cannotOpen", &TPageSession::CannotOpen);
  function("turn", &TPageSession::Turn);
  class_<TPageSession>("Session")
      .constructor<>()
      .function("setY2", &TPageSession::SetY2)
      .function("start", &TPageSession::Start)
      .function("step", &TPageSession::Step)
      .function("stop", &TPageSession::Stop)
      .function("runsInProgress", &TPageSession::RunsInProgress)
      .function("takeChanged", &TPageSession::TakeChanged)
      .function("rgbaAddress", &TPageSession::RgbaAddress)
      .function("rgb", &TPageSession::Rgb)
      .function("readout", &TPageSession::Readout)
      .function("setAllDigits", &TPageSession::SetAllDigits)
      .function("openReplay", &TPageSession::OpenReplay)
      .function("closeReplay", &TPageSession::CloseReplay)
      .function("replayOpen", &TPageSession::ReplayOpen)
      .function("replayMove", &TPageSession::ReplayMove)
      .function("replaySeek", &TPageSession::ReplaySeek)
      .function("replayPlayStart", &TPageSession::ReplayPlayStart)
      .function("replayPlay", &TPageSession::ReplayPlay)
      .function("replayState", &TPageSession::ReplayState)
      .function("replayMarks", &TPageSession::ReplayMarks)
      .function("replayWhy", &TPageSession::ReplayWhy)
      .function("writeList", &TPageSession::WriteList)
      .function("command", &TPageSession::Command)
      .function("settingsChunk", &TPageSession::SettingsChunk);
}

namespace kestrune::web {
namespace {

// A drag of (dx, dy) CSS pixels from the angles' texts when it began: {alfa, beta} or {why}.
val DragTurnOf(const std::string& alfaText, const std::string& betaText, int dx, int dy) {
  const TDragTurn turned = DragTurn(alfaText, betaText, dx, dy);
  val result = val::object();
  if (turned.Why.empty()) {
    result.set("alfa", turned.AlfaText);
    result.set("beta", turned.BetaText);
  } else {
    result.set("why", turned.Why);
  }
  return result;
}

}  // namespace
}  // namespace kestrune::web

EMSCRIPTEN_BINDINGS(kestrune_web_drag) {
  emscripten::function("dragTurn", &kestrune::web::DragTurnOf);
}

EMSCRIPTEN_BINDINGS(kestrune_web_view) {
  emscripten::function("zoomedBy", &kestrune::ZoomedBy);
  emscripten::function("actualPixelsBlock", &kestrune::web::ViewActualPixelsBlock);
  emscripten::function("viewRules", &kestrune::web::ViewRules);
  emscripten::function("pngWithSettings", &kestrune::web::PngWithSettings);
}
