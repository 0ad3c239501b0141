#pragma once

// A sweep: "alfa=FROM:TO:STEP" -> the value text of each frame, computed in decimal -> the
// numbered file of each frame, "frame-%03d.png" -> "frame-007.png".

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/RunEntries.h"

namespace kestrune {

// More frames than this in one sweep is a usage error.
inline constexpr std::int64_t LargestFrameCount = 100000;

// FROM, TO and STEP are plain decimals ("-12.5"), each with at most this many digits once their
// fractions are written to the same length, so that every frame's value is exact.
inline constexpr int LargestSweepDigits = 15;

class TSweep {
 public:
  // Reads "alfa=0:355:5". Throws TUsageError.
  static TSweep Read(std::string_view text);

  const TRunEntry& Entry() const { return *entry_; }
  std::int64_t Frames() const { return frames_; }
  // FROM + frame × STEP, exactly, as the shortest decimal text: "0.3", "-2", "355".
  std::string ValueText(std::int64_t frame) const;

 private:
  const TRunEntry* entry_ = nullptr;
  // FROM and STEP as whole numbers of units of 10^-scale_.
  std::int64_t from_ = 0, step_ = 0;
  int scale_ = 0;
  std::int64_t frames_ = 0;
};

// A name with one %d directive ("%d", "%3d", "%03d"), for the frames of a sweep. Throws
// TUsageError.
class TFramePattern {
 public:
  static TFramePattern Read(std::string_view pattern);
  std::string FileName(std::int64_t frame) const;

 private:
  std::string before_, after_;
  int width_ = 0;
  bool zeros_ = false;
};

}  // namespace kestrune
