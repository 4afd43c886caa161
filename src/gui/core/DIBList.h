// The library-wide cache of skin pictures (shared by path, counted) and
// image objects pairing a picture with its drawing parameters.
#pragma once

#include "gui/core/DIB.h"

#include <memory>
#include <string>
#include <vector>

class CZQ_DIBList {
public:
    struct Entry {
        char path[260] = {};
        std::unique_ptr<CZQ_DIB> picture;
        BYTE keep = 0;
        LONG references = 0;
    };

    CZQ_DIBList() = default;
    virtual ~CZQ_DIBList();
    CZQ_DIBList(const CZQ_DIBList&) = delete;
    CZQ_DIBList& operator=(const CZQ_DIBList&) = delete;

    // The cached picture of `path` (loaded on first request), or null.
    CZQ_DIB* AcquirePicture(const char* path, bool keep);
    // Gives back a picture; *picture becomes null.
    bool ReleasePicture(CZQ_DIB** picture);
    Entry* FindByPath(const char* path, int* index);
    Entry* FindByPicture(const CZQ_DIB* picture, int* index);
    void RemoveAt(int index);
    void Clear();

    int GetCount() const { return int(m_entries.size()); }
    size_t GetTotalBytes() const { return m_total; }

private:
    static size_t BytesOf(const CZQ_DIB& picture);
    std::vector<std::unique_ptr<Entry>> m_entries;
    size_t m_total = 0;
};

class CZQImage {
public:
    CZQImage() = default;
    virtual ~CZQImage();
    CZQImage(const CZQImage&) = delete;
    CZQImage& operator=(const CZQImage&) = delete;

    bool Set(const CZQ_DIBBase& source, const RECT* sourceRect, const tagsZQGUIGenericOptions* params);
    void Draw(HDC dc, const RECT* targetRect, const RECT* fullRect) const;
    void Clear();
    const tagsZQGUIGenericOptions* GetParams() const { return m_params.get(); }

private:
    std::unique_ptr<CZQ_DIB> m_picture;
    std::unique_ptr<tagsZQGUIGenericOptions> m_params;
};
