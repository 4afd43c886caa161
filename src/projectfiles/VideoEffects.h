// A detached copy of the video effects of one object: the vehicle by which
// effects travel between effect files and objects. It owns its curve list
// (copies copy the curves).
#pragma once

#include "model/Curves.h"
#include "model/records/ModelRecords.h"
#include "projectfiles/ObjectChunks.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t VFX_MIX_PARAMETER_COUNT = 18;

// Option bits.
constexpr int32_t FLAG_APPLY_ALL = 0x1;
constexpr int32_t FLAG_NO_ANTI_CROPPING = 0x2; // the movie has anti-cropping switched off
constexpr int32_t FLAG_RESET_EXISTING_OVERLAYS = 0x4;
constexpr int32_t FLAG_CURVES_FOLLOW_START_END = 0x10;

// The file version of the header an effect record was read under.
struct VideoEffectsVersionBlock {
    int32_t fileVersion;
};

// One entry of a set's description and what removing it clears: effect ids
// of the static or dynamic set, or one of the set's settings.
struct VideoEffectsEntry {
    enum class Kind {
        Static,
        Dynamic,
        GreyScale,
        FontSmoothing,
        Rotation,
        Deinterlace,
        PlaySpeed,
        Resample,
        FadeIn,
        FadeOut
    };
    std::string text;
    Kind kind;
    std::vector<int32_t> ids;
};

class CVideoEffects {
public:
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    uint32_t flags3 = 0;
    CEffFlags sfxSet{};
    uint32_t flagsF = 0;
    uint32_t mixWord = 0; // bits 0..1 rotation, 0x10 deinterlace, 0x1000 crop
    int32_t values[OBJECT_EFFECT_COUNT]{};
    int32_t fadeIn = -1;
    int32_t fadeOut = -1;
    CEffFlags rfxSet{};
    int32_t pendingCurveId = -1;
    ListHeader curves{};
    int32_t curveCount = 0;
    int32_t curveStart = 0;
    int32_t curveEnd = -1;
    float curveFactor = 1.0f;
    float playSpeed = 1.0f;
    float resample = 1.0f;
    int32_t mixParameters[VFX_MIX_PARAMETER_COUNT]{};
    int32_t options = 0;

    CVideoEffects();
    CVideoEffects(const CVideoEffects& other);
    CVideoEffects& operator=(const CVideoEffects& other);
    ~CVideoEffects();

    void Clear();
    void Assign(const CVideoEffects& other);

    bool SFXCheckActive(int32_t id) const;
    void SFXSetActive(int32_t id);
    void SFXSetPassive(int32_t id);
    bool RFXCheckActive(int32_t id) const;
    void RFXSetPassive(int32_t id);

    bool HasGeometryEffect() const;
    bool HasNoMixEffect() const;
    // The bit that selects the set's mix mode (word A, or C for 0x1000 and
    // 0x2000 when `inFlags3`), 0 for none.
    uint32_t GetMixMode(bool* inFlags3) const;

    // A copy of the object's effects. `readOptions` 0x10: curves follow
    // start and end; 0x10000000: no mark for "no mix mode".
    void ReadFromPLE(PlayListEntry* object, uint32_t readOptions);
    // Replaces the object's effects with the set's.
    void SetPLEVideoEffects(PlayListEntry* object, bool trace);

    // Adds the set's effects to the object (with FLAG_APPLY_ALL: replaces).
    void AddToPLEVideoEffects(PlayListEntry* object);
    // Takes back from the object what `added` added, restoring `previous`
    // wherever the object still holds what `added` gave it.
    static void UndoOnPLE(PlayListEntry* object, const CVideoEffects& added, const CVideoEffects& previous);
    // Gives the object a copy of `curve` for the curve's effect id, fitted
    // to the object.
    bool SetRubberBand(PlayListEntry* object, const RubberCurve* curve);

    // The effect parts of an object record (objc) and of an effect-set
    // record (oefc) as read from a chunk: `size` bytes at `bytes` (a field
    // beyond `size` is not read).
    void ReadFileObject(const uint8_t* bytes, int32_t size, const VideoEffectsVersionBlock* version);
    void ReadFileEffectFlags(const uint8_t* bytes, int32_t size);
    // The effect flags record (oeff). Old position fields are converted for
    // a frame of `frameWidth` x `frameHeight` (the current video format);
    // without a frame size they are left out.
    void ReadFileEffectFlags(const uint8_t* bytes, int32_t size, const VideoEffectsVersionBlock* version,
                             int32_t frameWidth, int32_t frameHeight);

    // All 119 values of an effect array record and the conversions of old
    // file versions (null `version`: none, traced).
    void ReadFileEffectArray(const int32_t* fileValues, const VideoEffectsVersionBlock* version);
    // Takes one curve read from an effect file into the list (ownership
    // passes to the set; a curve of an id already held replaces it).
    bool ReadRubberBand(RubberCurve* curve, const VideoEffectsVersionBlock* version);
    // Adds one point to the curve of `effectId` in the list; null when the
    // set holds no curve of that id.
    RubberPoint* ReadRubberPoint(int32_t effectId, int32_t position, int32_t value);
    RubberCurve* FindCurve(int32_t id) const;
    void DropInactiveRubberBands();

    void Trace() const;
    std::vector<std::string> TraceLines() const;
    // The entries of the description, in its order.
    std::vector<VideoEffectsEntry> GetEntries() const;
    void RemoveEntry(const VideoEffectsEntry& entry);
    // The entries' texts, each followed by the separator (the trailing one
    // left out).
    std::string GetDescription(const char* separator) const;
    void ClearByNames(const std::vector<std::string>& names);

private:
    void FreeCurves();
};

// The entry texts of GetDescription that ClearByNames recognises.
std::string VideoEffectsPlaySpeedName();
std::string VideoEffectsResampleName();

// Removes the overlay objects bound to an object (the companions of the
// link it leads); null movie: the object's own.
void RemoveAllSlavePLEs(ProjektInfo* movie, PlayListEntry* object);
