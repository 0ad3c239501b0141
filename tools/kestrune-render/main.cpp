// kestrune-render: performs the plot run that Start performs, without windows, and writes the
// picture to a file. See UsageText in RenderOptions.cpp for the command line.

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "engine/HugePageBytes.h"
#include "picture/GifAnimation.h"
#include "picture/PictureFile.h"
#include "picture/PictureSettings.h"
#include "plot/RunEntries.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"
#include "tools/kestrune-render/RenderOptions.h"
#include "tools/kestrune-render/RenderRun.h"
#include "tools/kestrune-render/Sweep.h"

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

// The frames of a sweep, one after the other in one raster, each written to the file `fileName`
// gives it as it is drawn, or, with no file name, handed to `animation`. A frame whose run faults
// is written as it stood and named on standard error; the others go on. Returns how many
// frames faulted, or nothing when the animation could not be written.
std::optional<std::int64_t> DrawFrames(const TRenderOptions& options,
                                       const std::function<std::string(std::int64_t)>& fileName,
                                       TGifAnimation* animation) {
  const std::int64_t frames = options.Sweeps.front().Frames();
  const bool showProgress = isatty(STDERR_FILENO) == 1;
  TBlockImage image;
  std::int64_t faulted = 0;
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    TRunEntries entries = options.Entries;
    // The value of each frame is its decimal text, read as an option's text is read.
    std::string values;
    for (const TSweep& sweep : options.Sweeps) {
      const std::string value = sweep.ValueText(frame);
      entries.*sweep.Entry().Field = ReadNumber(value).Value;
      if (!values.empty()) values += ' ';
      values += sweep.Entry().Key();
      values += '=';
      // As the frame's settings write it: "2e+308", not its 309 digits.
      values += EntryText(entries.*sweep.Entry().Field);
    }
    TFrameLabel label{ProgramName, "frame " + std::to_string(frame) + " (" + values + "): ", false};
    if (showProgress) {
      // Frames are numbered from 0, as their files are; the count in brackets from 1.
      std::cerr << "\rkestrune-render: frame " << frame << " (" << frame + 1 << " of " << frames
                << ")" << std::flush;
      label.ProgressShown = true;
    }
    bool cut = false;
    if (const char* fault = Draw(image, options, entries, fileName(frame), label, cut)) {
      Message(label) << fault << "." << std::endl;
      ++faulted;
    }
    const bool added = animation == nullptr || animation->AddFrame(image, entries);
    if (label.ProgressShown && (frame + 1 == frames || !added))
      std::cerr << "\r\x1b[K" << std::flush;
    if (!added) return std::nullopt;
  }
  return faulted;
}

// A sweep's frames, each in a numbered file or all in one animated GIF, which appears only once
// its last frame is in it.
int RenderSweep(const TRenderOptions& options) {
  std::optional<std::int64_t> faulted;
  if (options.SweepOutput == TSweepOutput::NumberedFrames) {
    const TFramePattern pattern = TFramePattern::Read(options.File);
    faulted = DrawFrames(
        options, [&](std::int64_t frame) { return pattern.FileName(frame); }, nullptr);
  } else {
    TPictureFile file(options.File);
    file.Commit([&](TFileSink& sink) {
      try {
        TGifAnimation animation(sink, options.Width, options.Height, options.FrameDelay);
        faulted = DrawFrames(
            options, [](std::int64_t) { return std::string(); }, &animation);
        // A write that failed is reported by the file, with the system's reason.
        if (faulted) animation.Finish();
      } catch (const TGifError& error) {
        throw TFileError("cannot write " + Quoted(options.File) + ": " + error.what());
      }
    });
  }
  const std::int64_t frames = options.Sweeps.front().Frames();
  if (*faulted == 0) return ExitCompleted;
  std::cerr << "kestrune-render: " << *faulted << " of " << frames
            << " frames stopped at an arithmetic fault" << std::endl;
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
