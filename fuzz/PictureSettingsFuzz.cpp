// Any file either yields settings or is refused with a TSettingsError, never a crash, a read
// beyond the input or a hang. Settings that are read are within their bounds and come back the
// same when written out and read again.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/GuardedImage.h"
#include "picture/PictureSettings.h"

namespace {

using kestrune::fuzzing::Fail;

bool Same(kestrune::Extended a, kestrune::Extended b) { return a == b && SignBit(a) == SignBit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream picture(std::string(reinterpret_cast<const char*>(data), size));
  kestrune::TPictureSettings settings;
  try {
    settings = kestrune::ReadPictureSettings(picture);
  } catch (const kestrune::TSettingsError&) {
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
