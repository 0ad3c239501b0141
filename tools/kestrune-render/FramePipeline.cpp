/*
 * Hands frame numbers to worker threads and writes the finished frames in order on the calling
 * thread. Run keeps both sides in step through one locked TShared: a worker takes the next number
 * and marks that frame's slot done, while the writer waits on the slots in frame order and moves
 * the bound forward after each write. With one thread, or when none can be started, work and write
 * simply alternate on the caller.
 */
#include "tools/kestrune-render/FramePipeline.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "command/UsageError.h"
#include "text/Quoted.h"

namespace kestrune {

namespace {

// What the workers and the writer share, under one lock.
struct TShared {
  std::mutex lock;
  std::condition_variable frameDone;  // to the writer
  std::condition_variable slotFree;   // to the workers
  std::int64_t nextBegun = 0;
  // Frames below this number are written; nextBegun is at most InFlight() ahead of it.
  std::int64_t written = 0;
  bool stopping = false;
  // Per slot: whether its frame's work is done, and what it threw.
  std::vector<char> done;
  std::vector<std::exception_ptr> failure;
};

}  // namespace

int TFramePipeline::ThreadsFromEnvironment() {
  const char* text = std::getenv("KESTRUNE_THREADS");
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  if (text == nullptr) return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string_view value(text);
  int threads = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
  // from_chars stops at the first character it cannot use, so "4x" is caught by the end check, an
  // empty value by the error, and "0" or "-2" by the range.
  if (error != std::errc() || end != value.data() + value.size() || threads < 1 ||
      threads > LargestThreads)
    throw TUsageError("KESTRUNE_THREADS: " + Quoted(value) +
                      " is not a number of threads from 1 to " + std::to_string(LargestThreads));
  return threads;
}

bool TFramePipeline::Run(std::int64_t frames, const std::function<void(std::int64_t, int)>& work,
                         const std::function<bool(std::int64_t)>& write) const {
  const auto inTurn = [&] {
    for (std::int64_t frame = 0; frame < frames; ++frame) {
      work(frame, 0);
      if (!write(frame)) return false;
    }
    return true;
  };
  if (threads_ == 1) return inTurn();

  const std::int64_t inFlight = InFlight();
  TShared shared;
  shared.done.assign(static_cast<std::size_t>(inFlight), 0);
  shared.failure.resize(static_cast<std::size_t>(inFlight));
  const auto worker = [&](int number) {
    for (;;) {
      std::int64_t frame = 0;
      {
        std::unique_lock lock(shared.lock);
        // With 4 threads the bound is 8: frame 8 shares slot 0 with frame 0, so it waits until
        // written is 1, by which time the writer has emptied that slot.
        shared.slotFree.wait(lock, [&] {
          return shared.stopping || shared.nextBegun >= frames ||
                 shared.nextBegun < shared.written + inFlight;
        });
        if (shared.stopping || shared.nextBegun >= frames) return;
        frame = shared.nextBegun++;
      }
      std::exception_ptr failure;
      try {
        work(frame, number);
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is carried to the
        // writer instead.
        failure = std::current_exception();
      }
      const auto slot = static_cast<std::size_t>(frame % inFlight);
      {
        std::lock_guard lock(shared.lock);
        shared.done[slot] = 1;
        shared.failure[slot] = failure;
      }
      shared.frameDone.notify_one();
    }
  };

  std::vector<std::thread> workers;
  const auto stop = [&] {
    {
      // Set under the lock, so that a worker between testing its condition and going to sleep
      // cannot miss the wake-up.
      std::lock_guard lock(shared.lock);
      shared.stopping = true;
    }
    shared.slotFree.notify_all();
    for (std::thread& thread : workers) thread.join();
    workers.clear();
  };
  // A system that starts fewer threads than asked gets the frames worked on those it started,
  // or, starting none, worked in turn.
  for (int number = 0; number < threads_; ++number) {
    try {
      workers.emplace_back(worker, number);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.empty()) return inTurn();
  try {
    for (std::int64_t frame = 0; frame < frames; ++frame) {
      const auto slot = static_cast<std::size_t>(frame % inFlight);
      std::exception_ptr failure;
      {
        std::unique_lock lock(shared.lock);
        shared.frameDone.wait(lock, [&] { return shared.done[slot] != 0; });
        shared.done[slot] = 0;
        failure = std::move(shared.failure[slot]);
      }
      // Thrown inside the try, so that the workers are joined before it leaves Run; destroying a
      // joinable thread would end the program.
      if (failure) std::rethrow_exception(failure);
      if (!write(frame)) {
        stop();
        return false;
      }
      {
        std::lock_guard lock(shared.lock);
        shared.written = frame + 1;
      }
      shared.slotFree.notify_all();
    }
  } catch (...) {
    stop();
    throw;
  }
  stop();
  return true;
}

}  // namespace kestrune
