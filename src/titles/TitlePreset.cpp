/*
 * Holds a title's look, position and text and moves them through an archive. The version steers
 * this: above 9 the look values are part of the stream, and a last digit of 1 means the background
 * counts. The setters apply such rules as they store a value, so the version must be set before
 * them. The text is an owned block of bytes with its length beside it, replaced as a whole.
 */
#include "titles/TitlePreset.h"

#include "core/Logger.h"
#include "core/Memory.h"
#include "model/ObjectExtras.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CTitlePreset, CObject)

namespace {

// Motion bit never kept in a preset.
constexpr LONG kMotionNotStored = 0x08;
constexpr LONG kFixedShadowOffset = 10;
constexpr LONG kFixedOutlineWidth = 2;
constexpr LONG kFixedThreeDDepth = 5;

} // namespace

CTitlePreset::~CTitlePreset() { ClearText(); }

// Clears one bit and keeps the rest: 0x28 is stored as 0x20.
void CTitlePreset::SetMotion(LONG value) { motion = value & ~kMotionNotStored; }

// Only versions ending in 1 keep a background, and then just 0 or white; everything else becomes
// white.
void CTitlePreset::SetPresetBackground(LONG value)
{
    const bool stored = version % 10 == 1;
    background = stored && (value == 0 || value == static_cast<LONG>(kWhiteBackground)) ? value : kWhiteBackground;
}

// While HasNoLook() holds, these four switches stay at 0 whatever is passed.
void CTitlePreset::SetHighResolution(LONG on) { highResolution = HasNoLook() ? 0 : on; }
void CTitlePreset::SetShadowOn(LONG on) { shadowOn = HasNoLook() ? 0 : on; }
void CTitlePreset::SetOutlineOn(LONG on) { outlineOn = HasNoLook() ? 0 : on; }
void CTitlePreset::SetThreeDOn(LONG on) { threeDOn = HasNoLook() ? 0 : on; }

void CTitlePreset::SetShadowX(LONG value) { SetPairMember(&shadowX, value, &shadowX, &shadowY, kFixedShadowOffset); }
void CTitlePreset::SetShadowY(LONG value) { SetPairMember(&shadowY, value, &shadowX, &shadowY, kFixedShadowOffset); }
void CTitlePreset::SetOutlineWidth(LONG value) { outlineWidth = HasFixedSizes() ? kFixedOutlineWidth : value; }
void CTitlePreset::SetThreeDWidth(LONG value)
{
    SetPairMember(&threeDWidth, value, &threeDWidth, &threeDHeight, kFixedThreeDDepth);
}
void CTitlePreset::SetThreeDHeight(LONG value)
{
    SetPairMember(&threeDHeight, value, &threeDWidth, &threeDHeight, kFixedThreeDDepth);
}

// `member` is one of the pair. With fixed sizes, setting either half resets both: SetShadowX(3)
// then leaves both offsets at 10.
void CTitlePreset::SetPairMember(LONG* member, LONG value, LONG* first, LONG* second, LONG fixed)
{
    *member = value;
    if (HasFixedSizes())
        *first = *second = fixed;
}

// A length of 0 means up to the terminator; a negative one leaves the text empty. No terminator is
// added, so readers must go by m_textLength. `bytes` must not point into the present text, which
// is freed first.
void CTitlePreset::SetText(const char* bytes, LONG length)
{
    ClearText();
    if (!bytes)
        return;
    if (length == 0)
        length = static_cast<LONG>(std::strlen(bytes));
    if (length <= 0)
        return;
    m_text = static_cast<char*>(AllocMem(length, CAT_TITLE));
    if (!m_text)
        return;
    std::memcpy(m_text, bytes, static_cast<size_t>(length));
    // Set only once the block exists, because ClearText hands this length to FreeMem as the
    // block's size.
    m_textLength = length;
}

void CTitlePreset::ClearText()
{
    if (m_text)
        FreeMem(m_text, m_textLength, CAT_TITLE);
    m_text = nullptr;
    m_textLength = 0;
}

// Takes the members as they stand, without the setters' version rules, and makes its own copy of
// the text.
void CTitlePreset::Copy(const CTitlePreset& o)
{
    version = o.version;
    motion = o.motion;
    posX = o.posX;
    posY = o.posY;
    background = o.background;
    shadowOn = o.shadowOn;
    shadowColor = o.shadowColor;
    shadowX = o.shadowX;
    shadowY = o.shadowY;
    outlineOn = o.outlineOn;
    outlineColor = o.outlineColor;
    outlineFilled = o.outlineFilled;
    outlineWidth = o.outlineWidth;
    threeDOn = o.threeDOn;
    threeDColor = o.threeDColor;
    threeDWidth = o.threeDWidth;
    threeDHeight = o.threeDHeight;
    highResolution = o.highResolution;
    name = o.name;
    path = o.path;
    SetText(o.m_text, o.m_textLength);
}

