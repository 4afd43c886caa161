// The project selector: a strip of the main screen that shows every open
// arrangement as a tile (thumbnail, name, length), marks the project being
// edited and switches between projects. The list is a tree-list list box
// whose layout, tile bitmaps and text places come from "CVipSelector.ini";
// buttons of the layout named "..._VIRTUAL" appear over the tile under the
// pointer and act on its project.
#pragma once

#include "views/windows/VipSelectorTiles.h"

#include "gui/composite/TreeListListBox.h"
#include "gui/controls/UniButton.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProjektInfo;
struct tagsZQTLCViewTemplate;
class CZQControlTemplateCacheEntry;

constexpr UINT IDC_VS_ZQTLC_PLACE = 5720;
constexpr UINT ID_TITLE_EDITOR_VIP = 34742;
constexpr UINT ID_OBJECT_VOLUME = 34743;
constexpr UINT ID_MASTER_FX_MENU = 34744;
constexpr UINT IDC_STC_VIP_NAME = 5734;
constexpr UINT ID_VIPSEL_SWITCH_TO_EDITTAB = 35294;
// The control id of the selector's list box.
constexpr UINT IDC_VIP_ZQTLC_LIST = 6560;
constexpr UINT IDR_POPUPMENU_AVI_IMPORT = 1014;
// "I miei film", drawn into the name static.
constexpr UINT IDS_VIP_SELECTOR_NAME = 2737;
// The layout entry of the list.
inline constexpr const char* kVipListEntry = "IDC_VIP_ZQTLC";

// A tile: the project it shows, and its thumbnail once rendered (a
// bitmap header followed by its rows; empty when none could be made).
class CVipItem : public CZQ_ZQTLCViewItem {
public:
    explicit CVipItem(ProjektInfo* project) : m_project(project) {}
    ProjektInfo* GetProject() const { return m_project; }
    const std::vector<uint8_t>& Thumbnail();
    void ForgetThumbnail() { m_thumbnailMade = false; }

private:
    ProjektInfo* m_project;
    std::vector<uint8_t> m_thumbnail;
    bool m_thumbnailMade = false;
};

// The list box tells its listeners of a selection change as coming from
// its control id before its own handling runs.
class CVipSelectorZQTLC : public CZQ_ZQTLCBaseListbox {
public:
    void HandleSelectionChanged(int cause) override;
};

// A place over the tile where a layout control is shown.
struct CVirtButton {
    RECT rect{}; // relative to the tile box
    int id = -1; // the real control's id, resolved on first use
    std::string name;
    CVipItem* shownOver = nullptr;
};

// The place and look of the tiles, from the list's layout section.
struct VipTileLayout {
    std::unique_ptr<CZQ_DIB> normal;
    std::unique_ptr<CZQ_DIB> selected;
    RECT placement{};
    RECT name{}, time{}, thumb{}; // relative to the placement; empty: not drawn
    bool hasName = false, hasTime = false, hasThumb = false;
    bool hFader = false, vFader = false;
    int viewMode = 6;
    COLORREF textColour = 0, selectedTextColour = 0;
    COLORREF nameColour = COLORREF(-1);
    int itemTopOffset = -1;
    LOGFONT font{};
    SIZE BitmapSize() const;
};

// The view mode a "zqtlcViewMode" name gives (compared without case), or
// `keep` for any other name.
int VipViewModeByName(const char* name, int keep);

class CVipSelector : public CZQPako_BeautyDialog,
                     public CZQ_BeautyDialogDesignerListener,
                     public CZQ_ZQTLCBaseListboxListener,
                     public CZQ_UniButtonListener {
    DECLARE_DYNAMIC(CVipSelector)
public:
    CVipSelector();
    ~CVipSelector() override;
    BOOL OnInitDialog() override;

    void RebuildItems(ProjektInfo* project);
    CVipItem* FindItem(const ProjektInfo* project);
    ProjektInfo* ProjectOfItem(CVipItem* item);
    void ActivateProject(CVipItem* item);
    void MakeProjectVisible(ProjektInfo* project);
    // The tiles' thumbnails are rendered again when next drawn.
    void ForgetThumbnails();

    CVipSelectorZQTLC* GetList() const { return m_list.get(); }
    const VipTileLayout& GetTileLayout() const { return m_layout; }
    // The tile box of an item in the list control's client coordinates.
    RECT TileBox(CVipItem* item);

    // ---- the designer's custom controls ----
    void OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool, CWnd** object) override;
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT& rect,
                               bool, HWND* window, int* id, CZQControlTemplateCacheEntry* templateFile) override;
    void OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool) override;
    void OnLayoutLoaded(CZQ_Sender*, CZQIniFileReader* reader) override;

    // ---- the list's events ----
    bool OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD flags, CZQ_ZQTLCViewItem* item) override;
    bool OnItemSelect(const CZQ_Sender&, CZQ_ZQTLCViewItem* item, bool select, bool add) override;
    bool OnSelectionChanged(const CZQ_Sender&, int cause) override;
    bool OnRButtonDown(const CZQ_Sender&, POINT client, CZQ_ZQTLCViewItem* item) override;
    bool OnMouseOver(const CZQ_Sender&, POINT* screen) override;

    // A shown virtual button's press acts on the tile it stands over.
    void OnButtonDown(const CZQ_Sender& sender, UINT, POINT*) override;

    // The template section's tile layout onto the list.
    bool ApplyViewTemplate(CZQControlTemplateCacheEntry* file, const char* section);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceList();
    void DrawTile(CDC* dc, const RECT& item, CVipItem* tile);
    void DrawName(CDC* dc);
    void UpdateVirtualButtons(POINT screen);
    // Menu 1014 of the movie at a screen point.
    void TrackMovieMenu(POINT screen, UINT flags);
    CWnd* RealControl(CVirtButton& button);
    CVipItem* FocusedTile();
    bool OnMouseMoveForButtons(POINT screen);

    std::unique_ptr<CVipSelectorZQTLC> m_list;
    VipTileLayout m_layout;
    std::vector<CVirtButton> m_buttons;
};

#include "mainframe/LayoutWnd.h"

// The selector as the layout window "VipSelector" of type 256.
class CVipSelectorLayoutWnd : public CLayoutWndTmpl<CVipSelector, CLayoutWnd> {
public:
    int CreateLayoutWindow(HWND parent, _tLayoutWndID id, const char* title) override;
};

// Enters the selector into the layout manager's creation table.
void RegisterVipSelectorLayoutWindow();

// Every selector among the layout windows brings its tiles in step and
// selects the project's tile (none: keeps the selection).
void NotifyVipSelectors(ProjektInfo* project);
// Every selector scrolls the project's tile into view.
void ShowProjectInVipSelectors(ProjektInfo* project);
