/*
 * Writes audio effects and arrays of effect slots to RIFF files and restores them, including the
 * older settings chunks. An effect becomes a list with a header record and a data list of
 * parameters, buffers and user data; a chain adds its members to that data list, so saving and
 * loading recurse. A slot array is stored as one temporary chain and comes back as copies of that
 * chain's members. The object and master functions put these into the owner's slots and then bring
 * tempo factors and playback chains up to date.
 */
#include "audiofx/EffectChunks.h"

#include "audio/Playback.h"
#include "audiofx/AudioFXSlots.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/ObjectEffectRendering.h"
#include "audiofx/TempoSettings.h"
#include "core/Logger.h"
#include "core/RecordFields.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr FOURCC kFormQowa = mmioFOURCC('Q', 'O', 'W', 'A');
constexpr int kHeaderBytes = 32;
// The id takes 4 bytes, the name field 20 and five more values 4 each, 44 in all. With at most 18
// characters in the name field, at least two zero bytes end the name.
constexpr int kParameterBytes = 44;
constexpr int kParameterNameChars = 18;
// These flags sit above the 28 bits that hold the effect type, so the type has to be masked out
// when reading.
constexpr uint32_t kTypeNotRestored = 0x10000000;
constexpr uint32_t kTypeModuleOnly = 0x20000000;

bool Ascend(HMMIO file, MMCKINFO* ck) { return mmioAscend(file, ck, 0) == MMSYSERR_NOERROR; }

bool IsList(const MMCKINFO& ck, FOURCC type) { return ck.ckid == FOURCC_LIST && ck.fccType == type; }

// Enters the child of `parent` whose header is at `position`; false at the end or on damage.
bool EnterAt(HMMIO file, const MMCKINFO& parent, ULONGLONG position, MMCKINFO* ck)
{
    return EnterChunkAt(file, parent, position, ChunkBounds::Checked, ck, nullptr) == ChunkStep::Entered;
}

CAudioEffChain* AsPlainChain(void* slot)
{
    // The kind is checked before the cast, so an empty slot or another kind of container gives
    // null.
    auto* e = static_cast<CAudioEffect*>(slot);
    return e && e->GetEffectKind() == AFX_KIND_CHAIN ? static_cast<CAudioEffChain*>(e) : nullptr;
}

// ---- writing -------------------------------------------------------------------

EffectChunkHeader HeaderOf(CAudioEffect* e, uint32_t version, uint32_t count, bool chain)
{
    EffectChunkHeader h;
    h.version = version;
    h.count = count;
    // Type 150 with the not-restored property is stored as 0x10000096.
    h.typeWord = (static_cast<uint32_t>(e->GetEffectType()) & 0x0FFFFFFF) |
                 (e->HasProperty(AFX_PROP_NOT_RESTORED) ? kTypeNotRestored : 0);
    // Only a chain stores mode bit 0x800; for a single effect it is cleared.
    h.modeFlags = chain ? e->GetModeFlags() : e->GetModeFlags() & ~0x800u;
    h.properties = e->GetProperties();
    h.reserved2 = h.reserved3 = chain ? 0 : 0x80000000u;
    return h;
}

// List AFXE: the header chunk, then list AFXD with what `body` writes. A
// list that cannot be begun is left out without failing.
template <class Body>
bool WriteEffectList(HMMIO file, const EffectChunkHeader& h, Body body)
{
    MMCKINFO list{};
    if (BeginListChunk(file, &list, CK_AFXE) != MMSYSERR_NOERROR)
        return true;
    uint8_t record[kHeaderBytes];
    const uint32_t words[] = {h.version,   h.reserved,   h.count,     h.typeWord,
                              h.modeFlags, h.properties, h.reserved2, h.reserved3};
    // The words are written one by one in a fixed order, so the layout of the struct in memory
    // does not matter. ReadHeader lists the same order, and the two must change together.
    for (int i = 0; i < 8; ++i)
        PutU32(record, 4 * i, words[i]);
    if (WriteChunk(file, CK_FXHD, record, kHeaderBytes) != MMSYSERR_NOERROR) {
        // The list is closed even after a failed write, as ascending is what completes its size
        // and leaves the file position behind it.
        static_cast<void>(Ascend(file, &list));
        return false;
    }
    MMCKINFO data{};
    bool ok = BeginListChunk(file, &data, CK_AFXD) == MMSYSERR_NOERROR;
    if (ok) {
        ok = body();
        // The ascend stands on its own line with &= because it must also run when the body failed;
        // a short-circuit && would leave the list open.
        ok &= Ascend(file, &data);
    }
    ok &= Ascend(file, &list);
    return ok;
}

bool SaveDataBlock(HMMIO file, const void* bytes, int32_t size, int32_t id, int32_t kind)
{
    // An empty block is a failure here, so both callers sort empty ones out beforehand.
    if (!bytes || size <= 0)
        return false;
    MMCKINFO list{};
    if (BeginListChunk(file, &list, CK_FXUL) != MMSYSERR_NOERROR)
        return true;
    uint8_t header[12];
    PutI32(header, 0, id);
    PutI32(header, 4, size);
    PutI32(header, 8, kind);
    bool ok = WriteChunk(file, CK_FXUH, header, sizeof header) == MMSYSERR_NOERROR;
    if (ok)
        ok = WriteChunk(file, CK_FXUD, bytes, size) == MMSYSERR_NOERROR;
    ok &= Ascend(file, &list);
    return ok;
}

