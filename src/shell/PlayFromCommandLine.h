// Playing a file named on the command line: the project or media file is
// loaded and played once from its start through the play device; returns
// when the sound has ended.
#pragma once

// 0 when the file played to its end; 1 when it could not be loaded or played.
int PlayFileToTheEnd(const char* path);
