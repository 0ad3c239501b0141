#pragma once

// What Open settings… says, for every front end: why a picture's settings cannot be opened, and
// what the view would draw otherwise than the picture whose settings were opened.

#include <functional>
#include <string>
#include <string_view>

#include "picture/PictureSettings.h"

namespace kestrune {

// "cannot open the settings of NAME: WHY." (`what` being the reader's message, which names the
// file, or "NAME: message").
std::string CannotOpenSettingsLine(std::string_view what);

// The rule by which leaving x from, x to or y from works out the upper y limit for the view's
// shape; it may raise an arithmetic fault.
using TViewShapeY2 = std::function<double(double x1, double x2, double y1)>;

// What the view, whose raster is `width` by `height`, would draw otherwise than the picture of
// these settings, read from the file `name`; empty when nothing.
std::string SettingsNotice(const TPictureSettings& settings, std::string_view name, int width,
                           int height, const TViewShapeY2& y2Rule);
// The same for settings read elsewhere than from a file: `place` names where, as the words "In
// PLACE the upper y limit is ..." take it ("the link").
std::string SettingsNoticeIn(const TPictureSettings& settings, std::string_view place, int width,
                             int height, const TViewShapeY2& y2Rule);

}  // namespace kestrune