bool SaveParameterChunk(CAudioEffect* e, HMMIO file, int index)
{
    const int32_t id = e->GetParameterId(index);
    // A parameter left out on purpose counts as success, otherwise SaveEffectData would stop at
    // it.
    if (e->HasParameterFlagsById(id, AFX_PARAM_NOT_SAVED))
        return true;
    float minimum = 0, maximum = 0, defaultValue = 0;
    if (!e->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return false;
    // Zeroing the record matters for the name: it is copied without its terminator, and the zeros
    // behind it end it.
    uint8_t r[kParameterBytes] = {};
    PutI32(r, 0, id);
    if (const char* name = e->GetParameterName(index))
        std::memcpy(r + 4, name, std::min<size_t>(std::strlen(name), kParameterNameChars));
    PutFloat(r, 24, minimum);
    PutFloat(r, 28, maximum);
    PutFloat(r, 32, defaultValue);
    PutFloat(r, 36, e->GetParameterValueById(id));
    PutI32(r, 40, e->GetParameterTag(id));
    return WriteChunk(file, CK_AFXP, r, kParameterBytes) == MMSYSERR_NOERROR;
}

bool SaveParameterBuffer(HMMIO file, const CAudioParameterBuffer* buffer)
{
    // Buffers with flag bit 0 and empty buffers are skipped as a success, as SaveDataBlock would
    // report an empty one as failed.
    if ((buffer->Flags() & 1) || buffer->SizeBytes() == 0)
        return true;
    return SaveDataBlock(file, buffer->Data(), buffer->SizeBytes(), buffer->Id(), buffer->TypeNumber());
}

// The parameters, the parameter buffers and the user data of an effect.
bool SaveEffectData(CAudioEffect* e, HMMIO file)
{
    bool ok = true;
    for (int i = 0; ok && i < e->GetParameterCount(); ++i)
        ok = SaveParameterChunk(e, file, i);
    if (ok)
        for (CAudioParameterBuffer* b : e->LockParameterBuffers()) {
            // After a failure the remaining buffers are no longer written, but the loop still
            // visits them, since each one was locked and has to be unlocked.
            ok = ok && SaveParameterBuffer(file, b);
            b->Unlock();
        }
    // Every block the effect hands out, each under its number.
    for (int index = 0; ok; ++index) {
        int32_t size = 0;
        const void* user = e->GetUserData(&size, index);
        // The first missing or empty block ends the search, so an effect must number its blocks
        // without gaps and return nothing past the last one.
        if (!user || size <= 0)
            break;
        ok = SaveDataBlock(file, user, size, index, 0);
    }
    return ok;
}

// ---- reading -------------------------------------------------------------------

bool ApplyStoredProperties(CAudioEffect* e, uint32_t version, uint32_t stored)
{
    // Files before this version keep the effect's own properties. From this version on a stored 0
    // is refused, which makes the load of the effect fail.
    if (version < AFX_PROPERTY_CHECK_VERSION)
        return true;
    if (stored == 0)
        return false;
    const uint32_t own = e->GetProperties();
    // A difference is only logged; it does not stop the load. The exclusive or further down picks
    // out the flags that differ.
    if (stored != own) {
        static constexpr struct {
            uint32_t bit;
            const char* name;
        } kNames[] = {{0x1, "AFX_PROPERTY_SUPPORT_ASYNCHRON"},
                      {0x2, "AFX_PROPERTY_SUPPORT_SYNCHRON"},
                      {0x8, "AFX_PROPERTY_FORCE_STEREO_CALC"},
                      {0x10, "AFX_PROPERTY_FORCE_FLOAT_CALC"},
                      {0x4, "AFX_HAS_PROPERTY_PAGE"},
                      {0x20, "AFX_PROPERTY_FIXED_BUFFER_SIZE"},
                      {0x40, "AFX_PROP_FIXED_ORIGINAL_BUFFER_SIZE"},
                      {0x80, "AFX_PROP_INVISIBLE"},
                      {0x4000, "AFX_PROP_MODULE_IS_OPEN"},
                      {0x10000, "AFX_PROP_SUPPORT_MULTI_CHANNELS"},
                      {0x20000, "AFX_PROP_SUPPORT_CHANNEL_GROUPS"},
                      {0x400000, "AFX_PROP_NEED_GLOBAL_PLAY_POSITION"},
                      {0x1000000, "AFX_PROPERTY_SUPPORT_SIDE_CHAINING"}};
        std::string text = std::string("loading ") + e->GetEffectName() +
                           ": some of the effect properties are different than the default properties:";
        for (const auto& n : kNames)
            if ((stored ^ own) & n.bit)
                text += std::string("\n   - ") + n.name + " flag";
        TracePrintf("%s\n", text.c_str());
    }
    // What the effect can do is its own; the rest comes from the file.
    constexpr uint32_t kOwn = 0x1 | 0x2 | 0x4000 | 0x400000 | 0x1000000;
    // The or keeps the effect's own capability bits when the file lacks them: own 0x3 with stored
    // 0x10 gives 0x13.
    const uint32_t value = stored | (own & kOwn);
    // Adding only sets bits, so everything is cleared first to let go of flags the file does not
    // have.
    e->RemoveProperties(~0u);
    e->AddProperties(value);
    return e->GetProperties() == value;
}

bool LoadParameterChunk(CAudioEffect* e, HMMIO file, const MMCKINFO& ck)
{
    // A stored size of 0 is read as a full record. A shorter chunk fills the front of the zeroed
    // record, so with 40 bytes the tag at offset 40 reads as 0.
    const LONG wanted = ck.cksize == 0 ? kParameterBytes : std::min<LONG>(ck.cksize, kParameterBytes);
    uint8_t r[kParameterBytes] = {};
    if (ChunkReadLength(ck, wanted) < wanted || ReadChunkData(file, ck, r, wanted) != MMSYSERR_NOERROR)
        return false;
    const int32_t id = GetI32(r, 0);
    float value = GetFloat(r, 36);
    const float minimum = GetFloat(r, 24), maximum = GetFloat(r, 28), defaultValue = GetFloat(r, 32);
    const int32_t type = e->GetEffectType();
    // Stored settings of some effect types are adjusted before use. For types 236 and 237
    // parameters 17 and 25 are dropped, and a 3 in parameter 15 becomes 4. Dropping returns true,
    // so that the walk goes on with the next parameter.
    if (type == 236 || type == 237) {
        if (id == 17 || id == 25)
            return true;
        if (id == 15 && std::fabs(value - 3.0f) < 1e-6f)
            value = 4.0f;
    } else if (type == 238 && (id == 76 || id == 86 || id == 96 || id == 106) && std::fabs(value - 3.0f) < 1e-6f) {
        // For type 238 the same stored 3 becomes 2, so the type has to be known before a value can
        // be read correctly.
        value = 2.0f;
    }
    float curMin = 0, curMax = 0, curDefault = 0;
    if (!e->GetParameterRangeById(id, &curMin, &curMax, &curDefault))
        return true; // a parameter this version no longer has
    bool force = false;
    // For type 41 the range stored in the file replaces the effect's own when the two differ.
    if (type == 41 && (minimum != curMin || maximum != curMax || defaultValue != curDefault) &&
        e->SetParameterRange(e->IndexOfParameter(id), minimum, maximum, defaultValue)) {
        // After a change of the limits the value is set again even if it is equal, so that it is
        // applied under the new range.
        force = minimum != curMin || maximum != curMax;
        e->GetParameterRangeById(id, &curMin, &curMax, &curDefault);
    }
    // The finite check is needed because a NaN differs from every value and would otherwise be
    // set. A rejected value leaves the current one in place, and the tag below is restored all the
    // same.
    if (std::isfinite(value) && (value != e->GetParameterValueById(id) || force))
        e->SetParameterValueById(id, value, type != 150, true);
    e->SetParameterTag(id, GetI32(r, 40));
    return true;
}

bool LoadDataBlock(CAudioEffect* e, HMMIO file, const MMCKINFO& blockList)
{
    // The block must start with its header chunk, directly followed by the data chunk; another
    // order is refused.
    MMCKINFO header{}, data{};
    uint8_t h[12] = {};
    if (!EnterAt(file, blockList, FirstSubChunkOffset(blockList), &header) || header.ckid != CK_FXUH ||
        header.cksize < sizeof h || ReadChunkData(file, header, h, sizeof h) != MMSYSERR_NOERROR)
        return false;
    if (!EnterAt(file, blockList, NextChunkOffset(header), &data) || data.ckid != CK_FXUD)
        return false;
    const int32_t id = GetI32(h, 0), size = GetI32(h, 4), kind = GetI32(h, 8);
    // The stored size is bounded by the chunk holding the bytes.
    if (size < 0 || size > kMaxEffectBlockBytes || static_cast<DWORD>(size) > data.cksize)
        return false;
    // At this point the size lies between 0 and the block limit and within the data chunk, so a
    // damaged length cannot cause a huge allocation.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && ReadChunkData(file, data, bytes.data(), size) != MMSYSERR_NOERROR)
        return false;
    // Kind 0 is user data, with the block number in the id. If the effect refuses it, the false
    // result ends the walk through the effect's data.
    if (kind == 0)
        return e->SetUserData(bytes.data(), size, id) == 0;
    // The kinds come in pairs: 2, 5 and 8 carry the contents of a buffer of that type, and 3, 6
    // and 9 the initial data of the type one lower. Kind 6 thus fits a buffer of type 5. Other
    // kinds are passed over without failing.
    const bool dataKind = kind == 2 || kind == 5 || kind == 8, initialKind = kind == 3 || kind == 6 || kind == 9;
    if (!dataKind && !initialKind)
        return true;
    // A buffer the effect does not have is ignored. The release below also runs when the kind does
    // not fit, as the lock was taken by then.
    if (CAudioParameterBuffer* buffer = e->LockParameterBuffer(id)) {
        if (dataKind && buffer->TypeNumber() == kind) {
            buffer->Resize(size);
            buffer->SetBufferData(bytes.data(), size, 0);
        } else if (initialKind && buffer->TypeNumber() + 1 == kind) {
            buffer->SetInitialData(bytes.data(), size);
        }
        e->ReleaseParameterBuffer(id);
    }
    return true;
}

// Walks list AFXD (the child after the header): parameters, data blocks
// and, for `effectList` handlers, the effects of a chain.
template <class OnEffect>
void WalkEffectData(CAudioEffect* e, HMMIO file, const MMCKINFO& effectList, OnEffect onEffect)
{
    // The header is entered only to find the chunk behind it. Without a data list the effect
    // simply keeps the settings it has.
    MMCKINFO header{}, data{};
    if (!EnterAt(file, effectList, FirstSubChunkOffset(effectList), &header) ||
        !EnterAt(file, effectList, NextChunkOffset(header), &data) || !IsList(data, CK_AFXD))
        return;
    // The result of the walk is dropped, so damage in the middle keeps what was read up to there.
    // The properties checked afterwards decide whether the effect is accepted.
    static_cast<void>(WalkChunks(file, data, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_AFXP)
            return LoadParameterChunk(e, file, ck);
        if (IsList(ck, CK_FXUL))
            return LoadDataBlock(e, file, ck);
        // What becomes of a nested effect does not influence the walk; a plain effect passes a
        // handler that does nothing.
        if (IsList(ck, CK_AFXE))
            onEffect(ck);
        return true;
    }));
}

