#pragma once

// Pieces of the run's words that the explanations (RunWords) and the questions (RunQuestions)
// both put together: whole numbers and pixels as text, and what a walk's case decides on.

#include <charconv>
#include <string>
#include <string_view>

#include "engine/LineTrace.h"
#include "engine/Types.h"

namespace kestrune::words {

template <typename Integer>
std::string Int(Integer value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  static_cast<void>(error);  // 32 characters hold any 64-bit integer
  return std::string(digits, end);
}

// "(12, 34)".
inline std::string Pixel(TScreenPoint pixel) {
  // Appended one by one: "(" + a string makes GCC 12 warn of an overlapping copy that is not.
  std::string text = "(";
  text += Int(pixel.x);
  text += ", ";
  text += Int(pixel.y);
  text += ")";
  return text;
}

// Whether the walk of the case is a midpoint walk, with a decision value d.
inline bool HasDecisionValue(TLineCase lineCase) {
  return lineCase == TLineCase::ShallowDown || lineCase == TLineCase::ShallowUp ||
         lineCase == TLineCase::SteepDown || lineCase == TLineCase::SteepUp;
}

// The coordinate a midpoint walk's d decides on.
inline std::string_view MinorWord(TLineCase lineCase) {
  return lineCase == TLineCase::ShallowDown || lineCase == TLineCase::ShallowUp ? "row" : "column";
}

}  // namespace kestrune::words