// Accepts 0, 1, 10, 11, 20 and 21. Others, such as 12 or 30, become 0, which has no look values
// and a white background.
bool CTitlePreset::ValidateVersion()
{
    const bool valid = version >= 0 && version % 10 <= 1 && version / 10 <= 2;
    if (!valid)
        version = 0;
    return valid;
}

void CTitlePreset::ResetLook()
{
    // Taking the values from a new preset keeps the defaults in one place.
    const CTitlePreset fresh;
    shadowOn = fresh.shadowOn;
    shadowColor = fresh.shadowColor;
    shadowX = fresh.shadowX;
    shadowY = fresh.shadowY;
    outlineOn = fresh.outlineOn;
    outlineColor = fresh.outlineColor;
    outlineFilled = fresh.outlineFilled;
    outlineWidth = fresh.outlineWidth;
    threeDOn = fresh.threeDOn;
    threeDColor = fresh.threeDColor;
    threeDWidth = fresh.threeDWidth;
    threeDHeight = fresh.threeDHeight;
    highResolution = fresh.highResolution;
}

// Expects ClearText to have run. When the length cannot be read, the preset simply ends without
// text.
void CTitlePreset::ReadText(CArchive& ar)
{
    LONG length = 0;
    try {
        ar >> length;
    } catch (const CArchiveException&) {
        TracePrintf("CArchiveException wurde abgefangen!\n");
        return;
    } catch (const CFileException&) {
        // A file that cannot be read further ends the preset as its end would.
        TracePrintf("CException wurde abgefangen!\n");
        return;
    }
    // A length the file cannot hold is damage, never an allocation.
    const CFile* file = ar.GetFile();
    if (length <= 0 || !file || static_cast<ULONGLONG>(length) > file->GetLength())
        return;
    m_text = static_cast<char*>(AllocMem(length, CAT_TITLE));
    if (!m_text)
        return;
    // Stored before reading, so that ClearText or the destructor frees the block with its right
    // size if the read falls short or throws.
    m_textLength = length;
    if (ar.Read(m_text, static_cast<UINT>(length)) != static_cast<UINT>(length))
        ClearText();
}

// The order of the fields is the file format, so both branches must name them in the same
// sequence.
void CTitlePreset::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << version << motion << posX << posY << background;
        if (version > 9)
            ar << shadowOn << shadowColor << shadowX << shadowY << outlineOn << outlineColor << outlineFilled
               << outlineWidth << threeDOn << threeDColor << threeDWidth << threeDHeight << highResolution;
        // The length is written even when it is 0, since the reader expects it after the name.
        ar << name << m_textLength;
        if (m_text)
            ar.Write(m_text, static_cast<UINT>(m_textLength));
        return;
    }
    ClearText();
    LONG storedMotion = 0, storedBackground = 0;
    ar >> version >> storedMotion >> posX >> posY >> storedBackground;
    (void)ValidateVersion();
    // Follows the version check, because SetPresetBackground goes by the version.
    SetMotion(storedMotion);
    SetPresetBackground(storedBackground);
    // Gives versions below 10 the default look instead of values left from an earlier load.
    ResetLook();
    if (version > 9) {
        // One half of each pair goes through a local and is set after the other has been read, so
        // a fixed size replaces both stored halves.
        LONG storedShadowX = 0, storedOutlineWidth = 0, storedThreeDWidth = 0;
        ar >> shadowOn >> shadowColor >> storedShadowX >> shadowY >> outlineOn >> outlineColor >> outlineFilled >>
            storedOutlineWidth >> threeDOn >> threeDColor >> storedThreeDWidth >> threeDHeight >> highResolution;
        SetShadowX(storedShadowX);
        SetOutlineWidth(storedOutlineWidth);
        SetThreeDWidth(storedThreeDWidth);
    }
    ar >> name;
    ReadText(ar);
    path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
}

// Does not return null: a missing path or a file that will not open throws CFileException, and
// read errors before the text length also reach the caller.
std::unique_ptr<CTitlePreset> LoadTitlePreset(const char* path)
{
    if (!path || !*path)
        throw CFileException(CFileException::invalidFile);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
        throw CFileException(CFileException::fileNotFound, -1, path);
    auto preset = std::make_unique<CTitlePreset>();
    // Declared after the file, so it is destroyed first, while the file is still open.
    CArchive archive(&file, CArchive::load, 4096);
    preset->Serialize(archive);
    return preset;
}