bool ReadHeader(HMMIO file, const MMCKINFO& effectList, EffectChunkHeader* h)
{
    // A longer header chunk is accepted and its first 32 bytes are used; a shorter one is refused,
    // with the caller's record left untouched.
    MMCKINFO ck{};
    uint8_t r[kHeaderBytes];
    if (!EnterAt(file, effectList, FirstSubChunkOffset(effectList), &ck) || ck.ckid != CK_FXHD ||
        ck.cksize < kHeaderBytes || ReadChunkData(file, ck, r, kHeaderBytes) != MMSYSERR_NOERROR)
        return false;
    uint32_t* words[] = {&h->version,   &h->reserved,   &h->count,     &h->typeWord,
                         &h->modeFlags, &h->properties, &h->reserved2, &h->reserved3};
    for (int i = 0; i < 8; ++i)
        *words[i] = GetU32(r, 4 * i);
    return true;
}

bool LoadInto(CAudioEffect* e, HMMIO file, const MMCKINFO& effectList, const EffectChunkHeader& h, AFXPlaySpec* context)
{
    // The version is set before the data, so that it is known while the parameters load. The mode
    // flags follow afterwards, where loading the parameters can no longer overwrite them, and they
    // are set even if the load failed.
    e->SetSettingsVersion(static_cast<int32_t>(h.version));
    const bool ok = e->LoadEffectData(file, effectList, h, context);
    e->SetModeFlags(h.modeFlags, e->GetEffectType() != 150);
    return ok;
}

