// The library-wide cache of skin pictures (shared by path, counted), image
// objects pairing a picture with its drawing parameters, a dynamically
// loaded library wrapper and the menu-information record helpers.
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
    const CZQ_DIB* GetPicture() const { return m_picture.get(); }
    const tagsZQGUIGenericOptions* GetParams() const { return m_params.get(); }

private:
    std::unique_ptr<CZQ_DIB> m_picture;
    std::unique_ptr<tagsZQGUIGenericOptions> m_params;
};

class CZQDLL {
public:
    explicit CZQDLL(const char* name);
    virtual ~CZQDLL();
    CZQDLL(const CZQDLL&) = delete;
    CZQDLL& operator=(const CZQDLL&) = delete;
    void* GetProc(const char* procName) const;
    bool IsLoaded() const { return m_module != nullptr; }

private:
    std::string m_name;
    void* m_module = nullptr;
};

// The menu-information record with its seven fields.
struct MENUINFO {
    DWORD cbSize;
    DWORD fMask;
    DWORD dwStyle;
    UINT cyMax;
    HBRUSH hbrBack;
    DWORD dwContextHelpID;
    ULONG_PTR dwMenuData;
};
void InitMenuInfo(MENUINFO* info);
void CopyMenuInfo(MENUINFO* target, const MENUINFO* source);
int MenuInfoEqual(const MENUINFO* a, const MENUINFO* b);
