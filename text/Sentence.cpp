/*
 * Capitalizes the first letter of a report by ASCII range alone, whatever the locale; other text
 * passes unchanged.
 */
#include "text/Sentence.h"

namespace kestrune {

std::string AsSentence(std::string_view text) {
  std::string sentence(text);
  if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z')
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
  return sentence;
}

}  // namespace kestrune
