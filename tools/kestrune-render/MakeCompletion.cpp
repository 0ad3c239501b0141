// kestrune-render-completion FILE: writes the renderer's bash completion to FILE, at build time.

#include <fstream>
#include <iostream>

#include "command/CompletionScript.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrune-render-completion FILE" << std::endl;
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file << kestrune::CompletionScript();
  file.close();
  if (!file) {
    std::cerr << "kestrune-render-completion: cannot write " << argv[1] << std::endl;
    return 1;
  }
  return 0;
}
