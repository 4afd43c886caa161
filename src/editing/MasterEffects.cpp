/*
 * Keeps a movie's video effects on one master track object that plays a shared built-in picture.
 * Adding that object finds or loads the picture, inserts it as a wave project object and cuts its
 * active effects down to the master set. Rendering, copying and the test for effects work on the
 * first master track object and do nothing when it is missing.
 */
#include "editing/MasterEffects.h"

#include "editing/TemplateSlots.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/VideoEffects.h"

#include "audio/SampleBase.h"
#include "core/SpecialFolders.h"
#include "import/FileKinds.h"
#include "model/Projekt.h"
#include "pictures/FrameCache.h"
#include "listeners/VideoServices.h"

namespace {

constexpr const char* kMasterPicture = "Z14EA941-A4B1.bmp";
constexpr uint32_t kAntiCroppingFlags = 0x380000;

CEffFlags MakeMasterEffectSet()
{
    CEffFlags set{};
    for (int id : {85, 76, 78, 79, 74, 26, 19, 67, 66, 65, 15, 75, 12, 13})
        set.Add(CEffFlags::FromFlagNumber(id));
    return set;
}

} // namespace

ProjektInfo* LoadMasterPicture()
{
    // Searching the loaded wave projects first lets later calls share the project that an earlier
    // call loaded.
    if (ProjektInfo* loaded = FindSampleOrProjectByName(kMasterPicture, FIND_WAVE_PROJECTS))
        return loaded;
    char path[MAX_PATH] = {};
    GetProgramFolderPath(path, "Bitmaps", kMasterPicture, false);
    ProjektInfo* picture = LoadProject(path, 5, nullptr, 0, 0, 0, 120.0f, nullptr);
    if (picture)
        picture->pi_MediaFileIndex = ENDLESS; // never listed among the movie's media files
    return picture;
}

PlayListEntry* AddMasterEffectObject(ProjektInfo* vip, ProjektInfo* picture)
{
    if (!vip || !picture || !SampleBase)
        return nullptr;
    // The picture stays the current wave project of the sample base after this call.
    SampleBase->sb_CurrentWaveProjekt = picture;
    WaveObjectStyle style;
    // uint32_t(-3) is 0xFFFFFFFD, so a template arrangement gets the option bits without the one
    // of value 2, while other arrangements get the full set.
    style.insertOptions = IsTemplateArrangement(vip) ? uint32_t(-3) : uint32_t(-1);
    PlayListEntry* o = CreateObjectsFromWaveProjekt(vip, 0, -1, style);
    if (!o)
        return nullptr;
    o->ple_FXActive.IntersectWith(GetMasterEffectSet());
    for (uint32_t& word : o->ple_DefaultColors)
        word = 0;
    return o;
}

PlayListEntry* AddMasterEffectObjectToProjekt(ProjektInfo* vip)
{
    if (!vip)
        return nullptr;
    // The count is taken before the insertion and put back even when no object could be added.
    const int32_t changes = vip->pi_ChangeCount;
    PlayListEntry* o = AddMasterEffectObject(vip, LoadMasterPicture());
    vip->pi_ChangeCount = changes;
    // The captions drew the insertion's change mark: they lose it again.
    UpdateProjektTitle(vip);
    return o;
}

const CEffFlags& GetMasterEffectSet()
{
    static const CEffFlags set = MakeMasterEffectSet();
    return set;
}

bool HasMasterEffects(const PlayListEntry* o) { return o && o->ple_FXActive.Intersects(GetMasterEffectSet()); }

bool ArrangementHasMasterEffects(ProjektInfo* vip) { return HasMasterEffects(GetFirstMasterTrackObject(vip)); }

HRESULT ApplyMasterEffects(ProjektInfo* vip, BITMAPINFOHEADER* header, BYTE* bits, int32_t position)
{
    PlayListEntry* master = GetFirstMasterTrackObject(vip);
    if (!HasMasterEffects(master) || !header || !bits)
        return 0;
    return GetVideoServices().DoVideoFX24(header, bits, nullptr, nullptr, nullptr, master, GetMasterTrack(vip),
                                          position, 0u, nullptr, 0u);
}

void CopyMasterEffects(ProjektInfo* target, ProjektInfo* source)
{
    PlayListEntry* from = GetFirstMasterTrackObject(source);
    PlayListEntry* to = GetFirstMasterTrackObject(target);
    if (!from || !to)
        return;
    CVideoEffects settings;
    settings.ReadFromPLE(from, 0);
    settings.SetPLEVideoEffects(to, false);
    // Replaces just the masked bits: a target of 0x100001 and a source of 0x280000 give 0x280001.
    target->pi_VideoFlags = (target->pi_VideoFlags & ~kAntiCroppingFlags) |
                            (source->pi_VideoFlags & kAntiCroppingFlags);
}