// The old stereo enhancer (171) becomes the multiband enhancer (235).
CAudioEffect* ConvertOldEnhancer(CAudioEffect* old, uint32_t factoryFlags, AFXPlaySpec* context)
{
    CAudioEffect* e = CreateAudioEffect(235, context, factoryFlags, old->GetAudioHost());
    // If the new effect cannot be created the old one is returned, so the caller gets an effect
    // either way.
    if (!e)
        return old;
    e->SetSettingsVersion(old->GetSettingsVersion());
    // Old parameters 0 to 5 go to these ids in order: the old parameter 2, for example, becomes
    // parameter 30.
    constexpr int32_t kTargets[] = {13, 27, 30, 33, 36, 39};
    for (int32_t i = 0; i < 6; ++i)
        e->SetParameterValueById(kTargets[i], old->GetParameterValueById(i));
    e->SetParameterValueById(7, 0.0f);
    e->SetParameterValueById(9, 0.0f);
    if (e->IsOn() != old->IsOn())
        e->SwitchOn(old->IsOn());
    if (e->IsBypassed() != old->IsBypassed())
        e->SetBypass(old->IsBypassed());
    // The old effect is used up here; the caller may go on only with the returned pointer.
    old->Release();
    return e;
}

// ---- arrays --------------------------------------------------------------------

// The slot chain an array is saved as.
AFXPlaySpec SlotChainPlaySpec()
{
    // Serves the temporary chain of WriteEffectArrayChunk, which is saved and released without
    // being played.
    AFXPlaySpec playSpec{};
    playSpec.words[0] = 0x10;
    playSpec.words[1] = 0xFFFFFFFFu;
    playSpec.words[2] = 0xFFFFFFFFu;
    playSpec.words[3] = 44100;
    playSpec.words[7] = 0xFFFFFFFFu;
    playSpec.words[11] = 1;
    return playSpec;
}

// An old single tempo effect goes into the tempo-pitch container of the slots.
void PutIntoTempoContainer(void** slots, int32_t count, CAudioEffect* e)
{
    // Finds the first plain chain, gets or creates its container of type 150, and puts a copy of
    // the effect in place of the member of the same type. The effect itself stays with the caller,
    // though its parameters and on state may be adjusted here.
    CAudioEffChain* chain = nullptr;
    int slot = 0;
    // The loop still counts up once after finding the chain, so the chain's own index is slot - 1,
    // as used for the default row below.
    for (; slot < count && !chain; ++slot)
        chain = AsPlainChain(slots[slot]);
    if (!chain)
        return;
    // The first search must not create anything. Only if it finds nothing is the default row of
    // the slot set, so that the second search can create the container in its proper place; the
    // row is taken away again right after.
    CAudioEffect* container = chain->FindFirstEff(150, AFX_FIND_NO_CREATE);
    if (!container) {
        int length = 0;
        const int32_t* row = GetDefaultRow(AFX_OWNER_OBJECT, slot - 1, &length);
        chain->SetDefaultConfiguration(row, length);
        container = chain->FindFirstEff(150, 0);
        chain->SetDefaultConfiguration(nullptr, 0);
    }
    if (!container)
        return;
    // A value within 1e-6 of neutral is set to exactly 1.0, because the activity test compares
    // exactly and would take 1.0000001 for a tempo change.
    if (const float t = e->GetParameterValueById(0); t != 1.0f && std::fabs(t - 1.0f) < 1e-6f)
        e->SetParameterValueById(0, 1.0f);
    if (e->GetEffectType() == 149) {
        // Parameter 5 must match the type put in: 1.0 shows the resample member, 0.0 the
        // tempo-pitch member.
        container->SetParameterValueById(5, 1.0f);
    } else {
        if (const float p = e->GetParameterValueById(1); p != 0.0f && std::fabs(p) < 1e-6f)
            e->SetParameterValueById(1, 0.0f);
        container->SetParameterValueById(5, 0.0f);
    }
    if (e->IsOn() && e->IsActive(0) && e->GetState() != EFFECT_CALC)
        e->SwitchOn(false);
    CAudioEffect* same = nullptr;
    for (int i = 0; i < container->GetEffectCount() && !same; ++i)
        if (CAudioEffect* m = container->GetEffectAt(i); m && m->GetEffectType() == e->GetEffectType())
            same = m;
    // Replacing keeps the container at one member per type. Adding is the way out when no member
    // of this type exists or the replacement is refused.
    if (!same || !container->ReplaceEffect(same, e->Duplicate(0), true, false))
        container->AddEffect(e->Duplicate(0));
}

int CountSlotEffects(void** slots, int32_t count)
{
    // Counts the effects inside the slots, not the slots themselves. A result of 0 tells the
    // callers that the slot chains are empty and can be freed; a null array also gives 0.
    int n = 0;
    for (int32_t i = 0; slots && i < count; ++i)
        if (auto* e = static_cast<CAudioEffect*>(slots[i]))
            n += e->GetEffectCount();
    return n;
}

// The records of one FXST chunk: counts are bounded by the bytes the chunk
// holds before anything is made.
bool ReadLegacyRecords(HMMIO file, const MMCKINFO& ck, std::vector<LegacyEffectRecord>* out)
{
    // The chunk starts with a 4-byte record count. Each record has 16 fixed bytes (slot, old
    // number, mode flags, number of pairs) followed by its pairs of 8 bytes each.
    if (ck.cksize < 4)
        return false;
    const auto size = static_cast<LONG>(std::min<DWORD>(ck.cksize, kMaxEffectBlockBytes));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (ReadChunkData(file, ck, bytes.data(), size) != MMSYSERR_NOERROR)
        return false;
    // A chunk of 100 bytes can hold at most (100 - 4) / 16 = 6 records, so a stored count of 1000
    // is cut to 6 before memory is reserved.
    const uint32_t count = std::min<uint32_t>(GetU32(bytes.data(), 0), static_cast<uint32_t>((size - 4) / 16));
    out->clear();
    out->reserve(count);
    LONG at = 4;
    // The position is checked again for each record, since the pairs use up bytes that the bound
    // on the count left out of account.
    for (uint32_t r = 0; r < count && at + 16 <= size; ++r) {
        LegacyEffectRecord record;
        record.slot = GetI32(bytes.data(), at);
        record.oldNumber = GetI32(bytes.data(), at + 4);
        record.modeFlags = GetU32(bytes.data(), at + 8);
        const uint32_t pairs = GetU32(bytes.data(), at + 12);
        at += 16;
        // A pair count that is too large ends at the last whole pair in the chunk; the pairs read
        // so far are kept.
        for (uint32_t p = 0; p < pairs && at + 8 <= size; ++p, at += 8)
            record.pairs.push_back({GetU32(bytes.data(), at), GetU32(bytes.data(), at + 4)});
        out->push_back(std::move(record));
    }
    return true;
}

