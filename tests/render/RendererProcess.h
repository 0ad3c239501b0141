#pragma once

// Runs the built kestrune-render and collects what it says.

#include <filesystem>
#include <string>
#include <vector>

namespace kestrune::testing {

struct TRendererRun {
  int ExitStatus = -1;  // -1 when it did not exit normally
  std::string Output;
  std::string Errors;

  std::vector<std::string> ErrorLines() const;
};

// The path of the built renderer.
std::string RendererPath();

TRendererRun RunRenderer(const std::vector<std::string>& arguments);

// The command line that runs the renderer with these arguments, to paste into a shell.
std::string CommandLine(const std::vector<std::string>& arguments);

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

}  // namespace kestrune::testing
