#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "picture/FileIdentity.h"
#include "picture/FileSink.h"

namespace kestrune {

// An output that cannot appear whole, written as it comes, as a shell's `>` writes it: standard
// output, given as "-", or a name that reaches a pipe, a FIFO, a socket or a character device
// (/dev/stdout, /dev/fd/3, /dev/null, a named pipe). Opening one opens the file itself, so that
// one that cannot be written is found before any drawing; a FIFO waits for its reader there.
// Nothing is renamed or removed: what was written before a failure stays written.
class TStreamFile {
 public:
  static constexpr std::string_view StandardOutput = "-";

  // Whether `path` is "-" or reaches an existing file that is neither a regular file nor a
  // folder: such a file is written through a TStreamFile, any other through a TPictureFile.
  static bool IsStream(const std::string& path);
  // The file written: standard output's for "-".
  static TFileIdentity Identity(const std::string& path);

  explicit TStreamFile(std::string path);  // throws TFileError
  ~TStreamFile();

  TStreamFile(const TStreamFile&) = delete;
  TStreamFile& operator=(const TStreamFile&) = delete;

  // Writes whatever `write` hands the sink. Throws TFileError.
  void Commit(const std::function<void(TFileSink&)>& write);

 private:
  [[noreturn]] void Fail(int error) const;

  std::string path_;
  int descriptor_ = -1;
  bool opened_ = false;  // whether descriptor_ is ours to close
};

}  // namespace kestrune
