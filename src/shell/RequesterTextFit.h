// How a self-sizing requester fits its texts: the lines of a text, the
// width a block of lines is given (wide, flat texts become squarer), and the
// wrapping of lines into that width at the separators the style allows.
#pragma once

#include "platform/win32/Geometry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The widest a requester's text may grow, and the tallest.
constexpr int kRequesterMaxTextWidth = 560;
constexpr int kRequesterMaxTextHeight = 360;

// The size of one line of text in the control's font.
using MeasureLine = std::function<SIZE(std::string_view line)>;

// The text without the blanks and tabs at either end.
std::string TrimRequesterBlanks(std::string_view text);
// The text split at LF (CR dropped, blank lines at the end removed).
std::vector<std::string> SplitRequesterLines(std::string_view text);
// Width: the widest line; height: the sum of the line heights.
SIZE MeasureRequesterLines(const std::vector<std::string>& lines, const MeasureLine& measure);
// The width a block is given: a block more than six times as wide as high
// becomes the truncated square root of 6 x width x height; never above limit.
int FitRequesterWidth(SIZE block, int limit);
// Lines wider than width are cut after the separators the style does not
// exclude ('/', '\', ' ', ',', '.', '-', ';' are excluded by the style bits
// 0x2 to 0x80) and the pieces joined while they fit; a piece that does not
// fit alone is cut after as many characters as fit (at least one). Lines are
// trimmed unless the style has 0x100.
std::vector<std::string> WrapRequesterLines(const std::vector<std::string>& lines, int width, DWORD style,
                                            const MeasureLine& measure);