// Fills one chain from the FXST chunk at or after `from`; where that chunk ends, or 0.
ULONGLONG LoadLegacyEffectChain(HMMIO file, const MMCKINFO& parent, CAudioEffect* chain, ULONGLONG from)
{
    std::vector<LegacyEffectRecord> records;
    MMCKINFO ck{};
    // The kind check has to precede the cast below. Returning 0 can stand for failure, as no chunk
    // ends at the start of the file.
    if (!chain || chain->GetEffectKind() != AFX_KIND_CHAIN || !FindChunk(file, parent, CK_FXST, &ck, from))
        return 0;
    if (!ReadLegacyRecords(file, ck, &records))
        return 0;
    static_cast<CAudioEffChain*>(chain)->FXSet(records);
    return NextChunkOffset(ck);
}

} // namespace

// ---- the effect's own operations ---------------------------------------------------

bool CAudioEffect::SaveEffectChunk(HMMIO file, uint32_t, uint32_t version)
{
    // Leaving such an effect out is a success, so a chain that meets one goes on saving.
    if (HasProperty(AFX_PROP_NOT_SAVED))
        return true;
    return WriteEffectList(file, HeaderOf(this, version, static_cast<uint32_t>(GetParameterCount()), false),
                           [&] { return SaveEffectData(this, file); });
}

bool CAudioEffect::LoadEffectData(HMMIO file, const MMCKINFO& effectList, const EffectChunkHeader& header, AFXPlaySpec*)
{
    WalkEffectData(this, file, effectList, [](const MMCKINFO&) {});
    return ApplyStoredProperties(this, header.version, header.properties);
}

bool CAudioEffChain::SaveEffectChunk(HMMIO file, uint32_t saveFlags, uint32_t version)
{
    if (HasProperty(AFX_PROP_NOT_SAVED))
        return true;
    // The list is taken once and used for both the count and the writing, so the header states the
    // number of members that follow.
    const std::vector<CAudioEffect*> all = Effects();
    const auto saved = static_cast<uint32_t>(
        std::count_if(all.begin(), all.end(), [](CAudioEffect* e) { return !e->HasProperty(AFX_PROP_NOT_SAVED); }));
    return WriteEffectList(file, HeaderOf(this, version, saved, true), [&] {
        bool ok = SaveEffectData(this, file);
        // The members come after the chain's own parameters in the same data list. They are
        // written with the current save version, whatever version the chain itself was given.
        for (CAudioEffect* e : all)
            if (ok && !e->HasProperty(AFX_PROP_NOT_SAVED))
                ok = e->SaveEffectChunk(file, saveFlags, AFX_SAVE_VERSION);
        return ok;
    });
}

bool CAudioEffChain::LoadEffectData(HMMIO file, const MMCKINFO& effectList, const EffectChunkHeader& header,
                                    AFXPlaySpec* context)
{
    WalkEffectData(this, file, effectList, [&](const MMCKINFO& ck) {
        // A failing member does not fail the chain.
        if (CAudioEffect* e = LoadEffectChunk(file, ck, this, context))
            if (AddEffect(e) != 0)
                e->Release();
    });
    // The members are already in the chain when the properties are checked; a false result makes
    // the caller release the whole chain.
    return ApplyStoredProperties(this, header.version, header.properties);
}

// ---- effects and arrays ----------------------------------------------------------------

CAudioEffect* LoadEffectChunk(HMMIO file, const MMCKINFO& effectList, CAudioEffect* parent, AFXPlaySpec* context)
{
    EffectChunkHeader h;
    if (!file || !ReadHeader(file, effectList, &h))
        return nullptr;
    const uint32_t factoryFlags = (h.typeWord & kTypeModuleOnly) ? 10 : 2;
    const auto type = static_cast<int32_t>(h.typeWord & 0x0FFFFFFF);
    // A container with fixed members gets its settings in place: the member of the same type is
    // loaded directly. The result is null even on success, because there is no new effect for the
    // caller to add. A type the container does not hold is passed over.
    if (auto* chain = dynamic_cast<CAudioEffChain*>(parent); chain && chain->HasFixedMembers()) {
        CAudioEffect* member = nullptr;
        chain->Lock(0);
        for (int i = 0; i < chain->GetEffectCount() && !member; ++i)
            if (CAudioEffect* m = chain->GetEffectAt(i); m && m->GetEffectType() == type)
                member = m;
        chain->Unlock(0);
        if (member)
            LoadInto(member, file, effectList, h, context);
        return nullptr;
    }
    // Comes after the branch for fixed members, so those are loaded even with this property set.
    if (h.properties & AFX_PROP_NOT_RESTORED)
        return nullptr;
    CAudioEffect* e = CreateAudioEffect(type, context, factoryFlags, parent ? parent->GetAudioHost() : nullptr);
    if (!e)
        return nullptr;
    // An effect whose data is refused is released here, so the caller sees either a loaded effect
    // or null.
    if (!LoadInto(e, file, effectList, h, context)) {
        e->Release();
        return nullptr;
    }
    return type == 171 ? ConvertOldEnhancer(e, factoryFlags, context) : e;
}

