#pragma once

// The strict number reader of the control panel's edit boxes, shared with the headless renderer.
//
// A number is: optional leading spaces (the space character only), an optional + or -, a mantissa
// of digits with an optional decimal point and more digits, and an optional exponent (E or e, an
// optional sign, at least one digit). Nothing may follow, not even a space. Something must follow
// the spaces and the sign, but each group of mantissa digits may be empty, so "." and "e5" read as
// 0. The decimal separator is always the point, whatever the locale.

#include <cstddef>
#include <string_view>

#include "engine/Extended.h"

namespace kestrune {

struct TNumberReading {
  // The number, carried at extended precision; a double field that stores it is where an
  // out-of-range value overflows. Text that is not a valid number gives the value of its longest
  // valid prefix, or 0 when no prefix is valid.
  Extended Value = 0;
  bool Valid = false;
  // 1-based position of the first character after the longest valid prefix, or 0 for a valid
  // number.
  std::size_t ErrorPosition = 0;
};

TNumberReading ReadNumber(std::string_view text);

}  // namespace kestrune
