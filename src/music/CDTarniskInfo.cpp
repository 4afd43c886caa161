/*
 * Gives any number of short-lived objects access to one shared index of the loop collections. The
 * first CCDTarniskInfo creates the index and the last one deletes it, so everything the index
 * holds is lost when no instance remains. Where it looks for collections is settled at creation,
 * from places set beforehand or from the program's own settings. The operations just forward to
 * the index and fall back to a neutral value without one: 0 for counts, -1 for positions, empty
 * text or false.
 */
#include "music/CDTarniskInfo.h"

#include "music/LoopFileHelpers.h"

#include "core/ConfigurationManager.h"
#include "core/InstallationFiles.h"
#include "core/PathNames.h"
#include "shell/SaveSampleBase.h"

#include <atomic>

namespace {

// Living CCDTarniskInfo objects; its steps from 0 to 1 and from 1 to 0 decide the life of
// g_global.
std::atomic<int32_t> g_instances{0};
CGlobalCDTarniskInfo* g_global = nullptr;
CollectionPlaces g_places;
// When true, g_places is ignored and the places are worked out anew each time an index is created.
bool g_followProgram = false;
constexpr DWORD kInstallationKind = 0x3000B; // the program's installation file

} // namespace

// Takes effect when the next index is created; one that already exists is not rebuilt. It also
// ends following the program, so the later of this call and FollowProgramCollectionPlaces wins.
void SetCollectionPlaces(const CollectionPlaces& places)
{
    g_places = places;
    g_followProgram = false;
}

// Only sets the flag. The settings are read when an index is created, so they may still change
// until then.
void FollowProgramCollectionPlaces() { g_followProgram = true; }

std::string GetInstalledContentFolder()
{
    const std::string folder = ReadInstallationString(kInstallationKind, "install", "ContentPath", "");
    // The entry "none" means that no content was installed and is reported like a missing entry,
    // as empty text.
    return SameText(folder, "none") ? "" : folder;
}

CollectionPlaces ProgramCollectionPlaces()
{
    CollectionPlaces places;
    // Read directly, not through GetInstalledContentFolder: "none" stays as it is, counts as not
    // empty and so also keeps the program's content folder from being used below.
    places.contentFolder = ReadInstallationString(kInstallationKind, "install", "ContentPath", "");
    // Our installation names no content folder: the shipped collection lies
    // in the program's content folder, in a folder of its own, away from the
    // other content with sounds (the emotion styles' folder would take the
    // collection search first).
    if (CConfigurationManager* manager = GetConfigurationManager(); manager && places.contentFolder.empty())
        places.contentFolder = JoinPathString(manager->GetContentPath().c_str(), kShippedLoopFolder);
    // The user's own folder as it is set at this moment; a later change reaches only an index
    // created after it.
    places.ownFolder = SaveSampleBase.TarniskHDDirectory;
    return places;
}

CCDTarniskInfo::CCDTarniskInfo()
{
    // fetch_add returns the count before the addition, so 0 marks the first instance.
    // ProgramCollectionPlaces runs only when the program is followed.
    if (g_instances.fetch_add(1) == 0 && !g_global)
        g_global = new CGlobalCDTarniskInfo(g_followProgram ? ProgramCollectionPlaces() : g_places);
}

CCDTarniskInfo::~CCDTarniskInfo()
{
    // fetch_sub returns the count before the subtraction: with two instances the first to go sees
    // 2 and leaves the index, the second sees 1 and deletes it.
    if (g_instances.fetch_sub(1) == 1) {
        delete g_global;
        // Cleared so that the next first instance creates a new index and the operations don't
        // reach the deleted one.
        g_global = nullptr;
    }
}

// The pointer is only lent: it is null while no index exists and dangles once the last instance is
// gone. Keep an instance alive while using it.
CGlobalCDTarniskInfo* CCDTarniskInfo::Global() { return g_global; }

// Each operation: the index's answer, or the interface's default without one.

int CCDTarniskInfo::QueryReserved() { return g_global ? g_global->QueryReserved() : 0; }

// Without an index the count is 0, so a loop over the entries simply doesn't run.
int CCDTarniskInfo::GetCollectionCount(bool rescan) { return g_global ? g_global->GetCollectionCount(rescan) : 0; }

std::string CCDTarniskInfo::GetCollectionLabel(int entry)
{
    return g_global ? g_global->GetCollectionLabel(entry) : "";
}

std::string CCDTarniskInfo::GetCollectionName(int entry) { return g_global ? g_global->GetCollectionName(entry) : ""; }

// -1 and not 0, because 0 would be the first entry.
int CCDTarniskInfo::GetCurrentCollection() { return g_global ? g_global->GetCurrentCollection() : -1; }

