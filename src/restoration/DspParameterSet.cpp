/*
 * Gives the engine one way to read and write the settings of the denoiser, the dehisser and the
 * FFT filter, by key name or by id. A request goes first to the registered effect, if it knows the
 * id; some paths then fall back to the engine's local parameter structures. Bypass is not stored
 * as a parameter of an effect but derived from its on and bypass states. Buffers follow a similar
 * path, starting with the owner effect and ending at the local arrays. Missing effects and unknown
 * keys are not reported as errors: reads mostly give 0 or null, and writes are mostly dropped.
 */
#include "restoration/DspParameterSet.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"

#include <cstring>
#include <variant>

// An effect that is switched off counts as not processing even when its bypass is clear.
bool IsProcessing(const CAudioEffect& effect) { return effect.IsOn() && !effect.IsBypassed(); }

namespace {

// A key's parameter id and its local field (float, i32 or i16), or a
// bypass key (no field).
struct KeyEntry {
    const char* key;
    int32_t id;
    // The empty alternative has no field to read, so bypass keys must be handled before the field
    // is taken.
    std::variant<std::monostate, float DenoiserParams::*, int32_t DenoiserParams::*> field;
};

// The bypass id differs for each kind of effect. Parameter ids and buffer ids are separate: 13 is
// the denoiser's bypass here but the Analysebuffer in GetDenoiserBufferById.
constexpr int32_t kDenoiserBypassId = 13;
constexpr int32_t kDehisserBypassId = 6;
constexpr int32_t kFilterBypassId = 14;

// Names are matched exactly, case included, which is why "mix" and "Mix" both appear. Two keys may
// share an id, as the two bypass names do.
const KeyEntry kDenoiserKeys[] = {
    {"inversflag", 12, &DenoiserParams::inversflag},
    {"SubBassFilterFlag", 2, &DenoiserParams::SubBassFilterFlag},
    {"AutoLengthFlag", 4, &DenoiserParams::AutoLengthFlag},
    {"CamcorderNoiseFlag", 26, &DenoiserParams::CamcorderNoiseFlag},
    {"LanguageOptimizedFlag", 27, &DenoiserParams::LanguageOptimizedFlag},
    {"Length", 3, &DenoiserParams::Length},
    {"mix", 1, &DenoiserParams::mix},
    {"Mix", 1, &DenoiserParams::mix},
    {"ampfaktor", 0, &DenoiserParams::ampfaktor},
    {"HumNoiseRatio", 28, &DenoiserParams::HumNoiseRatio},
    {"SpektrMin", 50, &DenoiserParams::SpektrMin},
    {"SpektrMax", 51, &DenoiserParams::SpektrMax},
    {"SpektrMinBackup", 24, &DenoiserParams::SpektrMinBackup},
    {"SpektrMaxBackup", 25, &DenoiserParams::SpektrMaxBackup},
    {"bypflag", kDenoiserBypassId, std::monostate{}},
    {"BypDenoiseFlag", kDenoiserBypassId, std::monostate{}},
};

// The result points into the static table and stays valid; null means an unknown key. The key
// itself must not be null.
const KeyEntry* FindKey(const char* key)
{
    for (const KeyEntry& k : kDenoiserKeys)
        if (std::strcmp(k.key, key) == 0)
            return &k;
    return nullptr;
}

bool Knows(const CAudioEffect& effect, int32_t id)
{
    // The range query serves as a test for the id: with three null outputs just its return value
    // matters.
    return effect.GetParameterRangeById(id, nullptr, nullptr, nullptr);
}

float EffectValue(CAudioEffect& effect, int32_t id) { return effect.GetParameterValueById(id); }

// Writes an id the effect knows: the value, or its default with useDefault.
void SetKnown(CAudioEffect& effect, int32_t id, float value, bool useDefault, bool notify)
{
    float defaultValue = 0;
    // One call both tests the id and fetches its default. An id the effect does not know is
    // skipped without a sign to the caller.
    if (!effect.GetParameterRangeById(id, nullptr, nullptr, &defaultValue))
        return;
    effect.SetParameterValueById(id, useDefault ? defaultValue : value, notify);
}

// Follows the flag's sense, not the effect's: 1 means no processing, so a switched-off effect
// reads as bypassed.
float Bypass(const CAudioEffect& effect) { return IsProcessing(effect) ? 0.0f : 1.0f; }

} // namespace

