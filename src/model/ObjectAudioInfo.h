// The audio information a media file carries (song title, album, artist),
// kept for the object that plays it. The model holds it beside the object:
// FreeObjectExtras drops it, CopyObjectExtras gives the copy its own.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>

struct ObjectAudioInfo {
    std::string ai_Title;
    std::string ai_Album;
    std::string ai_Artist;
    bool IsEmpty() const { return ai_Title.empty() && ai_Album.empty() && ai_Artist.empty(); }
};

// Null for a null object or one without information.
const ObjectAudioInfo* GetObjectAudioInfo(const PlayListEntry* object);
// Empty information removes the object's record.
void SetObjectAudioInfo(const PlayListEntry* object, const ObjectAudioInfo& info);
void FreeObjectAudioInfo(const PlayListEntry* object);
void CopyObjectAudioInfo(const PlayListEntry* target, const PlayListEntry* source);
