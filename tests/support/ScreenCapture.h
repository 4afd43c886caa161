// The X display's root window read in this process: forking a screenshot
// tool for every look took up to seconds on a loaded machine, long enough
// for a test watching playback to miss the frames it waits for.
#pragma once

#include <vector>

namespace tev::test {

// The display of DISPLAY as RGB bytes, row by row, and its width; false
// (and nothing changed) without a display.
bool CaptureScreen(int& width, std::vector<unsigned char>& rgb);

} // namespace tev::test