float CDspParameterSet::GetDenoiserParam(const char* key) const
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    const KeyEntry* k = FindKey(key);
    // A missing denoiser and an unknown key both give 0, which a caller cannot tell from a real
    // zero.
    if (!e || !k)
        return 0;
    // Has to come before the field access below: a bypass key holds no field, and std::get would
    // throw on it.
    if (k->id == kDenoiserBypassId)
        return Bypass(*e);
    if (Knows(*e, k->id))
        return EffectValue(*e, k->id);
    // The local value stands in when the effect does not have the parameter.
    const DenoiserParams& p = *m_pEngine->m_pDenoiserParams;
    if (auto f = std::get_if<float DenoiserParams::*>(&k->field))
        return p.**f;
    return static_cast<float>(p.*std::get<int32_t DenoiserParams::*>(k->field));
}

void CDspParameterSet::SetDenoiserParam(const char* key, float value)
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    const KeyEntry* k = FindKey(key);
    if (!e || !k)
        return;
    if (k->id == kDenoiserBypassId) {
        // Exactly 1.0 sets the bypass and any other value clears it. Clearing does not switch the
        // effect on, so GetDenoiserParam can still read 1 afterwards.
        e->SetBypass(value == 1.0f);
        return;
    }
    if (Knows(*e, k->id)) {
        // Either the effect or the local field is written, not both; GetDenoiserParam looks in the
        // same order and so finds the value again.
        e->SetParameterValueById(k->id, value);
        return;
    }
    DenoiserParams& p = *m_pEngine->m_pDenoiserParams;
    // f points to a member pointer, so it is dereferenced once before it is applied to p.
    // Whole-number fields drop the fraction: 2.9 is stored as 2.
    if (auto f = std::get_if<float DenoiserParams::*>(&k->field))
        p.** f = value;
    else
        p.*std::get<int32_t DenoiserParams::*>(k->field) = static_cast<int32_t>(value);
}

float CDspParameterSet::GetDenoiserParamById(int32_t id) const
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    if (!e)
        return 0;
    if (id == kDenoiserBypassId)
        return Bypass(*e);
    // Unlike the lookup by key there is no local fallback. If the effect does not know id 50, this
    // gives 0, while the key "SpektrMin" still reads the local field.
    return Knows(*e, id) ? EffectValue(*e, id) : 0.0f;
}

void CDspParameterSet::SetDenoiserParamById(int32_t id, float value, bool useDefault)
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    // An id of -1 stands for no parameter and is ignored.
    if (!e || id == -1)
        return;
    if (id == kDenoiserBypassId)
        e->SetBypass(value == 1.0f);
    else
        SetKnown(*e, id, value, useDefault, false);
}

void CDspParameterSet::GetNoisePrintName(const char* key, char* buffer, size_t size) const
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    // On this path, and when the command below fails, the caller's buffer is left as it was, so it
    // should hold a valid string beforehand.
    if (!e || size == 0)
        return;
    // Any key other than "NoisePrintName" reads the name kept in the local parameters.
    if (std::strcmp(key, "NoisePrintName") != 0) {
        StrCopySafe(buffer, m_pEngine->m_pDenoiserParams->NoisePrintName, size);
        return;
    }
    // The denoiser keeps its own name; its command copies a whole name.
    if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(e)) {
        // The command gets a buffer of full name size, because the caller's may be smaller;
        // StrCopySafe then fits the name to the caller's size. A result of 0 means the name was
        // copied.
        char name[kNoisePrintNameBytes] = {};
        if (denoiser->SpecialCommand(kDenoiserCopyName, name) == 0)
            StrCopySafe(buffer, name, size);
    }
}

void CDspParameterSet::SetNoisePrintName(const char* key, const char* text)
{
    CAudioEffect* e = m_pEngine->m_pDenoiserEffect;
    if (!e)
        return;
    // Mirrors GetNoisePrintName: other keys write the local name, while this key goes to the
    // denoiser and is dropped if the effect is not a CVirtualDenoiser. The cast is there because
    // the command takes a non-const pointer.
    if (std::strcmp(key, "NoisePrintName") != 0)
        StrCopySafe(m_pEngine->m_pDenoiserParams->NoisePrintName, text,
                    sizeof m_pEngine->m_pDenoiserParams->NoisePrintName);
    else if (auto* denoiser = dynamic_cast<CVirtualDenoiser*>(e))
        denoiser->SpecialCommand(kDenoiserSetName, const_cast<char*>(text));
}

float* CDspParameterSet::GetDenoiserBuffer(const char* key) const
{
    // Buffer ids, not parameter ids. Just 11, 12 and 13 have a local array to fall back on; for
    // the backups and the Drawbuffer the result is null when no effect supplies one.
    static constexpr std::pair<const char*, int32_t> kBuffers[] = {
        {"NBQKanal1", 11},       {"NBQKanal2", 12},       {"Analysebuffer", 13},       {"Drawbuffer", 30},
        {"NBQKanal1Backup", 14}, {"NBQKanal2Backup", 15}, {"AnalysebufferBackup", 16},
    };
    for (const auto& [name, id] : kBuffers)
        if (std::strcmp(name, key) == 0)
            return GetDenoiserBufferById(id, 0);
    return nullptr;
}

