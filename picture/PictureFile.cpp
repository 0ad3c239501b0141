#include "picture/PictureFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "picture/FileIdentity.h"
#include "text/Quoted.h"

namespace kestrune {

namespace {

// The temporary files the signal handler removes: a run writes a picture and a trace at once,
// and a sweep's writer has a frame's file open while the workers draw. Each slot is claimed,
// filled and then published by its state, so that the handler, which may run on any thread,
// reads only names written whole; it never waits for anything.
constexpr int PendingSlots = 16;
enum SlotState : int { SlotFree, SlotFilling, SlotPublished };
struct TPendingSlot {
  std::atomic<int> State{SlotFree};
  char Path[PATH_MAX + 1] = "";
};
static_assert(std::atomic<int>::is_always_lock_free);
TPendingSlot pendingTemporaries[PendingSlots];
constexpr int CleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingAndDie(int signal) {
  for (TPendingSlot& slot : pendingTemporaries)
    if (slot.State.load() == SlotPublished) unlink(slot.Path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallSignalHandlers() {
  for (const int signal : CleanUpSignals) {
    // A signal ignored at start, as under nohup or in a script's background job, is meant not to
    // end the process: it stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction removing {};
    removing.sa_handler = RemovePendingAndDie;
    sigemptyset(&removing.sa_mask);
    sigaction(signal, &removing, nullptr);
  }
}

// Publishes the temporary file for the handler; returns its slot, or -1 when every slot is
// taken (more files than a run writes at once: that one is then left to the destructor alone).
int AddPending(const std::string& path) {
  if (path.size() > PATH_MAX) return -1;
  for (int index = 0; index < PendingSlots; ++index) {
    TPendingSlot& slot = pendingTemporaries[index];
    int expected = SlotFree;
    if (!slot.State.compare_exchange_strong(expected, SlotFilling)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.State.store(SlotPublished);
    return index;
  }
  return -1;
}

void RemovePending(int& index) {
  if (index < 0) return;
  pendingTemporaries[index].State.store(SlotFree);
  index = -1;
}

// The file mode creation mask. umask() reads it only by setting it, which in a program with several
// threads would for a moment give files that other threads create the mode 0666; the kernel shows
// it in /proc/self/status. Where that cannot be read the strictest useful mask is taken, 077, so
// that a new picture is never more open than the user meant.
mode_t CreationMask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    constexpr std::string_view Label = "Umask:";
    if (!line.starts_with(Label)) continue;
    const char* first = line.data() + Label.size();
    const char* last = line.data() + line.size();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    unsigned mask = 0;
    const auto [end, error] = std::from_chars(first, last, mask, 8);
    if (error == std::errc() && end == last && mask <= 0777) return static_cast<mode_t>(mask);
    break;
  }
  return 077;
}

// What the umask leaves of 0666, as a shell's `>` gives a new file.
mode_t NewFileMode() { return 0666 & ~CreationMask(); }

// Whether the kernel's fs.protected_symlinks would refuse this link to the calling user: a link
// in a sticky, world-writable folder, owned neither by the user nor by the folder's owner.
bool IsRefusedSharedLink(const std::string& link) {
  struct stat linkStatus {
  }, folderStatus{};
  if (lstat(link.c_str(), &linkStatus) != 0 || stat(FolderOf(link).c_str(), &folderStatus) != 0)
    return false;
  const bool shared =
      (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
  return shared && linkStatus.st_uid != geteuid() && linkStatus.st_uid != folderStatus.st_uid;
}

}  // namespace

void TPictureFile::RemoveTemporaryOnSignals() {
  static const bool installed = [] {
    InstallSignalHandlers();
    return true;
  }();
  (void)installed;
}

TPictureFile::TPictureFile(std::string path) : path_(std::move(path)), target_(path_) {
  // A symbolic link stays a link: the file it points to is the one written, or created when the
  // link dangles, as `>` does. The kernel decides whether the link may be followed at all.
  struct stat status {};
  if (lstat(path_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    const int probe = open(path_.c_str(), O_PATH | O_CLOEXEC);
    if (probe >= 0) {
      close(probe);
    } else if (errno == EACCES && IsRefusedSharedLink(path_)) {
      Fail(
          "the system follows no symbolic link of another user in a sticky, world-writable "
          "folder");
    } else if (errno != ENOENT) {
      Fail(std::strerror(errno));
    }
    if (const int error = FollowLinks(path_, target_); error != 0) Fail(std::strerror(error));
  }

  if (stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail("it is a folder");
    // Renaming over a device or a pipe would replace it rather than write into it.
    if (!S_ISREG(status.st_mode)) Fail("it is not a regular file");
    if (access(target_.c_str(), W_OK) != 0) Fail(std::strerror(errno));
    mode_ = status.st_mode & 07777;
    owner_ = TOwner{status.st_uid, status.st_gid};
  } else if (errno != ENOENT) {
    Fail(std::strerror(errno));
  } else {
    mode_ = NewFileMode();
  }

  std::string name = FolderOf(target_) + "/.kestrune-render-XXXXXX";
  descriptor_ = mkstemp(name.data());
  if (descriptor_ < 0) Fail(std::strerror(errno));
  temporary_ = name;
  pendingSlot_ = AddPending(temporary_);
}

TPictureFile::~TPictureFile() { RemoveTemporary(); }

int TPictureFile::KeepOwnerAndMode() const {
  mode_t mode = mode_;
  if (owner_) {
    // As writing into the file would leave it: its owner and group where this user may give
    // them, else at least its group. A file that ends up with another owner or group loses its
    // set-user-ID and set-group-ID bits, as the kernel clears them on such a write.
    if (fchown(descriptor_, owner_->User, owner_->Group) != 0)
      (void)fchown(descriptor_, static_cast<uid_t>(-1), owner_->Group);
    struct stat status {};
    if (fstat(descriptor_, &status) != 0) return errno;
    if (status.st_uid != owner_->User || status.st_gid != owner_->Group)
      mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  }
  return fchmod(descriptor_, mode) != 0 ? errno : 0;
}

int TPictureFile::PutInPlace() {
  if (const int error = KeepOwnerAndMode(); error != 0) return error;
  // The data reaches the disk before the name does, so that a crash cannot leave a picture with
  // the right name and wrong contents.
  if (fsync(descriptor_) != 0) return errno;
  const int closed = close(descriptor_);
  const int error = errno;
  descriptor_ = -1;
  if (closed != 0) return error;
  return std::rename(temporary_.c_str(), target_.c_str()) != 0 ? errno : 0;
}

void TPictureFile::Commit(const TRasterView& image, TPictureFormat format,
                          const std::optional<TRunEntries>& settings) {
  Finish(WritePicture(image, format, descriptor_, settings));
}

void TPictureFile::Commit(const std::function<void(TFileSink&)>& write) {
  TFileSink sink(descriptor_);
  write(sink);
  sink.Flush();
  Finish(sink.Error() != 0 ? std::strerror(sink.Error()) : "");
}

void TPictureFile::Finish(std::string reason) {
  if (reason.empty()) {
    if (const int error = PutInPlace(); error != 0) reason = std::strerror(error);
  }
  if (!reason.empty()) {
    RemoveTemporary();
    Fail(reason);
  }
  temporary_.clear();
  RemovePending(pendingSlot_);
}

void TPictureFile::Fail(std::string_view reason) const {
  throw TFileError("cannot write " + Quoted(path_) + ": " + std::string(reason));
}

void TPictureFile::RemoveTemporary() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  // Off the handler's list before the name goes, so that it never removes a later file of
  // the same name.
  RemovePending(pendingSlot_);
  unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace kestrune
