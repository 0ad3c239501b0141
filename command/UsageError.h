#pragma once

#include <stdexcept>

namespace kestrune {

// A command line that cannot be run. The message names the problem and the offending text.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kestrune