namespace {

float* EffectBuffer(CAudioEffect* effect, int32_t id, int32_t count)
{
    if (!effect)
        return nullptr;
    // The count is in floats and the effect is asked in bytes, so 1024 values become 4096.
    return static_cast<float*>(effect->GetParameterBufferData(id, nullptr, count * 4));
}

} // namespace

// The owner's buffer, or the member's when there is no owner, the owner is
// the dehisser, or the owner holds no such buffer: a compound's owner is
// one of its members (the denoiser of 353, the filter of 363), and the
// other members' buffers (prints, the filter curve) are the ones the user
// set and the project keeps.
float* CDspParameterSet::OwnerOrMemberBuffer(CAudioEffect* member, int32_t id, int32_t count) const
{
    CAudioEffect* asked = m_pOwnerEffect;
    // From here on asked is the effect to try first; if that is the member itself, there is no
    // second one to try.
    if (!asked || dynamic_cast<CVirtualDehisser*>(asked))
        asked = member;
    if (float* data = EffectBuffer(asked, id, count))
        return data;
    // Skips a repeated query when the member was already asked. Otherwise a filter curve that a
    // denoiser owner lacks is looked up in the filter.
    return asked != member ? EffectBuffer(member, id, count) : nullptr;
}

float* CDspParameterSet::GetDenoiserBufferById(int32_t id, int32_t count) const
{
    if (float* data = OwnerOrMemberBuffer(m_pEngine->m_pDenoiserEffect, id, count))
        return data;
    // Reached when neither effect has the buffer. The local arrays ignore count, so the caller
    // gets no check of their length.
    DenoiserParams* p = m_pEngine->m_pDenoiserParams;
    if (!p)
        return nullptr;
    switch (id) {
    case 11: return p->NBQKanal1;
    case 12: return p->NBQKanal2;
    case 13: return p->Analysebuffer;
    default: return nullptr;
    }
}

float CDspParameterSet::GetDehisserParam(const char* key) const
{
    CAudioEffect* e = m_pEngine->m_pDehisserEffect;
    if (!e)
        return 0;
    // Handled ahead of the table because bypass comes from the effect's state, not from a
    // parameter.
    if (std::strcmp(key, "bypflag") == 0 || std::strcmp(key, "BypDehissFlag") == 0)
        return Bypass(*e);
    const DehisserParams& p = *m_pEngine->m_pDehisserParams;
    struct Field {
        const char* key;
        int32_t id;
        float value;
    };
    // Built anew on each call, so the local values in it are current. The ids are the dehisser's
    // own: "inversflag" is 11 here but 12 for the denoiser.
    const Field fields[] = {{"ampfaktor", 0, p.ampfaktor},
                            {"mix", 1, p.mix},
                            {"Mix", 1, p.mix},
                            {"inversflag", 11, static_cast<float>(p.inversflag)},
                            {"volume", 192, p.volume}};
    // The effect's value wins; the local one is used when the effect does not know the id.
    for (const Field& f : fields)
        if (std::strcmp(f.key, key) == 0)
            return Knows(*e, f.id) ? EffectValue(*e, f.id) : f.value;
    return 0;
}

float CDspParameterSet::GetDehisserParamById(int32_t id) const
{
    CAudioEffect* e = m_pEngine->m_pDehisserEffect;
    // A missing dehisser reads as bypassed, while its other parameters read 0.
    // GetDenoiserParamById differs here and gives 0 for bypass too.
    if (!e)
        return id == kDehisserBypassId ? 1.0f : 0.0f;
    if (id == kDehisserBypassId)
        return Bypass(*e);
    return Knows(*e, id) ? EffectValue(*e, id) : 0.0f;
}

void CDspParameterSet::SetDehisserParamById(int32_t id, float value, bool useDefault)
{
    CAudioEffect* e = m_pEngine->m_pDehisserEffect;
    // Without a dehisser the value is dropped; this setter keeps no local copy.
    if (!e || id == -1)
        return;
    if (id == kDehisserBypassId)
        e->SetBypass(value == 1.0f);
    else
        SetKnown(*e, id, value, useDefault, false);
}

namespace {

// The local field of an FFT-filter id; null for ids without one.
std::variant<std::monostate, float*, int32_t*> FilterField(FFTFilterParams& p, int32_t id)
{
    // Returns a pointer into p, so the getter and the setter share one mapping. The type of the
    // field decides which alternative the callers find.
    switch (id) {
    case 7: return &p.level;
    case 9: return &p.lastGain;
    case 14: return &p.bypass;
    case 16: return &p.id16;
    case 17: return &p.id17;
    case 18: return &p.id18;
    case 19: return &p.id19;
    case 20: return &p.id20;
    case 21: return &p.id21;
    case 22: return &p.id22;
    case 23: return &p.id23;
    default: return std::monostate{};
    }
}

} // namespace

