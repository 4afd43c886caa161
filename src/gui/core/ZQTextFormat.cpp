/*
 * Draws text with a font made on demand, and keeps sets of texts that are drawn together in the
 * format of a control state. A single format owns its GDI font and a set owns the formats placed
 * in it, so copying goes through Clone, which gives the copy fonts and formats of its own. Drawing
 * puts the DC's font, text colour and background mode back afterwards.
 */
#include "gui/core/ZQTextFormat.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"

#include <new>

CZQTextFormat::CZQTextFormat() = default;

CZQTextFormat::~CZQTextFormat() { ReleaseFont(); }

int CZQTextFormat::Draw(CDC* dc, const char* text, RECT* rect)
{
    if (!dc || !rect)
        return 0;
    rect->left += m_margins[0];
    rect->top += m_margins[1];
    rect->right -= m_margins[2];
    rect->bottom -= m_margins[3];
    if (!m_font)
        CreateFont();
    // If the font could not be made, the text is drawn in whatever font the DC has.
    HGDIOBJ previousFont = m_font ? ::SelectObject(dc->m_hDC, m_font) : nullptr;
    COLORREF previousColor = dc->SetTextColor(m_color);
    int previousMode = dc->SetBkMode(TRANSPARENT);
    int height = dc->DrawText(text ? text : "", -1, rect, m_format);
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColor);
    if (m_font)
        ::SelectObject(dc->m_hDC, previousFont);
    return height;
}

IZQTextFormat* CZQTextFormat::Clone()
{
    CZQTextFormat* copy = new (std::nothrow) CZQTextFormat;
    return copy ? copy->CopyFrom(*this) : nullptr;
}

CZQTextFormat* CZQTextFormat::CopyFrom(const CZQTextFormat& other)
{
    if (&other == this)
        return this;
    m_logFont = other.m_logFont;
    m_color = other.m_color;
    m_margins = other.m_margins;
    m_format = other.m_format;
    // The handle is not shared, since both objects delete their font; the copy makes its own from
    // the copied description.
    if (other.m_font)
        CreateFont();
    return this;
}

bool CZQTextFormat::CreateFont()
{
    // The old font goes first, so calling this again is how a description given to SetLogFont is
    // put to use.
    ReleaseFont();
    m_font = ::CreateFontIndirect(&m_logFont);
    return m_font != nullptr;
}

void CZQTextFormat::ReleaseFont()
{
    if (m_font) {
        ::DeleteObject(m_font);
        m_font = nullptr;
    }
}

CZQMultipleTextFormat::~CZQMultipleTextFormat()
{
    for (auto& [key, entry] : m_entries)
        for (IZQTextFormat* format : entry.formats)
            delete format;
}

bool CZQMultipleTextFormat::SetFormat(UINT key, int state, IZQTextFormat* format)
{
    if (!format)
        return false;
    // A state outside the four slots would write past the entry: the set
    // still takes the format, and frees it.
    if (state < 0 || state >= kStates) {
        delete format;
        return false;
    }
    Entry& entry = m_entries[key];
    IZQTextFormat*& slot = entry.formats[static_cast<size_t>(state)];
    // Setting the same format again must not delete the object that stays in the slot.
    if (slot != format)
        delete slot;
    slot = format;
    return true;
}

bool CZQMultipleTextFormat::SetText(UINT key, const char* text)
{
    if (!text)
        return false;
    m_entries[key].text = text;
    return true;
}

bool CZQMultipleTextFormat::Draw(CDC* dc, const RECT* rect, int state)
{
    if (!dc || !rect)
        return false;
    for (auto& [key, entry] : m_entries) {
        IZQTextFormat* format = nullptr;
        if (state >= 0 && state < kStates)
            format = entry.formats[static_cast<size_t>(state)];
        if (!format)
            format = entry.formats[0];
        if (!format)
            continue;
        // Drawing shrinks its rectangle by the margins; without a fresh copy the entries would
        // move inward one after another.
        RECT copy = *rect;
        format->Draw(dc, entry.text, &copy);
    }
    return true;
}

IZQMultipleTextFormat* CZQMultipleTextFormat::Clone()
{
    CZQMultipleTextFormat* copy = new (std::nothrow) CZQMultipleTextFormat;
    if (!copy)
        return nullptr;
    for (const auto& [key, entry] : m_entries) {
        Entry& target = copy->m_entries[key];
        target.text = entry.text;
        for (size_t i = 0; i < entry.formats.size(); ++i)
            target.formats[i] = entry.formats[i] ? entry.formats[i]->Clone() : nullptr;
    }
    return copy;
}

IZQTextFormat* CZQMultipleTextFormat::GetFormat(UINT key, int state) const
{
    // The lookup adds no entry, and there is no fallback to slot 0 as in Draw. The set keeps
    // ownership of the result.
    auto it = m_entries.find(key);
    if (it == m_entries.end() || state < 0 || state >= kStates)
        return nullptr;
    return it->second.formats[static_cast<size_t>(state)];
}
