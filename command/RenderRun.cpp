#include "command/RenderRun.h"

#include <iostream>
#include <optional>
#include <ostream>

#include "engine/ArithmeticFault.h"
#include "engine/DrawState.h"
#include "picture/PictureFile.h"
#include "picture/StreamFile.h"
#include "plot/PlotRun.h"
#include "plot/RunTrace.h"
#include "plot/RunTraceCsv.h"
#include "plot/RunWords.h"

namespace kestrune {

std::ostream& Message(TFrameLabel& label) {
  if (label.ProgressShown) {
    std::cerr << "\r\x1b[K";
    label.ProgressShown = false;
  }
  return std::cerr << label.Program << ": " << label.Text;
}

void ReportStalledFamilies(const std::vector<TFamily>& families, TFrameLabel& label) {
  for (const TFamily family : families) Message(label) << StalledFamilyLine(family) << std::endl;
}

std::optional<FaultKind> Draw(TBlockImage& image, const TRenderOptions& options,
                              const TRunEntries& entries, const std::string& fileName,
                              TFrameLabel& label, bool& cut) {
  // Both files are opened before the run, so that one that cannot be written is found at once.
  // A trace to standard output, a pipe or a device is written as it comes.
  std::optional<TPictureFile> file, traceFile;
  std::optional<TStreamFile> traceStream;
  if (!fileName.empty()) file.emplace(fileName);
  const bool traced = !options.TraceFile.empty();
  if (traced && TStreamFile::IsStream(options.TraceFile))
    traceStream.emplace(options.TraceFile);
  else if (traced)
    traceFile.emplace(options.TraceFile);

  // The view as start-up leaves it: a white raster of the picture's size.
  TDrawState state(image);
  state.SetImageSize(options.Settings.Width, options.Settings.Height);
  state.ClearImage(255, 255, 255);

  // A family that does not advance is ended after its first curve, with a note.
  THeadlessHost host;
  std::optional<FaultKind> fault;
  std::optional<TRunTrace> trace;
  if (traced) {
    trace = TraceRun(state, entries, host);
    if (const std::optional<TRunFault>& ended = trace->Runs.front().Fault) fault = ended->Kind;
    cut = trace->Cut();
  } else {
    try {
      PlotRun(state, entries, host);
    } catch (const ArithmeticFault& raised) {
      fault = raised.Kind();
    }
  }
  ReportStalledFamilies(host.StalledFamilies, label);
  if (file) file->Commit(image, options.Format, entries);
  const auto writeTrace = [&](TFileSink& sink) {
    WriteTraceCsv(*trace, [&](std::string_view text) { sink.Write(text.data(), text.size()); });
  };
  if (traceFile) traceFile->Commit(writeTrace);
  if (traceStream) traceStream->Commit(writeTrace);
  return fault;
}

int Render(const TRenderOptions& options, std::string_view program) {
  TBlockImage image;
  TFrameLabel label{program, "", false};
  bool cut = false;
  const std::optional<FaultKind> fault =
      Draw(image, options, options.Settings.Entries, options.File, label, cut);
  if (fault) std::cerr << FaultLine(*fault) << std::endl;
  if (cut) {
    std::cerr << program << ": " << TraceCutLine(LargestTracedPixelWrites) << std::endl;
    return ExitTraceCut;
  }
  return fault ? ExitFault : ExitCompleted;
}

}  // namespace kestrune
