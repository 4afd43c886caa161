// Text formats: a font description, colour, margins and DrawText format
// that draw a fixed text into a rectangle; and sets of numbered texts with
// up to four formats each (one per control state).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/String.h"

#include <array>
#include <map>

class CDC;

class IZQTextFormat {
public:
    virtual ~IZQTextFormat() = default;
    // Draws the text into rect (shrunk in place by the margins); the height
    // DrawText answers, 0 for a null dc or rect.
    virtual int Draw(CDC* dc, const char* text, RECT* rect) = 0;
    virtual IZQTextFormat* Clone() = 0;
};

class CZQTextFormat : public IZQTextFormat {
public:
    CZQTextFormat();
    ~CZQTextFormat() override;
    CZQTextFormat(const CZQTextFormat&) = delete;
    CZQTextFormat& operator=(const CZQTextFormat&) = delete;

    int Draw(CDC* dc, const char* text, RECT* rect) override;
    IZQTextFormat* Clone() override;

    CZQTextFormat* CopyFrom(const CZQTextFormat& other);
    // The new description takes effect once the font is made again.
    void SetLogFont(const LOGFONT& font) { m_logFont = font; }
    const LOGFONT& GetLogFont() const { return m_logFont; }
    void SetColor(COLORREF color) { m_color = color; }
    COLORREF GetColor() const { return m_color; }
    void SetMargins(int left, int top, int right, int bottom) { m_margins = {left, top, right, bottom}; }
    const std::array<int, 4>& GetMargins() const { return m_margins; }
    void SetFormat(UINT format) { m_format = format; }
    UINT GetFormat() const { return m_format; }
    bool CreateFont();
    void ReleaseFont();
    HFONT GetFont() const { return m_font; }

private:
    LOGFONT m_logFont{};
    COLORREF m_color = 0;
    std::array<int, 4> m_margins{}; // left, top, right, bottom
    UINT m_format = 0x8025;         // DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS
    HFONT m_font = nullptr;
};

class IZQMultipleTextFormat {
public:
    virtual ~IZQMultipleTextFormat() = default;
    virtual bool SetFormat(UINT key, int state, IZQTextFormat* format) = 0;
    virtual bool SetText(UINT key, const char* text) = 0;
    virtual bool Draw(CDC* dc, const RECT* rect, int state) = 0;
    virtual IZQMultipleTextFormat* Clone() = 0;
};

class CZQMultipleTextFormat : public IZQMultipleTextFormat {
public:
    static constexpr int kStates = 4;

    CZQMultipleTextFormat() = default;
    ~CZQMultipleTextFormat() override;
    CZQMultipleTextFormat(const CZQMultipleTextFormat&) = delete;
    CZQMultipleTextFormat& operator=(const CZQMultipleTextFormat&) = delete;

    // Takes ownership of format; a format already in the slot is deleted.
    // False for a null format, or a state outside 0 to 3 (format deleted).
    bool SetFormat(UINT key, int state, IZQTextFormat* format) override;
    bool SetText(UINT key, const char* text) override;
    // Every entry in ascending key order with its slot for the state, else
    // slot 0, each into a copy of rect.
    bool Draw(CDC* dc, const RECT* rect, int state) override;
    IZQMultipleTextFormat* Clone() override;

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    IZQTextFormat* GetFormat(UINT key, int state) const;

private:
    struct Entry {
        CString text;
        std::array<IZQTextFormat*, kStates> formats{};
    };
    std::map<UINT, Entry> m_entries;
};
