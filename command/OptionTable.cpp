/*
 * Holds the renderer's options as one table, built on first use and then only read, by walking it
 * or by looking up a name. The run's entries come first, followed by the options written out here,
 * and the completion script lists names in that same order. An empty Value marks an option that
 * takes none; the script then gives it no branch of its own.
 */
#include "command/OptionTable.h"

#include "picture/PictureSettings.h"

namespace kestrune {

namespace {

std::vector<TRenderOption> MakeTable() {
  std::vector<TRenderOption> table;
  // A null Help becomes an empty text. With neither Words nor FileEndings set, these options
  // complete to nothing after their name.
  for (const TRunEntry* entry : ShownRunEntries())
    table.push_back({.Kind = TOptionKind::Entry,
                     .Name = entry->Option,
                     .Value = "T",
                     .Help = entry->Help != nullptr ? entry->Help : "",
                     .Default = entry->InitialText,
                     .Entry = entry});

  // The default size is read from a default-made TPictureSettings, so the table follows a change
  // there.
  const TPictureSettings defaults;
  const std::string size = std::to_string(defaults.Width) + "x" + std::to_string(defaults.Height);
  table.push_back(
      {.Kind = TOptionKind::Size,
       .Name = "--size",
       .Value = "WxH",
       .Help = "picture size in pixels, each side 1 to " + std::to_string(LargestPictureSide),
       .Default = size,
       .Words = {size}});
  table.push_back({.Kind = TOptionKind::SettingsFrom,
                   .Name = "--settings-from",
                   .Value = "PICTURE",
                   .Help = "the entries and size a picture carries",
                   .FileEndings = {"png", "ppm"}});
  TRenderOption sweep{.Kind = TOptionKind::Sweep,
                      .Name = "--sweep",
                      .Value = "NAME=FROM:TO:STEP",
                      .Help = "a frame for each value of alfa or beta",
                      .Repeatable = true,
                      .WordsContinue = true};
  // Each word stops at the equals sign and the range is typed after it, which is why WordsContinue
  // is set.
  for (const std::string_view key : SweptEntries) sweep.Words.push_back(std::string(key) + "=");
  table.push_back(sweep);
  table.push_back({.Kind = TOptionKind::FrameDelay,
                   .Name = "--frame-delay",
                   .Value = "N",
                   .Help = "hundredths of a second each frame of a GIF shows",
                   .Default = std::to_string(DefaultFrameDelay),
                   .Words = {std::to_string(DefaultFrameDelay)}});
  // The gif ending is kept apart because the completion offers it only when --sweep is on the
  // line.
  table.push_back({.Kind = TOptionKind::Output,
                   .Name = "-o",
                   .Value = "FILE",
                   .Help = "the picture, frames or animated GIF to write",
                   .FileEndings = {"png", "ppm"},
                   .SweepFileEndings = {"gif"}});
  table.push_back({.Kind = TOptionKind::Trace,
                   .Name = "--trace",
                   .Value = "FILE",
                   .Help = "the run's trace to write, as CSV; - for standard output",
                   .FileEndings = {"csv"}});
  table.push_back(
      {.Kind = TOptionKind::Help, .Name = "--help", .Help = "show this text", .InSynopsis = false});
  table.push_back({.Kind = TOptionKind::Version,
                   .Name = "--version",
                   .Help = "show the version",
                   .InSynopsis = false});
  return table;
}

}  // namespace

const std::vector<TRenderOption>& RenderOptionTable() {
  // Made once, at the first call, and never changed, so references and pointers into the table
  // stay valid until the program ends.
  static const std::vector<TRenderOption> table = MakeTable();
  return table;
}

// The whole name must match: a shortened name, or one with =value attached, gives null. The result
// points into the shared table and is not the caller's to free.
const TRenderOption* FindRenderOption(std::string_view name) {
  for (const TRenderOption& option : RenderOptionTable())
    if (option.Name == name) return &option;
  return nullptr;
}

}  // namespace kestrune
