#pragma once

#include <string>
#include <string_view>

namespace kestrune {

// A report's text as a sentence, its first letter a capital. Reports are written in lower case, as
// the renderer's messages read after "kestrune-render: "; a window or the page shows them so.
std::string AsSentence(std::string_view text);

}  // namespace kestrune
