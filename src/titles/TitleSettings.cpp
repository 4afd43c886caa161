/*
 * Moves a title's look, position and words between objects, presets, plain records and files. Look
 * fields go straight into the title record, while formatting is done in the rich edit control of
 * the title: fetch the control, select, change, then store the text back, for without the last
 * step the object keeps its old text. Loading and applying drop the cached frames at the end;
 * CopyTitleSettings and SetTitleDataFromRecord do not, so their callers must. TakePresetFormat and
 * ApplyTitleToAll both keep an object's words and change only how they look.
 */
#include "titles/TitleSettings.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "core/PathNames.h"
#include "core/SettingsServices.h"
#include "core/SpecialFolders.h"
#include "editing/EffectFileCommands.h"
#include "import/ImportController.h"
#include "listeners/PictureServices.h"
#include "model/EffectValues.h"
#include "model/ObjectExtras.h"
#include "model/Groups.h"
#include "model/Sample.h"
#include "model/TrackOperations.h"
#include "platform/mfc/File.h"
#include "platform/user/RichEdit.h"
#include "platform/user/Edit.h"
#include "platform/user/User.h"
#include "platform/user/Window.h"
#include "titles/TitleDecorations.h"
#include "titles/TitleMotion.h"
#include "titles/TitlePlacement.h"
#include "titles/TitlePreview.h"
#include "titles/TitleText.h"
#include "titles/TitleValues.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t TD_HIGH_RESOLUTION = 0x800;
// The per-object position effects copied with a title's look.
constexpr int32_t kPositionXEffect = 6;
constexpr int32_t kPositionYEffect = 7;

// Judged by the sample's media flags, not by the title record, so an object can pass here and
// still have no record.
bool IsTitle(const PlayListEntry* object)
{
    return object && object->ple_SI && (object->ple_SI->si_MediaFlags & MF_TITLE);
}

void SetBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

// The preset's look into the record: 3D, outline and shadow.
void SetLookFromPreset(TitleData& t, const CTitlePreset& p)
{
    // Colours and sizes are taken even for an effect that is switched off, so switching it on
    // later shows the preset's values. Motion, position and background are left to the callers.
    t.td_3DColor = p.threeDColor;
    t.td_3DHeight = p.threeDHeight;
    t.td_3DWidth = p.threeDWidth;
    SetBit(t.td_Flags, TD_3D_ON, p.threeDOn != 0);
    t.td_OutlineColor = p.outlineColor;
    t.td_OutlineFilled = p.outlineFilled;
    t.td_OutlineWidth = p.outlineWidth;
    SetBit(t.td_Flags, TD_OUTLINE_ON, p.outlineOn != 0);
    t.td_ShadowColor = p.shadowColor;
    t.td_ShadowOffsetX = p.shadowX;
    t.td_ShadowOffsetY = p.shadowY;
    SetBit(t.td_Flags, TD_SHADOW_ON, p.shadowOn != 0);
}

void SetBackgroundBits(PlayListEntry* object, bool white)
{
    // Both bits are cleared first, so exactly one is set afterwards. ApplyTitlePreset relies on
    // these bits to tell whether the background changes.
    object->ple_PictureFlags &= ~(PLE_TITLE_WHITE_BACKGROUND | PLE_TITLE_BLACK_BACKGROUND);
    object->ple_PictureFlags |= white ? PLE_TITLE_WHITE_BACKGROUND : PLE_TITLE_BLACK_BACKGROUND;
}

CHARFORMAT2 FormatOf(HWND control, WPARAM which)
{
    CHARFORMAT2 format{};
    // The control tells the versions of the structure apart by cbSize, so it must be set before
    // the message. In the answer for a selection, dwMask names the attributes that are the same
    // throughout it.
    format.cbSize = sizeof format;
    ::SendMessage(control, EM_GETCHARFORMAT, which, reinterpret_cast<LPARAM>(&format));
    return format;
}

