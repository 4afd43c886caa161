// Image lists of the explorer: fixed-size icons from a bitmap strip plus
// pictures added at run time (thumbnails), all addressed by a text key and
// counted, so that a picture lives while a key uses it.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DC.h"
#include "platform/mfc/GdiObject.h"

class CZQ_DIB;

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZQDynamicReferenceCounter {
public:
    virtual ~CZQDynamicReferenceCounter() = default;
    // Adds n, or takes n away when that many are there; the new count.
    int32_t Adjust(bool add, int32_t n);
    int32_t m_count = 0;
};

class CZQDynamicImage : public CZQDynamicReferenceCounter {
public:
    std::unique_ptr<CBitmap> m_bitmap;
};

// The binding of one key: a dynamic image, or a static picture's index.
class CZQDynamicItem : public CZQDynamicReferenceCounter {
public:
    CZQDynamicImage* m_image = nullptr;
    int32_t m_index = -1;
};

class CZQDynamicImageList {
public:
    CZQDynamicImageList() = default;
    virtual ~CZQDynamicImageList();
    CZQDynamicImageList(const CZQDynamicImageList&) = delete;
    CZQDynamicImageList& operator=(const CZQDynamicImageList&) = delete;

    // A bitmap resource of 0 makes a list without static pictures.
    bool Create(CWnd* window, UINT bitmapId, SIZE size, COLORREF maskColour);
    bool CreateFromFile(CWnd* window, const char* path, SIZE size, COLORREF maskColour);
    // The picture index of the key, -1 for none.
    int GetImageIndex(const std::string& key) const;
    bool MapKeyToIndex(const std::string& key, int index);
    // Without `copy` the list takes the bitmap over.
    bool AddBitmap(const std::string& key, CBitmap* bitmap, bool copy);
    bool Release(const std::string& key);
    void Draw(CDC* dc, int x, int y, const std::string& key);
    void DrawIndex(CDC* dc, int x, int y, int index);
    void DrawInRect(CDC* dc, const RECT& destination, const RECT& source, const std::string& key);
    // Forgets and frees every key and dynamic picture; the static ones stay.
    bool Clear();
    int StaticCount() const { return m_imageList.GetImageCount(); }
    int DynamicCount() const { return static_cast<int>(m_images.size()); }

private:
    bool CreateList(CWnd* window, SIZE size, COLORREF maskColour);
    // Adds the picture as a strip of static pictures.
    bool AddStrip(const CZQ_DIB& picture);
    CBitmap* CopyOf(CBitmap& bitmap) const;
    // Draws the key's picture at (x, y): a dynamic one transparent in the mask colour.
    void DrawItem(HDC dc, int x, int y, const CZQDynamicItem& item);
    void Forget(CZQDynamicImage* image);

    CWnd* m_window = nullptr;
    int m_width = 0;
    int m_height = 0;
    COLORREF m_maskColour = CLR_INVALID;
    CImageList m_imageList;
    std::map<std::string, std::unique_ptr<CZQDynamicItem>> m_items;
    std::vector<std::unique_ptr<CZQDynamicImage>> m_images;
};

class CZQExplorerImageListManager {
public:
    virtual ~CZQExplorerImageListManager() = default;
    bool AddImageList(CWnd* window, UINT bitmapId, int width, int height, COLORREF maskColour);
    bool AddImageListFromFile(CWnd* window, const char* path, int width, int height, COLORREF maskColour);
    int GetImageIndex(int list, const std::string& key) const;
    int MapKeyToImage(int list, const std::string& key, int index);
    int AddBitmap(int list, const std::string& key, CBitmap* bitmap, bool copy);
    bool ReleaseKey(int list, const std::string& key);
    bool Draw(int list, CDC* dc, const std::string& key, int x, int y);
    bool DrawInRect(int list, CDC* dc, const std::string& key, const RECT& destination, const RECT& source);
    bool Clear(int list);
    CZQDynamicImageList* List(int list) const;

private:
    std::vector<std::unique_ptr<CZQDynamicImageList>> m_lists;
};
