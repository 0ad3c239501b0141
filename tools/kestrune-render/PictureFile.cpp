#include "tools/kestrune-render/PictureFile.h"

#include <png.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/kestrune-render/Quoted.h"

namespace kestrune {

namespace {

// The temporary file the signal handler removes. Written only outside the handler, with signals
// that the handler catches blocked, so the handler never sees it half-written.
char pendingTemporary[PATH_MAX + 1] = "";
constexpr int CleanUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingAndDie(int signal) {
  if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void SetPending(const std::string& path) {
  sigset_t block, previous;
  sigemptyset(&block);
  for (const int signal : CleanUpSignals) sigaddset(&block, signal);
  sigprocmask(SIG_BLOCK, &block, &previous);
  std::snprintf(pendingTemporary, sizeof pendingTemporary, "%s", path.c_str());
  static const bool installed = [] {
    for (const int signal : CleanUpSignals) std::signal(signal, RemovePendingAndDie);
    return true;
  }();
  (void)installed;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WritePng(const TMemoryImage& image, std::FILE* file, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width());
  png.height = static_cast<png_uint_32>(image.Height());
  // The raster keeps each pixel as blue, green, red, rows packed top to bottom.
  png.format = PNG_FORMAT_BGR;
  const bool written = png_image_write_to_stdio(&png, file, 0, image.Bytes().data(),
                                                3 * image.Width(), nullptr) != 0;
  if (!written) error = png.message;
  png_image_free(&png);
  return written;
}

bool WritePpm(const TMemoryImage& image, std::FILE* file) {
  if (std::fprintf(file, "P6\n%d %d\n255\n", image.Width(), image.Height()) < 0) return false;
  std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(image.Width()));
  for (int y = 0; y < image.Height(); ++y) {
    const std::uint8_t* pixel = image.ScanLine(y);
    for (std::size_t x = 0; x < row.size(); x += 3) {
      row[x] = pixel[x + 2];
      row[x + 1] = pixel[x + 1];
      row[x + 2] = pixel[x];
    }
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
  }
  return true;
}

}  // namespace

std::optional<TPictureFormat> FormatOfFileName(std::string_view fileName) {
  if (fileName.ends_with(".png")) return TPictureFormat::Png;
  if (fileName.ends_with(".ppm")) return TPictureFormat::Ppm;
  return std::nullopt;
}

TPictureFile::TPictureFile(std::string path) : path_(std::move(path)), target_(path_) {
  // A symbolic link stays a link: the file it points to is the one replaced.
  struct stat status {};
  if (lstat(path_.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    if (char* resolved = realpath(path_.c_str(), nullptr)) {
      target_ = resolved;
      std::free(resolved);
    }
  }

  if (stat(target_.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) Fail("it is a folder");
    // Renaming over a device or a pipe would replace it rather than write into it.
    if (!S_ISREG(status.st_mode)) Fail("it is not a regular file");
    if (access(target_.c_str(), W_OK) != 0) Fail(std::strerror(errno));
    mode_ = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    Fail(std::strerror(errno));
  } else {
    mode_ = NewFileMode();
  }

  std::string name = FolderOf(target_) + "/.kestrune-render-XXXXXX";
  descriptor_ = mkstemp(name.data());
  if (descriptor_ < 0) Fail(std::strerror(errno));
  temporary_ = name;
  SetPending(temporary_);
}

TPictureFile::~TPictureFile() { RemoveTemporary(); }

void TPictureFile::Commit(const TMemoryImage& image, TPictureFormat format) {
  std::FILE* file = fdopen(descriptor_, "wb");
  if (file == nullptr) {
    const int error = errno;
    RemoveTemporary();
    Fail(std::strerror(error));
  }
  descriptor_ = -1;  // the stream owns it now

  std::string error;
  bool written =
      format == TPictureFormat::Png ? WritePng(image, file, error) : WritePpm(image, file);
  if (written && std::fflush(file) != 0) written = false;
  if (written && fchmod(fileno(file), mode_) != 0) written = false;
  // The data reaches the disk before the name does, so that a crash cannot leave a picture
  // with the right name and wrong contents.
  if (written && fsync(fileno(file)) != 0) written = false;
  if (error.empty() && !written) error = std::strerror(errno);
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = std::strerror(errno);
  }
  if (written && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    written = false;
    error = std::strerror(errno);
  }
  if (!written) {
    RemoveTemporary();
    Fail(error);
  }
  temporary_.clear();
  SetPending("");
}

void TPictureFile::Fail(std::string_view reason) const {
  throw TFileError("cannot write " + Quoted(path_) + ": " + std::string(reason));
}

void TPictureFile::RemoveTemporary() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  temporary_.clear();
  SetPending("");
}

}  // namespace kestrune