PARAFORMAT ParagraphOf(HWND control)
{
    // The answer describes the paragraphs of the current selection, so callers select first.
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    ::SendMessage(control, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
    return paragraph;
}

void Select(HWND control, LONG from, LONG to)
{
    // From 0 to -1 selects the whole text; two equal positions only place the caret.
    CHARRANGE range{from, to};
    ::SendMessage(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void AlignAll(HWND control, WORD alignment)
{
    // The whole text stays selected afterwards. The mask limits the change to the alignment, so
    // indents and tabs are kept.
    Select(control, 0, -1);
    PARAFORMAT paragraph{};
    paragraph.cbSize = sizeof paragraph;
    paragraph.dwMask = PFM_ALIGNMENT;
    paragraph.wAlignment = alignment;
    ::SendMessage(control, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
}

// The object keeps its words in the format and alignment of the preset's
// text.
void TakePresetFormat(PlayListEntry* object, const CTitlePreset& preset)
{
    // A temporary title on the stack lets the preset's text take the usual way through a rich edit
    // control, without touching the object or any project.
    PlayListEntry carrier{};
    SampleInfo sample{};
    sample.si_MediaFlags = MF_TITLE;
    carrier.ple_SI = &sample;
    if (!CreateTitleData(&carrier))
        return;
    (void)SetTitleText(&carrier, preset.Text(), preset.TextLength());
    HWND control = GetTitleRichEdit(&carrier);
    Select(control, 0, -1);
    // Format and paragraph are copied out before the carrier's data is freed. Attributes that vary
    // within the preset's text are missing from the mask, so setting this format leaves them as
    // they are in the object.
    CHARFORMAT2 format = FormatOf(control, SCF_SELECTION);
    const PARAFORMAT paragraph = ParagraphOf(control);
    FreeTitleData(&carrier);

    control = GetTitleRichEdit(object);
    Select(control, 0, -1);
    // With the automatic colour on, the control would ignore crTextColor and use the system's text
    // colour.
    format.dwEffects &= ~CFE_AUTOCOLOR;
    ::SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // A title moving horizontally stays left-aligned whatever the preset says, the same rule as in
    // LeftAlignTickerTitle.
    if (object->ple_TitleMotion & TITLE_MOTION_HORIZONTAL)
        AlignAll(control, PFA_LEFT);
    else if (paragraph.dwMask & PFM_ALIGNMENT)
        AlignAll(control, paragraph.wAlignment);
    (void)StoreTitleTextFromRichEdit(object, control);
}

// The text stands on the new background; characters in its colour take the
// old one.
void RecolourForBackground(PlayListEntry* object, COLORREF background, COLORREF replacement)
{
    HWND control = GetTitleRichEdit(object);
    SetTitleTextBackColour(control, background, false);
    // One character at a time, because a longer selection with mixed colours reports no common
    // colour. A length of 3 visits 2, 1 and 0; an empty text visits nothing.
    for (auto at = static_cast<LONG>(::GetWindowTextLength(control)); at-- > 0;) {
        Select(control, at, at + 1);
        CHARFORMAT2 format = FormatOf(control, SCF_SELECTION);
        if ((format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR) && format.crTextColor == background) {
            // Only the colour is written back, so font, size and style of the character are kept.
            format.dwMask = CFM_COLOR;
            format.dwEffects = 0;
            format.crTextColor = replacement;
            ::SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        }
    }
    // The default format is changed as well, so that text without a colour of its own does not
    // vanish into the new background.
    CHARFORMAT2 standard = FormatOf(control, SCF_DEFAULT);
    standard.dwMask = CFM_BACKCOLOR;
    standard.dwEffects &= ~CFE_AUTOBACKCOLOR;
    standard.crBackColor = background;
    if (standard.crTextColor == background || (standard.dwEffects & CFE_AUTOCOLOR)) {
        standard.dwMask |= CFM_COLOR;
        standard.dwEffects &= ~CFE_AUTOCOLOR;
        standard.crTextColor = replacement;
    }
    ::SendMessage(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&standard));
    (void)StoreTitleTextFromRichEdit(object, control);
}

// A preset without rich text: its name in the colour opposite to its
// background.
void TextFromPresetName(PlayListEntry* object, const CTitlePreset& preset)
{
    HWND control = GetTitleRichEdit(object);
    ::SetWindowText(control, preset.name.GetString());
    Select(control, 0, -1);
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR | CFM_BACKCOLOR;
    // Subtracting from white inverts each channel: background 0 gives white text, a white
    // background gives black, and 0x0000FF gives 0xFFFF00.
    format.crTextColor = kWhite - static_cast<COLORREF>(preset.background);
    format.crBackColor = static_cast<COLORREF>(preset.background);
    ::SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    (void)StoreTitleTextFromRichEdit(object, control);
}

std::string SourceFileOf(const PlayListEntry* object)
{
    const ProjektInfo* p = object ? object->ple_PI : nullptr;
    // Folder and name are joined without a separator, so pi_DirName has to end with one.
    return p ? std::string(p->pi_DirName) + p->pi_FileName : std::string();
}

std::string FindInTree(const fs::path& folder, const std::string& name, int depth)
{
    std::error_code error;
    // The folder itself is tried before its subfolders, so a file higher up wins over one of the
    // same name below it.
    if (fs::is_regular_file(folder / name, error))
        return (folder / name).string();
    // The depth counts the levels still allowed below this folder: with 1 its direct subfolders
    // are searched, with 0 only the folder itself.
    if (depth <= 0)
        return {};
    // A folder that cannot be opened gives an empty loop through the error argument instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string sub = entry.path().filename().string();
        // Symbolic links are passed over, so a link back to a parent folder cannot send the search
        // round in circles.
        if (sub.empty() || sub[0] == '.' || entry.is_symlink(error) || !entry.is_directory(error))
            continue;
        if (std::string found = FindInTree(entry.path(), name, depth - 1); !found.empty())
            return found;
    }
    return {};
}

} // namespace

TitleLoad LoadTitleFromFile(PlayListEntry* object)
{
    if (!object)
        return TitleLoad::Failed;
    const std::string path = SourceFileOf(object);
    const int kind = GetTitleFileKind(path.c_str());
    // This kind is turned away before anything in the object changes, unlike the kinds below,
    // which get a title record.
    if (kind == 2)
        return TitleLoad::NotLoaded;
    if (kind == 1) {
        // Read first: a broken preset leaves the title as it was.
        std::unique_ptr<CTitlePreset> preset;
        // These two exceptions leave the pointer null and end in Failed; any other exception goes
        // on to the caller.
        try {
            preset = LoadTitlePreset(path.c_str());
        } catch (const CFileException&) {
        } catch (const CArchiveException&) {
        }
        if (!preset) {
            TracePrintf("%s(%ld) LoadTitleFromFile: ERROR - the preset %s cannot be read\n", "Ttl",
                        static_cast<long>(__LINE__), path.c_str());
            return TitleLoad::Failed;
        }
        if (!CreateTitleData(object))
            return TitleLoad::Failed;
        SetLookFromPreset(*GetTitleData(object), *preset);
        object->ple_TitleMotion = preset->motion;
        SetBackgroundBits(object, preset->background != 0);
        SetTitlePosX(object, preset->posX);
        SetTitlePosY(object, preset->posY);
        // A preset without text still gives a visible title, since its name is used as the words.
        if (preset->Text() && preset->TextLength() > 0)
            (void)SetTitleText(object, preset->Text(), preset->TextLength());
        else
            TextFromPresetName(object, *preset);
        GetPictureServices().InvalidateObjectFrameCache(object, kFrameCacheLevel);
        return TitleLoad::Loaded;
    }
    if (!CreateTitleData(object))
        return TitleLoad::Failed;
    if (IsRichTextTitleFile(path.c_str())) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        const std::vector<char> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.good() || in.eof()) {
            (void)SetTitleText(object, text.data(), static_cast<int32_t>(text.size()));
            GetPictureServices().InvalidateObjectFrameCache(object, kFrameCacheLevel);
        }
    }
    object->ple_PictureFlags |= PLE_TITLE_WHITE_BACKGROUND;
    return TitleLoad::Loaded;
}

