#pragma once

namespace kestrune {

// Both windows ask for "MS Sans Serif", which Linux systems do not have. Left alone, fontconfig
// stands a wide sans serif in for it, and at 15 pixels the labels' texts no longer fit their
// boxes. Liberation Sans Narrow (Debian's fonts-liberation) is close to MS Sans Serif's widths;
// when it is not installed, the system's own choice stays.
void SubstituteMsSansSerif();

}  // namespace kestrune
