// Any file either yields settings or is refused with a TSettingsError, never a crash, a read
// beyond the input or a hang, and the refusal is one line of printable UTF-8 text whatever bytes
// the file quotes. Settings that are read are within their bounds and come back the
// same when written out and read again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/GuardedImage.h"
#include "picture/PictureSettings.h"
#include "text/Quoted.h"

namespace {

using kestrune::fuzzing::Fail;

bool OneLineOfText(std::string_view message) {
  while (!message.empty()) {
    const auto byte = static_cast<unsigned char>(message[0]);
    char32_t point = 0;
    std::size_t length = 1;
    if (byte < 0x20 || byte == 0x7f) return false;
    if (byte >= 0x80 && (length = kestrune::quoting::Utf8Character(message, point)) == 0)
      return false;
    message.remove_prefix(length);
  }
  return true;
}

bool Same(kestrune::Extended a, kestrune::Extended b) { return a == b && SignBit(a) == SignBit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream picture(std::string(reinterpret_cast<const char*>(data), size));
  kestrune::TPictureSettings settings;
  try {
    settings = kestrune::ReadPictureSettings(picture);
  } catch (const kestrune::TSettingsError& error) {
    if (!OneLineOfText(error.what())) Fail("a message that is not one line of printable text");
    return 0;
  }
  if (settings.Width < 1 || settings.Width > kestrune::LargestPictureSide || settings.Height < 1 ||
      settings.Height > kestrune::LargestPictureSide)
    Fail("a size out of bounds was read");
  const kestrune::TPictureSettings again =
      kestrune::ReadSettingsText(kestrune::SettingsText(settings));
  if (again.Width != settings.Width || again.Height != settings.Height) Fail("size changed");
  for (const kestrune::TRunEntry& entry : kestrune::RunEntryTable) {
    const kestrune::Extended value = settings.Entries.*entry.Field;
    if (IsNaN(value)) Fail("a setting read as NaN");
    if (!Same(again.Entries.*entry.Field, value)) Fail("a setting changed on its way round");
  }
  return 0;
}
