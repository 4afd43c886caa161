// The key bar of a group of effect curves that share their key positions
// (the motion page edits position, size, zoom, rotation, corner and tilt
// together): a merged list of the keys of all the group's curves, and the
// operations that act on a key of every curve at once. The keys are a
// snapshot, rebuilt after every change this editor makes to the points.
#pragma once

#include "model/Curves.h"

#include <vector>

// The twelve curves of the motion page: X and Y position, width, height,
// zoom, rotation, the four corners, rotation X and Y.
extern const int32_t kMotionCurveIds[12];

// Collects the key positions of an object's curves of the given ids into a
// new curve of id -1 holding arrangement positions: a point within 50
// samples of a key joins it (and selects it when selected). Null for no
// ids or when no curve has a point. The reference is not used.
RubberCurve* CollectCurveKeyPositions(PlayListEntry* object, void* reference, int32_t count, const int32_t* ids);

class RubberKeyEditor {
public:
    RubberKeyEditor(PlayListEntry* object, void* reference, std::vector<int32_t> ids);
    ~RubberKeyEditor();
    RubberKeyEditor(const RubberKeyEditor&) = delete;
    RubberKeyEditor& operator=(const RubberKeyEditor&) = delete;

    const RubberCurve* Keys() const { return m_keys; }
    void RebuildKeys();

    void SetCurvesActive(bool on);
    void SetCurveFlags(uint32_t bits);
    void ClearCurveFlags(uint32_t bits);
    uint32_t GetCurveFlags();

    // Key positions (arrangement positions) with their point flags; -1 when
    // there is none.
    int32_t NextKey(int32_t position, uint32_t* flags);
    int32_t PrevKey(int32_t position, uint32_t* flags);
    int32_t FirstKey(uint32_t* flags);
    int32_t LastKey(uint32_t* flags);
    int32_t HitKey(const TrackViewRect* keyBar, int32_t x, uint32_t* flags);

    // Moves the key at `from` towards `to` on every curve, each point
    // stopping one position short of its neighbour; true when one moved.
    bool MoveKey(int32_t from, int32_t to);
    void DeleteKey(int32_t position);
    void DeleteAllCurves();
    void UpdateRelativePositions();

    void ClearSelection();
    void SelectKey(int32_t position);
    bool FirstSelectedKey(int32_t* position);
    bool NextSelectedKey(int32_t after, int32_t* position);

private:
    RubberCurve* Curve(int32_t id) { return GetRubberCurve(m_object, id, false); }
    int32_t KeyOf(const RubberPoint* key, uint32_t* flags) const;

    PlayListEntry* m_object;
    void* m_reference;
    std::vector<int32_t> m_ids;
    RubberCurve* m_keys = nullptr;
};
