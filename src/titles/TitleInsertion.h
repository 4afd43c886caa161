// Titles entering the arrangement: the folders title templates are looked
// up in, a title inserted from a file or from the default template, room
// made below layered title effects, a title's look kept while its animated
// file is applied again, and the caption title of a slideshow picture.
#pragma once

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"

#include <cstdint>
#include <memory>
#include <string>

// A title the editor or an insertion made that the user has not changed
// from its file's own text.
constexpr uint32_t TD_TEXT_FROM_USER = 0x10000000;

// The content folder's "Titles/standard/", or the title directory when that
// folder does not exist.
void GetStandardTitleFolder(char* buffer, int size);
// The usable title file for `name` in `found` (260 bytes): the named file
// in the standard folder or the title directory, else their first ".tfx",
// else the title directory's first ".rtf", else one the user chooses.
bool FindTitleTemplate(char* found, const char* name);

// A title from the file at `position` on `track` (negative: the file's
// default track). With `checkTrack` a track holding an object at or after
// the position is refused with a message. Null on failure, and then the
// project's change count is as it was.
PlayListEntry* InsertTitleFromFile(ProjektInfo* project, int32_t position, const char* name, bool checkTrack,
                                   int32_t track);
// A title from "title.tfx" at `position` on `track` (negative: its default
// track), which must be free from the position on.
PlayListEntry* InsertDefaultTitle(ProjektInfo* project, int32_t position, int32_t track = -1);
// The track a new title for `object` goes on, negative for the title file's
// default track. Without a track layout that is the first track below the
// object free from its start: the tracks below an object are mixed over it,
// and its title is looked for there.
int32_t TitleTrackFor(ProjektInfo* project, PlayListEntry* object);
// The same for a title made at a position without an object: below the
// picture shown there, or the default track when none is.
int32_t TitleTrackAt(ProjektInfo* project, int32_t position);

// Moves the object down so that the layers of the effect file fit above it
// without covering objects that are not linked to it.
void MakeRoomForLayeredEffect(ProjektInfo* project, PlayListEntry* object, const char* path);

// Keeps a title's text and look while its layered effect file is applied
// again to fit a new length.
class TitleDataKeeper {
public:
    TitleDataKeeper(ProjektInfo* project, PlayListEntry* title);
    ~TitleDataKeeper();
    TitleDataKeeper(const TitleDataKeeper&) = delete;
    TitleDataKeeper& operator=(const TitleDataKeeper&) = delete;
    void SetLength(int32_t length);

private:
    ProjektInfo* m_project;
    PlayListEntry* m_title;
    // Held in an object of its own so the record's text is freed with it.
    std::unique_ptr<PlayListEntry> m_kept;
};

// The current picture of a slideshow grouped with a caption title from
// "font example.tfx"; the grouping's result, or 0.
int AddFontExampleTitle(ProjektInfo* project);
