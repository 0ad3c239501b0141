#include "command/Sweep.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

#include "command/OptionTable.h"
#include "command/UsageError.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"

namespace kestrune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// FROM + count × STEP, worked in decimal; where it needs more digits than a sum keeps, the sweep
// is refused.
TDecimal Value(const TDecimal& from, const TDecimal& step, std::int64_t count,
               std::string_view text) {
  const std::optional<TDecimal> value = AddDecimals(from, step, count);
  if (!value) throw TUsageError("--sweep: " + Quoted(text) + " needs too many digits to be exact");
  return *value;
}

}  // namespace

TSweep TSweep::Read(std::string_view text) {
  const std::string syntax = "--sweep: " + Quoted(text) + " is not NAME=FROM:TO:STEP";
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) throw TUsageError(syntax);
  const std::string_view key = text.substr(0, equals);
  if (std::find(std::begin(SweptEntries), std::end(SweptEntries), key) == std::end(SweptEntries))
    throw TUsageError("--sweep: " + Quoted(key) + " cannot be swept, only alfa and beta");
  std::string_view rest = text.substr(equals + 1);
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t colon = i < 2 ? rest.find(':') : rest.size();
    if (colon == std::string_view::npos) throw TUsageError(syntax);
    parts[i] = rest.substr(0, colon);
    rest = i < 2 ? rest.substr(colon + 1) : std::string_view();
  }
  if (rest.find(':') != std::string_view::npos) throw TUsageError(syntax);

  TDecimal values[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<TDecimal> value = ReadDecimal(parts[i]);
    if (!value)
      throw TUsageError("--sweep: " + Quoted(parts[i]) +
                        (ReadNumber(parts[i]).Valid ? " has too many digits to be exact"
                                                    : " is not a valid number"));
    values[i] = *value;
  }
  // Not a structured binding: the lambdas below capture the step, and clang 14 (Emscripten's)
  // refuses to capture one.
  const TDecimal &from = values[0], &to = values[1], &step = values[2];
  if (step.Mantissa == 0) throw TUsageError("--sweep: " + Quoted(text) + " has a STEP of 0");
  const TDecimal distance = Value(to, from, -1, text);
  if (distance.Mantissa != 0 && (distance.Mantissa < 0) != (step.Mantissa < 0))
    throw TUsageError("--sweep: " + Quoted(text) + " never reaches TO: STEP goes the other way");

  // Whether frame k's value FROM + k × STEP still lies on FROM's side of TO, or on TO, told by
  // the sign of TO − FROM − k × STEP; TO is a frame of its own when the steps reach it exactly.
  // The count is found near the binary quotient and then settled in decimal.
  const auto reaches = [&](std::int64_t frame) {
    const TDecimal left = Value(distance, step, -frame, text);
    return left.Mantissa == 0 || (left.Mantissa < 0) == (step.Mantissa < 0);
  };
  const Extended quotient =
      ReadNumber(DecimalText(distance)).Value / ReadNumber(DecimalText(step)).Value;
  const auto tooMany = [&] {
    return TUsageError("--sweep: " + Quoted(text) + " makes more than " +
                       std::to_string(LargestFrameCount) + " frames");
  };
  if (!(quotient < LargestFrameCount + 1)) throw tooMany();
  std::int64_t last = static_cast<std::int64_t>(quotient);
  while (last > 0 && !reaches(last)) --last;
  while (last < LargestFrameCount && reaches(last + 1)) ++last;
  if (last + 1 > LargestFrameCount) throw tooMany();
  const std::int64_t frames = last + 1;
  // Only the frames that are drawn need their values exactly; any of them may need the most
  // digits (1e35 + 0.5 between 1e35 and 1e35 + 1).
  for (std::int64_t frame = 0; frame < frames; ++frame) Value(from, step, frame, text);

  TSweep sweep;
  sweep.entry_ = FindRunEntry(key);
  sweep.from_ = from;
  sweep.step_ = step;
  sweep.frames_ = frames;
  return sweep;
}

std::string TSweep::ValueText(std::int64_t frame) const {
  // Frames up to the last were worked out exactly when the sweep was read.
  return DecimalText(*AddDecimals(from_, step_, frame));
}

TFramePattern TFramePattern::Read(std::string_view pattern) {
  const std::string wrong =
      "-o: " + Quoted(pattern) + " needs exactly one %d (or %03d) for the frame number of a sweep";
  const std::size_t percent = pattern.find('%');
  if (percent == std::string_view::npos) throw TUsageError(wrong);
  std::size_t i = percent + 1;
  TFramePattern result;
  result.zeros_ = i < pattern.size() && pattern[i] == '0';
  std::size_t digits = i;
  while (digits < pattern.size() && IsDigit(pattern[digits])) ++digits;
  if (digits - i > 2 || digits == pattern.size() || pattern[digits] != 'd')
    throw TUsageError(wrong);
  if (digits > i) std::from_chars(pattern.data() + i, pattern.data() + digits, result.width_);
  result.before_ = pattern.substr(0, percent);
  result.after_ = pattern.substr(digits + 1);
  if (result.after_.find('%') != std::string::npos) throw TUsageError(wrong);
  return result;
}

std::string TFramePattern::FileName(std::int64_t frame) const {
  std::string number = std::to_string(frame);
  if (number.size() < static_cast<std::size_t>(width_))
    number.insert(0, static_cast<std::size_t>(width_) - number.size(), zeros_ ? '0' : ' ');
  return before_ + number + after_;
}

}  // namespace kestrune
