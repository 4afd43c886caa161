// The harmony of loop objects on a track: an object carries the harmony
// mark (PLE2_HARMONY_LOOP, saved with it) when its file is a loop of a
// substyle whose loops come in pitch variants; the variant number of a
// marked object's file is the harmony it plays. Also the active loop
// collection and the harmony tables read for an object.
#pragma once

#include <string>

struct PlayListEntry;
class CTarniskInfoInterface;

// The song wizard's collection while its window is open, else the one the
// media explorer browses; null when neither exists.
CTarniskInfoInterface* GetActiveTarniskInfo();
// The collection the media explorer browses; null clears it.
void SetExplorerTarniskInfo(CTarniskInfoInterface* collection);

// The object's own file name, else the media file of its source project.
std::string GetObjectFileName(const PlayListEntry* object);
// Marked, or carrying a special-position record whose last field is not
// negative.
bool IsHarmonyObject(const PlayListEntry* object);
// The variant number of a harmony object's file, else -1.
int HarmonyOfObject(const PlayListEntry* object);
// Marks an object whose file is a loop of a harmony substyle of the active
// collection.
void MarkHarmonyObject(PlayListEntry* object);

// The table of the object's style from the user's store (under the source
// project's volume label, taken from the drive and kept in the project
// when it has none), else from the style's BPM.inf (copied into the store
// when the file lies on a disc), else from the substyle's BPM.inf.
bool ReadHarmonyTable(PlayListEntry* object);
// Writes the program's table into the store's section of the object's style.
bool WriteHarmonyTable(PlayListEntry* object);