int ApplyTitlePreset(PlayListEntry* object, const CTitlePreset& preset, bool replaceText)
{
    // The record must already exist: unlike LoadTitleFromFile, this makes none and returns 0.
    TitleData* t = object ? GetTitleData(object) : nullptr;
    if (!t)
        return 0;
    // The preview is stopped before the look, text and project change, as it may be showing this
    // very object.
    StopTitlePreview();
    SetLookFromPreset(*t, preset);
    const int32_t defaults = GetSettingsServices().GetProgramSetting("system", "defsettings", 1);
    // The resolution comes from bit 0 of the program's default settings, not from the preset's
    // highResolution.
    SetBit(t->td_Flags, TD_HIGH_RESOLUTION, (defaults & 1) != 0);
    object->ple_TitleMotion = preset.motion;
    SetTitlePosX(object, preset.posX);
    SetTitlePosY(object, preset.posY);

    bool backgroundChanged = false;
    COLORREF background = kWhite, replacement = 0;
    // Any value but 0 means white. A title with neither background bit counts as changed, so its
    // text is recoloured too.
    if (preset.background != 0 && !(object->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND)) {
        SetBackgroundBits(object, true);
        backgroundChanged = true;
    } else if (preset.background == 0 && !(object->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND)) {
        SetBackgroundBits(object, false);
        // Going to black, characters that are black turn white and all other colours stay. The
        // values set above serve the way to white.
        background = 0;
        replacement = kWhite;
        backgroundChanged = true;
    }
    // With replaceText the preset's words and format replace the title's; without it the title
    // keeps its words and takes only the format, if the preset has text.
    if (replaceText)
        (void)SetTitleText(object, preset.Text(), preset.Text() ? preset.TextLength() : 0);
    else if (preset.Text() && preset.TextLength() > 0)
        TakePresetFormat(object, preset);
    // Comes after the text step, so that characters it brought in are checked against the new
    // background too.
    if (backgroundChanged)
        RecolourForBackground(object, background, replacement);
    (void)RenewTitleProject(object);
    // The cached frames are dropped last, when look, text and project are final.
    GetPictureServices().InvalidateObjectFrameCache(object, kFrameCacheLevel);
    return 1;
}

