#pragma once

// What both views of the picture agree on: how far a zoom step goes, from which zoom the replay's
// overlay draws the pixel grid and the centres, and the overlay's colours. The desktop and the page
// only map raster points to their screens and stroke them; the numbers are these.

#include <cstdint>

namespace kestrune {

inline constexpr int LargestZoom = 16;
// The overlay draws the pixel grid, the pixel centres and the lines of the segment from this zoom
// on, where a raster pixel is a block of at least this many of the screen's own pixels.
inline constexpr int GridZoom = 4;

// Whether the overlay draws the grid and the shapes drawn with it at `zoom`, the view's own zoom
// (ZoomedBy's): on a scaled screen zoom 1 draws none, whatever the device pixels.
constexpr bool OverlayGridDrawn(int zoom) { return zoom >= GridZoom; }

// The zoom `steps` steps in (or out, below 0) from `zoom`, on a screen of `devicePixelRatio`
// device pixels to one. Steps go by whole device pixels: zoom 1 shows a raster pixel as the
// screen scales it, so a step in goes past every zoom that would not be larger than that (at a
// ratio of 2 the first step in goes to 3, at 1.5 to 2), and a step out that comes to it goes back
// to 1.
int ZoomedBy(int zoom, double devicePixelRatio, int steps);

struct TOverlayColour {
  std::uint8_t Red, Green, Blue;
  // 255 is opaque.
  std::uint8_t Alpha = 255;
};

// Colours that neither curve family nor the white background uses.
inline constexpr TOverlayColour SegmentColour{0, 90, 255};
inline constexpr TOverlayColour RoundedLineColour{0, 150, 140};
inline constexpr TOverlayColour HoveredColour{170, 0, 200};
inline constexpr TOverlayColour PixelColour{255, 140, 0};
inline constexpr TOverlayColour GridColour{0, 0, 0, 60};
inline constexpr TOverlayColour CentreColour{0, 0, 0};

}  // namespace kestrune
