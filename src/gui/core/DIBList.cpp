/*
 * Shares loaded pictures by path and counts their users, and draws single images that own a
 * private copy of their pixels. A first request loads the file and adds its size to a running
 * total; later ones raise the count and return the same pointer. A release lowers the count, and
 * at zero the entry goes unless it was loaded with keep. The list owns the pictures, so a pointer
 * handed out dies with its entry.
 */
#include "gui/core/DIBList.h"

#include "gui/core/DCLayer.h"
#include "platform/gdi/Gdi.h"

#include <cstring>

// ---- picture cache -------------------------------------------------------------------------

CZQ_DIBList::~CZQ_DIBList() { Clear(); }

// Row padding is not counted: 3 x 2 pixels at 24 bits give 18 + 40 = 58 bytes, though padded rows
// fill 24.
size_t CZQ_DIBList::BytesOf(const CZQ_DIB& p)
{
    if (p.IsEmpty())
        return 40;
    return size_t(p.GetWidth()) * size_t(p.GetHeight()) * size_t(p.GetBitCount()) / 8 + 40;
}

CZQ_DIB* CZQ_DIBList::AcquirePicture(const char* path, bool keep)
{
    if (!path || std::strlen(path) >= sizeof(Entry::path))
        return nullptr;
    if (Entry* e = FindByPath(path, nullptr)) {
        // On a hit keep is ignored; the entry holds the setting of its first load.
        ++e->references;
        return e->picture.get();
    }
    auto e = std::make_unique<Entry>();
    e->picture = std::make_unique<CZQ_DIB>();
    if (!e->picture->LoadFile(path))
        return nullptr;
    std::strncpy(e->path, path, sizeof(e->path) - 1);
    e->keep = keep ? 1 : 0;
    e->references = 1;
    m_total += BytesOf(*e->picture);
    CZQ_DIB* picture = e->picture.get();
    m_entries.push_back(std::move(e));
    return picture;
}

bool CZQ_DIBList::ReleasePicture(CZQ_DIB** pp)
{
    if (!pp || !*pp)
        return false;
    int index = -1;
    Entry* e = FindByPicture(*pp, &index);
    if (!e)
        return false;
    if (--e->references <= 0 && !e->keep)
        RemoveAt(index);
    *pp = nullptr;
    return true;
}

CZQ_DIBList::Entry* CZQ_DIBList::FindByPath(const char* path, int* index)
{
    for (size_t i = 0; path && i < m_entries.size(); ++i)
        if (!std::strcmp(m_entries[i]->path, path)) {
            if (index)
                *index = int(i);
            return m_entries[i].get();
        }
    return nullptr;
}

CZQ_DIBList::Entry* CZQ_DIBList::FindByPicture(const CZQ_DIB* picture, int* index)
{
    for (size_t i = 0; picture && i < m_entries.size(); ++i)
        if (m_entries[i]->picture.get() == picture) {
            if (index)
                *index = int(i);
            return m_entries[i].get();
        }
    return nullptr;
}

void CZQ_DIBList::RemoveAt(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    // The size is worked out again, so the total balances only while the picture has the
    // dimensions it was loaded with.
    m_total -= BytesOf(*m_entries[size_t(index)]->picture);
    m_entries.erase(m_entries.begin() + index);
}

void CZQ_DIBList::Clear()
{
    // Counts and keep are not consulted here. Going backwards leaves the remaining indices valid.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        RemoveAt(i);
}

// ---- image objects ---------------------------------------------------------------------------

CZQImage::~CZQImage() { Clear(); }

void CZQImage::Clear()
{
    m_picture.reset();
    m_params.reset();
}

bool CZQImage::Set(const CZQ_DIBBase& source, const RECT* sourceRect, const tagsZQGUIGenericOptions* params)
{
    Clear();
    m_picture = std::make_unique<CZQ_DIB>();
    if (!m_picture->CopyFrom(source, sourceRect))
        return false;
    if (!params)
        return true;
    m_params = std::make_unique<tagsZQGUIGenericOptions>(*params);
    // The copy holds just the sourceRect part, so the source area becomes the whole copy.
    m_params->source = RECT{0, 0, m_picture->GetWidth(), m_picture->GetHeight()};
    return true;
}

void CZQImage::Draw(HDC dc, const RECT* t, const RECT* fullRect) const
{
    if (!dc || !m_picture || !t)
        return;
    int tw = t->right - t->left, th = t->bottom - t->top;
    if (!m_params) {
        m_picture->DrawRect(dc, t->left, t->top, tw, th, 0, 0);
        return;
    }
    // The image is laid out at the size of fullRect and the target shows its top left part: with
    // fullRect 100 wide and t 40 wide, 40 unsqueezed columns appear.
    if (fullRect) {
        RECT area{0, 0, fullRect->right - fullRect->left, fullRect->bottom - fullRect->top};
        CZQDCLayer layer(dc, &area, false);
        if (!layer.GetDC())
            return;
        m_picture->DrawWithParams(layer.GetDC(), &area, m_params.get());
        BitBlt(dc, t->left, t->top, tw, th, layer.GetDC(), 0, 0, SRCCOPY);
        return;
    }
    m_picture->DrawWithParams(dc, t, m_params.get());
}
