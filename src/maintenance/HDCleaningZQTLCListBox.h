// The file list of the hard-disk cleaning wizard: one row per offered file
// with its check box, kind icon, path and size. Files in use cannot be
// checked; files a kept project uses and files in use show in text formats
// of their own, read from the list's skin template.
#pragma once

#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListViewItem.h"

#include <cstdint>
#include <map>
#include <string>

class IDelFile;
class CImageList;

// Sort keys of the list: the size column, and the group of a file (a
// project, its backups and its media files together) with no column.
constexpr int HDC_SORT_SIZE = 2;
constexpr int HDC_SORT_GROUP = 3;
// Text-format cases.
constexpr int HDC_FORMAT_KEPT_USER = 0;
constexpr int HDC_FORMAT_IN_USE = 1;

// "%I64d" with a point before every group of three digits from the right.
std::string FormatByteCount(int64_t count);

class CHDCleaningZQTLCItem : public CZQ_ZQTLCViewItem {
public:
    explicit CHDCleaningZQTLCItem(IDelFile* entry);
    IDelFile* GetEntry() const { return m_entry; }
    void SetIcon(CImageList* images, int index)
    {
        m_images = images;
        m_iconIndex = index;
    }
    void AddDependent() { ++m_dependents; }
    bool HasDependents() const { return m_dependents > 0; }

    bool DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT flags, RECT* drawn) override;
    bool GetColumnText(int key, char* buffer, int size) override;
    UINT GetColumnFormat(int key) override;
    bool CanExpand() override { return false; }

private:
    IDelFile* m_entry;
    int m_dependents = 0;
    CImageList* m_images = nullptr;
    int m_iconIndex = -1;
};

class CHDCleaningZQTLCListBox : public CZQ_ZQTLCBaseListbox {
public:
    struct _tTextFormat {
        LOGFONT font{};
        COLORREF colour = 0;
    };

    int CompareItems(CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b, int key, bool descending) override;
    bool CanCheck(CZQ_ZQTLCViewItem* item) override;
    HRESULT HandleDrawItem(CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item) override;
    void OnMouseMove(POINT* screen) override;
    void OnCheckStateChanged(CZQ_ZQTLCViewItem* item) override;

    void SetHoverTracking(bool on, int delayMs);
    void SetTextFormat(const _tTextFormat& format, int textCase) { m_formats[textCase] = format; }
    bool GetTextFormat(_tTextFormat* out, int textCase) const;
    void GetItemTextFormat(_tTextFormat* out, CZQ_ZQTLCViewItem* item) const;

    // Rows in list order, their entries and check marks.
    CHDCleaningZQTLCItem* ItemOfEntry(IDelFile* entry);
    bool IsChecked(CZQ_ZQTLCViewItem* item);

private:
    std::map<int32_t, _tTextFormat> m_formats;
};
