// Text quoted for a one-line message: printable text, in any script, shows as it stands; every
// byte that is not shows as an escape, so the message is one line that says what the text holds.

#include "text/Quoted.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kestrune {
namespace {

struct TQuotedCase {
  const char* name;
  std::string text;
  std::string quoted;
};

void PrintTo(const TQuotedCase& row, std::ostream* out) { *out << row.name; }

const TQuotedCase Cases[] = {
    {"Plain", "size=40x40", "'size=40x40'"},
    {"Empty", "", "''"},
    {"NewlineAndTab", "a\nb\tc", "'a\\nb\\tc'"},
    {"ControlCharacters", std::string("\0\r\x1b\x7f", 4), "'\\x00\\x0d\\x1b\\x7f'"},
    {"OtherScripts", "\xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xe5\x9b\xb3 \xf0\x9f\x8c\x90",
     "'\xc3\xa9t\xc3\xa9 \xe2\x86\x92 \xe5\x9b\xb3 \xf0\x9f\x8c\x90'"},
    {"NotUtf8", "\xff\xfe", "'\\xff\\xfe'"},
    {"Latin1", "caf\xe9", "'caf\\xe9'"},
    {"LoneContinuation", "\x80x", "'\\x80x'"},
    {"CutCharacter", "\xe2\x86", "'\\xe2\\x86'"},
    {"CutBeforeAnAsciiByte", "\xe2\x86z", "'\\xe2\\x86z'"},
    {"Overlong", "\xc0\xaf\xe0\x80\xaf", "'\\xc0\\xaf\\xe0\\x80\\xaf'"},
    {"Surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    {"BeyondUnicode", "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
    {"C1Control", "\xc2\x85", "'\\xc2\\x85'"},
    {"LineSeparator", "a\xe2\x80\xa8z", "'a\\xe2\\x80\\xa8z'"},
    {"RightToLeftOverride", "\xe2\x80\xaegnp.exe", "'\\xe2\\x80\\xaegnp.exe'"},
};

class QuotedText : public ::testing::TestWithParam<TQuotedCase> {};

TEST_P(QuotedText, ShowsPrintableTextAsItStandsAndEscapesEveryOtherByte) {
  EXPECT_EQ(Quoted(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuotedText, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
