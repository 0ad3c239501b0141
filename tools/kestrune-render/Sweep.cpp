/*
 * Expands a sweep into exact decimal values and numbers the files they go to. TSweep::Read brings
 * FROM, TO and STEP to whole numbers of one common decimal unit, so that counting the frames and
 * finding a frame's value are integer arithmetic with no rounding, and ValueText puts the point
 * back. TFramePattern splits a file name around its one directive, and FileName joins the parts
 * again with the frame number between them.
 */
#include "tools/kestrune-render/Sweep.h"

#include <charconv>
#include <optional>

#include "picture/Quoted.h"
#include "tools/kestrune-render/RenderOptions.h"

namespace kestrune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal taken apart: sign, all its digits, and how many of them follow the point.
struct TDecimal {
  // "-12.50" becomes Negative, Digits "1250" and Scale 2.
  bool Negative = false;
  std::string Digits;
  int Scale = 0;
};

std::optional<TDecimal> ReadDecimal(std::string_view text) {
  TDecimal decimal;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) decimal.Negative = text[i++] == '-';
  bool point = false;
  // A point may come first or last, so ".5" and "5." are both read; an exponent, a space or a
  // second point is refused.
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      decimal.Digits += text[i];
      decimal.Scale += point ? 1 : 0;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (decimal.Digits.empty()) return std::nullopt;
  return decimal;
}

// The decimal in units of 10^-scale, or nothing when it needs more digits than a sweep allows.
std::optional<std::int64_t> Scaled(const TDecimal& decimal, int scale) {
  // The scale must be no smaller than the decimal's own, or the count of zeros would go negative;
  // Read passes the largest of the three. At scale 2, "0.5" becomes "050", which is 50 units.
  std::string digits =
      decimal.Digits + std::string(static_cast<std::size_t>(scale - decimal.Scale), '0');
  // Leading zeros do not count towards the limit, and a value of zeros alone has no first digit
  // and passes. The check comes before the loop, whose product could otherwise overflow.
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos && digits.size() - first > LargestSweepDigits) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return decimal.Negative ? -value : value;
}

}  // namespace

TSweep TSweep::Read(std::string_view text) {
  const std::string syntax = "--sweep: " + Quoted(text) + " is not NAME=FROM:TO:STEP";
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) throw TUsageError(syntax);
  const std::string_view key = text.substr(0, equals);
  if (key != "alfa" && key != "beta")
    throw TUsageError("--sweep: " + Quoted(key) + " cannot be swept, only alfa and beta");
  std::string_view rest = text.substr(equals + 1);
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    // The third part takes all that is left, so a third colon ends up inside it; the check after
    // the loop works on an empty rest.
    const std::size_t colon = i < 2 ? rest.find(':') : rest.size();
    if (colon == std::string_view::npos) throw TUsageError(syntax);
    parts[i] = rest.substr(0, colon);
    rest = i < 2 ? rest.substr(colon + 1) : std::string_view();
  }
  if (rest.find(':') != std::string_view::npos) throw TUsageError(syntax);

  std::optional<TDecimal> decimals[3];
  int scale = 0;
  for (int i = 0; i < 3; ++i) {
    decimals[i] = ReadDecimal(parts[i]);
    if (!decimals[i])
      throw TUsageError("--sweep: " + Quoted(parts[i]) +
                        " is not a plain decimal such as -12.5 (digits, an optional point)");
    // One scale for all three: "0:1:0.25" has scale 2 and becomes 0, 100 and 25.
    scale = std::max(scale, decimals[i]->Scale);
  }
  std::int64_t values[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::int64_t> value = Scaled(*decimals[i], scale);
    if (!value)
      throw TUsageError("--sweep: " + Quoted(text) + " needs more than " +
                        std::to_string(LargestSweepDigits) + " digits in a value");
    values[i] = *value;
  }
  const auto [from, to, step] = values;
  if (step == 0) throw TUsageError("--sweep: " + Quoted(text) + " has a STEP of 0");
  // Values of at most 15 digits: neither the distance nor the count can overflow.
  const std::int64_t distance = to - from;
  // With FROM equal to TO either direction of STEP will do, and the sweep is a single frame.
  if (distance != 0 && (distance < 0) != (step < 0))
    throw TUsageError("--sweep: " + Quoted(text) + " never reaches TO: STEP goes the other way");
  // TO is a frame of its own when the steps reach it exactly.
  const std::int64_t frames = distance / step + 1;
  if (frames > LargestFrameCount)
    throw TUsageError("--sweep: " + Quoted(text) + " makes " + std::to_string(frames) +
                      " frames, more than " + std::to_string(LargestFrameCount));
  TSweep sweep;
  sweep.entry_ = FindRunEntry(key);
  sweep.from_ = from;
  sweep.step_ = step;
  sweep.scale_ = scale;
  sweep.frames_ = frames;
  return sweep;
}

std::string TSweep::ValueText(std::int64_t frame) const {
  const std::int64_t value = from_ + frame * step_;
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Pads until one digit is left before the point: 3 at scale 1 becomes "03" and then "0.3". A
  // fraction of zeros alone goes, point and all, so -20 at scale 1 reads "-2".
  if (digits.size() <= static_cast<std::size_t>(scale_))
    digits.insert(0, static_cast<std::size_t>(scale_) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale_));
  std::string fraction = digits.substr(whole.size());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (value < 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

TFramePattern TFramePattern::Read(std::string_view pattern) {
  const std::string wrong =
      "-o: " + Quoted(pattern) + " needs exactly one %d (or %03d) for the frame number of a sweep";
  const std::size_t percent = pattern.find('%');
  if (percent == std::string_view::npos) throw TUsageError(wrong);
  std::size_t i = percent + 1;
  TFramePattern result;
  // The zero is noted as the padding but not skipped, so in "%03d" it is also one of the two
  // characters allowed for the width, which reads as 3.
  result.zeros_ = i < pattern.size() && pattern[i] == '0';
  std::size_t digits = i;
  while (digits < pattern.size() && IsDigit(pattern[digits])) ++digits;
  if (digits - i > 2 || digits == pattern.size() || pattern[digits] != 'd')
    throw TUsageError(wrong);
  // A plain "%d" has no digits here and keeps the width 0, which means no padding.
  if (digits > i) std::from_chars(pattern.data() + i, pattern.data() + digits, result.width_);
  result.before_ = pattern.substr(0, percent);
  result.after_ = pattern.substr(digits + 1);
  // Any further percent sign is refused, "%%" included, so the rest of the name is used literally.
  if (result.after_.find('%') != std::string::npos) throw TUsageError(wrong);
  return result;
}

std::string TFramePattern::FileName(std::int64_t frame) const {
  std::string number = std::to_string(frame);
  // The width is a minimum: with "%03d" frame 7 gives "007" and frame 1000 keeps all four digits.
  if (number.size() < static_cast<std::size_t>(width_))
    number.insert(0, static_cast<std::size_t>(width_) - number.size(), zeros_ ? '0' : ' ');
  return before_ + number + after_;
}

}  // namespace kestrune
