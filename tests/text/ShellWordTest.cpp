// Words of a shell command line: whatever they hold, a POSIX shell hands them on unchanged and
// runs nothing else.

#include "text/ShellWord.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace kestrune {
namespace {

// What /bin/sh makes of the command line `printf '<%s>' WORD`.
std::string ThroughTheShell(const std::string& word) {
  // The angle brackets make an empty word and outer spaces visible. They also show a split: printf
  // repeats its format for further arguments, so an unquoted "two words" would come out as
  // <two><words>.
  const std::string command = "printf '<%s>' " + ShellWord(word);
  FILE* shell = popen(command.c_str(), "r");
  if (shell == nullptr) return "(no shell)";
  std::string output;
  char buffer[256];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, shell)) > 0) output.append(buffer, read);
  // pclose waits for the shell to end and returns its wait status, whose exit code has a meaning
  // only if the shell exited normally; hence the order of the two tests below.
  const int status = pclose(shell);
  // The added text makes the output differ from what the caller expects, so a failing shell fails
  // the comparison.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output += "(status)";
  return output;
}

TEST(ShellWord, ThePlainStayBare) {
  for (const char* word : {"-3.5", "1e+400", "--alfa", "500x500", "kestrune.png", "a=b,c:d@e%f"})
    EXPECT_EQ(ShellWord(word), word);
}

TEST(ShellWord, TheShellHandsEveryWordOnAsItStandsAndRunsNothingElse) {
  const std::filesystem::path marker = std::filesystem::temp_directory_path() / "shellword-ran";
  // A marker left by an earlier run would fail the last check. Removing a file that does not exist
  // is no error.
  std::filesystem::remove(marker);
  const std::string touch = "touch " + marker.string();
  // Every element has to be a std::string, since a list that mixes strings and bare literals has
  // no single type to deduce.
  for (const std::string& word : {std::string(),
                                  std::string(" "),
                                  std::string("two words"),
                                  "$(" + touch + ")",
                                  "`" + touch + "`",
                                  "; " + touch,
                                  "&& " + touch,
                                  "| " + touch,
                                  std::string("it's"),
                                  std::string("'"),
                                  std::string("''\\'"),
                                  std::string("\"$HOME\""),
                                  std::string("*"),
                                  std::string("~"),
                                  std::string("~root"),
                                  std::string("a\nb"),
                                  std::string("tab\there"),
                                  std::string("!!"),
                                  std::string("\\"),
                                  std::string("> out"),
                                  std::string("#comment"),
                                  std::string("{a,b}"),
                                  std::string("[ab]"),
                                  std::string("-n"),
                                  std::string("x=$((1+1))"),
                                  std::string("k\xc3\xa9strune")}) {
    // A word the shell expanded would show here: x=$((1+1)) would come back as <x=2>.
    EXPECT_EQ(ThroughTheShell(word), "<" + word + ">") << ShellWord(word);
  }
  // The marker exists only if the shell ran one of the touch commands carried inside the words
  // above.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace kestrune
