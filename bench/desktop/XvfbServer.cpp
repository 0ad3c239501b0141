/*
 * Starts an Xvfb child and blocks until it has written its display number to a pipe, so a
 * constructed object names a display that accepts clients. The constructor leaves the child's pid
 * in pid_, by which the destructor stops and reaps it. A failed start is cleaned up in the
 * constructor, since a destructor does not run for an object whose constructor threw.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace kestrune::bench {

TXvfbServer::TXvfbServer() {
  int pipeEnds[2];
  // Both ends close at exec; the child's dup does not inherit the flag, so it alone reaches Xvfb.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Had the parent died before prctl, no signal would come; a changed parent pid shows it.
    if (getppid() != parent) _exit(127);
    // Xvfb writes the display's number to this descriptor once it accepts clients. What it says
    // while it tries displays that are taken would only clutter the figures.
    const int displayFd = dup(pipeEnds[1]);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    const std::string fd = std::to_string(displayFd);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Otherwise this copy would hold the pipe open, and a child that exits early would go unnoticed
  // until the deadline.
  close(pipeEnds[1]);

  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[32];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start (is it installed? run tools/install-deps)");
  }
  // "12\n" becomes "12", then ":12".
  number.erase(number.find('\n'));
  number.insert(number.begin(), ':');
  display_ = std::move(number);
}

TXvfbServer::~TXvfbServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace kestrune::bench
