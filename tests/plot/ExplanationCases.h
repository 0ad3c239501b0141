#pragma once

// The table of explanations worked by hand (tests/data/explanations.txt): runs, each with the
// questions a learner asks of it and the lines every front end must answer with. The desktop's
// words test and the page's browser tests read the same file.
//
//   # a comment
//   case shallow down, red curve 1
//   size 500 500                     (optional; 500 by 500 by default)
//   entries alfa=30 beta=20          (the others keep their initial texts)
//   replay 1234                      (the step text once events 1 to 1234 are taken; "end")
//     event 1234 of 40411
//     ...                            (the expected lines, each indented by two spaces)
//   readout 120 245                  (the readout of a pixel, the whole picture shown)
//     column 120, row 245   ...
//   replay-digits 1234               (as replay and readout, with every digit of each number:
//   readout-digits 120 245            the shortest text that reads back to the stored double)
//   writes 120 245                   (the readout's lines that name a write of the pixel, each
//     61 event 61 of 40411, ...       after the replay position a window jumps to from it)
//   csv-fault                        (the trace CSV's rows after the last write: fault or cut)
//     fault,...
//   question d 1                     (a question asked before event 1 is taken, or before the
//     prompt the walk from ...        last with "end": the kind as an exercise names it; its
//     choice (251, 451)               prompt, choices, the right answer's words and the step's
//     answer d starts at -8           lines that answer it; kept apart from the queries)
//     why step 0 of 12, ...

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing {

struct TExplanationQuery {
  std::string Kind;                    // "replay", "readout", "writes", "csv-fault", ...
  std::vector<std::string> Arguments;  // the words after it
  std::vector<std::string> Lines;      // the expected answer
  int LineNumber = 0;                  // where the query stands in the file
};

struct TExplanationCase {
  std::string Name;
  int Width = 500, Height = 500;
  std::vector<std::pair<std::string, std::string>> Entries;  // key, text as typed
  std::vector<TExplanationQuery> Queries;
  std::vector<TExplanationQuery> Questions;  // "question" lines, read by the questions' test
};

inline std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = text.find_first_not_of(' ', at);
    if (begin == std::string::npos) break;
    const std::size_t end = std::min(text.find(' ', begin), text.size());
    words.push_back(text.substr(begin, end - begin));
    at = end;
  }
  return words;
}

inline std::vector<TExplanationCase> ReadExplanationCases(std::istream& in) {
  std::vector<TExplanationCase> cases;
  std::string line;
  int number = 0;
  TExplanationQuery* last = nullptr;  // the query or question the answer lines belong to
  const auto fail = [&number](const std::string& why) {
    throw std::runtime_error("explanations line " + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("  ", 0) == 0) {
      if (last == nullptr) fail("an answer without a question");
      last->Lines.push_back(line.substr(2));
      continue;
    }
    std::vector<std::string> words = SplitWords(line);
    const std::string head = words.front();
    words.erase(words.begin());
    if (head == "case") {
      cases.emplace_back().Name = line.substr(5);
      last = nullptr;
    } else if (cases.empty()) {
      fail("'" + head + "' before the first case");
    } else if (head == "size") {
      if (words.size() != 2) fail("size needs a width and a height");
      cases.back().Width = std::stoi(words[0]);
      cases.back().Height = std::stoi(words[1]);
    } else if (head == "entries") {
      for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) fail("an entry without '=': " + word);
        cases.back().Entries.emplace_back(word.substr(0, equals), word.substr(equals + 1));
      }
    } else if (head == "question") {
      last = &cases.back().Questions.emplace_back(
          TExplanationQuery{head, std::move(words), {}, number});
    } else {
      last =
          &cases.back().Queries.emplace_back(TExplanationQuery{head, std::move(words), {}, number});
    }
  }
  return cases;
}

}  // namespace kestrune::testing
