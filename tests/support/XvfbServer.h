#pragma once

// The X servers the tests and benchmarks start for themselves: Xvfb on a display it picks itself
// (-displayfd), reachable only through its local socket (-nolisten tcp), and never reset
// (-noreset). Without -noreset Xvfb resets whenever its last running client leaves, and the reset
// drops every connection, also one it has accepted whose connection setup has not yet been read:
// a client started just then fails with "could not connect to display". The server counts as
// started once a client has completed the connection setup with it. Whatever it prints on
// standard error is kept for the report of a failure. It ends with the object, and with the
// process that started it should that be killed. No Qt: the benchmarks that start programs by
// hand use it too.

#include <sys/types.h>

#include <string>

namespace kestrune::testing {

// A client's connection to a local X server, made in the server's two steps: the server accepts
// the socket, then reads the client's connection setup and answers it.
class TXConnection {
 public:
  // Connects to display `number`, as libxcb does: through the abstract socket, else through the
  // socket in /tmp/.X11-unix.
  explicit TXConnection(int number);
  ~TXConnection();
  TXConnection(const TXConnection&) = delete;
  TXConnection& operator=(const TXConnection&) = delete;

  bool Connected() const { return socket_ >= 0; }
  // Sends the connection setup and reads the whole answer. Returns an empty text when the server
  // accepts the client, otherwise what went wrong.
  std::string Setup();
  // A request with a reply (GetInputFocus), answered after the server has handled everything
  // that reached it before: connections waiting to be accepted too. False when no reply came.
  bool RoundTrip();
  // Whether the server closes this connection within `milliseconds`, while the client sends
  // nothing.
  bool ClosedByServer(int milliseconds);

 private:
  bool ReadExactly(char* into, std::size_t size);

  int socket_ = -1;
};

class TXvfbServer {
 public:
  // `screen` as Xvfb's -screen option takes it: WIDTHxHEIGHTxDEPTH.
  explicit TXvfbServer(std::string screen = "1280x1024x24");
  ~TXvfbServer();
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  // Starts the server and waits (30 s at most) until a client completes the connection setup
  // with it. False when it does not; Failure() then says why, with what the server printed.
  // Call it from the main thread: the server is killed when the thread that started it ends.
  bool Start();
  // Ends the server: SIGTERM, and SIGKILL if it is still there 5 s later.
  void Stop();

  int Number() const { return number_; }
  // The display's name for DISPLAY, e.g. ":12".
  std::string Display() const;
  const std::string& Failure() const { return failure_; }
  // What the server has printed on standard error (and output) so far.
  std::string Output() const;

 private:
  // Whether the server still runs; once it has ended, ending_ says how.
  bool Running();
  bool Fail(const std::string& why);

  std::string screen_;
  pid_t pid_ = -1;
  int output_ = -1;  // an unlinked file that takes the server's standard error
  int number_ = -1;
  std::string ending_;
  std::string failure_;
};

}  // namespace kestrune::testing
