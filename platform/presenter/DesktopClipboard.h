// Files exchanged with other programs on the X desktop: on the clipboard
// (the CLIPBOARD selection), offered as text/uri-list and
// x-special/gnome-copied-files ("cut" or "copy" and the URIs) and read the
// same way; and dragged onto their windows by the XDND protocol as a URI
// list. A thread of its own serves both on a connection of its own.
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

// Drags the files to the window of another program under the pointer
// while the first button stays down (the drag began in the program) and
// drops them there when it goes up over a window that accepts them; false
// while a drag runs or without a display.
bool StartDesktopDrag(const std::vector<std::string>& paths);
bool IsDesktopDragRunning();

} // namespace tev::presenter
