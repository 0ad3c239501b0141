/*
 * Starts an Xvfb process on a display number the server picks itself, and talks just enough of the
 * X11 protocol over a raw socket to tell whether it serves clients. Start forks the server, reads
 * the number from a pipe, then makes fresh connections until one gets through the connection
 * setup. Failures after that first check pass through Fail, which ends the child and gathers its
 * exit and output into one message. The process id, positive only while a child is unreaped, ties
 * Start, Running and Stop together. On a connection, Setup has to succeed before RoundTrip means
 * anything.
 */
#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace kestrune::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as no limit, so a deadline already past
// would otherwise wait forever.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int ConnectTo(const std::string& path, bool abstract) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte and is as long as the length given says.
  const std::size_t start = abstract ? 1 : 0;
  std::memcpy(address.sun_path + start, path.data(), path.size());
  // A file system path counts its closing zero, an abstract name its leading one, so the 17
  // characters of /tmp/.X11-unix/X5 make 18 bytes after the offset either way. Counting one more
  // for the abstract name would name a different socket.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start + path.size() +
                                             (abstract ? 0 : 1));
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

bool SendAll(int socket, const char* bytes, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; without it
    // SIGPIPE would by default end the whole test process. A short send is normal, and the loop
    // goes on with the remainder.
    const ssize_t sent = send(socket, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// The casts to unsigned char keep bytes from 0x80 up from being sign-extended where char is
// signed. Bytes 0x2C 0x01 give 44 + 256 = 300.
unsigned LittleEndian16(const char* bytes) {
  return static_cast<unsigned char>(bytes[0]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[1]) << 8);
}

}  // namespace

TXConnection::TXConnection(int number) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  // The abstract name is tried first, then the socket file. If both fail socket_ stays negative,
  // which the other methods check for.
  socket_ = ConnectTo(path, true);
  if (socket_ < 0) socket_ = ConnectTo(path, false);
}

TXConnection::~TXConnection() {
  if (socket_ >= 0) close(socket_);
}

