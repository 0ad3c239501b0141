// The link that holds the page's view (session/ViewLink.h) and the run's trace as CSV, as the
// page calls them, turned into JavaScript values.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plot/RunTraceCsv.h"
#include "session/ViewLink.h"
#include "web/PageSession.h"

namespace kestrune::web {
namespace {

val PointOrUndefined(const std::optional<TScreenPoint>& point) {
  if (!point) return val::undefined();
  val shown = val::object();
  shown.set("x", point->x);
  shown.set("y", point->y);
  return shown;
}

// A count the page gives, or nothing where it gives none or no whole number from 0 up.
std::optional<double> GivenCount(const val& value) {
  if (!value.isNumber()) return std::nullopt;
  const double number = value.as<double>();
  if (!(number >= 0 && number <= 9007199254740992.0) ||
      number != static_cast<double>(static_cast<std::int64_t>(number)))
    return std::nullopt;
  return number;
}

std::optional<TScreenPoint> GivenPoint(const val& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  const std::optional<double> x = GivenCount(value["x"]), y = GivenCount(value["y"]);
  if (!x || !y || *x >= ViewSide || *y >= ViewSide) return std::nullopt;
  return TScreenPoint{static_cast<int>(*x), static_cast<int>(*y)};
}

// A link's fragment, as location.hash holds it: {texts, notice, allDigits, exercise, and event,
// zoom, centre {x, y} and pixel {x, y} where the link gives them}.
val ReadLink(const std::string& fragment) {
  const TOpenedLink opened = ReadViewLink(fragment, ViewSide, ViewSide, ViewShapeY2Rule(View));
  val result = val::object();
  result.set("texts", Strings({opened.Texts.begin(), opened.Texts.end()}));
  result.set("notice", opened.Notice);
  if (opened.Link.Event) result.set("event", static_cast<double>(*opened.Link.Event));
  if (opened.Link.Zoom) result.set("zoom", *opened.Link.Zoom);
  if (opened.Link.Centre) result.set("centre", PointOrUndefined(opened.Link.Centre));
  if (opened.Link.Pixel) result.set("pixel", PointOrUndefined(opened.Link.Pixel));
  result.set("allDigits", opened.Link.AllDigits);
  result.set("exercise", opened.Link.Exercise);
  return result;
}

// The fragment's text of the view: the entries of the picture shown, or where it is not one
// run's, the ten boxes' texts (RunEntryTable's order) as the run reads them; and of `view`,
// {event, zoom, centre, pixel, allDigits, exercise}, what it gives.
std::string LinkText(const TPageSession& page, const val& texts, const val& view) {
  std::optional<TBoxTexts> boxes;
  if (texts["length"].as<unsigned>() == RunEntryTable.size()) {
    boxes.emplace();
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i) (*boxes)[i] = texts[i].as<std::string>();
  }
  TViewLink link;
  link.Entries = page.Session().LinkEntries(boxes);
  if (const std::optional<double> event = GivenCount(view["event"]))
    link.Event = static_cast<std::size_t>(*event);
  if (const std::optional<double> zoom = GivenCount(view["zoom"]); zoom && *zoom <= LargestZoom)
    link.Zoom = static_cast<int>(*zoom);
  link.Centre = GivenPoint(view["centre"]);
  link.Pixel = GivenPoint(view["pixel"]);
  link.AllDigits = view["allDigits"].isTrue();
  if (view["exercise"].isString()) link.Exercise = view["exercise"].as<std::string>();
  return ViewLinkText(link, ViewShapeY2Rule(View));
}

// Where the replay of a run of `steps` events goes for a link's event: {position, notice}.
val LinkEvent(double event, double steps) {
  const TLinkEvent where = LinkEventInRun(static_cast<std::size_t>(std::max(event, 0.0)),
                                          static_cast<std::size_t>(std::max(steps, 0.0)));
  val result = val::object();
  result.set("position", static_cast<double>(where.Position));
  result.set("notice", where.Notice);
  return result;
}

// Why the page has no trace to download, a sentence; "" where it has (TSession::TraceWhy).
std::string TraceWhy(const TPageSession& page) { return page.Session().TraceWhy(); }

// The run's trace as the renderer's --trace writes it: {pieces} (Uint8Arrays, in order) or {why}.
val TraceCsvPieces(const TPageSession& page) {
  val result = val::object();
  if (const std::string why = page.Session().TraceWhy(); !why.empty()) {
    result.set("why", why);
    return result;
  }
  val pieces = val::array();
  WriteTraceCsv(*page.Session().Trace(), [&](std::string_view piece) {
    pieces.call<void>("push",
                      val::global("Uint8Array")
                          .new_(emscripten::typed_memory_view(
                              piece.size(), reinterpret_cast<const std::uint8_t*>(piece.data()))));
  });
  result.set("pieces", pieces);
  return result;
}

}  // namespace
}  // namespace kestrune::web

EMSCRIPTEN_BINDINGS(kestrune_web_link) {
  emscripten::function("readLink", &kestrune::web::ReadLink);
  emscripten::function("linkText", &kestrune::web::LinkText);
  emscripten::function("linkEvent", &kestrune::web::LinkEvent);
  emscripten::function("traceWhy", &kestrune::web::TraceWhy);
  emscripten::function("traceCsv", &kestrune::web::TraceCsvPieces);
}
