// The font families installed on the system, as fontconfig lists its
// scalable fonts: the choices of the program's font chooser.
#pragma once

#include <string>
#include <vector>

// Sorted without regard to case, each family once; empty when fontconfig
// cannot start.
std::vector<std::string> ListFontFamilies();