bool TXConnection::ReadExactly(char* into, std::size_t size) {
  // One deadline covers the whole read, so a server that trickles bytes can't stretch it beyond
  // about 10 seconds. A size of zero succeeds without touching the socket.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (size > 0) {
    pollfd readable{socket_, POLLIN, 0};
    const int ready = poll(&readable, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = read(socket_, into, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string TXConnection::Setup() {
  if (socket_ < 0) return "no connection to the server's socket";
  // Little-endian byte order, protocol 11.0, no authorization.
  const char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (!SendAll(socket_, request, sizeof request)) return "the server closed the connection";
  char head[8];
  if (!ReadExactly(head, sizeof head))
    return "the server closed the connection before it answered the connection setup";
  // Bytes 6 and 7 of the head count the rest of the answer in units of four bytes, so a count of
  // 10 means 40 more bytes. They are read whatever the outcome, since a refusal carries its reason
  // there.
  std::vector<char> rest(4 * std::size_t{LittleEndian16(head + 6)});
  if (!ReadExactly(rest.data(), rest.size()))
    return "the server closed the connection during its answer to the connection setup";
  if (head[0] == 1) return {};
  if (head[0] == 0) {
    // The reason's length comes from the server, so it is capped at what was really read.
    const auto length = std::min<std::size_t>(static_cast<unsigned char>(head[1]), rest.size());
    return "the server refused the connection: " + std::string(rest.data(), length);
  }
  return "the server asks for authentication";
}

bool TXConnection::RoundTrip() {
  // GetInputFocus, opcode 43, one four-byte unit long: a request without side effects that must be
  // answered. A first byte other than 1, as in an error or an event, makes the result false.
  const char getInputFocus[4] = {43, 0, 1, 0};
  char reply[32];
  return socket_ >= 0 && SendAll(socket_, getInputFocus, sizeof getInputFocus) &&
         ReadExactly(reply, sizeof reply) && reply[0] == 1;
}

bool TXConnection::ClosedByServer(int milliseconds) {
  if (socket_ < 0) return true;
  pollfd readable{socket_, POLLIN | POLLRDHUP, 0};
  int ready;
  do {
    ready = poll(&readable, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  // The server sends nothing before the connection setup: anything to read is the end.
  return ready > 0;
}

TXvfbServer::TXvfbServer(std::string screen) : screen_(std::move(screen)) {}

TXvfbServer::~TXvfbServer() {
  Stop();
  if (output_ >= 0) close(output_);
}

bool TXvfbServer::Start() {
  if (pid_ > 0) return true;
  failure_.clear();
  ending_.clear();
  number_ = -1;
  if (output_ < 0) {
    char name[] = "/tmp/kestrune-xvfb-XXXXXX";
    output_ = mkostemp(name, O_CLOEXEC);
    if (output_ < 0) return Fail(std::string("no file for its output: ") + std::strerror(errno));
    // The open descriptor keeps the nameless file alive, so nothing stays in /tmp even if the
    // tests are killed.
    unlink(name);
  }
  int displayPipe[2];
  if (pipe2(displayPipe, O_CLOEXEC) != 0) return Fail(std::string("pipe: ") + std::strerror(errno));

  // Everything the child needs is made before fork: between fork and exec only async-signal-safe
  // calls are made.
  const std::string displayFd = std::to_string(displayPipe[1]);
  // With -noreset the server doesn't reset when its last client leaves, which the probing
  // connection below does at once.
  const char* const arguments[] = {"Xvfb",     "-displayfd",    displayFd.c_str(), "-screen",
                                   "0",        screen_.c_str(), "-nolisten",       "tcp",
                                   "-noreset", nullptr};
  static constexpr char NotRun[] = "Xvfb could not be run: is it installed? (tools/install-deps)\n";
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    close(displayPipe[0]);
    close(displayPipe[1]);
    return Fail(std::string("fork: ") + std::strerror(errno));
  }
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come; the changed parent
    // id reveals that.
    if (getppid() != parent) _exit(127);
    dup2(output_, STDOUT_FILENO);
    dup2(output_, STDERR_FILENO);
    fcntl(displayPipe[1], F_SETFD, 0);  // the one descriptor Xvfb is to inherit
    execvp("Xvfb", const_cast<char* const*>(arguments));
    // Reached only when execvp fails. Standard error is already the output file, so Fail will
    // quote this text.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, NotRun, sizeof NotRun - 1);
    _exit(127);
  }
  // With the parent's copy of the write end closed, a child that dies gives end of file here
  // instead of a wait for the full deadline.
  close(displayPipe[1]);

  // Xvfb writes the number of the display it took once it listens on it.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  std::string number;
  while (number.find('\n') == std::string::npos) {
    pollfd readable{displayPipe[0], POLLIN, 0};
    const int ready = poll(&readable, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[32];
    const ssize_t got = read(displayPipe[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(displayPipe[0]);
  if (number.find('\n') == std::string::npos) return Fail("it named no display within 30 s");
  number_ = std::atoi(number.c_str());

  std::string refusal;
  while (true) {
    TXConnection client(number_);
    refusal = client.Connected() ? client.Setup() : "its socket accepts no connection";
    if (refusal.empty()) return true;
    // The probing shares the 30 seconds with the wait for the number, and stops early once the
    // child has ended.
    if (MillisecondsLeft(deadline) == 0 || !Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Fail("display " + Display() + " took no client: " + refusal);
}

bool TXvfbServer::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  // waitpid has reaped the child, so its id may be reused and must not be signalled or waited for
  // again.
  pid_ = -1;
  ending_ = WIFEXITED(status)
                ? " (it exited with status " + std::to_string(WEXITSTATUS(status)) + ")"
                : " (it ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return false;
}

void TXvfbServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      // SIGKILL can't be caught or ignored, so the blocking wait that follows is for a process
      // bound to end.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::string TXvfbServer::Display() const {
  std::string name = ":";
  name += std::to_string(number_);
  return name;
}

std::string TXvfbServer::Output() const {
  std::string output;
  if (output_ < 0) return output;
  char buffer[4096];
  for (off_t at = 0;;) {
    // The child writes through the same open file description; pread leaves the shared offset
    // alone, where read would move the place of the server's next write.
    const ssize_t got = pread(output_, buffer, sizeof buffer, at);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
  return output;
}

bool TXvfbServer::Fail(const std::string& why) {
  // Running comes first to record in ending_ how a child ended by itself, because Stop discards
  // the status.
  Running();
  Stop();
  const std::string output = Output();
  failure_ = "Xvfb did not start: " + why + ending_ + "; " +
             (output.empty() ? "it printed nothing" : "it printed:\n" + output);
  return false;
}

}  // namespace kestrune::testing
