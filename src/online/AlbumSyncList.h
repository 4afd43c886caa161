// The two lists of the album download dialog: on the left the account's
// folders, albums and media, on the right the chosen folder's or album's
// media as thumbnails with check boxes. Each item owns the record the
// component filled for it; the right list shows a pulsing wait picture
// while the server is busy.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "gui/composite/TreeListListBox.h"
#include "gui/composite/TreeListViewItem.h"
#include "gui/core/DIB.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/GdiObject.h"

#include <cstdint>
#include <memory>
#include <string>

// A folder, album or media file of the album lists, as the component
// described it.
struct AlbumNode : zqkeb::AlbumRecord {
    AlbumNode() = default;
    explicit AlbumNode(int32_t nodeKind) { kind = nodeKind; }

    std::string Name() const;
    // The component's second text line.
    std::string SecondLine() const;
    // The folder's, album's or media file's id.
    int32_t Id() const;
    int32_t MediaType() const { return kind == zqkeb::AlbumEntryItem ? item.mediaKind : 0; }
    int64_t Size() const { return kind == zqkeb::AlbumEntryItem ? static_cast<int64_t>(item.bytes) : 0; }
    // An album's known number of media files.
    uint32_t MediaCount() const;
    void SetMediaCount(uint32_t count);
};
static_assert(sizeof(AlbumNode) == 480);

// The image-list picture of a media type.
int AlbumMediaIconIndex(int32_t mediaType);

class CZqKEBSyncDlgTreeViewItem : public CZQ_ZQTLCViewItem {
public:
    static constexpr int kLeftSide = 1, kRightSide = 2;

    CZqKEBSyncDlgTreeViewItem() = default;
    ~CZqKEBSyncDlgTreeViewItem() override = default;

    // Cell drawing: the thumbnail centred, else the media type's icon.
    bool DrawIcon(CDC* dc, int left, int top, int right, int bottom, UINT flags, RECT* drawn) override;
    bool CanExpand() override { return m_mediaType == 0; }

    void SetNode(std::unique_ptr<AlbumNode> node) { m_node = std::move(node); }
    AlbumNode* Node() const { return m_node.get(); }
    void SetSide(int side) { m_side = side; }
    int Side() const { return m_side; }
    void SetMediaType(int32_t type) { m_mediaType = type; }
    int32_t MediaType() const { return m_mediaType; }
    void SetImageList(CImageList* list) { m_imageList = list; }
    void SetLink(CZqKEBSyncDlgTreeViewItem* item) { m_link = item; }
    CZqKEBSyncDlgTreeViewItem* Link() const { return m_link; }
    // Replaces the thumbnail by the picture of the file, when there is one.
    void LoadThumbnail(const std::string& path);
    const CZQ_DIB* Thumbnail() const { return m_thumbnail.get(); }

private:
    std::unique_ptr<AlbumNode> m_node;
    CZqKEBSyncDlgTreeViewItem* m_link = nullptr;
    std::unique_ptr<CZQ_DIB> m_thumbnail;
    int m_side = 0;
    CImageList* m_imageList = nullptr;
    int32_t m_mediaType = 0;
};

// The wait picture's colours at an opacity: each pixel and the text colour
// blended towards the background.
struct AlbumWaitColours {
    COLORREF text = 0;
    COLORREF background = 0;
};
AlbumWaitColours BlendAlbumWaitPicture(CZQ_DIB& picture, COLORREF transparent, COLORREF background, COLORREF windowText,
                                       double opacity);

class CZqKEBSyncDlgBaseListbox : public CZQ_ZQTLCBaseListbox {
public:
    CZqKEBSyncDlgBaseListbox();
    ~CZqKEBSyncDlgBaseListbox() override;

    // A copy of the picture (null removes it) blended towards the background.
    void SetWaitPicture(const CZQ_DIB* picture, COLORREF transparent, COLORREF background, double opacity);
    // The picture centred in the list with the waiting text below it.
    void DrawWaitPicture();
    const CZQ_DIB* WaitPicture() const { return m_wait.get(); }
    COLORREF WaitTextColour() const { return m_textColour; }
    COLORREF WaitBackground() const { return m_background; }

    bool HandleCreated(CREATESTRUCT* create) override;
    LRESULT OnControlEvent(int code, LPARAM data) override;

private:
    std::unique_ptr<CZQ_DIB> m_wait;
    COLORREF m_textColour = 0;
    COLORREF m_background = RGB(255, 255, 255);
    CFont m_font;
};
