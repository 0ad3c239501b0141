#pragma once

// The frames of a sweep drawn and encoded on several threads and written in order on one: frame
// numbers -> workers (each frame's work: its run and its encoding) -> the writer, the calling
// thread, which takes frame after frame in order as each is done.
//
// The pipeline owns the threads, the order and the bound: frame k is begun only once frame
// k - InFlight() has been written, so the frames begun and not yet written, and whatever they
// hold, never number more than InFlight() however long the sweep is. It owns nothing a frame
// holds: the caller keeps that in slots (frame % InFlight()), which a frame's work fills and its
// writing empties, and whatever a worker keeps from frame to frame (its raster) by worker. With
// one thread nothing runs beside the caller: each frame is worked and written in turn.

#include <cstdint>
#include <functional>

namespace kestrune {

class TFramePipeline {
 public:
  // The frames worked at once by default: the machine's processors, or KESTRUNE_THREADS when it
  // is set (for tests, and for measuring). Throws TUsageError for a KESTRUNE_THREADS that is not
  // a whole number from 1 to LargestThreads.
  static int ThreadsFromEnvironment();
  static constexpr int LargestThreads = 256;

  // Runs `work(frame, worker)` for the frames 0 to frames - 1 on `threads` workers, numbered
  // from 0, and `write(frame)` for each on the calling thread, in order. `write` returns false to
  // stop: no later frame is written, and the frames begun are finished first. An exception from a
  // frame's work is thrown from Run at that frame's turn to be written, one from `write` at once,
  // in both cases once every worker has stopped.
  explicit TFramePipeline(int threads) : threads_(threads) {}
  int Threads() const { return threads_; }
  int InFlight() const { return 2 * threads_; }
  bool Run(std::int64_t frames, const std::function<void(std::int64_t frame, int worker)>& work,
           const std::function<bool(std::int64_t frame)>& write) const;

 private:
  int threads_;
};

}  // namespace kestrune
