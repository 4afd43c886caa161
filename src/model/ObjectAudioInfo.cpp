/*
 * Keeps audio information in a map keyed by the object's address, so an object's entry must be
 * freed before that address is used again, or the next object there would inherit it.
 */
#include "model/ObjectAudioInfo.h"

#include <unordered_map>

namespace {

// Keyed by the object: the object record keeps no room of its own for it.
std::unordered_map<const PlayListEntry*, ObjectAudioInfo>& AudioInfos()
{
    static std::unordered_map<const PlayListEntry*, ObjectAudioInfo> infos;
    return infos;
}

} // namespace

const ObjectAudioInfo* GetObjectAudioInfo(const PlayListEntry* object)
{
    const auto found = object ? AudioInfos().find(object) : AudioInfos().end();
    return found == AudioInfos().end() ? nullptr : &found->second;
}

void SetObjectAudioInfo(const PlayListEntry* object, const ObjectAudioInfo& info)
{
    if (!object)
        return;
    if (info.IsEmpty())
        FreeObjectAudioInfo(object);
    else
        AudioInfos()[object] = info;
}

void FreeObjectAudioInfo(const PlayListEntry* object) { AudioInfos().erase(object); }

void CopyObjectAudioInfo(const PlayListEntry* target, const PlayListEntry* source)
{
    // A source without information clears the target's, and copying an object onto itself changes
    // nothing.
    if (const ObjectAudioInfo* info = GetObjectAudioInfo(source); info && target != source)
        SetObjectAudioInfo(target, ObjectAudioInfo(*info));
    else if (target != source)
        FreeObjectAudioInfo(target);
}
