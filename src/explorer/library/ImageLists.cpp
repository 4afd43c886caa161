/*
 * Keeps pictures under text keys and draws them, in two kinds: static ones cut from a strip into
 * m_imageList, and dynamic ones held as separate bitmaps in m_images. A key leads through m_items
 * to an item, which names either a static index or a dynamic image. Callers see one row of
 * indexes, the static pictures first and the dynamic ones after them. Items and images are counted
 * apart, so a picture shared by two keys can outlive the release of one. The manager at the end
 * addresses several such lists by number and passes its calls on to them.
 */
#include "explorer/library/ImageLists.h"

#include "gui/core/DCLayer.h"
#include "gui/core/DIB.h"
#include "gui/core/DIBRender.h"

#include <algorithm>

namespace {

constexpr UINT kListFlags = ILC_COLOR24 | ILC_MASK; // 25
constexpr COLORREF kMagenta = 0xFF00FF;

// Draws the bitmap at (x, y) leaving its pixels of the transparent colour
// out, with a monochrome mask and its inverse.
void DrawTransparent(HDC dc, HBITMAP bitmap, int x, int y, COLORREF transparent)
{
    BITMAP facts{};
    if (!GetObject(bitmap, sizeof facts, &facts))
        return;
    const int width = facts.bmWidth;
    const int height = facts.bmHeight;
    HDC picture = CreateCompatibleDC(dc);
    HGDIOBJ oldPicture = SelectObject(picture, bitmap);
    HDC mask = CreateCompatibleDC(dc);
    HBITMAP maskBits = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(mask, maskBits);
    // Transparent pixels become white in the mask.
    const COLORREF oldBackground = SetBkColor(picture, transparent);
    // A copy from colour to monochrome turns pixels of the source's background colour white and
    // the others black, so SetBkColor has to come first.
    BitBlt(mask, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    SetBkColor(picture, oldBackground);

    HDC work = CreateCompatibleDC(dc);
    HBITMAP workBits = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldWork = SelectObject(work, workBits);
    BitBlt(work, 0, 0, width, height, dc, x, y, SRCCOPY);
    // From monochrome to colour, white bits take the background colour and black bits the text
    // colour. Set this way, SRCAND keeps the destination under transparent pixels and blackens it
    // under opaque ones; `piece` swaps the two colours for the opposite effect.
    SetBkColor(work, RGB(255, 255, 255));
    SetTextColor(work, RGB(0, 0, 0));
    BitBlt(work, 0, 0, width, height, mask, 0, 0, SRCAND);

    // The picture's own pixels where it is opaque, black elsewhere, in a copy.
    HDC piece = CreateCompatibleDC(dc);
    HBITMAP pieceBits = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldPiece = SelectObject(piece, pieceBits);
    BitBlt(piece, 0, 0, width, height, picture, 0, 0, SRCCOPY);
    SetBkColor(piece, RGB(0, 0, 0));
    SetTextColor(piece, RGB(255, 255, 255));
    BitBlt(piece, 0, 0, width, height, mask, 0, 0, SRCAND);
    // One side is black at each pixel, so OR joins them without mixing: an opaque 0x102030 gives 0
    // | 0x102030, a transparent pixel over 0x808080 gives 0x808080 | 0. The finished picture then
    // reaches dc in a single copy.
    BitBlt(work, 0, 0, width, height, piece, 0, 0, SRCPAINT);
    BitBlt(dc, x, y, width, height, work, 0, 0, SRCCOPY);

    // Bitmaps leave their contexts before they are deleted, as GDI does not delete a selected one.
    SelectObject(piece, oldPiece);
    DeleteObject(pieceBits);
    DeleteDC(piece);
    SelectObject(work, oldWork);
    DeleteObject(workBits);
    DeleteDC(work);
    SelectObject(mask, oldMask);
    DeleteObject(maskBits);
    DeleteDC(mask);
    SelectObject(picture, oldPicture);
    DeleteDC(picture);
}

} // namespace

// Taking away more than is there changes nothing: with a count of 2, Adjust(false, 3) returns 2. A
// result of 0 can also mean that the count already was 0.
int32_t CZQDynamicReferenceCounter::Adjust(bool add, int32_t n)
{
    if (add)
        m_count += n;
    else if (m_count >= n)
        m_count -= n;
    return m_count;
}

CZQDynamicImageList::~CZQDynamicImageList()
{
    // Items go first because they point to images that m_images owns.
    m_items.clear();
    m_images.clear();
}

bool CZQDynamicImageList::CreateList(CWnd* window, SIZE size, COLORREF maskColour)
{
    m_window = window;
    m_width = size.cx;
    m_height = size.cy;
    m_maskColour = maskColour;
    m_imageList.DeleteImageList();
    return m_imageList.Create(m_width, m_height, kListFlags, 0, 1);
}

// A strip that fails to load still gives true and a list without static pictures; CreateFromFile
// reports such a failure.
bool CZQDynamicImageList::Create(CWnd* window, UINT bitmapId, SIZE size, COLORREF maskColour)
{
    CreateList(window, size, maskColour);
    CZQ_DIB picture;
    if (bitmapId != 0 && picture.LoadFromResource(static_cast<WORD>(bitmapId)))
        AddStrip(picture);
    return true;
}

bool CZQDynamicImageList::AddStrip(const CZQ_DIB& picture)
{
    HBITMAP bitmap = nullptr;
    if (!picture.ToBitmap(&bitmap, -1, -1, m_maskColour) || !bitmap)
        return false;
    CBitmap strip;
    strip.Attach(bitmap);
    // The list's picture width cuts the strip: 64 pixels at a width of 16 make four pictures. The
    // image list copies the pixels, so `strip` may delete the bitmap on return.
    return m_imageList.Add(&strip, m_maskColour) >= 0;
}

// The list is set up even when the answer is false, so bitmaps can still be added to it.
bool CZQDynamicImageList::CreateFromFile(CWnd* window, const char* path, SIZE size, COLORREF maskColour)
{
    CreateList(window, size, maskColour);
    if (!path || !*path)
        return false;
    CZQ_DIB picture;
    return picture.LoadFile(path) && AddStrip(picture);
}

// With 10 static pictures, the dynamic one at position 2 has index 12. Forgetting a picture moves
// the later ones down by one, so do not keep an index across a Release.
int CZQDynamicImageList::GetImageIndex(const std::string& key) const
{
    auto found = m_items.find(key);
    if (found == m_items.end())
        return -1;
    const CZQDynamicItem& item = *found->second;
    // Without an image this is a static index, or -1 for an item whose shared picture Release has
    // freed.
    if (!item.m_image)
        return item.m_index;
    for (size_t position = 0; position < m_images.size(); ++position)
        if (m_images[position].get() == item.m_image)
            return StaticCount() + static_cast<int>(position);
    return -1;
}

// Reverses the numbering of GetImageIndex: with 10 static and 3 dynamic pictures, 12 binds to
// m_images[2] and 13 is refused.
bool CZQDynamicImageList::MapKeyToIndex(const std::string& key, int index)
{
    if (index < 0)
        return false;
    auto item = std::make_unique<CZQDynamicItem>();
    if (index < StaticCount()) {
        item->m_index = index;
    } else if (index - StaticCount() < DynamicCount()) {
        item->m_image = m_images[static_cast<size_t>(index - StaticCount())].get();
    } else {
        // Refused: an earlier binding stays as it was.
        return false;
    }
    int32_t carried = 0;
    if (auto earlier = m_items.find(key); earlier != m_items.end())
        carried = earlier->second->m_count;
    // The new item replaces the old one but keeps its count: a key held twice and bound again
    // counts 3 and takes three Release calls to vanish.
    item->m_count = carried + 1;
    if (item->m_image)
        item->m_image->Adjust(true, 1);
    m_items[key] = std::move(item);
    return true;
}

// The caller owns the result. `bitmap` must not be selected into another device context meanwhile,
// since GDI allows it in one at a time.
CBitmap* CZQDynamicImageList::CopyOf(CBitmap& bitmap) const
{
    BITMAP facts{};
    bitmap.GetBitmap(&facts);
    auto copy = std::make_unique<CBitmap>();
    facts.bmBits = nullptr;
    if (!copy->CreateBitmapIndirect(&facts))
        return nullptr;
    HDC screen = GetDC(m_window ? m_window->GetSafeHwnd() : nullptr);
    HDC source = CreateCompatibleDC(screen);
    HDC target = CreateCompatibleDC(screen);
    HGDIOBJ oldSource = SelectObject(source, bitmap);
    HGDIOBJ oldTarget = SelectObject(target, *copy);
    BitBlt(target, 0, 0, m_width, m_height, source, 0, 0, SRCCOPY);
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(m_window ? m_window->GetSafeHwnd() : nullptr, screen);
    return copy.release();
}

// The first call for a key stores the picture; later calls keep that one and just raise the
// counts, so each call needs its own Release. Without `copy` the pointer is used up either way and
// must not be touched afterwards.
bool CZQDynamicImageList::AddBitmap(const std::string& key, CBitmap* bitmap, bool copy)
{
    auto found = m_items.find(key);
    if (found == m_items.end()) {
        auto image = std::make_unique<CZQDynamicImage>();
        image->m_bitmap.reset(copy ? CopyOf(*bitmap) : bitmap);
        auto item = std::make_unique<CZQDynamicItem>();
        item->m_image = image.get();
        m_images.push_back(std::move(image));
        found = m_items.emplace(key, std::move(item)).first;
    } else if (!copy) {
        delete bitmap;
    }
    CZQDynamicItem& item = *found->second;
    item.Adjust(true, 1);
    if (item.m_image)
        item.m_image->Adjust(true, 1);
    return true;
}

void CZQDynamicImageList::Forget(CZQDynamicImage* image)
{
    m_images.erase(
        std::remove_if(m_images.begin(), m_images.end(),
                       [image](const std::unique_ptr<CZQDynamicImage>& kept) { return kept.get() == image; }),
        m_images.end());
}

// Gives back one use of the key and of its picture. If "a" was added once and "b" mapped to the
// same picture, the image counts 2: releasing "a" removes that key and leaves 1, releasing "b"
// then frees the picture.
bool CZQDynamicImageList::Release(const std::string& key)
{
    auto found = m_items.find(key);
    if (found == m_items.end())
        return false;
    CZQDynamicItem& item = *found->second;
    item.Adjust(false, 1);
    if (item.m_image && item.m_image->Adjust(false, 1) == 0) {
        // Other keys bound to the same picture lose it with it.
        for (auto& [otherKey, other] : m_items)
            if (other.get() != &item && other->m_image == item.m_image)
                other->m_image = nullptr;
        // The other items' pointers are cleared before the image is freed, or they would dangle.
        // Those keys stay and yield index -1.
        Forget(item.m_image);
        item.m_image = nullptr;
    }
    if (item.m_count == 0)
        m_items.erase(found);
    return true;
}

void CZQDynamicImageList::DrawItem(HDC dc, int x, int y, const CZQDynamicItem& item)
{
    if (item.m_image) {
        if (item.m_image->m_bitmap)
            DrawTransparent(dc, *item.m_image->m_bitmap, x, y, m_maskColour);
    } else if (item.m_index >= 0) {
        ImageList_Draw(m_imageList, item.m_index, dc, x, y, ILD_NORMAL);
    }
}

void CZQDynamicImageList::Draw(CDC* dc, int x, int y, const std::string& key)
{
    if (auto found = m_items.find(key); dc && found != m_items.end())
        DrawItem(*dc, x, y, *found->second);
}

void CZQDynamicImageList::DrawIndex(CDC* dc, int x, int y, int index)
{
    if (dc)
        ImageList_Draw(m_imageList, index, *dc, x, y, ILD_NORMAL);
}

// Draws into a layer first, then stretches that onto the destination. An all-zero source asks for
// the whole picture: the list's size for a static one, the bitmap's own size for a dynamic one.
void CZQDynamicImageList::DrawInRect(CDC* dc, const RECT& destination, const RECT& source, const std::string& key)
{
    if (!dc)
        return;
    auto found = m_items.find(key);
    RECT from = source;
    if (found != m_items.end() && from.left == 0 && from.top == 0 && from.right == 0 && from.bottom == 0) {
        from = RECT{0, 0, m_width, m_height};
        if (const CZQDynamicImage* image = found->second->m_image; image && image->m_bitmap) {
            BITMAP facts{};
            image->m_bitmap->GetBitmap(&facts);
            from = RECT{0, 0, facts.bmWidth, facts.bmHeight};
        }
    }
    CZQDCLayer layer(*dc, &from, false);
    HBRUSH magenta = CreateSolidBrush(kMagenta);
    // Magenta marks what the picture does not cover, and is passed below as the transparent
    // colour; both uses must name the same value.
    FillRect(layer.GetDC(), &from, magenta);
    DeleteObject(magenta);
    if (found != m_items.end())
        DrawItem(layer.GetDC(), 0, 0, *found->second);
    tagsZQGUIGenericOptions params;
    InitGenericOptions(&params);
    params.flags |= ZQDIB_IMG_FLAG_TRANSPARENT;
    params.center = ZQDIB_IMG_STRETCH;
    params.source = from;
    params.ROP = SRCCOPY;
    params.transparency = kMagenta;
    params.alpha = 255;
    RenderDibWithParams(*dc, &destination, layer.GetDC(), &params, false);
}

bool CZQDynamicImageList::Clear()
{
    m_items.clear();
    m_images.clear();
    return true;
}

// Numbers follow the order of adding and stay valid, as no method here removes a list. The manager
// keeps ownership of the list it returns.
CZQDynamicImageList* CZQExplorerImageListManager::List(int list) const
{
    return list >= 0 && list < static_cast<int>(m_lists.size()) ? m_lists[static_cast<size_t>(list)].get() : nullptr;
}

bool CZQExplorerImageListManager::AddImageList(CWnd* window, UINT bitmapId, int width, int height, COLORREF maskColour)
{
    auto list = std::make_unique<CZQDynamicImageList>();
    list->Create(window, bitmapId, SIZE{width, height}, maskColour);
    m_lists.push_back(std::move(list));
    return true;
}

bool CZQExplorerImageListManager::AddImageListFromFile(CWnd* window, const char* path, int width, int height,
                                                       COLORREF maskColour)
{
    // The list is stored before its file is read, so a failing file still takes up a number.
    m_lists.push_back(std::make_unique<CZQDynamicImageList>());
    return m_lists.back()->CreateFromFile(window, path, SIZE{width, height}, maskColour);
}

int CZQExplorerImageListManager::GetImageIndex(int list, const std::string& key) const
{
    CZQDynamicImageList* images = List(list);
    return images ? images->GetImageIndex(key) : -1;
}

int CZQExplorerImageListManager::MapKeyToImage(int list, const std::string& key, int index)
{
    CZQDynamicImageList* images = List(list);
    if (!images)
        return -1;
    // A refused index leaves the binding alone: a key at 3 that is asked onto 99 in a list of 12
    // pictures still yields 3.
    images->MapKeyToIndex(key, index);
    return images->GetImageIndex(key);
}

// For an unknown list the bitmap is not taken over, even without `copy`; it stays with the caller.
int CZQExplorerImageListManager::AddBitmap(int list, const std::string& key, CBitmap* bitmap, bool copy)
{
    CZQDynamicImageList* images = List(list);
    if (!images)
        return -1;
    images->AddBitmap(key, bitmap, copy);
    return images->GetImageIndex(key);
}

bool CZQExplorerImageListManager::ReleaseKey(int list, const std::string& key)
{
    CZQDynamicImageList* images = List(list);
    return images && images->Release(key);
}

bool CZQExplorerImageListManager::Draw(int list, CDC* dc, const std::string& key, int x, int y)
{
    CZQDynamicImageList* images = List(list);
    if (!images)
        return false;
    images->Draw(dc, x, y, key);
    return true;
}

bool CZQExplorerImageListManager::DrawInRect(int list, CDC* dc, const std::string& key, const RECT& destination,
                                             const RECT& source)
{
    CZQDynamicImageList* images = List(list);
    if (!images)
        return false;
    images->DrawInRect(dc, destination, source, key);
    return true;
}

bool CZQExplorerImageListManager::Clear(int list)
{
    CZQDynamicImageList* images = List(list);
    return images && images->Clear();
}
