// A title preset (".tpt"): the look, position and text of a title apart from
// any arrangement. Older formats are read with their look normalised so
// that a preset always means the same title.
#pragma once

#include "platform/mfc/File.h"
#include "platform/mfc/String.h"
#include "platform/object/Object.h"

#include <cstdint>
#include <memory>

class CTitlePreset : public CObject {
    DECLARE_DYNCREATE(CTitlePreset)
public:
    static constexpr LONG kCurrentVersion = 21;
    static constexpr COLORREF kWhiteBackground = 0xFFFFFF;

    CTitlePreset() = default;
    ~CTitlePreset() override;
    CTitlePreset(const CTitlePreset&) = delete;
    CTitlePreset& operator=(const CTitlePreset&) = delete;

    // Each stores the value and applies its group's rule for the version.
    void SetMotion(LONG value);
    void SetPresetBackground(LONG value);
    void SetHighResolution(LONG on);
    void SetShadowOn(LONG on);
    void SetShadowX(LONG value);
    void SetShadowY(LONG value);
    void SetOutlineOn(LONG on);
    void SetOutlineWidth(LONG value);
    void SetThreeDOn(LONG on);
    void SetThreeDWidth(LONG value);
    void SetThreeDHeight(LONG value);

    // A length of 0 takes the bytes up to their terminator.
    void SetText(const char* bytes, LONG length);
    void ClearText();
    const char* Text() const { return m_text; }
    LONG TextLength() const { return m_textLength; }

    void Copy(const CTitlePreset& other);
    // False, and the version set to 0, for a version the format does not know.
    bool ValidateVersion();
    // Throws CArchiveException when the stream ends before the text length.
    void Serialize(CArchive& archive);

    LONG version = kCurrentVersion;
    LONG motion = 0;
    double posX = 0.5, posY = 0.5;
    LONG background = 0;
    LONG shadowOn = 0;
    COLORREF shadowColor = 0;
    LONG shadowX = 0, shadowY = 0;
    LONG outlineOn = 0;
    COLORREF outlineColor = 0;
    LONG outlineFilled = 0;
    LONG outlineWidth = 0;
    LONG threeDOn = 0;
    COLORREF threeDColor = 0;
    LONG threeDWidth = 0, threeDHeight = 0;
    LONG highResolution = 0;
    CString name;
    CString path; // the file it was read from

private:
    // Versions 0 to 9 hold no look; 10 to 19 hold it with fixed sizes.
    bool HasNoLook() const { return version < 10; }
    bool HasFixedSizes() const { return version >= 10 && version < 20; }
    // Stores one of a pair of sizes; the version may fix both.
    void SetPairMember(LONG* member, LONG value, LONG* first, LONG* second, LONG fixed);
    void ResetLook();
    void ReadText(CArchive& archive);

    char* m_text = nullptr;
    LONG m_textLength = 0;
};

// The preset of a ".tpt" file. Throws CFileException (invalidFile for an
// empty path, fileNotFound when it cannot be opened) or CArchiveException.
std::unique_ptr<CTitlePreset> LoadTitlePreset(const char* path);
