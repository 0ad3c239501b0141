#pragma once

#include <string>

namespace kestrune {

// The renderer's bash completion, made from RenderOptionTable: the options it offers and what it
// offers after each. Written by kestrune-render-completion when the renderer is built, and
// installed from there.
std::string CompletionScript();

}  // namespace kestrune