int CaptureTitlePreset(PlayListEntry* object, CTitlePreset* preset)
{
    const TitleData* t = object ? GetTitleData(object) : nullptr;
    if (!t || !preset)
        return 0;
    // A new preset has version 21, outside the range with fixed sizes, so the sizes handed to the
    // setters below are the ones that count.
    CTitlePreset captured;
    captured.SetHighResolution((t->td_Flags & TD_HIGH_RESOLUTION) ? 1 : 0);
    captured.SetThreeDOn((t->td_Flags & TD_3D_ON) ? 1 : 0);
    captured.threeDColor = t->td_3DColor;
    captured.SetThreeDHeight(t->td_3DHeight);
    captured.SetThreeDWidth(t->td_3DWidth);
    captured.SetOutlineOn((t->td_Flags & TD_OUTLINE_ON) ? 1 : 0);
    captured.outlineColor = t->td_OutlineColor;
    captured.SetOutlineWidth(t->td_OutlineWidth);
    captured.outlineFilled = t->td_OutlineFilled;
    captured.SetShadowOn((t->td_Flags & TD_SHADOW_ON) ? 1 : 0);
    captured.shadowColor = t->td_ShadowColor;
    captured.SetShadowX(t->td_ShadowOffsetX);
    captured.SetShadowY(t->td_ShadowOffsetY);
    captured.SetPresetBackground((object->ple_PictureFlags & PLE_TITLE_WHITE_BACKGROUND) ? kWhite : 0);
    captured.SetMotion(object->ple_TitleMotion);
    captured.posX = GetTitlePosX(object);
    captured.posY = GetTitlePosY(object);
    preset->Copy(captured);
    // The captured preset holds no text. The words are set on the target after the copy, which
    // therefore cannot take them away again.
    int32_t length = 0;
    const char* text = GetTitleText(object, &length);
    // A title without text clears the target's, so that words from an earlier use do not stay in
    // it.
    if (text && length > 0)
        preset->SetText(text, length);
    else
        preset->ClearText();
    return 1;
}

