#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// A word of a command line for a POSIX shell, which the shell hands to the program exactly as it
// stands. A word made only of letters, digits and characters the shell gives no meaning to
// ("-3.5", "500x500", "--alfa") stays bare; any other goes in single quotes, inside which the
// shell expands nothing, with each single quote of its own written as '\''. So no expansion,
// pattern, redirection or second command can come of it, and an empty word stays a word.
inline std::string ShellWord(std::string_view word) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-+_.,:/=@%").find(c) != std::string_view::npos;
  };
  bool bare = !word.empty();
  for (const char c : word) bare = bare && plain(c);
  if (bare) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace kestrune
