// Title settings moved between titles, title presets and title files: a
// title loaded from its source file, a preset captured from a title or
// given to one, the look and position of one title copied to another, the
// alignment of a title's text, and title files found in a folder tree.
#pragma once

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"
#include "titles/TitlePreset.h"

#include <string>

enum class TitleLoad {
    Loaded,
    NotLoaded, // an effect file: it is applied to the object, not loaded
    Failed,    // the file could not be read; the title is as it was
};
// Fills the title's record from its source project's file: a ".tpt"
// preset, or the rich text of any other file. A preset that cannot be read
// leaves the old record in place.
[[nodiscard]] TitleLoad LoadTitleFromFile(PlayListEntry* object);

// Gives the title the preset's look, motion and position; with
// `replaceText` the preset's text too, otherwise the title keeps its words
// in the preset's font, size, colour and alignment. A background that
// changes turns characters of the new background colour to the old one.
// 0 without a title record.
int ApplyTitlePreset(PlayListEntry* object, const CTitlePreset& preset, bool replaceText);
// The title's look, motion, position and text into `preset`; 0 without a
// title record or preset.
int CaptureTitlePreset(PlayListEntry* object, CTitlePreset* preset);
// The source title's text, look and position onto the destination title.
// The destination's own record is freed; a record it shares with the
// source (an object copy) is left to the source.
void CopyTitleSettings(PlayListEntry* destination, PlayListEntry* source);

// "Applica a tutti": every other title of the project keeps its words but
// takes the current title's template file, background, motion, look,
// position and the leading character format and alignment of its text,
// and is selected (with its group).
void ApplyTitleToAll(ProjektInfo* project, PlayListEntry* current);

// An effect file's title record into the object (a record made when it has
// none; the object keeps the top eight bits of its flags), or the object's
// record out into one; withText copies the text too.
void SetTitleDataFromRecord(PlayListEntry* object, const TitleData& record, bool withText);
void GetTitleDataRecord(const PlayListEntry* object, TitleData* record, bool withText);

// Kinds of EnsureVisibleTitleEffect.
constexpr int TITLE_EFFECT_SHADOW = 0;
constexpr int TITLE_EFFECT_OUTLINE = 1;
constexpr int TITLE_EFFECT_3D = 2;
// A text effect switched on shows: a colour equal to plain text on the
// title's background turns to the opposite one, and zero sizes get their
// defaults (shadow 3 x 3, outline 2, 3D 3 x 3).
void EnsureVisibleTitleEffect(PlayListEntry* object, int kind);

// Paragraph alignment codes of TTL_GetAlignment.
constexpr int32_t TITLE_ALIGN_NONE = 0;
constexpr int32_t TITLE_ALIGN_LEFT = 1;
constexpr int32_t TITLE_ALIGN_RIGHT = 2;
constexpr int32_t TITLE_ALIGN_CENTRE = 3;
// Left when any line is left-aligned, else right when any is, else centre;
// none for a non-title or a text without lines.
int32_t TTL_GetAlignment(PlayListEntry* object);
// A horizontally scrolling title's paragraphs left-aligned; true when its
// text was stored.
bool LeftAlignTickerTitle(PlayListEntry* object);

// The folder's file of that name, else the first found depth first in its
// sub-folders (not those starting with "." nor links, at most
// kTitleTreeDepth levels down); empty when none.
constexpr int kTitleTreeDepth = 16;
std::string FindFileInFolderTree(const std::string& folder, const std::string& name);
