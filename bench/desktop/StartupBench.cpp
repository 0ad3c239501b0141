// Start-up of the desktop program against a minimal Qt Widgets program that shows one empty
// window, measured in the same run: the time from starting the process until all its windows are
// shown, and the peak memory of the process up to then. The minimal program showing one line of
// text is measured beside them.
//
//   StartupBench [--runs=N] [--platform=xcb|offscreen]
//
// Both programs are benchmark builds with StartupProbe.cpp, which ends them once their windows
// are on the screen. On xcb (the default) they run on an Xvfb of this program's own. Runs of the
// two alternate, after one run of each that is not counted, so that both see the same machine.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/XvfbServer.h"

namespace {

struct TLaunch {
  double milliseconds = 0;
  double peakMegabytes = 0;
};

// Starts the program, with the argument if one is given, its output on a pipe, and waits for its
// "shown", then for its end.
TLaunch Launch(const char* program, const char* argument = nullptr) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const pid_t parent = getpid();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    dup2(pipeEnds[1], STDOUT_FILENO);
    // Qt's warnings about the environment would drown the figures; a program that fails is
    // named, and can be run by hand to see why.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    execl(program, program, argument, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);

  std::string output;
  std::optional<std::chrono::steady_clock::time_point> shown;
  const auto deadline = start + std::chrono::seconds(30);
  while (!shown) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[64];
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    if (output.find("shown\n") != std::string::npos) shown = std::chrono::steady_clock::now();
  }
  close(pipeEnds[0]);
  if (!shown) kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!shown || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(program) + " did not show its windows and end");
  return {std::chrono::duration<double, std::milli>(*shown - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct TFigures {
  std::vector<double> milliseconds, peakMegabytes;

  void Add(const TLaunch& launch) {
    milliseconds.push_back(launch.milliseconds);
    peakMegabytes.push_back(launch.peakMegabytes);
  }
};

void Print(const char* name, const TFigures& figures) {
  const auto [fastest, slowest] =
      std::minmax_element(figures.milliseconds.begin(), figures.milliseconds.end());
  const auto [least, most] =
      std::minmax_element(figures.peakMegabytes.begin(), figures.peakMegabytes.end());
  std::printf("%-24s %8.1f ms (%.1f-%.1f)   %7.1f MB (%.1f-%.1f)\n", name,
              Median(figures.milliseconds), *fastest, *slowest, Median(figures.peakMegabytes),
              *least, *most);
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 20;
  std::string platform = "xcb";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--runs=")) {
      runs = std::atoi(argv[i] + std::strlen("--runs="));
    } else if (argument.starts_with("--platform=")) {
      platform = argument.substr(std::strlen("--platform="));
    } else {
      std::fprintf(stderr, "usage: StartupBench [--runs=N] [--platform=xcb|offscreen]\n");
      return 2;
    }
  }
  if (runs < 1 || (platform != "xcb" && platform != "offscreen")) {
    std::fprintf(stderr, "StartupBench: runs must be at least 1, platform xcb or offscreen\n");
    return 2;
  }

  try {
    kestrune::testing::TXvfbServer xvfb;
    if (platform == "xcb") {
      if (!xvfb.Start()) throw std::runtime_error(xvfb.Failure());
      setenv("DISPLAY", xvfb.Display().c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

    const char* const kestrune = KESTRUNE_STARTUP_PROBE;
    const char* const minimal = KESTRUNE_MINIMAL_QT_WINDOW;
    const char* const withText = "--with-text";
    Launch(kestrune);
    Launch(minimal);
    Launch(minimal, withText);
    TFigures kestruneFigures, minimalFigures, textFigures;
    for (int run = 0; run < runs; ++run) {
      if (run % 2 == 0) {
        kestruneFigures.Add(Launch(kestrune));
        minimalFigures.Add(Launch(minimal));
        textFigures.Add(Launch(minimal, withText));
      } else {
        textFigures.Add(Launch(minimal, withText));
        minimalFigures.Add(Launch(minimal));
        kestruneFigures.Add(Launch(kestrune));
      }
    }

    std::printf("Start-up until every window is shown, %s platform, %d runs each\n",
                platform.c_str(), runs);
    std::printf("%-24s %8s %-11s   %7s %s\n", "", "median", " (min-max)", "peak", "(min-max)");
    Print("kestrune", kestruneFigures);
    Print("minimal Qt window", minimalFigures);
    Print("  the same with text", textFigures);
    const auto ratio = [](const char* name, const TFigures& figures, const TFigures& yardstick) {
      std::printf("%-24s %8.2f %-11s   %7.2f\n", name,
                  Median(figures.milliseconds) / Median(yardstick.milliseconds), "",
                  Median(figures.peakMegabytes) / Median(yardstick.peakMegabytes));
    };
    ratio("kestrune / minimal", kestruneFigures, minimalFigures);
    ratio("kestrune / with text", kestruneFigures, textFigures);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "StartupBench: %s\n", error.what());
    return 1;
  }
  return 0;
}
