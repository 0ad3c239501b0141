#pragma once

#include <sys/types.h>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "picture/FileSink.h"
#include "picture/PictureWriter.h"

namespace kestrune {

// A picture that cannot be written. The message names the file and the reason.
class TFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A picture file that appears whole or not at all. Opening it creates a temporary file in the
// target's folder, which shows before any drawing whether the target can be written; Commit
// writes the picture there and renames it over the target. Until Commit succeeds the target is
// untouched. The temporary file is removed if the picture file is destroyed uncommitted, and, in
// a program that asked for it, if the process is ended by SIGINT, SIGTERM or SIGHUP: every
// temporary file of every picture file open at that moment, whichever thread opened it. A replaced
// file keeps its owner, where the user may give it, and its mode; a new one gets the mode the
// umask gives. Opening and committing one change neither the umask nor any signal's disposition.
//
// A program that writes picture files ignores SIGXFSZ in its main(): a write beyond the file-size
// limit (ulimit -f) then fails with EFBIG and is reported as any failed write is, instead of
// ending the process with its temporary file left behind.
class TPictureFile {
 public:
  // Has SIGINT, SIGTERM and SIGHUP (those not ignored at start) remove the temporary file of a
  // picture file being written before they end the process. For a command-line tool; a desktop
  // program, whose saves are short, leaves these signals as they are.
  static void RemoveTemporaryOnSignals();

  explicit TPictureFile(std::string path);  // throws TFileError
  ~TPictureFile();

  TPictureFile(const TPictureFile&) = delete;
  TPictureFile& operator=(const TPictureFile&) = delete;

  // Writes the raster as a 24-bit picture, top row first, carrying the settings when given (see
  // WritePicture). Throws TFileError.
  void Commit(const TRasterView& image, TPictureFormat format,
              const std::optional<TRunEntries>& settings = std::nullopt);
  // Writes whatever `write` hands the sink, e.g. a run's trace as text. Throws TFileError.
  void Commit(const std::function<void(TFileSink&)>& write);

 private:
  struct TOwner {
    uid_t User;
    gid_t Group;
  };

  [[noreturn]] void Fail(std::string_view reason) const;
  void RemoveTemporary();
  // Each returns 0, or the errno value of the step that failed.
  int KeepOwnerAndMode() const;
  int PutInPlace();
  // Puts the file in place unless `reason` says why it could not be written.
  void Finish(std::string reason);

  std::string path_;       // as given, for messages
  std::string target_;     // the file that is replaced: path_, or where a symbolic link points
  std::string temporary_;  // empty once renamed or removed
  int descriptor_ = -1;
  int pendingSlot_ = -1;  // where the signal handler finds temporary_, -1 when it does not
  mode_t mode_ = 0;
  std::optional<TOwner> owner_;  // of the file replaced, if there is one
};

}  // namespace kestrune