void CopyTitleSettings(PlayListEntry* destination, PlayListEntry* source)
{
    if (!IsTitle(destination) || !IsTitle(source))
        return;
    // A record shared with the source belongs to it; an own one is freed.
    if (destination->ple_pTitleData == source->ple_pTitleData)
        destination->ple_pTitleData = nullptr;
    if (!CreateTitleData(destination))
        return;
    TitleData* d = GetTitleData(destination);
    const TitleData* c = GetTitleData(source);
    if (!d || !c)
        return;
    int32_t length = 0;
    const char* text = GetTitleText(source, &length);
    (void)SetTitleText(destination, text, text ? length : 0);
    // The fields are copied one by one, leaving out td_Size and the text pointer and length,
    // because the destination's text came through SetTitleText above.
    d->td_ReadPos = c->td_ReadPos;
    std::copy(std::begin(c->td_Reserved1), std::end(c->td_Reserved1), std::begin(d->td_Reserved1));
    d->td_MonitorHeight = c->td_MonitorHeight;
    d->td_MonitorWidth = c->td_MonitorWidth;
    std::copy(std::begin(c->td_Reserved2), std::end(c->td_Reserved2), std::begin(d->td_Reserved2));
    // All the flag bits are taken over, while SetTitleDataFromRecord keeps the top eight of the
    // object.
    d->td_Flags = c->td_Flags;
    std::copy(std::begin(c->td_Reserved3), std::end(c->td_Reserved3), std::begin(d->td_Reserved3));
    // The position is held in effects of the object, not in the record. Picture flags and motion
    // are not copied here; ApplyTitleToAll sets them before its call.
    for (int32_t effect : {kPositionXEffect, kPositionYEffect})
        SFXSetValue(destination, effect, SFXGetValue(source, effect), true);
    d->td_ShadowColor = c->td_ShadowColor;
    d->td_ShadowOffsetY = c->td_ShadowOffsetY;
    d->td_ShadowOffsetX = c->td_ShadowOffsetX;
    d->td_OutlineColor = c->td_OutlineColor;
    d->td_OutlineWidth = c->td_OutlineWidth;
    d->td_OutlineFilled = c->td_OutlineFilled;
    d->td_3DColor = c->td_3DColor;
    d->td_3DHeight = c->td_3DHeight;
    d->td_3DWidth = c->td_3DWidth;
}

namespace {

// The stored words of a record from byte `from` up to byte `to`.
void CopyRecordBytes(TitleData* target, const TitleData& source, size_t from, size_t to)
{
    // The byte at `to` is not copied. The ranges depend on the order of the fields in TitleData,
    // so moving a field there changes what callers copy.
    std::memcpy(reinterpret_cast<char*>(target) + from, reinterpret_cast<const char*>(&source) + from, to - from);
}

// The end of td_3DWidth: fields placed after it are not carried by the range copies below.
constexpr size_t kRecordEnd = offsetof(TitleData, td_3DWidth) + sizeof(int32_t);
// These top eight bits belong to the object: own flags 0x12000800 and a record's 0x34000001 give
// 0x12000001.
constexpr uint32_t kOwnFlagBits = 0xFF000000;

} // namespace

void SetTitleDataFromRecord(PlayListEntry* object, const TitleData& record, bool withText)
{
    if (!object || (!GetTitleData(object) && !CreateTitleData(object)))
        return;
    TitleData* t = GetTitleData(object);
    // Without withText the object's words stay and only the other fields come from the record.
    t->td_Size = record.td_Size;
    if (withText)
        (void)SetTitleText(object, record.td_pRTF, record.td_pRTF ? record.td_RTFLength : 0);
    // The text stands on the title's background.
    if (int32_t length = 0; GetTitleText(object, &length) && length > 0) {
        HWND control = GetTitleRichEdit(object);
        // Follows the same rule as GetTitleBackground: black only with the black bit, otherwise
        // white.
        SetTitleTextBackColour(control, (object->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) ? 0 : kWhite, false);
        (void)StoreTitleTextFromRichEdit(object, control);
    }
    // The copy is split around td_Flags, which is merged on its own in the next line; one copy
    // over the whole range would overwrite the object's own bits.
    CopyRecordBytes(t, record, offsetof(TitleData, td_ReadPos), offsetof(TitleData, td_Flags));
    t->td_Flags = (t->td_Flags & kOwnFlagBits) | (record.td_Flags & ~kOwnFlagBits);
    CopyRecordBytes(t, record, offsetof(TitleData, td_Reserved3), kRecordEnd);
}

