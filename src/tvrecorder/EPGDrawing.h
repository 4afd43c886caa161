// The programme guide's painter: programme boxes (one broadcast with its
// times, texts and picture), channel-list entries, cells of the time band,
// plain text cells and the picture strip behind the grid's header. Every
// look comes from skin keys in the section "initialization" of the control
// templates the owner's layout loads, and from their state pictures.
#pragma once

#include "gui/core/DIB.h"
#include "platform/gdi/GdiTypes.h"

#include <string>
#include <vector>

class CZQControlTemplateCacheEntry;
class CZQIniFileReader;
struct TZQEvent;

// States of a programme box or channel entry; any other value paints normal.
constexpr int EPG_ITEM_NORMAL = 1, EPG_ITEM_SELECTED = 2, EPG_ITEM_HIGHLIGHTED = 3;
// The programme picture's place in a box.
constexpr int EPG_PICTURE_BOX_WIDTH = 80, EPG_PICTURE_BOX_HEIGHT = 60;
// Descriptions are cut near this length, after a sentence mark or comma.
constexpr size_t kEpgDescriptionLimit = 256;

class CEPGDrawing {
public:
    CEPGDrawing() = default;
    virtual ~CEPGDrawing();
    CEPGDrawing(const CEPGDrawing&) = delete;
    CEPGDrawing& operator=(const CEPGDrawing&) = delete;

    // Loading: each does nothing without the template, its reader or a needed picture.
    void LoadProgramItemSkin(CZQControlTemplateCacheEntry* templ);
    void LoadChannelItemSkin(CZQControlTemplateCacheEntry* templ);
    void LoadTimelineSkin(CZQControlTemplateCacheEntry* templ);
    void LoadHeaderSkin(CZQControlTemplateCacheEntry* templ);
    void LoadColorsAndFonts(CZQControlTemplateCacheEntry* templ);

    void PaintProgramItem(HDC dc, int state, const RECT& rect, const TZQEvent* event, bool showPicture);
    int MeasureProgramItem(HDC dc, const TZQEvent* event, int width);
    void PaintChannelItem(HDC dc, int state, const RECT& rect, const char* text);
    void PaintTimelineCell(HDC dc, const RECT& rect, const char* text);
    void PaintPlainCell(HDC dc, const RECT& rect, const char* text);
    int GetTimelineHeight() const;
    int GetHeaderHeight() const;

    // The header strip, 24 bits per pixel.
    void BuildHeaderStrip(const RECT& cell, int count);
    void BuildBackgroundStrip(int left, int top, int right, int bottom);
    void PasteIntoStrip(const BITMAPINFOHEADER* picture, const RECT& rect);
    void DrawStripTexts(HDC dc, const std::vector<std::string>& texts, const std::vector<RECT>& rects);
    const CZQ_DIB* Strip() const { return m_pStrip; }

    static std::string GetProgramHeaderText(const TZQEvent* event);
    static std::string GetDurationText(const TZQEvent* event);
    static std::string GetDetailsText(const TZQEvent* event);
    static std::string GetDescriptionText(const TZQEvent* event);

    COLORREF BackgroundColor() const { return m_clrProgramBackground; }
    const RECT& HeaderBorders() const { return m_rcHeaderBorders; }

    // The rectangle a key of the template's "initialization" section gives as
    // "left,top,right,bottom"; false when the key is missing or malformed.
    static bool ReadSkinRect(CZQIniFileReader* reader, const char* key, RECT* out);

private:
    void ResetStrip();

protected:
    CZQ_DIB m_dibProgram, m_dibProgramSelected, m_dibProgramHighlighted, m_dibProgramTip;
    RECT m_rcProgramBorders{}, m_rcProgramInsets{};
    CZQ_DIB m_dibChannel, m_dibChannelSelected, m_dibChannelHighlighted;
    RECT m_rcChannelBorders{}, m_rcChannelInsets{};
    CZQ_DIB m_dibTimeline;
    RECT m_rcTimelineBorders{};
    CZQ_DIB m_dibHeader;
    CZQ_DIB* m_pStrip = nullptr;
    RECT m_rcHeaderBorders{};
    COLORREF m_clrProgramText = 0, m_clrProgramTextSelected = 0, m_clrChannelText = 0, m_clrChannelTextSelected = 0,
             m_clrTimelineText = 0, m_clrHeaderText = 0, m_clrProgramBackground = 0;
    LOGFONT m_fontProgram{}, m_fontProgramHeader{}, m_fontChannel{}, m_fontTimeline{}, m_fontHeader{};
};
