#pragma once

// The bits of 2/π and π/2 behind the correctly rounded sine and cosine, written by
// engine/MakeSineConstants.cpp into CorrectSineConstants.cpp.

#include <cstdint>

namespace kestrune::correct_sine {

extern const std::uint64_t TwoOverPiWords[280];
extern const std::uint64_t PiOverTwoWords[16];

}  // namespace kestrune::correct_sine
