// Any fragment is read as a link, never with a crash, a read beyond the input or a hang, and with
// a notice of printable sentences on one line. What is read lies within its bounds, and written
// into a link and read again it is the same view, and the same link.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/GuardedImage.h"
#include "session/ViewLink.h"
#include "session/ViewRules.h"
#include "text/Quoted.h"

namespace {

using kestrune::fuzzing::Fail;

constexpr int Side = 500;

bool OneLineOfText(std::string_view message) {
  while (!message.empty()) {
    const auto byte = static_cast<unsigned char>(message[0]);
    char32_t point = 0;
    std::size_t length = 1;
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte >= 0x80 && (length = kestrune::quoting::Utf8Character(message, point)) == 0)
      return false;
    message.remove_prefix(length);
  }
  return true;
}

bool Same(kestrune::Extended a, kestrune::Extended b) { return a == b && SignBit(a) == SignBit(b); }

bool OnTheRaster(const kestrune::TScreenPoint& point) {
  return point.x >= 0 && point.x < Side && point.y >= 0 && point.y < Side;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view fragment(reinterpret_cast<const char*>(data), size);
  const kestrune::TViewShapeY2 square = [](double x1, double x2, double y1) {
    return kestrune::ViewShapeY2(x1, x2, y1, Side, Side);
  };
  const kestrune::TOpenedLink opened = kestrune::ReadViewLink(fragment, Side, Side, square);
  if (!OneLineOfText(opened.Notice)) Fail("a notice that is not one line of printable text");
  if (!opened.Notice.empty() && !opened.Notice.ends_with('.')) Fail("a notice without its stop");
  const kestrune::TViewLink& link = opened.Link;
  if (link.Zoom && (*link.Zoom < 1 || *link.Zoom > kestrune::LargestZoom)) Fail("a zoom read");
  if ((link.Centre && !OnTheRaster(*link.Centre)) || (link.Pixel && !OnTheRaster(*link.Pixel)))
    Fail("a point off the raster was read");
  for (const kestrune::TRunEntry& entry : kestrune::RunEntryTable)
    if (IsNaN(link.Entries.*entry.Field)) Fail("an entry read as NaN");

  const std::string written = kestrune::ViewLinkText(link, square);
  if (written.size() > kestrune::LongestViewLink) Fail("a link written too long to be read");
  const kestrune::TViewLink again = kestrune::ReadViewLink(written, Side, Side, square).Link;
  for (const kestrune::TRunEntry& entry : kestrune::RunEntryTable)
    if (!Same(again.Entries.*entry.Field, link.Entries.*entry.Field))
      Fail("an entry changed on its way round");
  if (again.Event != link.Event || again.Zoom != link.Zoom || again.Centre != link.Centre ||
      again.Pixel != link.Pixel || again.AllDigits != link.AllDigits ||
      again.Exercise != link.Exercise)
    Fail("the view changed on its way round");
  if (kestrune::ViewLinkText(again, square) != written) Fail("the link changed on its way round");
  return 0;
}
