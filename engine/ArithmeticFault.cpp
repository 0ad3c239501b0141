#include "engine/ArithmeticFault.h"

namespace kestrune {

const char* FaultText(FaultKind kind) {
  switch (kind) {
    case FaultKind::DivisionByZero:
      return "Floating point division by zero";
    case FaultKind::InvalidOperation:
      return "Invalid floating point operation";
    case FaultKind::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

ArithmeticFault::ArithmeticFault(FaultKind kind) : std::runtime_error(FaultText(kind)), kind_(kind) {}

}  // namespace kestrune
