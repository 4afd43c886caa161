// The effects the dynamic effects editor offers: six categories and the
// curve effects under them, each with the value a reset restores.
#pragma once

#include <cstdint>
#include <string>

struct PlayListEntry;

struct DynamicFxRow {
    int32_t parent; // -1: a root category
    int32_t key;    // a category's key, or the per-object effect id
    uint32_t textId;
    int32_t defaultValue;
};

constexpr int DYNAMIC_FX_ROW_COUNT = 49;
constexpr int DYNAMIC_FX_FIRST_EFFECT_ROW = 6;
constexpr int32_t DYNAMIC_FX_ROOT = -1;
constexpr int32_t DYNAMIC_FX_AUDIO = 209;
constexpr int32_t DYNAMIC_FX_VIDEO = 210;

extern const DynamicFxRow DynamicFxTable[DYNAMIC_FX_ROW_COUNT];

// The row's text from the string table (empty for ids without text).
std::string DynamicFxRowText(const DynamicFxRow& row);
// The first row whose text equals the text, case ignored; -1 for none.
int FindDynamicFxRowByText(const char* text);
// The effect row of an effect id; -1 for none.
int FindDynamicFxEffectRow(int32_t effectId);
// Audio or MIDI material: the editor shows the audio effects.
bool IsDynamicFxAudioObject(const PlayListEntry* object);
