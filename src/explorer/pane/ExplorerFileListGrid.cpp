// Several file lists side by side: lists added while the pane runs, laid
// out as a grid of columns and rows over the layout's placeholder by
// percentage anchor rules, and those rules removed again.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/SkinIni.h"

namespace {

constexpr const char* kAddedListPrefix = "XXX_DYNAMIC_ADDED_ZQTLC_";
constexpr const char* kGridPlaceholder = "IDC_STC_ZQTLC_PLACEHOLDER";
// The lists' edges are percentages of the placeholder; they take its size.
constexpr DWORD kGridFlags = ZQGUI_SIZEX | ZQGUI_SIZEY;

int FileListCount(CZQExplorerConfig& config)
{
    int count = 0;
    while (config.GetFileListAt(count))
        ++count;
    return count;
}

} // namespace

GridEdges FileListGridCell(int column, int row, int columns, int rows)
{
    // The share of one cell in single precision, so that three columns of
    // 33.333332 end at 99.
    const double width = 100.0f / float(columns);
    const double height = 100.0f / float(rows);
    return {int(column * width), int(row * height), int((column + 1) * width), int((row + 1) * height)};
}

bool CExplorerConfigEasy::AddDynamicFileLists(int count)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    if (count <= 0 || !window)
        return true;
    const int first = FileListCount(*this);
    for (int i = 0; i < count; ++i) {
        const std::string name = kAddedListPrefix + FormatPaddedNumber('0', 3, first + i);
        CZQExplorerZqtlcFileList* list = nullptr;
        HWND made = nullptr;
        int id = 0;
        // A list that cannot be made is left out; the numbers go on.
        if (!CreateFileList(&name, &list) || !CreateFileListWindow(&name, &made, &id, RECT{}, std::string(), nullptr) ||
            !made) {
            (void)DestroyFileList(&name);
            continue;
        }
        tagsZQBDDControlDesc description;
        description.object = list;
        description.name = name;
        description.type = "unknown";
        description.window = made;
        (void)window->AddControlDesc(&description);
    }
    return true;
}

bool CExplorerConfigEasy::ArrangeDynamicFileLists(int columns, int rows)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    CZQLayoutManager* layout = window ? window->GetLayoutManager() : nullptr;
    const int lists = FileListCount(*this);
    if (!layout || columns < 1 || rows < 1 || lists < columns * rows)
        return false;
    const int placeholderId = window->GetControlId(kGridPlaceholder);
    CWnd* placeholder = placeholderId > 0 ? window->GetDlgItem(placeholderId) : nullptr;
    const auto addRule = [&](CZQExplorerZqtlcFileList* list, const GridEdges& edges) {
        (void)layout->AddAnchorRule(0, placeholder, list, ZQGUI_PERCENT_WIDTH, ZQGUI_PERCENT_HEIGHT,
                                    ZQGUI_PERCENT_WIDTH, ZQGUI_PERCENT_HEIGHT, kGridFlags, edges.left, edges.top,
                                    edges.right, edges.bottom);
    };
    // The lists fill the cells in the order of their names, row by row.
    int next = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            addRule(GetFileListAt(next++), FileListGridCell(column, row, columns, rows));
    for (; next < lists; ++next)
        addRule(GetFileListAt(next), GridEdges{});
    (void)layout->Recalculate(0, 0);
    return true;
}

bool CExplorerConfigEasy::RemoveDynamicFileListRules()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    CZQLayoutManager* layout = window ? window->GetLayoutManager() : nullptr;
    if (!layout)
        return false;
    for (bool removed = true; removed;) {
        removed = false;
        AnchorRule rule;
        for (int i = 0; layout->GetRule(0, i, &rule); ++i) {
            const std::string name = window->GetControlNameOfObject(rule.window);
            if (name.empty() || !GetFileList(name))
                continue;
            int position = 0;
            if (layout->FindRule(rule.window, rule.reference, &position) && layout->RemoveRule(position)) {
                removed = true;
                break;
            }
        }
    }
    return true;
}