// False without an index, and then nothing is selected.
bool CCDTarniskInfo::SelectCollection(int entry) { return g_global ? g_global->SelectCollection(entry) : false; }

bool CCDTarniskInfo::IsCollectionOnDisc(int entry) { return g_global ? g_global->IsCollectionOnDisc(entry) : false; }

bool CCDTarniskInfo::IsCurrentCollectionOnDisc() { return g_global ? g_global->IsCurrentCollectionOnDisc() : false; }

bool CCDTarniskInfo::IsCollectionListBuilt() { return g_global ? g_global->IsCollectionListBuilt() : false; }

std::string CCDTarniskInfo::ScanCollections(bool force) { return g_global ? g_global->ScanCollections(force) : ""; }

// Empty text stands for no root found, so test for that before joining a file name to the result.
std::string CCDTarniskInfo::FindCollectionRoot(const std::string& folder, const char* volumeName, bool force)
{
    return g_global ? g_global->FindCollectionRoot(folder, volumeName, force) : "";
}

bool CCDTarniskInfo::IsCurrentRootValid() { return g_global ? g_global->IsCurrentRootValid() : false; }

std::string CCDTarniskInfo::GetCollectionRoot(int entry) { return g_global ? g_global->GetCollectionRoot(entry) : ""; }

int CCDTarniskInfo::GetStyleCount() { return g_global ? g_global->GetStyleCount() : 0; }

std::string CCDTarniskInfo::GetStyleName(int style) { return g_global ? g_global->GetStyleName(style) : ""; }

std::string CCDTarniskInfo::GetStylePath(int style) { return g_global ? g_global->GetStylePath(style) : ""; }

int CCDTarniskInfo::GetCurrentStyle() { return g_global ? g_global->GetCurrentStyle() : -1; }

// Without an index the choice is dropped silently, and GetCurrentStyle goes on returning -1.
void CCDTarniskInfo::SetCurrentStyle(int style)
{
    if (g_global)
        g_global->SetCurrentStyle(style);
}

int CCDTarniskInfo::GetSubStyleCount(int style) { return g_global ? g_global->GetSubStyleCount(style) : 0; }

std::string CCDTarniskInfo::GetSubStyleName(int style, int substyle)
{
    return g_global ? g_global->GetSubStyleName(style, substyle) : "";
}

std::string CCDTarniskInfo::GetSubStylePath(int style, int substyle)
{
    return g_global ? g_global->GetSubStylePath(style, substyle) : "";
}

int CCDTarniskInfo::GetCurrentSubStyle() { return g_global ? g_global->GetCurrentSubStyle() : -1; }

// Dropped in the same way without an index; the substyle is not remembered for a later one.
void CCDTarniskInfo::SetCurrentSubStyle(int substyle)
{
    if (g_global)
        g_global->SetCurrentSubStyle(substyle);
}

int CCDTarniskInfo::GetLoopCount(int style, int substyle)
{
    return g_global ? g_global->GetLoopCount(style, substyle) : 0;
}

// Besides the name, path can receive a second result. Without an index it is not written, so its
// old content stays.
std::string CCDTarniskInfo::GetLoopName(int style, int substyle, int loop, std::string* path)
{
    return g_global ? g_global->GetLoopName(style, substyle, loop, path) : "";
}

bool CCDTarniskInfo::HasHarmonies(int style, int substyle)
{
    return g_global ? g_global->HasHarmonies(style, substyle) : false;
}

bool CCDTarniskInfo::IsHarmonyFile(const std::string& path) { return g_global ? g_global->IsHarmonyFile(path) : false; }

// The 0 given without an index looks the same as a loop without variants.
int CCDTarniskInfo::GetPitchVariantCount(int style, int substyle, int loop, bool skipLoad)
{
    return g_global ? g_global->GetPitchVariantCount(style, substyle, loop, skipLoad) : 0;
}

// Returns -1 for no pitch, unlike the counts around it, whose fallback is 0.
int CCDTarniskInfo::GetVariantPitch(int style, int substyle, int loop, int variant)
{
    return g_global ? g_global->GetVariantPitch(style, substyle, loop, variant) : -1;
}

int CCDTarniskInfo::GetVariantCount(int style, int substyle, int loop)
{
    return g_global ? g_global->GetVariantCount(style, substyle, loop) : 0;
}

// Without an index entry is left unwritten; start with a null pointer or check the returned name
// before using it.
std::string CCDTarniskInfo::GetVariantFileName(int style, int substyle, int loop, int n, WIN32_FIND_DATA** entry)
{
    return g_global ? g_global->GetVariantFileName(style, substyle, loop, n, entry) : "";
}

