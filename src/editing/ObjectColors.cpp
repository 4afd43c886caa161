/*
 * Fills the two colour tables in SampleBase from the skin, picks default colours for a wave
 * project and derives an overlay kind from how a file name ends. LoadObjectColorsFromSkin writes
 * the tables and GetObjectDefaultColors only looks them up, so the load has to come first.
 * ApplyOverlayKindFromFileName stores the kind in the object's first video effect flag word and
 * marks the object for redraw.
 */
#include "editing/ObjectColors.h"

#include "editing/EditingServices.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "audio/ShellServices.h"
#include "listeners/TransportServices.h"
#include "core/SettingsServices.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kColorCount = 32;

void ReadColorTable(COLORREF* table, const char* keyFormat, const char* suffix)
{
    TransportServices& skin = GetTransportServices();
    // Keys count from 1 and the table from 0: key 32 fills entry 31.
    for (int i = 1; i <= kColorCount; ++i) {
        char key[64];
        std::snprintf(key, sizeof key, keyFormat, long(i));
        // The plain key is read first so that the suffixed one, when present, overwrites it. With
        // an empty suffix the second round would only repeat the first lookup, hence the break.
        for (const char* tail : {"", suffix}) {
            if (tail == suffix && !*suffix)
                break;
            char full[80];
            std::snprintf(full, sizeof full, "%s%s", key, tail);
            int32_t rect[4] = {};
            // The first three rectangle numbers serve as red, green and blue; 255, 128, 0 becomes
            // 0x0080FF.
            if ((skin.GetSkinRect ? skin.GetSkinRect("ARRANGEMENT_OBJECT", full, rect) : false))
                table[i - 1] = COLORREF(rect[0] & 0xFF) | COLORREF(rect[1] & 0xFF) << 8 |
                               COLORREF(rect[2] & 0xFF) << 16;
        }
    }
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool IsVisualFile(const char* path)
{
    static const char* const kExtensions[] = {".JPG", ".JPEG", ".PNG", ".BMP",  ".GIF", ".TIF", ".TIFF", ".AVI",
                                              ".MPG", ".MPEG", ".MP4", ".MOV",  ".MKV", ".WMV", ".M2TS", ".MTS",
                                              ".VOB", ".DV",   ".M2V", ".WEBM", ".FLV", ".3GP", ".JP2"};
    for (const char* e : kExtensions)
        if (EndsWithExtension(path, e))
            return true;
    return false;
}

} // namespace

void LoadObjectColorsFromSkin()
{
    if (!SampleBase)
        return;
    // Skin index 3 gives "_SKIN03"; an index of 0 or below leaves the suffix empty.
    char suffix[16] = "";
    const int32_t skin = GetSettingsServices().GetCurrentSkinIndex();
    if (skin > 0)
        std::snprintf(suffix, sizeof suffix, "_SKIN%02d", int(skin));
    ReadColorTable(SampleBase->sb_ObjectFGColors, "OBJECT_FOREGROUND_COLOR_%ld", suffix);
    ReadColorTable(SampleBase->sb_ObjectBGColors, "OBJECT_BACKGROUND_COLOR_%ld", suffix);
}

// The foreground index is the low five bits of the file name key, so key 37 picks entry 5 and no
// key leaves the 32 entries. When false is returned, both outputs are untouched.
bool GetObjectDefaultColors(ProjektInfo* waveProject, COLORREF* foreground, COLORREF* background)
{
    if (!waveProject || !foreground || !background || !SampleBase)
        return false;
    *foreground = SampleBase->sb_ObjectFGColors[GetLastLoadedFileNameKey() & 31];
    *background = SampleBase->sb_ObjectBGColors[0];
    // Only the first track is looked at. If it carries both flags, the effect background wins
    // because it is written last.
    if (SampleInfo* first = FirstEntry<SampleInfo>(&waveProject->pi_SampleInfoList)) {
        if (first->si_MediaFlags & MF_TITLE)
            *background = GetShellServices().GetCommonSkinColor(TITLE_BACKGROUND_SKIN_COLOR);
        if (first->si_MediaFlags & MF_EFFECT)
            *background = EFFECT_OBJECT_BACKGROUND;
    }
    return true;
}

uint32_t GetOverlayKindForFileName(const char* path)
{
    if (!path)
        return 0;
    const std::string title = NameWithoutExtension(GetFileNameString(path));
    if (EndsWith(title, "alpha"))
        return OVERLAY_ALPHA;
    if (EndsWith(title, "_green") || EndsWith(title, "_gb"))
        return OVERLAY_GREEN_KEY;
    if (EndsWith(title, "_blue") || EndsWith(title, "_bb"))
        return OVERLAY_BLUE_KEY;
    if (EndsWith(title, "_black"))
        return OVERLAY_BLACK_KEY;
    if (EndsWith(title, "_white"))
        return OVERLAY_WHITE_KEY;
    // Without a known ending, a picture or video extension still gives the black key; other files
    // give 0.
    return IsVisualFile(path) ? OVERLAY_BLACK_KEY : 0;
}

void ApplyOverlayKindFromFileName(PlayListEntry* object)
{
    if (!object || !object->ple_PI || !object->ple_SI || object->ple_SI->si_MediaFlags == MF_TITLE)
        return;
    if (!(object->ple_SI->si_MediaFlags & MF_VISUAL_MASK))
        return;
    const uint32_t kind = GetOverlayKindForFileName(object->ple_PI->pi_FileName);
    if (!kind)
        return;
    // All kind bits are cleared before one is set; the remaining effect bits of the word survive.
    object->ple_VideoFXFlags[0] = (object->ple_VideoFXFlags[0] & ~OVERLAY_KINDS) | kind;
    object->ple_Flags |= PLE_REDRAW;
}

const char* TailOfString(const char* text, size_t length)
{
    if (!text)
        return text;
    const size_t n = std::strlen(text);
    if (n <= length)
        return text;
    // The length counts bytes. Bytes of the form 10xxxxxx continue a UTF-8 character, so the start
    // moves back to its lead byte and the result can exceed the length: the last 1 byte of "é" (C3
    // A9) returns both. The pointer refers into the caller's text.
    const char* tail = text + (n - length);
    while (tail > text && (static_cast<unsigned char>(*tail) & 0xC0) == 0x80)
        --tail;
    return tail;
}
