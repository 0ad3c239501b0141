/*
 * Parses a string into an extended-precision value by way of decimal tokens, and reports where
 * reading stopped.
 */
#include "text/NumberReader.h"

#include "engine/ExtendedLayout.h"
#include "text/DecimalReading.h"
#include "text/NumberTokens.h"

namespace kestrune {

TNumberReading ReadNumber(std::string_view text) {
  const TNumberTokens tokens = ReadNumberTokens(text);
  TNumberReading reading;
  if (tokens.Length > 0) reading.Value = ExtendedOf(NearestExtended(DecimalNumberOf(tokens)));
  reading.Valid = tokens.Length > 0 && tokens.Length == text.size();
  // "1.5x" has a prefix of length 3, so the position is 4.
  reading.ErrorPosition = reading.Valid ? 0 : tokens.Length + 1;
  return reading;
}

}  // namespace kestrune
