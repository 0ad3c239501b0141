#pragma once

// Whether two names given on one command line are the same file: "x.png", "./x.png", an absolute
// path to it and a symbolic link to it all are. A file that exists is known by its device and
// inode, after following links; one that does not exist yet by the path it would be created at,
// the end of any chain of links with its folder's real path.

#include <sys/types.h>
#include <string>
#include <tuple>

namespace kestrune {

struct TFileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  std::string FinalPath;  // only for a file that does not exist yet

  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
  // An order for std::map; spelt out, as Emscripten's library compares no strings with <=>.
  friend bool operator<(const TFileIdentity& a, const TFileIdentity& b) {
    return std::tie(a.Exists, a.Device, a.Inode, a.FinalPath) <
           std::tie(b.Exists, b.Device, b.Inode, b.FinalPath);
  }
};

TFileIdentity IdentityOfFile(const std::string& path);

// The folder part of a path as the system reads it: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);

// The file a chain of symbolic links ends at, which need not exist: the file `>` would create.
// Returns an errno value on failure, 0 on success.
int FollowLinks(const std::string& path, std::string& target);

}  // namespace kestrune