void GetTitleDataRecord(const PlayListEntry* object, TitleData* record, bool withText)
{
    const TitleData* t = object ? GetTitleData(object) : nullptr;
    if (!t || !record)
        return;
    record->td_Size = t->td_Size;
    if (withText) {
        int32_t length = 0;
        const char* text = GetTitleText(object, &length);
        // The record owns its text buffer. On entry td_pRTF must be null or come from AllocMem
        // with this category and td_RTFLength bytes, as a buffer filled by an earlier call does.
        if (record->td_pRTF)
            FreeMem(record->td_pRTF, record->td_RTFLength > 0 ? record->td_RTFLength : 1, CAT_TITLE);
        record->td_pRTF = nullptr;
        record->td_RTFLength = 0;
        // Without text or without memory the record is left with a null pointer and length 0, set
        // just above.
        if (text && length > 0 && (record->td_pRTF = static_cast<char*>(AllocMem(length, CAT_TITLE)))) {
            std::memcpy(record->td_pRTF, text, size_t(length));
            record->td_RTFLength = length;
        }
    }
    // Kept aside because the range copy can bring in the object's text length, while this one must
    // match the record's own buffer, which the next call frees by it.
    const int32_t textLength = record->td_RTFLength;
    CopyRecordBytes(record, *t, offsetof(TitleData, td_ReadPos), kRecordEnd);
    record->td_RTFLength = textLength;
}

void ApplyTitleToAll(ProjektInfo* project, PlayListEntry* current)
{
    if (!project || !IsTitle(current))
        return;
    std::string templateFile = current->ple_SourceFileName;
    std::error_code error;
    // A template that is no longer at its path is looked for by its bare name in the title
    // folders. If it is not found there either, the name is empty and the loading step below is
    // skipped.
    if (!templateFile.empty() && !fs::is_regular_file(templateFile, error))
        templateFile = FindFileInFolderTree(GetTitleDirectory(), fs::path(ForwardSlashes(templateFile)).filename());
    // The titles are gathered first, so that the tracks are not being walked while their objects
    // are loaded anew and changed.
    std::vector<PlayListEntry*> others;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(track))
            if (o != current && IsTitle(o))
                others.push_back(o);
    for (PlayListEntry* other : others) {
        HWND control = GetTitleRichEdit(other);
        // One more than the length leaves room for the terminator: five characters need a buffer
        // of 6, and the next line cuts it back to the 5 that were read. The words must be saved
        // before the template replaces them.
        std::string words(static_cast<size_t>(std::max(0, ::GetWindowTextLength(control))) + 1, '\0');
        words.resize(static_cast<size_t>(::GetWindowText(control, words.data(), static_cast<int>(words.size()))));
        if (!templateFile.empty())
            LoadTitleOrColorEffectFile(other, templateFile.c_str(), true, true, 0);
        other->ple_PictureFlags = current->ple_PictureFlags;
        other->ple_TitleMotion = current->ple_TitleMotion;
        CopyTitleSettings(other, current);

        // The words go back in the template's leading format.
        control = GetTitleRichEdit(other);
        Select(control, 0, -1);
        // Format and alignment are read while the template's text is still in the control, for the
        // replacement below removes it.
        CHARFORMAT2 format = FormatOf(control, SCF_SELECTION);
        const PARAFORMAT paragraph = ParagraphOf(control);
        Select(control, 0, -1);
        ::SendMessage(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(words.c_str()));
        // Replacing the selection leaves only a caret behind, so everything is selected again
        // before the format is set.
        Select(control, 0, -1);
        ::SendMessage(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        if (paragraph.dwMask & PFM_ALIGNMENT)
            AlignAll(control, paragraph.wAlignment);
        (void)StoreTitleTextFromRichEdit(other, control);
        GetPictureServices().InvalidateObjectFrameCache(other, kFrameCacheLevel);

        other->ple_Flags |= PLE_REDRAW;
        (void)DeselectObjectsInRange(project, 0, INT32_MAX);
        // A grouped title is selected together with its whole group, so that the group is not left
        // partly selected.
        if (other->ple_Group)
            SelectObjectsOfGroup(project, other->ple_Group);
        else
            other->ple_Flags |= PLE_SELECTED;
    }
}

