/*
 * Writes output straight into standard output or an already existing stream, with no temporary
 * file. The constructor obtains the descriptor and Commit writes through it. Only a descriptor
 * opened here is closed, by Commit or else by the destructor, so standard output stays open for
 * the process.
 */
#include "picture/StreamFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "picture/PictureFile.h"
#include "text/Quoted.h"

namespace kestrune {

bool TStreamFile::IsStream(const std::string& path) {
  if (path == StandardOutput) return true;
  struct stat status {};
  // stat follows symbolic links, so a link to a FIFO counts as a stream; a missing path gives
  // false.
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

TFileIdentity TStreamFile::Identity(const std::string& path) {
  if (path != StandardOutput) return IdentityOfFile(path);
  TFileIdentity identity;
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0) {
    identity.Exists = true;
    identity.Device = status.st_dev;
    identity.Inode = status.st_ino;
  }
  return identity;
}

TStreamFile::TStreamFile(std::string path) : path_(std::move(path)) {
  if (path_ == StandardOutput) {
    descriptor_ = STDOUT_FILENO;
    return;
  }
  do {
    // Without O_CREAT a name that has vanished fails instead of becoming a regular file. A signal
    // can interrupt the wait for a FIFO's reader, hence the retry.
    descriptor_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (descriptor_ < 0 && errno == EINTR);
  if (descriptor_ < 0) Fail(errno);
  opened_ = true;
}

TStreamFile::~TStreamFile() {
  if (opened_) close(descriptor_);
}

void TStreamFile::Commit(const std::function<void(TFileSink&)>& write) {
  TFileSink sink(descriptor_);
  write(sink);
  sink.Flush();
  if (sink.Error() != 0) Fail(sink.Error());
  if (opened_) {
    // Cleared before closing, so that the destructor does not close the same number again when
    // Fail throws.
    opened_ = false;
    if (close(descriptor_) != 0 && errno != EINTR) Fail(errno);
  }
}

void TStreamFile::Fail(int error) const {
  const std::string reason = std::strerror(error);
  if (path_ == StandardOutput) throw TFileError("cannot write to standard output: " + reason);
  throw TFileError("cannot write " + Quoted(path_) + ": " + reason);
}

}  // namespace kestrune
