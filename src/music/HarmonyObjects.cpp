/*
 * Finds out which harmony a track object plays and connects objects with the harmony tables. Most
 * of it starts from the object's file name: marking looks the name up in the active collection,
 * the harmony number is parsed from it, and the tables are found through it and the volume label.
 * Marking needs an active collection, while the queries work from the object alone.
 */
#include "music/HarmonyObjects.h"

#include "music/HarmonyTables.h"
#include "music/LoopFileDrives.h"
#include "music/SongWizard.h"
#include "music/TarniskInfo.h"

#include "core/TextFormat.h"
#include "model/ExplorerServices.h"
#include "model/ObjectExtras.h"
#include "platform/mmio/FileSystem.h"

#include <cstring>

namespace {

// Only borrowed: nothing here deletes it, so its owner has to clear it through
// SetExplorerTarniskInfo before the collection goes away.
CTarniskInfoInterface* g_explorerCollection = nullptr;

// The last field of the special-position record.
constexpr size_t kSpecialHarmonyOffset = SPECIAL_POSITION_SIZE - sizeof(int32_t);

// The volume label of the object's media: its source project's, else the
// one of the drive it lies on, then kept in the project.
std::string VolumeLabelOf(PlayListEntry* object, const std::string& path)
{
    // The source project must not be null; both callers check this first. An empty label leaves
    // the field empty, so the drive is asked again at the next call.
    ProjektInfo* project = object->ple_PI;
    if (*project->pi_VolumeName)
        return project->pi_VolumeName;
    const std::string label = GetVolumeLabelCached(path);
    StrCopySafe(project->pi_VolumeName, label.c_str(), sizeof project->pi_VolumeName);
    return label;
}

} // namespace

CTarniskInfoInterface* GetActiveTarniskInfo()
{
    // The wizard goes first, so that while it has a collection, marking follows that one and not
    // what the explorer shows.
    if (CTarniskInfoInterface* wizard = GetSongWizardTarniskInfo())
        return wizard;
    // A pane whose configuration is a loop collection answers for itself;
    // otherwise the collection reader the explorer's file action uses.
    if (CTarniskInfoInterface* pane = GetExplorerServices().GetExplorerTarniskInfo())
        return pane;
    return g_explorerCollection;
}

void SetExplorerTarniskInfo(CTarniskInfoInterface* collection) { g_explorerCollection = collection; }

std::string GetObjectFileName(const PlayListEntry* object)
{
    if (!object)
        return {};
    if (*object->ple_SourceFileName)
        return object->ple_SourceFileName;
    const ProjektInfo* source = object->ple_PI;
    if (!source)
        return {};
    if (*source->pi_SourceFileName)
        return source->pi_SourceFileName;
    // Folder and name are joined as they are, so the folder has to end in its separator. A project
    // without a file name gives an empty string, not the bare folder.
    return *source->pi_FileName ? std::string(source->pi_DirName) + source->pi_FileName : std::string();
}

bool IsHarmonyObject(const PlayListEntry* object)
{
    if (!object)
        return false;
    if (object->ple_Flags2 & PLE2_HARMONY_LOOP)
        return true;
    if (!object->ple_SpecialPosition)
        return false;
    int32_t last = 0;
    // Copied bytewise, since the field lies at a byte offset in the record. Zero counts as a
    // harmony; only negative values mean none.
    std::memcpy(&last, object->ple_SpecialPosition + kSpecialHarmonyOffset, sizeof last);
    return last >= 0;
}

int HarmonyOfObject(const PlayListEntry* object)
{
    if (!IsHarmonyObject(object))
        return -1;
    int variant = -1;
    // A marked object still gives -1 when its file name does not parse as a loop name.
    return ParseLoopFileName(GetObjectFileName(object), nullptr, nullptr, &variant) ? variant : -1;
}

void MarkHarmonyObject(PlayListEntry* object)
{
    // The mark is only ever set here, not removed, and a marked object skips the lookup in the
    // collection.
    if (!object || (object->ple_Flags2 & PLE2_HARMONY_LOOP))
        return;
    const std::string name = GetObjectFileName(object);
    CTarniskInfoInterface* collection = GetActiveTarniskInfo();
    if (name.empty() || !collection)
        return;
    int style = 0, substyle = 0, loop = 0, variant = 0;
    // Both tests are needed: the file must be a loop of the collection, and its substyle must have
    // harmonies. The indices are valid only after the first succeeds.
    if (collection->FindLoopOfFile(name, &style, &substyle, &loop, &variant) &&
        collection->HasHarmonies(style, substyle))
        object->ple_Flags2 |= PLE2_HARMONY_LOOP;
}

bool ReadHarmonyTable(PlayListEntry* object)
{
    // VolumeLabelOf reads the source project unchecked, so an object without one is turned away
    // here.
    if (!object || !object->ple_PI)
        return false;
    const std::string path = GetObjectFileName(object);
    // The drive type decides whether a table found beside the file is also copied into the store,
    // where it can be read without the disc.
    return ReadHarmonyTableOfFile(path, VolumeLabelOf(object, path), GetDriveTypeOfPath(path) == DRIVE_CDROM);
}

bool WriteHarmonyTable(PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return false;
    const std::string path = GetObjectFileName(object);
    return WriteHarmonyTable(path, VolumeLabelOf(object, path));
}
