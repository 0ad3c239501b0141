/*
 * Turns the rasterizer's line cases and acceptance tests into fixed lower-case words; the views
 * point at string literals, so they stay valid for the whole run.
 */
#include "engine/LineTrace.h"

namespace kestrune {

std::string_view LineCaseName(TLineCase lineCase) {
  switch (lineCase) {
    case TLineCase::Point:
      return "point";
    case TLineCase::Down:
      return "down";
    case TLineCase::Up:
      return "up";
    case TLineCase::Horizontal:
      return "horizontal";
    case TLineCase::DiagonalDown:
      return "diagonal down";
    case TLineCase::DiagonalUp:
      return "diagonal up";
    case TLineCase::ShallowDown:
      return "shallow down";
    case TLineCase::SteepDown:
      return "steep down";
    case TLineCase::ShallowUp:
      return "shallow up";
    case TLineCase::SteepUp:
      return "steep up";
  }
  // Reached only by a value that matches no enumerator; with no default label above, a compiler
  // can warn when a new case lacks its name.
  return "";
}

std::string_view AcceptanceTestName(TAcceptanceTest test) {
  switch (test) {
    case TAcceptanceTest::PColumn:
      return "p column";
    case TAcceptanceTest::PRow:
      return "p row";
    case TAcceptanceTest::QColumn:
      return "q column";
    case TAcceptanceTest::QRow:
      return "q row";
  }
  return "";
}

}  // namespace kestrune
