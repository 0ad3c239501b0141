#pragma once

// What both views of the picture agree on: how large a raster pixel is at actual pixels, how far
// a zoom step goes, from which zoom the replay's
// overlay draws the pixel grid and the centres, and the overlay's colours. The desktop and the page
// only map raster points to their screens and stroke them; the numbers are these.

#include <cstdint>

namespace kestrune {

inline constexpr int LargestZoom = 16;
// The overlay draws the pixel grid, the pixel centres and the lines of the segment from this zoom
// on, where a raster pixel is a block of at least this many of the screen's own pixels.
inline constexpr int GridZoom = 4;

// A size in pixels: of the picture in raster pixels, of a room in device pixels.
struct TPixelSize {
  int Width = 0, Height = 0;
};

// The device pixels of each side of a raster pixel's block at zoom 1 ("Actual pixels"): the
// largest whole number that is not more than the screen's `devicePixelRatio` and with which the
// whole `picture` fits `room`, and at least 1. A block of whole device pixels keeps a one-pixel
// line one device pixel wide and crisp; at 1.25, 1.5 and 1.75 it is 1, at 2 it is 2 where twice
// the picture fits, and 1 where it does not.
int ActualPixelsBlock(double devicePixelRatio, TPixelSize picture, TPixelSize room);

// The zoom `steps` steps in (or out, below 0) from `zoom`, where zoom 1 shows a raster pixel as a
// block of `actualPixelsBlock` device pixels a side and every zoom from 2 on as a block of that
// many. Steps go by whole device pixels: the first step in goes to one more than zoom 1's block
// (at a block of 2 to 3, at 1 to 2), and a step out that comes to zoom 1's block or below goes
// back to 1.
int ZoomedBy(int zoom, int actualPixelsBlock, int steps);

// Whether the overlay draws the grid and the shapes drawn with it at `zoom`, the view's own zoom
// (ZoomedBy's): on a scaled screen zoom 1 draws none, whatever the device pixels.
constexpr bool OverlayGridDrawn(int zoom) { return zoom >= GridZoom; }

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
