#pragma once

#include <sys/types.h>
#include <string>

namespace kestrune::bench {

// An Xvfb of the benchmark's own, on a free display that Xvfb picks itself. It ends with the
// object, and with this process should that be killed.
class TXvfbServer {
 public:
  // Throws std::runtime_error when Xvfb cannot be started or does not accept clients in time.
  TXvfbServer();
  ~TXvfbServer();

  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  // The display's name for DISPLAY, e.g. ":12".
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace kestrune::bench