bool WriteEffectArrayChunk(HMMIO file, void* const* slots, int32_t count, uint32_t saveFlags)
{
    if (!slots)
        return false;
    // An array with nothing in its slots writes no list at all and still succeeds.
    if (count > 0 && std::all_of(slots, slots + count, [](void* s) { return s == nullptr; }))
        return true;
    if (!file || count <= 0)
        return false;
    const AFXPlaySpec playSpec = SlotChainPlaySpec();
    auto* chain = new CAudioEffChain(0, 3, &playSpec);
    // An empty slot is held by a placeholder, so the effects behind it keep their positions: the
    // third slot stays the third member. The chain receives copies, which leaves the owner's
    // effects untouched.
    for (int32_t i = 0; i < count; ++i)
        chain->AddEffect(slots[i] ? static_cast<CAudioEffect*>(slots[i])->Duplicate(0) : new CNULLEffect);
    MMCKINFO list{};
    const bool begun = BeginListChunk(file, &list, CK_AUFX) == MMSYSERR_NOERROR;
    bool ok = begun && chain->SaveEffectChunk(file, saveFlags, AFX_SAVE_VERSION);
    chain->Release();
    // The ascend stands before ok, so a list that was begun is closed even when saving the chain
    // failed.
    return begun && Ascend(file, &list) && ok;
}

bool SaveEffectArray(HMMIO file, void* const* slots, int32_t count, uint32_t copyFlags)
{
    if (count < 0 || (count > 0 && !slots))
        return false;
    if (count == 0)
        return true;
    // Everything below works on copies: switching the tempo effects off for a copy must not reach
    // the effects still in use.
    std::vector<void*> copies(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        auto* e = static_cast<CAudioEffect*>(slots[i]);
        CAudioEffect* copy = e ? e->Duplicate((copyFlags & 1) ? AFX_DUPLICATE_COPY : 0) : nullptr;
        if (copy && (copyFlags & 1)) {
            // A copy carries no tempo change, and an emptied chain is no slot.
            constexpr uint32_t kFind = AFX_FIND_BY_FAMILY | AFX_FIND_NO_CREATE;
            // Goes through all effects of the tempo family in the copy, without creating missing
            // ones, and switches them off.
            for (CAudioEffect* t = copy->FindFirstEff(140, kFind); t; t = copy->FindNextEff(140, kFind))
                t->SwitchOn(false);
            if (copy->GetEffectKind() == AFX_KIND_CHAIN && copy->GetEffectCount() == 0) {
                copy->Release();
                // The null pointer makes this slot an empty one for the writer.
                copy = nullptr;
            }
        }
        copies[static_cast<size_t>(i)] = copy;
    }
    const bool ok = WriteEffectArrayChunk(file, copies.data(), count, 0);
    for (void* c : copies)
        if (c)
            static_cast<CAudioEffect*>(c)->Release();
    return ok;
}

bool ReadEffectArrayChunk(HMMIO file, const MMCKINFO& arrayList, CAudioEffect** out, int n, AFXPlaySpec* context)
{
    if (!file || !out || n <= 0)
        return false;
    // The old contents are released up front and set to null, so an early failure does not leave
    // stale pointers in the array.
    EnterEngineEffectLock();
    for (int i = 0; i < n; ++i)
        if (out[i]) {
            out[i]->Release();
            out[i] = nullptr;
        }
    LeaveEngineEffectLock();
    CAudioEffect* chain = nullptr;
    bool ok = true;
    const ChunkWalk walk = WalkChunks(file, arrayList, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_FXHD || ck.ckid == CK_FXST)
            return true;
        // Only the header and the old settings chunk may stand here besides lists. Another chunk
        // counts as damage and ends the walk.
        if (ck.ckid != FOURCC_LIST)
            return ok = false;
        if (ck.fccType == CK_AFXE)
            if (CAudioEffect* e = LoadEffectChunk(file, ck, nullptr, context)) {
                // If several effect lists are stored, the last one that loads wins and the earlier
                // chain is released.
                if (chain)
                    chain->Release();
                chain = e;
            }
        return true;
    });
    if (walk == ChunkWalk::Damaged)
        ok = false;
    // A list without a chain is no error by itself: the result is true with all outputs null,
    // unless the walk met damage.
    if (!chain)
        return ok;
    // Slots are stored in a plain chain; any other container is damage, and
    // the members of a compound are not to be handed out on their own.
    if (chain->GetEffectKind() != AFX_KIND_CHAIN) {
        chain->Release();
        return false;
    }
    // The members belong to the chain and go with it when it is released below, so the caller gets
    // copies. Members beyond n are left out.
    chain->Lock(0);
    for (int i = 0; i < n && i < chain->GetEffectCount(); ++i)
        if (CAudioEffect* e = chain->GetEffectAt(i))
            out[i] = e->Duplicate(0);
    chain->Unlock(0);
    EnterEngineEffectLock();
    chain->Release();
    LeaveEngineEffectLock();
    return ok;
}

bool LoadEffectArray(HMMIO file, const MMCKINFO& arrayList, void** slots, int32_t count, AFXPlaySpec* playSpec)
{
    // At most three stored slots are read, however many the owner has.
    CAudioEffect* read[3] = {};
    if (!slots || !ReadEffectArrayChunk(file, arrayList, read, 3, playSpec))
        return false;
    int32_t target = 0;
    for (CAudioEffect* e : read) {
        if (!e)
            continue;
        const int32_t type = e->GetEffectType();
        // These tempo effects go into the container and do not use up a slot, so the next chain
        // still lands in the slot it belongs to.
        if (type >= 141 && type <= 168) {
            PutIntoTempoContainer(slots, count, e);
        } else if (target < count) {
            // A stored empty slot leaves the owner's chain as it is.
            if (e->GetEffectKind() == AFX_KIND_CHAIN) {
                // Releasing the old chain and storing the new one happen under one lock, so that
                // another holder of the lock does not meet a released pointer in the slot.
                EnterEngineEffectLock();
                if (auto* old = static_cast<CAudioEffect*>(slots[target]))
                    old->Release();
                slots[target] = e->Duplicate(0);
                LeaveEngineEffectLock();
            }
            // Moves on for a stored empty slot as well, which keeps stored positions and the
            // owner's slots in step.
            ++target;
        } else if (CAudioEffChain* first = AsPlainChain(slots[0])) {
            // Reached when more chains are stored than the owner has slots. With one slot and two
            // stored chains, the members of the second go into the first, replacing members of the
            // same type.
            first->Lock(0);
            for (int i = 0; i < e->GetEffectCount(); ++i) {
                CAudioEffect* s = e->GetEffectAt(i);
                CAudioEffect* same = s ? first->FindFirstEff(s->GetEffectType(), AFX_FIND_NO_CREATE) : nullptr;
                if (s && !(same && first->ReplaceEffect(same, s->Duplicate(0), true, false)))
                    first->AddEffect(s->Duplicate(0));
            }
            first->Unlock(0);
        }
    }
    // The slots hold copies, so the effects that were read are released here.
    for (CAudioEffect* e : read)
        if (e)
            e->Release();
    return true;
}

