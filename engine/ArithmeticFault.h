#pragma once

#include <stdexcept>

namespace kestrune {

// The three floating-point faults that stop a run. Underflow and loss of precision are not faults.
enum class FaultKind { DivisionByZero, InvalidOperation, Overflow };

// Raised at the first faulting step of an operation; everything before that step has been done
// and nothing after it. what() is the fault's text as the user reads it, e.g. "Floating point
// division by zero", without a full stop: the place that reports the fault adds it.
class ArithmeticFault : public std::runtime_error {
 public:
  explicit ArithmeticFault(FaultKind kind);

  FaultKind Kind() const { return kind_; }

 private:
  FaultKind kind_;
};

const char* FaultText(FaultKind kind);

}  // namespace kestrune