float CDspParameterSet::GetFilterParamById(int32_t id) const
{
    CAudioEffect* filter = m_pEngine->m_pFFTFilterEffect;
    if (filter) {
        // Without a filter this step is skipped, and bypass is read from the local field instead.
        if (id == kFilterBypassId)
            return Bypass(*filter);
        if (Knows(*filter, id))
            return EffectValue(*filter, id);
        // Ids the filter does not know are looked up in the dehisser before the local values are
        // tried. SetFilterParamById writes in the same order.
        if (CAudioEffect* dehisser = m_pEngine->m_pDehisserEffect; dehisser && Knows(*dehisser, id))
            return EffectValue(*dehisser, id);
        // A fixed answer for an id that neither effect knows; without a filter, id 5 has no local
        // field and gives 0.
        if (id == 5)
            return 2048;
    }
    const auto field = FilterField(*m_pEngine->m_pFFTFilterParams, id);
    if (auto f = std::get_if<float*>(&field))
        return **f;
    if (auto i = std::get_if<int32_t*>(&field))
        return static_cast<float>(**i);
    return 0;
}

void CDspParameterSet::SetFilterParamById(int32_t id, float value, bool useDefault)
{
    CAudioEffect* filter = m_pEngine->m_pFFTFilterEffect;
    if (id == kFilterBypassId && filter) {
        // The threshold is 0.5, not exactly 1 as for the other two effects. A value below it also
        // switches on a filter that is off, since clearing the bypass alone would not make it
        // process. Exactly 0.5 clears the bypass but does not switch on.
        filter->SetBypass(value > 0.5f);
        if (value < 0.5f && !filter->IsOn())
            filter->SwitchOn(true);
    } else if (filter && Knows(*filter, id)) {
        SetKnown(*filter, id, value, useDefault, false);
    } else if (CAudioEffect* dehisser = m_pEngine->m_pDehisserEffect; dehisser && Knows(*dehisser, id)) {
        // Writing through to the dehisser notifies, while writing to the filter does not.
        SetKnown(*dehisser, id, value, useDefault, true);
    }
    // The local field is written whether or not an effect took the value, so a later read without
    // a filter still finds it.
    const auto field = FilterField(*m_pEngine->m_pFFTFilterParams, id);
    if (auto f = std::get_if<float*>(&field))
        **f = value;
    else if (auto i = std::get_if<int32_t*>(&field))
        **i = CheckedTruncate<int32_t>(value).value_or(**i); // a value past the field's range leaves it
}

float* CDspParameterSet::GetFilterBufferById(int32_t id, int32_t count) const
{
    // Id 10 and id 13 have substitutes when no effect holds the buffer: the engine's analysis
    // spectrum and the denoiser's Analysebuffer. Both need the spectrum structure to exist.
    if (float* data = OwnerOrMemberBuffer(m_pEngine->m_pFFTFilterEffect, id, count))
        return data;
    if (!m_pEngine->m_pSpectrum)
        return nullptr;
    if (id == 10)
        return m_pEngine->m_pSpectrum->analysisSpectrum.data;
    if (id == 13 && m_pEngine->m_pDenoiserParams)
        return m_pEngine->m_pDenoiserParams->Analysebuffer;
    return nullptr;
}

float CDspParameterSet::GetActiveParam(int32_t id) const
{
    // Outside filter mode each id reads 0, and SetActiveParam drops the write.
    return m_pEngine->m_pStatus->bFilterMode ? GetFilterParamById(id) : 0.0f;
}

void CDspParameterSet::SetActiveParam(int32_t id, float value, bool useDefault)
{
    if (m_pEngine->m_pStatus->bFilterMode)
        SetFilterParamById(id, value, useDefault);
}

float CDspParameterSet::GetSpectrumRange(const char* key) const
{
    // This range belongs to the engine and is separate from the denoiser parameters with the same
    // key names.
    const SpectrumRange& r = *m_pEngine->m_pSpectrumRange;
    if (std::strcmp(key, "SpektrMin") == 0)
        return r.SpektrMin;
    if (std::strcmp(key, "SpektrMax") == 0)
        return r.SpektrMax;
    return 0;
}

void CDspParameterSet::SetSpectrumRange(const char* key, float value)
{
    SpectrumRange& r = *m_pEngine->m_pSpectrumRange;
    // Each end is stored as given, with no check that the minimum lies below the maximum; other
    // keys are ignored.
    if (std::strcmp(key, "SpektrMin") == 0)
        r.SpektrMin = value;
    else if (std::strcmp(key, "SpektrMax") == 0)
        r.SpektrMax = value;
}