void EnsureVisibleTitleEffect(PlayListEntry* object, int kind)
{
    TitleData* t = object ? GetTitleData(object) : nullptr;
    if (!t)
        return;
    // The plain text colour on this background: white on black, black on white. An effect in the
    // same colour would merge with the letters and takes the opposite one.
    const COLORREF plain = (object->ple_PictureFlags & PLE_TITLE_BLACK_BACKGROUND) ? kWhite : 0;
    const auto visible = [plain](COLORREF& colour) {
        if (colour == plain)
            colour = kWhite - plain;
    };
    const auto atLeast = [](int32_t& size, int32_t fallback) {
        // Only 0 is replaced. A negative offset counts as set and is kept.
        if (size == 0)
            size = fallback;
    };
    switch (kind) {
    case TITLE_EFFECT_SHADOW:
        visible(t->td_ShadowColor);
        // The offsets are checked separately: 5 and 0 become 5 and 3, so a shadow straight to one
        // side turns diagonal.
        atLeast(t->td_ShadowOffsetX, 3);
        atLeast(t->td_ShadowOffsetY, 3);
        break;
    case TITLE_EFFECT_OUTLINE:
        visible(t->td_OutlineColor);
        atLeast(t->td_OutlineWidth, 2);
        break;
    case TITLE_EFFECT_3D:
        visible(t->td_3DColor);
        atLeast(t->td_3DWidth, 3);
        atLeast(t->td_3DHeight, 3);
        break;
    default: break;
    }
}

int32_t TTL_GetAlignment(PlayListEntry* object)
{
    // One answer for lines that may differ: left wins over right, and right over centre. Centre,
    // right, centre gives right; a title without any filled line gives none.
    if (!IsTitle(object))
        return TITLE_ALIGN_NONE;
    HWND control = GetTitleRichEdit(object);
    const auto lines = static_cast<LONG>(::SendMessage(control, EM_GETLINECOUNT, 0, 0));
    int32_t result = TITLE_ALIGN_NONE;
    for (LONG line = 0; line < lines; ++line) {
        const auto start = static_cast<LONG>(::SendMessage(control, EM_LINEINDEX, line, 0));
        // The message takes the index of a character, not of a line, which is why the start is
        // looked up first. Empty lines have no say in the result.
        if (::SendMessage(control, EM_LINELENGTH, start, 0) <= 0)
            continue;
        // The caret is moved to the line because the paragraph format is read from the selection;
        // the earlier selection is not restored.
        Select(control, start, start);
        const PARAFORMAT paragraph = ParagraphOf(control);
        if (!(paragraph.dwMask & PFM_ALIGNMENT)) {
            TracePrintf("%s(%ld) TTL_GetAlignment:  ERROR - failed to get alignment for line %ld\n", "Ttl",
                        static_cast<long>(__LINE__), static_cast<long>(line));
            continue;
        }
        if (paragraph.wAlignment == PFA_LEFT)
            return TITLE_ALIGN_LEFT;
        // The loop goes on after a right-aligned line, since a later left-aligned one still
        // decides.
        if (paragraph.wAlignment == PFA_RIGHT)
            result = TITLE_ALIGN_RIGHT;
        else if (paragraph.wAlignment == PFA_CENTER && result != TITLE_ALIGN_RIGHT)
            result = TITLE_ALIGN_CENTRE;
    }
    return result;
}

bool LeftAlignTickerTitle(PlayListEntry* object)
{
    // Titles that do not move horizontally keep their alignment and give false.
    if (!IsTitle(object) || !(object->ple_TitleMotion & TITLE_MOTION_HORIZONTAL))
        return false;
    HWND control = GetTitleRichEdit(object);
    AlignAll(control, PFA_LEFT);
    return StoreTitleTextFromRichEdit(object, control) > 0;
}

std::string FindFileInFolderTree(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty())
        return {};
    // Only the folder's separators are converted; the name is used as given. The search ends
    // kTitleTreeDepth levels below the folder.
    return FindInTree(fs::path(ForwardSlashes(folder)), name, kTitleTreeDepth);
}
