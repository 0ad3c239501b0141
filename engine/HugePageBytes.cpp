#include "engine/HugePageBytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace kestrune {

#ifdef __EMSCRIPTEN__

// WebAssembly has one linear memory and no pages to map, trim or offer: a plain allocation.
void THugePageBytes::TUnmap::operator()(std::uint8_t* block) const { std::free(block); }

void THugePageBytes::Resize(std::size_t size) {
  block_.reset();
  if (size == 0) return;
  auto* block = static_cast<std::uint8_t*>(std::malloc(size));
  if (block == nullptr) throw std::bad_alloc();
  block_ = std::unique_ptr<std::uint8_t, TUnmap>(block, TUnmap{size});
}

#else

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t WholePages(std::size_t size) {
  static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

// Maps `size` bytes at a huge-page boundary: a mapping one huge page larger, trimmed at both
// ends. The kernel fills the pages with zeros as they are first touched; nothing else does.
std::uint8_t* MapBlock(std::size_t size) {
  const std::size_t mapped = size + HugePage;
  void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t aligned = (first + HugePage - 1) & ~(HugePage - 1);
  const std::size_t head = aligned - first;
  const std::size_t used = WholePages(size);
  if (head > 0) munmap(start, head);
  if (mapped - head > used) munmap(reinterpret_cast<void*>(aligned + used), mapped - head - used);
  // A kernel without transparent huge pages, or with them switched off, refuses: small pages
  // then, silently.
  madvise(reinterpret_cast<void*>(aligned), used, MADV_HUGEPAGE);
  return reinterpret_cast<std::uint8_t*>(aligned);
}

}  // namespace

void THugePageBytes::TUnmap::operator()(std::uint8_t* block) const {
  munmap(block, WholePages(size));
}

void THugePageBytes::Resize(std::size_t size) {
  block_.reset();
  if (size > 0) block_ = std::unique_ptr<std::uint8_t, TUnmap>(MapBlock(size), TUnmap{size});
}

#endif

}  // namespace kestrune
