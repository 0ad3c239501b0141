#pragma once

#include <cstdint>
#include <stdexcept>

#include "engine/ExtendedParts.h"

namespace kestrune {

// The three floating-point faults that stop a run. Underflow and loss of precision are not faults.
enum class FaultKind { DivisionByZero, InvalidOperation, Overflow };

// The step of a run an operation that may fault belongs to.
enum class TRunStep : std::uint8_t {
  Unnamed,         // outside a run, or a call that names no step
  StoringEntries,  // the ten numbers stored as doubles
  WindowMapping,
  Projection,
  RunSteps,       // DFi and DPsi
  CurvePoints,    // a curve's points: fi and psi made 6-byte reals, the point's coordinates
  Advancing,      // a running parameter advanced by its step
  EndProjection,  // a segment's end projected onto the plane
  EndMapping,     // a segment's end mapped to a pixel
};

// The operation that faulted, as the checking helper that raised it knows it.
enum class TOperation : std::uint8_t { Store, Divide, SquareRoot, RoundToInteger, Add, ToReal48 };

// What the place that calls a checking helper knows of it: the step, the formula it works out
// and the names of its operands. Sites are constants with static storage, so that passing one
// costs nothing until the operation faults, and a fault can keep a pointer to its site.
struct TFaultSite {
  TRunStep Step = TRunStep::Unnamed;
  const char* Formula = "";  // "ScaleX = W / (X2 - X1)"
  const char* First = "";    // a division's numerator, a square root's argument, a sum's term
  const char* Second = "";   // a division's divisor, the step added
};

inline constexpr TFaultSite UnnamedSite{};

// Why an operation faulted: which one, where, and the values it was given. A division keeps its
// numerator and divisor, a sum its two terms; the others keep the value that did not fit (the
// value stored, the argument of the square root, the value to be made an integer) in First.
struct TFaultWhy {
  TOperation Operation = TOperation::Store;
  const TFaultSite* Site = &UnnamedSite;
  TExtendedParts First, Second;
};

// Raised at the first faulting step of an operation; everything before that step has been done
// and nothing after it. what() is the fault's text as the user reads it, e.g. "Floating point
// division by zero", without a full stop: the place that reports the fault adds it. Why() says
// where and why, for the explanations; a fault raised with its kind alone has an unnamed site.
class ArithmeticFault : public std::runtime_error {
 public:
  explicit ArithmeticFault(FaultKind kind);
  ArithmeticFault(FaultKind kind, const TFaultWhy& why);

  FaultKind Kind() const { return kind_; }
  const TFaultWhy& Why() const { return why_; }

 private:
  FaultKind kind_;
  TFaultWhy why_;
};

const char* FaultText(FaultKind kind);

}  // namespace kestrune