std::string CCDTarniskInfo::GetLoopFilePath(int style, int substyle, int loop, int which, WIN32_FIND_DATA** entry)
{
    return g_global ? g_global->GetLoopFilePath(style, substyle, loop, which, entry) : "";
}

int CCDTarniskInfo::GetHarmonyAt(ProjektInfo* project, int position)
{
    return g_global ? g_global->GetHarmonyAt(project, position) : -1;
}

// The path is read and changed in place. Without an index it keeps its value and the result is
// false.
bool CCDTarniskInfo::AdaptFileToHarmony(ProjektInfo* project, int position, std::string& path)
{
    return g_global ? g_global->AdaptFileToHarmony(project, position, path) : false;
}

bool CCDTarniskInfo::FindStyleOfFolder(const std::string& folder, int* style, int* substyle)
{
    return g_global ? g_global->FindStyleOfFolder(folder, style, substyle) : false;
}

// The four outputs are not written without an index, so read them only after a true result.
bool CCDTarniskInfo::FindLoopOfFile(const std::string& path, int* style, int* substyle, int* loop, int* variant)
{
    return g_global ? g_global->FindLoopOfFile(path, style, substyle, loop, variant) : false;
}

std::string CCDTarniskInfo::GetVariantName(int style, int substyle, int loop, int variant)
{
    return g_global ? g_global->GetVariantName(style, substyle, loop, variant) : "";
}

// The output comes before the base name in the parameters, unlike in FindLoopIndex, where it is
// last.
bool CCDTarniskInfo::FindVariantFile(int style, int substyle, std::string* out, const std::string& base, int variant)
{
    return g_global ? g_global->FindVariantFile(style, substyle, out, base, variant) : false;
}

int CCDTarniskInfo::FindLoopIndex(int style, const std::string& path, std::string* base)
{
    return g_global ? g_global->FindLoopIndex(style, path, base) : -1;
}

// Fails with INVALID_HANDLE_VALUE, as the Win32 FindFirstFile does, so test for that value and not
// for null.
HANDLE CCDTarniskInfo::FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data)
{
    return g_global ? g_global->FindFirstEntry(pattern, data) : INVALID_HANDLE_VALUE;
}

// False ends a search loop, and it is also the answer without an index.
bool CCDTarniskInfo::FindNextEntry(HANDLE find, WIN32_FIND_DATA* data)
{
    return g_global ? g_global->FindNextEntry(find, data) : false;
}

// Hands the handle back to the index that FindFirstEntry got it from, so an instance should live
// throughout the search; without an index nothing is closed.
bool CCDTarniskInfo::CloseFind(HANDLE find) { return g_global ? g_global->CloseFind(find) : false; }

bool CCDTarniskInfo::LoadCollection() { return g_global ? g_global->LoadCollection() : false; }

// Returns a number, not a success flag like LoadCollection; without an index it is 0.
int CCDTarniskInfo::LoadSubStyle(int style, int substyle)
{
    return g_global ? g_global->LoadSubStyle(style, substyle) : 0;
}

int CCDTarniskInfo::GetIntroCount(int style, int substyle)
{
    return g_global ? g_global->GetIntroCount(style, substyle) : 0;
}

// Empty text without an index, in step with the 0 of GetIntroCount.
std::string CCDTarniskInfo::GetIntroFile(int style, int substyle, int n)
{
    return g_global ? g_global->GetIntroFile(style, substyle, n) : "";
}

int CCDTarniskInfo::GetEndCount(int style, int substyle)
{
    return g_global ? g_global->GetEndCount(style, substyle) : 0;
}

std::string CCDTarniskInfo::GetEndFile(int style, int substyle, int n)
{
    return g_global ? g_global->GetEndFile(style, substyle, n) : "";
}

int CCDTarniskInfo::GetVariantGroupCount(int style, int substyle, int variant)
{
    return g_global ? g_global->GetVariantGroupCount(style, substyle, variant) : 0;
}

int CCDTarniskInfo::GetFileCount(int style, int substyle)
{
    return g_global ? g_global->GetFileCount(style, substyle) : 0;
}

// Here the third number is a variant and n counts within its group, whereas GetFileName takes n
// over the substyle alone.
std::string CCDTarniskInfo::GetVariantGroupFile(int style, int substyle, int variant, int n)
{
    return g_global ? g_global->GetVariantGroupFile(style, substyle, variant, n) : "";
}

std::string CCDTarniskInfo::GetFileName(int style, int substyle, int n)
{
    return g_global ? g_global->GetFileName(style, substyle, n) : "";
}

// Counts the files of a single loop, while GetFileCount takes no loop and answers for the
// substyle.
int CCDTarniskInfo::GetLoopFileCount(int style, int substyle, int loop)
{
    return g_global ? g_global->GetLoopFileCount(style, substyle, loop) : 0;
}
