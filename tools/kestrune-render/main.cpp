// kestrune-render: performs the plot run that Start performs, without windows, and writes the
// picture to a file. See UsageText in command/RenderOptions.cpp for the command line.

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/RenderOptions.h"
#include "command/RenderRun.h"
#include "command/Sweep.h"
#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "engine/HugePageBytes.h"
#include "picture/GifAnimation.h"
#include "picture/Palette.h"
#include "picture/PictureFile.h"
#include "picture/PictureSettings.h"
#include "plot/PlotRun.h"
#include "plot/RunEntries.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "plot/RunWords.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "tools/kestrune-render/FramePipeline.h"

namespace kestrune {
namespace {

constexpr std::string_view ProgramName = "kestrune-render";

// Writes the text to standard output. A text that cannot be written, e.g. to a full disk or a
// closed output, is an error like a picture that cannot be written.
int Show(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      std::cerr << "kestrune-render: cannot write to standard output: " << std::strerror(error)
                << std::endl;
      return ExitUsage;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return ExitCompleted;
}

// What a frame's work leaves for its writing, in the frame's slot of the pipeline.
struct TFrameSlot {
  TRunEntries Entries;
  std::string Values;  // "alfa=15 beta=0"
  std::optional<FaultKind> Fault;
  std::vector<TFamily> StalledFamilies;
  std::vector<std::uint8_t> Picture;  // a numbered frame's file
  std::string EncoderFailure;         // why the picture could not be encoded
  TGifFrame Gif;
};

// What a worker keeps from frame to frame.
struct TWorkerRoom {
  TBlockImage Image;
  TIndexedImage Indexed;
};

// Draws a frame into the worker's raster, as Draw does, and encodes it into its slot.
void DrawFrame(const TRenderOptions& options, std::int64_t frame, TWorkerRoom& room,
               TFrameSlot& slot) {
  slot.Entries = options.Settings.Entries;
  // The value of each frame is its decimal text, read as an option's text is read.
  slot.Values.clear();
  for (const TSweep& sweep : options.Sweeps) {
    const std::string value = sweep.ValueText(frame);
    slot.Entries.*sweep.Entry().Field = ReadNumber(value).Value;
    if (!slot.Values.empty()) slot.Values += ' ';
    slot.Values += sweep.Entry().Key();
    slot.Values += '=';
    // As the frame's settings write it: "2e+308", not its 309 digits.
    slot.Values += EntryText(slot.Entries.*sweep.Entry().Field);
  }
  // A worker's raster is sized for its first frame and kept for the next: sized afresh, its
  // pages would be new, and the kernel would fill them with zeros frame after frame.
  TDrawState state(room.Image);
  if (room.Image.Width() != options.Settings.Width ||
      room.Image.Height() != options.Settings.Height)
    state.SetImageSize(options.Settings.Width, options.Settings.Height);
  THeadlessHost host;
  slot.Fault.reset();
  bool stored = false;
  try {
    const TViewingAngles angles = StoreRunEntries(state, slot.Entries);
    stored = true;
    // The run clears the raster to white before anything in it can fault.
    PlotRun(state, angles.Alfa, angles.Beta, host);
  } catch (const ArithmeticFault& raised) {
    slot.Fault = raised.Kind();
  }
  // An entry that cannot be stored faults before the run: the frame is then the white raster
  // that start-up leaves, as a single picture is, and not the frame this worker drew before.
  // Clearing only then, not before every run, saves a pass over the raster: the 72-frame GIF
  // sweep at 2000 x 2000 took 1074 -> 1017 ms of CPU on one thread (medians of 5).
  if (!stored) state.ClearImage(255, 255, 255);
  slot.StalledFamilies = std::move(host.StalledFamilies);
}

// The frames of a sweep, drawn and encoded by the pipeline's workers, and written in order, each
// to the file `pattern` gives it, or, with no pattern, to `animation`. A frame whose run faults is
// written as it stood and named on standard error; the others go on. Returns how many frames
// faulted, or nothing when the animation could not be written.
std::optional<std::int64_t> DrawFrames(const TRenderOptions& options,
                                       const TFramePipeline& pipeline, const TFramePattern* pattern,
                                       TGifAnimation* animation) {
  const std::int64_t frames = options.Sweeps.front().Frames();
  const bool showProgress = isatty(STDERR_FILENO) == 1;
  std::vector<TFrameSlot> slots(static_cast<std::size_t>(pipeline.InFlight()));
  std::vector<TWorkerRoom> rooms(static_cast<std::size_t>(pipeline.Threads()));
  const auto slotOf = [&](std::int64_t frame) -> TFrameSlot& {
    return slots[static_cast<std::size_t>(frame % pipeline.InFlight())];
  };

  // Every frame of a GIF but the first is indexed by the first frame's colours where it can be,
  // so each waits for them; nullptr when the first frame could not be encoded.
  TPalette firstPalette;
  std::promise<const TPalette*> firstKnown;
  const std::shared_future<const TPalette*> first = firstKnown.get_future().share();
  const auto work = [&](std::int64_t frame, int worker) {
    TFrameSlot& slot = slotOf(frame);
    TWorkerRoom& room = rooms[static_cast<std::size_t>(worker)];
    if (animation == nullptr) {
      DrawFrame(options, frame, room, slot);
      const bool indexed = options.Format == TPictureFormat::Png && room.Indexed.Index(room.Image);
      slot.EncoderFailure = EncodePicture(room.Image, indexed ? &room.Indexed : nullptr,
                                          options.Format, slot.Entries, slot.Picture);
    } else if (frame == 0) {
      try {
        DrawFrame(options, frame, room, slot);
        TGifAnimation::EncodeFrame(room.Image, slot.Entries, options.FrameDelay, nullptr,
                                   room.Indexed, slot.Gif);
        firstPalette = slot.Gif.Palette;
      } catch (...) {
        firstKnown.set_value(nullptr);
        throw;
      }
      firstKnown.set_value(&firstPalette);
    } else {
      DrawFrame(options, frame, room, slot);
      // Each thread waits through a copy of its own, as a shared future asks.
      if (const TPalette* palette = std::shared_future<const TPalette*>(first).get())
        TGifAnimation::EncodeFrame(room.Image, slot.Entries, options.FrameDelay, palette,
                                   room.Indexed, slot.Gif);
    }
  };

  std::int64_t faulted = 0;
  const auto write = [&](std::int64_t frame) {
    TFrameSlot& slot = slotOf(frame);
    TFrameLabel label{ProgramName,
                      "frame " + std::to_string(frame) + " (" + slot.Values + "): ", false};
    if (showProgress) {
      // Frames are numbered from 0, as their files are; the count in brackets from 1.
      std::cerr << "\rkestrune-render: frame " << frame << " (" << frame + 1 << " of " << frames
                << ")" << std::flush;
      label.ProgressShown = true;
    }
    std::optional<TPictureFile> file;
    if (pattern != nullptr) file.emplace(pattern->FileName(frame));
    ReportStalledFamilies(slot.StalledFamilies, label);
    if (file) {
      if (!slot.EncoderFailure.empty())
        throw TFileError("cannot write " + Quoted(pattern->FileName(frame)) + ": " +
                         slot.EncoderFailure);
      file->Commit([&](TFileSink& sink) { sink.Write(slot.Picture.data(), slot.Picture.size()); });
    }
    if (slot.Fault) {
      Message(label) << FaultLine(*slot.Fault) << std::endl;
      ++faulted;
    }
    const bool added = animation == nullptr || animation->AddFrame(slot.Gif);
    if (label.ProgressShown && (frame + 1 == frames || !added))
      std::cerr << "\r\x1b[K" << std::flush;
    return added;
  };
  if (!pipeline.Run(frames, work, write)) return std::nullopt;
  return faulted;
}

// A sweep's frames, each in a numbered file or all in one animated GIF, which appears only once
// its last frame is in it.
int RenderSweep(const TRenderOptions& options) {
  // Each worker draws into a raster of its own: where the rasters would take more than 1 GiB
  // together, there are fewer workers, and at least one.
  constexpr std::int64_t RasterBudget = std::int64_t{1} << 30;
  const std::int64_t rasterBytes =
      std::int64_t{3} * options.Settings.Width * options.Settings.Height;
  const std::int64_t threads =
      std::min<std::int64_t>(TFramePipeline::ThreadsFromEnvironment(),
                             RasterBudget / std::max<std::int64_t>(rasterBytes, 1));
  const TFramePipeline pipeline(static_cast<int>(std::max<std::int64_t>(threads, 1)));
  std::optional<std::int64_t> faulted;
  if (options.SweepOutput == TSweepOutput::NumberedFrames) {
    const TFramePattern pattern = TFramePattern::Read(options.File);
    faulted = DrawFrames(options, pipeline, &pattern, nullptr);
  } else {
    TPictureFile file(options.File);
    file.Commit([&](TFileSink& sink) {
      try {
        TGifAnimation animation(sink, options.Settings.Width, options.Settings.Height);
        faulted = DrawFrames(options, pipeline, nullptr, &animation);
        // A write that failed is reported by the file, with the system's reason.
        if (faulted) animation.Finish();
      } catch (const TGifError& error) {
        throw TFileError("cannot write " + Quoted(options.File) + ": " + error.what());
      }
    });
  }
  const std::int64_t frames = options.Sweeps.front().Frames();
  if (*faulted == 0) return ExitCompleted;
  std::cerr << "kestrune-render: " << FaultedFramesLine(*faulted, frames) << std::endl;
  return ExitFramesFaulted;
}

}  // namespace
}  // namespace kestrune

int main(int argc, char** argv) {
  using namespace kestrune;
  // A picture beyond the file-size limit is a write error, exit status 2, like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  TPictureFile::RemoveTemporaryOnSignals();
  try {
    const TRenderOptions options =
        ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    switch (options.Request) {
      case TRequest::ShowHelp:
        return Show(UsageText());
      case TRequest::ShowVersion:
        return Show(std::string("kestrune-render ") + KESTRUNE_VERSION + "\n");
      case TRequest::Render:
        for (const std::string& warning : options.Warnings)
          std::cerr << "kestrune-render: warning: " << warning << std::endl;
        return options.Sweeps.empty() ? Render(options, ProgramName) : RenderSweep(options);
    }
  } catch (const TUsageError& error) {
    std::cerr << "kestrune-render: " << error.what() << std::endl;
  } catch (const TFileError& error) {
    std::cerr << "kestrune-render: " << error.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "kestrune-render: not enough memory for the picture" << std::endl;
  }
  return ExitUsage;
}
