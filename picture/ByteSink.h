#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

// Where an encoder's bytes go: an open file, in large blocks (TFileSink), or memory (TMemorySink),
// for a picture encoded on one thread and written to its file on another.
class TByteSink {
 public:
  // Returns false once a write has failed, and then takes nothing more.
  virtual bool Write(const void* bytes, std::size_t size) = 0;

 protected:
  ~TByteSink() = default;
};

// Bytes kept in memory. A write that finds no memory fails, rather than throwing, so that an
// encoder written in C can be told so and unwind; OutOfMemory() then says why.
class TMemorySink final : public TByteSink {
 public:
  bool Write(const void* bytes, std::size_t size) override;

  bool OutOfMemory() const { return outOfMemory_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool outOfMemory_ = false;
};

}  // namespace kestrune
