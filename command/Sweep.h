#pragma once

// A sweep: "alfa=FROM:TO:STEP" -> the value text of each frame, computed in decimal -> the
// numbered file of each frame, "frame-%03d.png" -> "frame-007.png".

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/RunEntries.h"
#include "text/DecimalSum.h"

namespace kestrune {

// More frames than this in one sweep is a usage error.
inline constexpr std::int64_t LargestFrameCount = 100000;

class TSweep {
 public:
  // Reads "alfa=0:355:5", each number written as for --alfa. Throws TUsageError.
  static TSweep Read(std::string_view text);

  const TRunEntry& Entry() const { return *entry_; }
  std::int64_t Frames() const { return frames_; }
  // FROM + frame × STEP, exactly, as the shortest decimal text: "0.3", "-2", "355".
  std::string ValueText(std::int64_t frame) const;

 private:
  const TRunEntry* entry_ = nullptr;
  TDecimal from_, step_;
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
