/*
 * Gathers bytes into blocks of 1048576 and writes each one as it fills; a part block waits in the
 * buffer until Flush. The first error is kept and ends further writing.
 */
#include "picture/FileSink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestrune {

namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;

}  // namespace

TFileSink::TFileSink(int descriptor) : descriptor_(descriptor) { buffer_.reserve(BlockSize); }

bool TFileSink::Write(const void* bytes, std::size_t size) {
  const auto* next = static_cast<const std::uint8_t*>(bytes);
  while (size > 0 && error_ == 0) {
    const std::size_t taken = std::min(size, BlockSize - buffer_.size());
    buffer_.insert(buffer_.end(), next, next + taken);
    next += taken;
    size -= taken;
    if (buffer_.size() == BlockSize) Flush();
  }
  return error_ == 0;
}

bool TFileSink::Flush() {
  const std::uint8_t* next = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && error_ == 0) {
    const ssize_t written = write(descriptor_, next, left);
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
    } else if (written == 0) {
      error_ = EIO;  // a file that takes nothing would be asked for ever
    } else {
      // write may take less than asked: of 1000 bytes left, 600 taken leaves 400 for another
      // round.
      next += written;
      left -= static_cast<std::size_t>(written);
    }
  }
  // After an error this drops the unwritten bytes; the reserved capacity stays for the next block.
  buffer_.clear();
  return error_ == 0;
}

}  // namespace kestrune
