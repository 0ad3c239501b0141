#pragma once

// A link that holds the view: the view a learner or a teacher chose -> TViewLink -> the text of
// the page address's fragment, "alfa=200&beta=35&x1=1&x2=4&y1=-0.5&fi1=0&fi2=6.28&psi1=-1.57&
// psi2=1.57" -> read back -> the texts the ten boxes show, as if typed, the replay's event, the
// zoom, the chosen pixel, All digits and an exercise, and a notice of what could not be used.
//
// Nothing is run from a link and nothing of it reaches a server: reading gives what the boxes and
// the view take, and the front end fills them, draws and goes there as if the learner had. A
// picture's settings and a link are two ways to the same entries: the numbers are written as the
// settings line writes them, the shortest text that reads back, and read by the same reader.
//
// The keys, each at most once, in the order written:
//   alfa, beta, x1, x2, y1, y2, fi1, fi2, psi1, psi2   the ten entries, under the renderer's
//                 option names; y2 only where it is not the one the view's shape gives
//   event=N       the replay stands after its Nth event (0: nothing drawn yet)
//   zoom=Z        the view's zoom, 1 to LargestZoom
//   centre=X,Y    the raster point at the centre of the zoomed view
//   pixel=X,Y     the chosen pixel
//   digits=all    All digits
//   exercise=T    an exercise, T being its own text percent-escaped; held here as it stands
// A key or a value may be percent-escaped; '+' is a plus, never a space.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Types.h"
#include "picture/SettingsWords.h"
#include "plot/RunEntries.h"

namespace kestrune {

// The longest fragment read, without its '#'; a longer one is not read at all.
inline constexpr std::size_t LongestViewLink = 4096;
// The longest value of a number, an event, a zoom or a point, once unescaped. The shortest text
// of any entry takes at most 26 characters.
inline constexpr std::size_t LongestLinkValue = 64;
// The longest exercise text as ViewLinkText writes it, escaped. With it, the longest link
// written stays well within LongestViewLink.
inline constexpr std::size_t LongestLinkExercise = 2048;
// The most faults a notice names one by one; it counts the others.
inline constexpr std::size_t MostLinkFaultsNamed = 3;

struct TViewLink {
  TRunEntries Entries;
  std::optional<std::size_t> Event;
  std::optional<int> Zoom;
  std::optional<TScreenPoint> Centre;
  std::optional<TScreenPoint> Pixel;
  bool AllDigits = false;
  // Empty: no exercise.
  std::string Exercise;
};

// The fragment's text, without the '#'. y2 is left out where the rule gives it, as leaving x
// from, x to or y from writes it into its box; it is written where the rule gives another value
// or stops at a fault.
std::string ViewLinkText(const TViewLink& link, const TViewShapeY2& y2Rule);

struct TOpenedLink {
  // What the link gives, with the defaults for what it does not give or gives badly.
  TViewLink Link;
  // The ten boxes' texts in RunEntryTable's order: EntryText of each number, the initial text of
  // one not given, and the upper y limit as leaving y from writes it where the link gives none.
  std::array<std::string, RunEntryTable.size()> Texts;
  // Sentences, each with its full stop, naming what could not be used and what was used instead,
  // then what Open settings says of an upper y limit that the view's shape would not give; empty
  // where there is nothing to say.
  std::string Notice;
};

// Reads a fragment, with or without its '#', for a view whose raster is `width` by `height`: the
// centre and the pixel must lie on it. Never throws for what the text holds.
TOpenedLink ReadViewLink(std::string_view fragment, int width, int height,
                         const TViewShapeY2& y2Rule);

// Where the replay of a run of `steps` events goes for a link's event: there, or at the end for
// an event past it, with a notice saying so.
struct TLinkEvent {
  std::size_t Position = 0;
  std::string Notice;
};
TLinkEvent LinkEventInRun(std::size_t event, std::size_t steps);

// A text as a fragment's key or value holds it: letters, digits and "-._~,:@/" as they are, every
// other byte as %XX with capital hexadecimal digits.
std::string PercentEscaped(std::string_view text);
// The text a key or value stands for; empty where a '%' is not followed by two hexadecimal digits.
std::optional<std::string> PercentUnescaped(std::string_view text);

}  // namespace kestrune
