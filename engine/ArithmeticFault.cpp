/*
 * Gives each fault kind its message and throws the exception that carries it, with the operation,
 * site and operands when raised through RaiseFault.
 */
#include "engine/ArithmeticFault.h"

#include "engine/Extended.h"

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
  // Reached only by a value that is none of the enumerators.
  return "Invalid floating point operation";
}

ArithmeticFault::ArithmeticFault(FaultKind kind)
    : std::runtime_error(FaultText(kind)), kind_(kind) {}

ArithmeticFault::ArithmeticFault(FaultKind kind, const TFaultWhy& why)
    : std::runtime_error(FaultText(kind)), kind_(kind), why_(why) {}

void RaiseFault(FaultKind kind, TOperation operation, const TFaultSite& site, Extended first,
                Extended second) {
  // Only the site's address is kept, so the site must outlive the exception.
  throw ArithmeticFault(kind, {operation, &site, PartsOf(first), PartsOf(second)});
}

}  // namespace kestrune
