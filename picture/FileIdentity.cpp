#include "picture/FileIdentity.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace kestrune {

namespace {

// The system's limit on symbolic links in one path.
constexpr int LargestLinkChain = 40;

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop <= LargestLinkChain; ++hop) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
    std::string destination(PATH_MAX + 1, '\0');
    const ssize_t length = readlink(target.c_str(), destination.data(), destination.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == destination.size()) return ENAMETOOLONG;
    destination.resize(static_cast<std::size_t>(length));
    target = destination.starts_with('/') ? destination : FolderOf(target) + "/" + destination;
  }
  return ELOOP;
}

TFileIdentity IdentityOfFile(const std::string& path) {
  TFileIdentity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.Exists = true;
    identity.Device = status.st_dev;
    identity.Inode = status.st_ino;
    return identity;
  }
  // Not there yet: the name it would be created under, its folder resolved. Where even that
  // cannot be found, writing it fails anyway; the name as given then stands for it.
  std::string target;
  if (FollowLinks(path, target) != 0) target = path;
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::unique_ptr<char, decltype(&std::free)> folder(
      realpath(FolderOf(target).c_str(), nullptr), &std::free);
  identity.FinalPath = folder ? std::string(folder.get()) + "/" + name : target;
  return identity;
}

}  // namespace kestrune
