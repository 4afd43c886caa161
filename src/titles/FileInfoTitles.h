// File information into titles: the lines a song's or a recorded
// programme's information gives, a title placed and sized to its source,
// and copies of the title for the other sources of the same kind.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Types.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The pieces of information, as flags.
constexpr uint32_t FILE_INFO_SONG = 0x1;
constexpr uint32_t FILE_INFO_ARTIST = 0x2;
constexpr uint32_t FILE_INFO_ALBUM = 0x4;
constexpr uint32_t FILE_INFO_PROGRAMME = 0x8;
constexpr uint32_t FILE_INFO_SUBTITLE = 0x10;
constexpr uint32_t FILE_INFO_DESCRIPTION = 0x20;
constexpr uint32_t FILE_INFO_TOPIC = 0x40;
constexpr uint32_t FILE_INFO_COUNTRY_YEAR = 0x80;
constexpr uint32_t FILE_INFO_CATEGORY = 0x100;
constexpr uint32_t FILE_INFO_PRESENTER = 0x200;
constexpr uint32_t FILE_INFO_GUESTS = 0x400;
constexpr uint32_t FILE_INFO_DIRECTOR = 0x800;
constexpr uint32_t FILE_INFO_ACTORS = 0x1000;
constexpr uint32_t FILE_INFO_EPISODE = 0x2000;

// One piece the source has: its flag and its label.
struct FileInfoPiece {
    uint32_t flag;
    std::string label;
};
// The pieces of the source present, in the dialog's order.
std::vector<FileInfoPiece> FileInfoPieces(PlayListEntry* source);
// The height of the box a moving title's text is measured in: 180 pixels
// on a screen of up to 96 dots per inch, 216 on a finer one.
int32_t TitleReferenceHeightForDpi(int dpi);
// The chosen pieces as lines.
std::string BuildInfoText(PlayListEntry* source, uint32_t flags);
// An audio source: the title starts where it starts and takes its length.
// A video source: a moving title gets seven seconds per monitor its text
// crosses, at least five, its text laid out as the title's text control
// (its screen's resolution) shows it.
void AdaptTitleToObject(ProjektInfo* project, PlayListEntry* source, PlayListEntry* title, HWND control);
// A copy of the title, with the chosen information of each, for every
// other source of the source's kind on its track where the title's track
// is free; each copy is marked unconfirmed, so cancelling the editor
// removes it.
void CreateTitlesForOtherObjects(ProjektInfo* project, PlayListEntry* source, PlayListEntry* title, uint32_t flags);