bool SaveObjectAudioFx(HMMIO file, PlayListEntry* object, uint32_t copyFlags)
{
    return object && SaveEffectArray(file, object->ple_AudioFX, object->ple_AudioFXCount, copyFlags);
}

bool SaveMasterAudioFx(HMMIO file, ProjektInfo* project, uint32_t copyFlags)
{
    return project && SaveEffectArray(file, project->pi_AudioFX, project->pi_AudioFXCount, copyFlags);
}

bool LoadObjectAudioFx(HMMIO file, const MMCKINFO& arrayList, PlayListEntry* object, bool keepLength,
                       ProjektInfo* project, double sourceTempo)
{
    if (!object || !file)
        return false;
    AFXPlaySpec playSpec;
    InitPlaySpec(&playSpec, project);
    constexpr uint32_t kUser = TSPS_RES_FLAG_USER_DEFINED_EFFECT;
    // The factors and the algorithm are read before the chain is freed, as they have to be
    // compared and put back after loading.
    const double user = GetPlayListEntryTimeFactor(object, kUser, project);
    const double adaption = GetPlayListEntryTimeFactor(object, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION, project);
    const uint32_t algorithm = GetObjectTempoState(object, kUser);
    // A speed of 0.0 marks an object without an audio source; the adjustments below that depend on
    // the speed are then skipped.
    double speed = object->ple_SI && (object->ple_SI->si_MediaFlags & MF_AUDIO_MASK)
                       ? GetObjectTotalSpeedFactor(object, project)
                       : 0.0;
    FreeObjectAudioChain(object);
    InitObjectAudioFX(project, object, nullptr, 0);
    const bool ok = LoadEffectArray(file, arrayList, object->ple_AudioFX, object->ple_AudioFXCount, &playSpec);
    bool anyEffect = false;
    if (ok) {
        // Counted before inactive effects are removed, so the flag tells whether the loaded slots
        // held effects at all.
        anyEffect = CountObjectEffects(object) > 0;
        if (keepLength) {
            // An unused compressor or reverb that was switched off does not count as set.
            if (CAudioEffChain* chain = GetObjectChain(object, 0))
                for (int32_t type : {84, 24})
                    if (CAudioEffect* e = chain->FindFirstEff(type, AFX_FIND_NO_CREATE); e && !e->IsOn())
                        e->TakeSettingsChanged(true);
            RemoveInactiveObjectEffects(object);
        }
        const double loaded = GetPlayListEntryTimeFactor(object, kUser, project);
        if (user != 1.0 && keepLength) {
            if (speed != 0.0 && sourceTempo != 0.0) {
                // Combines the loaded factor with the change of speed: loaded 1.0, speed 1.2 and
                // source tempo 1.0 give 1.2.
                SetPlayListEntryTimeFactor(object, loaded * speed / sourceTempo, 0x205, project);
                // Both are set to 0 so that the same correction further down is not applied a
                // second time.
                speed = sourceTempo = 0.0;
            } else if (CountObjectEffects(object) == 0 && speed != 0.0 && loaded == 1.0) {
                SetPlayListEntryTimeFactor(object, speed, 0x201, project);
            } else if (loaded != user) {
                // Otherwise the factor the object had before loading wins over the one from the
                // file.
                SetPlayListEntryTimeFactor(object, user, 0x201, project);
            }
            // The algorithm in use before loading is put back too, unless none was set or it is
            // the same already.
            if (algorithm && algorithm != GetObjectTempoState(object, kUser))
                SetObjectTempoAlgorithm(object, static_cast<int32_t>(algorithm), 0x201);
        }
    }
    if (keepLength) {
        // Takes effect only if the block above did not make this correction, which is when loading
        // failed or the user factor was 1.0 before.
        if (speed != 0.0 && sourceTempo != 0.0)
            SetPlayListEntryTimeFactor(object, GetPlayListEntryTimeFactor(object, kUser, project) * speed / sourceTempo,
                                       0x205, project);
        // If the object ends up with another factor than it started with, it is adjusted to that
        // factor; this needs a project, looked up from the object when none was passed.
        if (GetPlayListEntryTimeFactor(object, kUser, project) != user)
            if (ProjektInfo* vip = project ? project : FindVIPOfObject(object))
                ApplyObjectTimeFactor(vip, object, false);
    }
    object->ple_Flags |= PLE_REDRAW;
    // The sample-rate adaption went with the old chain, so it is set again even if loading failed.
    if (adaption != 1.0)
        SetPlayListEntryTimeFactor(object, adaption, 0x401, project);
    if (ok) {
        UpdateObjectAudioChain(object, project);
        RemoveInactiveObjectEffects(object);
        // Slots made only for this load are dropped again when the file brought no effect.
        if (!anyEffect)
            FreeObjectAudioChain(object);
        UpgradeOldEffects(project, object);
    }
    return ok;
}

bool LoadMasterAudioFx(HMMIO file, const MMCKINFO& arrayList, ProjektInfo* project)
{
    if (!project)
        return false;
    // An owner without slots gets them first, as the loader only fills existing ones.
    if (!project->pi_AudioFX)
        InitMasterAudioFX(project);
    AFXPlaySpec playSpec;
    InitMasterPlaySpec(&playSpec, project);
    const bool ok = LoadEffectArray(file, arrayList, project->pi_AudioFX, project->pi_AudioFXCount, &playSpec);
    // Runs after a failed load as well; only the chain update below depends on success.
    ConvertMasterTempoModes(project);
    if (ok)
        UpdateMasterAudioChain(project);
    return ok;
}

