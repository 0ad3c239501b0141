#pragma once

// Runs the built kestrune-render and collects what it says.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::testing {

struct TRendererRun {
  int ExitStatus = -1;   // -1 when it did not exit normally
  int EndingSignal = 0;  // the signal that ended it, 0 when it exited
  std::string Output;
  std::string Errors;

  std::vector<std::string> ErrorLines() const;
};

// What the renderer starts with besides its arguments, where a test needs more than a plain run.
struct TRunSetup {
  // Signals ignored from the start, as under nohup or in a background job of a script.
  std::vector<int> IgnoredSignals;
  // The largest file it may write, in bytes, as `ulimit -f` sets it.
  std::optional<std::uint64_t> FileSizeLimit;
  // The most address space it may take, in bytes, as `ulimit -v` sets it.
  std::optional<std::uint64_t> AddressSpaceLimit;
  // Standard output goes to this file instead of being collected, e.g. "/dev/full".
  std::string OutputFile;
  // Standard error goes to this descriptor instead of being collected.
  int ErrorsDescriptor = -1;
  // Variables set for it, as "NAME=VALUE", over those of the test's own environment.
  std::vector<std::string> Environment;
  // The command started instead of the built renderer, the arguments following its words: node
  // and the WebAssembly build's kestrune-wasm.js.
  std::vector<std::string> Command;
};

// A fresh, empty folder that is removed with the object.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

// The bytes of a file, empty where it cannot be read; and a file made to hold exactly `bytes`.
std::string ReadBytes(const std::string& path);
// The parts of a text between the separators: "a, b" split at ", " is {"a", "b"}.
std::vector<std::string> Split(const std::string& text, const std::string& separator);
void WriteBytes(const std::string& path, const std::string& bytes);

// The path of the built renderer.
std::string RendererPath();

// A renderer started and not yet waited for.
class TRendererProcess {
 public:
  TRendererProcess(const std::vector<std::string>& arguments, const TRunSetup& setup = {});
  ~TRendererProcess();
  TRendererProcess(const TRendererProcess&) = delete;
  TRendererProcess& operator=(const TRendererProcess&) = delete;

  pid_t Id() const { return child_; }
  // Waits for its end. A renderer that still runs after two minutes is ended, and shows up as a
  // run that did not exit normally.
  TRendererRun Wait();

 private:
  TScratchFolder capture_;
  pid_t child_ = -1;
};

TRendererRun RunRenderer(const std::vector<std::string>& arguments, const TRunSetup& setup = {});

// The command line that runs the renderer with these arguments, to paste into a shell.
std::string CommandLine(const std::vector<std::string>& arguments);

}  // namespace kestrune::testing
