#pragma once

// Extended taken apart into its sign, exponent and significand, and put together again, whichever
// implementation holds it. The exact reading and writing of numbers works on the parts.
// PartsOf(Extended) comes with the type itself; ExtendedOf is its other half under the name the
// text library uses.

#include "engine/Extended.h"
#include "engine/ExtendedParts.h"

namespace kestrune {

inline Extended ExtendedOf(const TExtendedParts& parts) { return Extended::FromParts(parts); }

}  // namespace kestrune
