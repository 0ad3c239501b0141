/*
 * Starts a renderer as a child process and gathers how it ended and what it wrote. The constructor
 * of TRendererProcess prepares arguments, environment and file paths, then forks; the child goes
 * through StartChild, which sets up its descriptors, signals and limits and calls execve. Wait
 * polls until the child ends, then reads the captured streams back from the scratch folder the
 * object owns. child_ is the state both sides of that life share: positive while there is a child
 * to reap, -1 afterwards. The rest are helpers for scratch folders, files, text and shell quoting.
 */
#include "tests/render/RendererProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace kestrune::testing {

namespace {

// Between fork and exec only async-signal-safe calls are made; any failure ends the child with
// status 127, as a shell reports a program it cannot start.
[[noreturn]] void StartChild(const char* program, char* const* argv, char* const* environment,
                             const TRunSetup& setup, const char* outputPath,
                             const char* errorsPath) {
  // When descriptor 0, 1 or 2 was closed in the parent, open can return the target number itself;
  // closing it then would undo the redirection.
  const auto redirect = [](const char* path, int flags, int target) {
    const int descriptor = open(path, flags, 0644);
    if (descriptor < 0 || dup2(descriptor, target) < 0) _exit(127);
    if (descriptor != target) close(descriptor);
  };
  redirect("/dev/null", O_RDONLY, STDIN_FILENO);
  redirect(outputPath, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  if (setup.ErrorsDescriptor >= 0) {
    if (dup2(setup.ErrorsDescriptor, STDERR_FILENO) < 0) _exit(127);
  } else {
    redirect(errorsPath, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  }
  // An ignored signal stays ignored across execve, whereas a handler would be reset to the
  // default.
  for (const int signal : setup.IgnoredSignals) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(signal, &ignore, nullptr) != 0) _exit(127);
  }
  // Soft and hard limit are equal, so an unprivileged program cannot raise it again. It also
  // covers the captured output and error files.
  if (setup.FileSizeLimit) {
    const rlimit limit{*setup.FileSizeLimit, *setup.FileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  if (setup.AddressSpaceLimit) {
    const rlimit limit{*setup.AddressSpaceLimit, *setup.AddressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  }
  // execve does not search PATH, so the program must be given as a path. It returns only on
  // failure.
  execve(program, argv, environment);
  _exit(127);
}

}  // namespace

std::vector<std::string> TRendererRun::ErrorLines() const {
  std::vector<std::string> lines;
  std::istringstream text(Errors);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string RendererPath() { return KESTRUNE_RENDER_PATH; }

TRendererProcess::TRendererProcess(const std::vector<std::string>& arguments,
                                   const TRunSetup& setup) {
  // The argv pointers refer to strings owned by program, setup and arguments, which must stay
  // unchanged until the fork.
  const std::string program = setup.Command.empty() ? RendererPath() : setup.Command.front();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::size_t i = 1; i < setup.Command.size(); ++i)
    argv.push_back(const_cast<char*>(setup.Command[i].c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string outputPath = setup.OutputFile.empty() ? capture_ / "stdout" : setup.OutputFile;
  const std::string errorsPath = capture_ / "stderr";
  // The environment is made before the fork, as the child may only call what is safe there.
  std::vector<char*> environment;
  // Inherited variables that setup sets are dropped, so no name occurs twice on their account.
  // Given "AB=1", "AB=0" goes, but "A=0" stays, as the character after "A" is not '='.
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view name(*variable, std::strcspn(*variable, "="));
    const bool replaced = std::any_of(
        setup.Environment.begin(), setup.Environment.end(), [&](const std::string& given) {
          return given.size() > name.size() && given.starts_with(name) && given[name.size()] == '=';
        });
    if (!replaced) environment.push_back(*variable);
  }
  for (const std::string& given : setup.Environment)
    environment.push_back(const_cast<char*>(given.c_str()));
  environment.push_back(nullptr);

  child_ = fork();
  if (child_ < 0) throw std::runtime_error("cannot start " + program);
  // StartChild does not return, so the child never runs the destructors that would remove the
  // parent's folder.
  if (child_ == 0)
    StartChild(program.c_str(), argv.data(), environment.data(), setup, outputPath.c_str(),
               errorsPath.c_str());
}

TRendererProcess::~TRendererProcess() {
  // Needed after Wait: kill with -1 would signal every process the test may signal.
  if (child_ <= 0) return;
  kill(child_, SIGKILL);
  waitpid(child_, nullptr, 0);
}

// To be called once: afterwards child_ is -1, for which waitpid would take any child of the test.
TRendererRun TRendererProcess::Wait() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child_, &status, WNOHANG);
    if (ended == child_ || (ended < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The child is reaped and its number may be reused, so the destructor must not kill it.
  child_ = -1;
  TRendererRun run;
  run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.EndingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.Output = ReadBytes(capture_ / "stdout");
  run.Errors = ReadBytes(capture_ / "stderr");
  return run;
}

// The temporary lives until Wait has read the captured files; then its folder goes.
TRendererRun RunRenderer(const std::vector<std::string>& arguments, const TRunSetup& setup) {
  return TRendererProcess(arguments, setup).Wait();
}

std::string CommandLine(const std::vector<std::string>& arguments) {
  std::string line = RendererPath();
  for (const std::string& argument : arguments) {
    const bool plain =
        !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) ||
                 std::strchr("-+._/=x", c) != nullptr;
        });
    if (plain) {
      line += " " + argument;
    } else {
      std::string quoted = "'";
      // A quote cannot be escaped inside single quotes, so it closes them, adds \' and reopens
      // them: it's becomes 'it'\''s'.
      for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      line += " " + quoted + "'";
    }
  }
  return line;
}

TScratchFolder::TScratchFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "kestrune-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path_ = name;
}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The separator must not be empty, or start would stop advancing. An empty text gives one empty
// part.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + separator.size())
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> TScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrune::testing
