/*
 * Appends to memory until an allocation fails; bytes stored before that stay, and every later
 * write is refused.
 */
#include "picture/ByteSink.h"

#include <new>

namespace kestrune {

bool TMemorySink::Write(const void* bytes, std::size_t size) {
  if (outOfMemory_) return false;
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  try {
    bytes_.insert(bytes_.end(), first, first + size);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
  }
  return !outOfMemory_;
}

}  // namespace kestrune
