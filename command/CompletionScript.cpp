/*
 * Assembles a bash completion script as one string from the rows of RenderOptionTable.
 * CompletionScript appends to the fixed opening a branch for what follows each option that takes a
 * value, then closes the case and offers the option names. Words and endings are pasted in
 * unescaped, so the table must keep quotes and blanks out of them.
 */
#include "command/CompletionScript.h"

#include <string_view>
#include <vector>

#include "command/OptionTable.h"

namespace kestrune {

namespace {

// The text stops inside the case on the previous word, so a branch or the closing esac must come
// next. File names are lowered before the comparison but endings are not: the table has to give
// endings in lower case.
constexpr std::string_view Head =
    R"(# bash completion for kestrune-render, made from the renderer's table of options
#
# Works in a plain bash as well as with the bash-completion package: names are filtered by their
# endings here rather than with compgen -X patterns, which need bash's extended patterns on.

# Adds to COMPREPLY the folders and the files whose names end in one of the given endings, in any
# case, that start with the word being completed.
_kestrune_render_files() {
  local name ending
  compopt -o filenames 2>/dev/null
  while IFS= read -r name; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    for ending; do
      if [[ ${name,,} == *."$ending" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done < <(compgen -f -- "$1")
}

_kestrune_render() {
  local current previous word sweep=""
  current=${COMP_WORDS[COMP_CWORD]}
  previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # Some names are offered only when --sweep is on the line.
  for word in "${COMP_WORDS[@]}"; do
    [[ $word == --sweep ]] && sweep=1
  done
  case $previous in
)";

std::string Joined(const std::vector<std::string>& words, std::string_view between) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += between;
    text += word;
  }
  return text;
}

// The case of `option`'s value: what it offers after it.
std::string ValueCase(const TRenderOption& option) {
  std::string text = "    " + option.Name + ")\n";
  if (!option.FileEndings.empty()) {
    text += "      _kestrune_render_files \"$current\" " + Joined(option.FileEndings, " ");
    // Unquoted, so that it vanishes while sweep is empty: -o passes png ppm, and png ppm gif once
    // --sweep is on the line.
    if (!option.SweepFileEndings.empty())
      text += " ${sweep:+" + Joined(option.SweepFileEndings, " ") + "}";
    text += "\n";
  } else if (!option.Words.empty()) {
    text += "      mapfile -t COMPREPLY < <(compgen -W '" + Joined(option.Words, " ") +
            "' -- \"$current\")\n";
    // Without the usual space after the word, the rest of the value can be typed straight on.
    if (option.WordsContinue) text += "      compopt -o nospace 2>/dev/null\n";
  }
  return text + "      return ;;\n";
}

}  // namespace

std::string CompletionScript() {
  std::string script(Head);
  std::vector<std::string> names, quiet;
  for (const TRenderOption& option : RenderOptionTable()) {
    names.push_back(option.Name);
    if (option.Value.empty()) continue;
    // A value that has nothing to offer, such as a number, still ends the completion of options.
    if (option.FileEndings.empty() && option.Words.empty())
      quiet.push_back(option.Name);
    else
      script += ValueCase(option);
  }
  // An empty list would leave a branch without a pattern, a syntax error in bash.
  if (!quiet.empty()) script += "    " + Joined(quiet, " | ") + ")\n      return ;;\n";
  script += "  esac\n  if [[ $current == -* ]]; then\n";
  // The options' words, wrapped to lines of up to 100 characters.
  std::string line = "    mapfile -t COMPREPLY < <(compgen -W '";
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The 1 is the joining space: a line of 90 takes a name of 9 (100), not of 10 (101). The break
    // falls inside the quoted list, which compgen splits at newlines as well.
    if (i > 0 && line.size() + 1 + names[i].size() > 100) {
      script += line + "\n";
      line = "      " + names[i];
    } else {
      line += (i > 0 ? " " : "") + names[i];
    }
  }
  script += line + "' -- \"$current\")\n";
  script += "  fi\n}\ncomplete -F _kestrune_render kestrune-render\n";
  return script;
}

}  // namespace kestrune
