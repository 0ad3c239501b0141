// The renderer's usage text, its generated bash completion and its parser agree with the table of
// options, and so with each other, on every option and on which ones take a value.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command/OptionTable.h"
#include "command/RenderOptions.h"
#include "tests/render/RendererProcess.h"
#include "text/ShellWord.h"

namespace kestrune {
namespace {

using testing::RunRenderer;
using testing::Split;
using testing::TRendererRun;

// The options --help lists, each with what it calls its value ("" for none): from the option
// list, "  --x1 T, --x2 T   ...", and from the synopsis, "[--size WxH]".
struct THelpOptions {
  std::map<std::string, std::string> Listed, InSynopsis;
};

THelpOptions OptionsOfHelp(const std::string& help) {
  THelpOptions options;
  const auto add = [](std::map<std::string, std::string>& into, const std::string& named) {
    const std::size_t space = named.find(' ');
    into[named.substr(0, space)] = space == std::string::npos ? "" : named.substr(space + 1);
  };
  bool synopsis = true;
  for (const std::string& line : Split(help, "\n")) {
    if (line.empty()) synopsis = false;
    if (synopsis) {
      for (std::size_t open = line.find('['); open != std::string::npos;
           open = line.find('[', open + 1))
        add(options.InSynopsis, line.substr(open + 1, line.find(']', open) - open - 1));
    } else if (line.starts_with("  -")) {
      for (const std::string& named : Split(line.substr(2, line.find("   ") - 2), ", "))
        add(options.Listed, named);
    }
  }
  return options;
}

// What the generated completion offers for the last of `words`, in a plain bash.
std::vector<std::string> Offered(const std::vector<std::string>& words) {
  std::string command = "bash --norc --noprofile -c ";
  command += ShellWord(
      "source \"$1\"; shift; COMP_WORDS=(kestrune-render \"$@\"); COMP_CWORD=$#; "
      "_kestrune_render; printf '%s\\n' \"${COMPREPLY[@]}\"");
  command += " bash ";
  command += ShellWord(KESTRUNE_COMPLETION_FILE);
  for (const std::string& word : words) {
    command += ' ';
    command += ShellWord(word);
  }
  FILE* bash = popen(command.c_str(), "r");
  EXPECT_NE(bash, nullptr);
  if (bash == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t read; (read = fread(buffer, 1, sizeof buffer, bash)) > 0;)
    output.append(buffer, read);
  EXPECT_EQ(pclose(bash), 0) << command;
  std::vector<std::string> offered;
  for (const std::string& line : Split(output, "\n"))
    if (!line.empty()) offered.push_back(line);
  return offered;
}

// A command line the parser should take for each option, that option given with a value that
// is right for it.
const std::map<std::string, std::vector<std::string>> Samples = {
    {"--alfa", {"--alfa", "45", "-o", "a.png"}},
    {"--beta", {"--beta", "45", "-o", "a.png"}},
    {"--x1", {"--x1", "-2", "-o", "a.png"}},
    {"--x2", {"--x2", "2", "-o", "a.png"}},
    {"--y1", {"--y1", "-2", "-o", "a.png"}},
    {"--y2", {"--y2", "2", "-o", "a.png"}},
    {"--fi1", {"--fi1", "1", "-o", "a.png"}},
    {"--fi2", {"--fi2", "2", "-o", "a.png"}},
    {"--psi1", {"--psi1", "-1", "-o", "a.png"}},
    {"--psi2", {"--psi2", "1", "-o", "a.png"}},
    {"--size", {"--size", "20x10", "-o", "a.png"}},
    {"--settings-from", {"--settings-from", "b.png", "-o", "a.png"}},
    {"--sweep", {"--sweep", "alfa=0:10:5", "-o", "frame-%d.png"}},
    {"--frame-delay", {"--sweep", "beta=0:10:5", "--frame-delay", "5", "-o", "a.gif"}},
    {"-o", {"-o", "a.ppm"}},
    {"--trace", {"--trace", "a.csv"}},
    {"--help", {"--help"}},
    {"--version", {"--version"}},
};

TRenderOptions Read(const std::vector<std::string>& words) {
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  return ReadCommandLine(arguments, [](std::string_view) { return TPictureSettings{}; });
}

TEST(KestruneRenderOptions, HelpCompletionAndParserAgreeOnEveryOption) {
  const TRendererRun help = RunRenderer({"--help"});
  ASSERT_EQ(help.ExitStatus, 0);
  const THelpOptions helpOptions = OptionsOfHelp(help.Output);
  const std::vector<std::string> offeredOptions = Offered({"-"});

  std::set<std::string> table;
  for (const TRenderOption& option : RenderOptionTable()) {
    SCOPED_TRACE(option.Name);
    table.insert(option.Name);
    // --help lists it, with its value; the synopsis shows it where it draws.
    ASSERT_TRUE(helpOptions.Listed.contains(option.Name));
    EXPECT_EQ(helpOptions.Listed.at(option.Name), option.Value);
    EXPECT_EQ(helpOptions.InSynopsis.contains(option.Name), option.InSynopsis);
    if (option.InSynopsis) {
      EXPECT_EQ(helpOptions.InSynopsis.at(option.Name), option.Value);
    }

    // The completion offers it, and after one that takes a value offers no option.
    EXPECT_NE(std::find(offeredOptions.begin(), offeredOptions.end(), option.Name),
              offeredOptions.end());
    if (!option.Value.empty()) {
      for (const std::string& offered : Offered({option.Name, "-"}))
        EXPECT_FALSE(offered.starts_with('-')) << offered;
    }

    // The parser reads it, and asks for its value exactly where it takes one.
    ASSERT_TRUE(Samples.contains(option.Name)) << "no sample command line for " << option.Name;
    EXPECT_NO_THROW(Read(Samples.at(option.Name)));
    if (option.Value.empty()) {
      EXPECT_NE(Read({option.Name}).Request, TRequest::Render);
    } else {
      try {
        Read({option.Name});
        ADD_FAILURE() << "taken without a value";
      } catch (const TUsageError& error) {
        EXPECT_EQ(error.what(), "option '" + option.Name + "' needs a value");
      }
    }
  }

  // Nothing beyond the table in any of them.
  for (const auto& [name, value] : helpOptions.Listed) EXPECT_TRUE(table.contains(name)) << name;
  for (const auto& [name, value] : helpOptions.InSynopsis)
    EXPECT_TRUE(table.contains(name)) << name;
  EXPECT_EQ(std::set<std::string>(offeredOptions.begin(), offeredOptions.end()), table);
  for (const auto& [name, words] : Samples) EXPECT_TRUE(table.contains(name)) << name;
}

// The endings the completion offers after -o are the ones the parser writes: a picture's with or
// without a sweep, an animation's only with one.
TEST(KestruneRenderOptions, CompletionOffersTheOutputsTheParserWrites) {
  const TRenderOption& output = *FindRenderOption("-o");
  for (const std::string& ending : output.FileEndings) {
    EXPECT_NO_THROW(Read({"-o", "a." + ending})) << ending;
    EXPECT_NO_THROW(Read({"--sweep", "alfa=0:10:5", "-o", "frame-%d." + ending})) << ending;
  }
  for (const std::string& ending : output.SweepFileEndings) {
    EXPECT_THROW(Read({"-o", "a." + ending}), TUsageError) << ending;
    EXPECT_NO_THROW(Read({"--sweep", "alfa=0:10:5", "-o", "a." + ending})) << ending;
  }
  EXPECT_THROW(Read({"-o", "a.txt"}), TUsageError);
}

}  // namespace
}  // namespace kestrune