bool LoadMasterAudioFxLists(HMMIO file, const MMCKINFO& parent, ProjektInfo* project)
{
    bool result = false;
    static_cast<void>(WalkChunks(file, parent, [&](const MMCKINFO& ck) {
        if (!IsList(ck, CK_AUFX))
            return true;
        // With several array lists the result is that of the last one. The project must not be
        // null, since its slots are read right after.
        result = LoadMasterAudioFx(file, ck, project);
        // Slots left without effects are freed at once; if another list follows, LoadMasterAudioFx
        // creates them again.
        if (CountSlotEffects(project->pi_AudioFX, project->pi_AudioFXCount) == 0)
            FreeMasterAudioFX(project);
        return true;
    }));
    return result;
}

bool LoadMovieMasterAudioFx(HMMIO file, const MMCKINFO& arrayList, ProjektInfo* project)
{
    if (!project)
        return false;
    if (!project->pi_AudioFX)
        InitMasterAudioFX(project);
    bool ok = false;
    // Creating the slots can fail, so they are checked again before loading.
    if (!project->pi_AudioFX) {
        TracePrintf("error loading audio fx chunk, no master audio effect chains available\n");
    } else if (!(ok = LoadMasterAudioFx(file, arrayList, project))) {
        TracePrintf("error loading audio fx chunk\n");
        FreeMasterAudioFX(project);
    } else if (CountSlotEffects(project->pi_AudioFX, project->pi_AudioFXCount) == 0) {
        FreeMasterAudioFX(project);
    }
    // Runs on all three outcomes, so the playback chains also follow slots that were just freed.
    UpdateAudioFXChains(project);
    return ok;
}

bool ReadLegacyEffectSettings(HMMIO file, const MMCKINFO& parent, std::vector<LegacyEffectRecord>* out)
{
    // Hands the records to the caller as they are stored, without making effects from them.
    MMCKINFO ck{};
    return file && out && FindChunk(file, parent, CK_FXST, &ck) && ReadLegacyRecords(file, ck, out);
}
bool LoadLegacyEffectSettings(HMMIO file, const MMCKINFO& parent, void** slots, int32_t count)
{
    if (!slots)
        return false;
    // Each chain's settings follow the previous chain's.
    CAudioEffect* chains[2] = {CreateAudioEffect(1, nullptr, 0, nullptr), CreateAudioEffect(1, nullptr, 0, nullptr)};
    // The first settings chunk decides the result. Without it the second is not looked for; if
    // only the second is missing, its chain stays empty and the load still succeeds.
    const ULONGLONG next = LoadLegacyEffectChain(file, parent, chains[0], 0);
    const bool ok = next != 0;
    if (ok)
        LoadLegacyEffectChain(file, parent, chains[1], next);
    for (int i = 0; i < 2; ++i) {
        CAudioEffect* chain = chains[i];
        if (!chain)
            continue;
        if (ok && i < count) {
            EnterEngineEffectLock();
            if (auto* old = static_cast<CAudioEffect*>(slots[i]))
                old->Release();
            slots[i] = chain;
            LeaveEngineEffectLock();
            // The slot has taken over the chain itself, not a copy, so the release at the end of
            // the loop must be skipped.
            continue;
        }
        // A chain without a slot of its own hands copies of its effects to the first slot and is
        // then released. After a failure both chains are just released.
        if (CAudioEffChain* first = ok ? AsPlainChain(slots[0]) : nullptr) {
            first->Lock(0);
            for (int k = 0; k < chain->GetEffectCount(); ++k)
                first->AddEffect(chain->GetEffectAt(k)->Duplicate(0));
            first->Unlock(0);
        }
        chain->Release();
    }
    return ok;
}

bool LoadLegacyMasterAudioFx(HMMIO file, const MMCKINFO& parent, ProjektInfo* project)
{
    if (!project)
        return false;
    // Remembers whether the slots were made here, so that a failure frees only those and leaves
    // slots that existed before in place.
    const bool created = !project->pi_AudioFX;
    if (created)
        InitMasterAudioFX(project);
    const bool ok = LoadLegacyEffectSettings(file, parent, project->pi_AudioFX, project->pi_AudioFXCount);
    if (!ok && created)
        FreeMasterAudioFX(project);
    if (ok)
        UpdateMasterAudioChain(project);
    return ok;
}

bool LoadLegacyObjectAudioFx(HMMIO file, const MMCKINFO& parent, PlayListEntry* object, ProjektInfo* project)
{
    if (!object)
        return false;
    // As with the master, a failed load takes away only slots that were created for it.
    const bool created = !object->ple_AudioFX;
    if (created)
        InitObjectAudioFX(project, object, nullptr, -1);
    const bool ok = LoadLegacyEffectSettings(file, parent, object->ple_AudioFX, object->ple_AudioFXCount);
    if (!ok && created)
        FreeObjectAudioChain(object);
    if (ok)
        UpdateObjectAudioChain(object, project);
    return ok;
}

bool LoadMasterEffectFile(const char* path, ProjektInfo* project)
{
    HMMIO file = path && project ? mmioOpen(path, nullptr, MMIO_READ) : nullptr;
    if (!file)
        return false;
    bool ok = false;
    MMCKINFO form{}, first{};
    // The old form is tried first. In the newer form the first chunk tells whether the file holds
    // master effects or those of an object.
    if (FindRiffForm(file, CK_AUFX, &form)) {
        ok = LoadLegacyMasterAudioFx(file, form, project);
    } else if (FindRiffForm(file, kFormQowa, &form) && EnterAt(file, form, FirstSubChunkOffset(form), &first)) {
        if (first.ckid == CK_MAFX_FORM) {
            ok = LoadMasterAudioFxLists(file, form, project);
        } else if (first.ckid == CK_SAFX_FORM) {
            // An object effect file: the first list holding master effects.
            static_cast<void>(WalkChunks(file, form, [&](const MMCKINFO& ck) {
                // The walk stops at the first list that loads successfully; one without usable
                // master effects gives false and the next is tried.
                if (ck.ckid == FOURCC_LIST)
                    ok = LoadMasterAudioFxLists(file, ck, project);
                return !ok;
            }));
        }
    }
    // Every path after a successful open comes through here, so the file is closed whether or not
    // something was loaded.
    mmioClose(file, 0);
    return ok;
}
