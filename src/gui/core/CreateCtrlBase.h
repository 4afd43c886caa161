// The base of control factories on legacy skin files: a style section of an
// old-format skin ini file with its folder, and the skin's eight shared
// bitmaps (four button states, four dialog states). A derived factory
// answers the control-description requests from the style it loads.
#pragma once

#include "gui/core/DIB.h"
#include "gui/core/LegacyIniFile.h"
#include "platform/object/Object.h"
#include "platform/user/UserTypes.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CWnd;

// LoadBitmapSet flags.
constexpr uint32_t ZQCC_SHOW_MISSING = 0x08;  // a message box names a missing required bitmap
constexpr uint32_t ZQCC_KEEP_PICTURES = 0x20; // the picture list keeps the pictures without references
constexpr uint32_t ZQCC_NO_OWN_READER = 0x40; // values come from the profile functions, not a reader

// The bitmaps, in the order of their skin keys.
enum ZQLegacyBitmap {
    ZQLB_DEFAULT,
    ZQLB_PRESSED,
    ZQLB_DISABLED,
    ZQLB_HIGHLIGHTED,
    ZQLB_DIALOG_DEFAULT,
    ZQLB_DIALOG_PRESSED,
    ZQLB_DIALOG_DISABLED,
    ZQLB_DIALOG_HIGHLIGHTED,
    ZQLB_COUNT
};

// One value of a legacy style: a rectangle (placements, margins), a colour
// or a font, named after its key.
struct ZQLegacyStyleValue {
    enum Kind { Rect, Color, Font };
    const char* key = "";
    Kind kind = Rect;
    RECT rect{};
    COLORREF color = 0;
    LOGFONT font{};
};

// What a factory hands a control of one class: the style values of the
// class's group and the factory's shared bitmaps (not owned).
struct ZQLegacyControlDescription {
    int kind = 0;
    std::array<const CZQ_DIB*, ZQLB_COUNT> bitmaps{};
    std::vector<ZQLegacyStyleValue> values;
    const ZQLegacyStyleValue* Find(const char* key) const;
};

class CZQ_CreateCtrlBase : public CObject, public CZQLegacyIniFileSupport {
    DECLARE_DYNAMIC(CZQ_CreateCtrlBase)
public:
    CZQ_CreateCtrlBase();
    ~CZQ_CreateCtrlBase() override;
    CZQ_CreateCtrlBase(const CZQ_CreateCtrlBase&) = delete;
    CZQ_CreateCtrlBase& operator=(const CZQ_CreateCtrlBase&) = delete;

    virtual void Serialize() {}
    // The control-description requests: 1 when the record was filled for
    // the kind; the base fills nothing.
    virtual int DescribeDialog(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeFrame(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeStatic(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeButton(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeFader(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeEdit(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeComboBox(int kind, ZQLegacyControlDescription* record);
    virtual int DescribePeakMeter(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeKnob(int kind, ZQLegacyControlDescription* record);
    virtual int DescribeSpinButtons(int kind, ZQLegacyControlDescription* record);
    virtual void CopyName(std::string& destination, const char* name);
    virtual void JoinPath(std::string& destination, const char* first, const char* second);

    // Opens the style: the ini file in the folder (read through an own
    // reader unless ZQCC_NO_OWN_READER), the section (with `fallback` for
    // the four button bitmaps) and the eight bitmaps from the skin's keys
    // or the given default names, all below the folder. A bitmap whose
    // default name is not empty is required: without it the answer is 0.
    int LoadBitmapSet(const char* section, CWnd* owner, uint32_t flags, const char* fallback, const char* iniFile,
                      const char* folder, const std::array<const char*, ZQLB_COUNT>& defaults);
    void ReleaseBitmaps();
    void ShowMissing(const char* a, const char* b, const char* c, const char* d) const;

    const CZQ_DIB& GetBitmap(ZQLegacyBitmap which) const { return m_bitmaps[which]; }
    CWnd* GetOwner() const { return m_owner; }
    uint32_t GetFlags() const { return m_flags; }
    const std::string& GetSection() const { return m_section; }
    const std::string& GetFolder() const { return m_folder; }

protected:
    // The shared bitmaps as a description hands them out.
    std::array<const CZQ_DIB*, ZQLB_COUNT> SharedBitmaps() const;

private:
    std::array<CZQ_DIB, ZQLB_COUNT> m_bitmaps;
    std::array<CZQ_DIB*, ZQLB_COUNT> m_pictures{};
    CWnd* m_owner = nullptr;
    uint32_t m_flags = 0;
    std::string m_section;
    std::string m_folder;
    std::unique_ptr<CZQIniFileReader> m_reader;
};
