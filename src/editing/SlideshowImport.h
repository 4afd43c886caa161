// The pictures of a folder as a new movie, one after the other.
#pragma once

// Asks for a folder and makes a new movie, named after the folder, of its
// still pictures; the number of pictures added (0 when cancelled or the
// folder holds none).
int ImportFolderAsSlideshow();
