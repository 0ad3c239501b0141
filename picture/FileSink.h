#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/ByteSink.h"

namespace kestrune {

// Bytes on their way to an open file, written in large blocks. The first failed write keeps the
// system's reason (its errno value) and ends all further writing.
class TFileSink final : public TByteSink {
 public:
  explicit TFileSink(int descriptor);

  // Each returns false once a write has failed.
  bool Write(const void* bytes, std::size_t size) override;
  bool Flush();

  // The errno value of the first failed write, 0 while none failed.
  int Error() const { return error_; }

 private:
  int descriptor_;
  std::vector<std::uint8_t> buffer_;
  int error_ = 0;
};

}  // namespace kestrune
