// Files on the X desktop's clipboard (the CLIPBOARD selection): offered to
// other programs as text/uri-list and x-special/gnome-copied-files ("cut"
// or "copy" and the URIs), and read from them the same way. A thread of its
// own serves the selection on a connection of its own.
#pragma once

#include <string>
#include <vector>

namespace tev::presenter {

// Opens the connection to the display; false when there is none. The
// program's own X window (whose selection the program answers itself) is
// never asked.
bool StartDesktopClipboard(unsigned long programWindow);
void StopDesktopClipboard();
// Owns the selection with the files; a later owner takes it away.
void OfferDesktopFiles(const std::vector<std::string>& paths, bool move);
// The files another program's selection holds (its file URIs alone) and
// whether it cuts them; false when it holds none, when the selection is
// ours, or when its owner does not answer in time.
bool ReadDesktopFiles(std::vector<std::string>* paths, bool* move);

} // namespace tev::presenter
