// What the pane does when its lists fill, change their look or gain the
// focus, and the red marks of the files an open arrangement uses.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "gui/composite/TreeListView.h"

#include "editing/ExplorerFiles.h"
#include "editing/VirtClip.h"

#include "audio/SampleBase.h"
#include "core/MainFrameServices.h"

#include <cctype>
#include <strings.h>
#include <utility>

namespace {

constexpr int kEditScreenMode = 1;

// Windows file names may use either slash, so both sides of a comparison go through this first;
// the length stays the same.
std::string ListEventsForwardSlashes(std::string path)
{
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return path;
}

// The folder is matched in lower case and with a slash on both sides: "C:\Media\Borders\a.bmp"
// becomes "c:/media/borders/a.bmp" and counts, while a folder named "MyBorders" does not.
bool IsBorderDecoration(const PlayListEntry* o)
{
    std::string name = ListEventsForwardSlashes(o->ple_SourceFileName);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented letters give where char is signed.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("/borders/") != std::string::npos;
}

// Sets or clears the used mark of each entry of the list, depth first
// through the folders of a tree too, and redraws those that changed.
void MarkUsedFiles(CZQExplorerZqtlcFileList& list)
{
    for (CZQ_ZQTLCViewItem* item = list.GetItemAt(0); item; item = list.GetNextItem(item)) {
        // Items that are not file entries carry no mark and are passed over.
        auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
        if (!shown)
            continue;
        CZQExplorerFileEntry* entry = shown->GetEntry();
        const bool used = entry && IsFileUsedInOpenProjects(entry->GetFullPath());
        // Just the one mark bit changes; the entry's other marks must survive.
        const int32_t marks = used ? shown->m_marks | EXPLORER_MARK_USED : shown->m_marks & ~EXPLORER_MARK_USED;
        // The exchange stores the new marks and hands back the old ones, so an entry whose mark
        // stays the same is not redrawn.
        if (std::exchange(shown->m_marks, marks) != marks)
            list.RedrawItem(item);
    }
}

} // namespace

// Walks the objects of the collected projects on each call, so a marking pass costs the number of
// entries times the number of objects. A null or empty path counts as unused.
bool IsFileUsedInOpenProjects(const char* path)
{
    if (!path || !*path)
        return false;
    const std::string wanted = ListEventsForwardSlashes(path);
    std::vector<ProjektInfo*> shown;
    CollectVIPsWithViews(nullptr, &shown);
    for (ProjektInfo* project : shown)
        for (SampleInfo* track : TracksOf(project))
            for (PlayListEntry* o : ObjectsOf(track)) {
                // A border decoration does not make its file count as used, whichever of its names
                // would match.
                if (IsBorderDecoration(o))
                    continue;
                // The object's media, its own name, or the file its sound plays from.
                const char* sampleFile = o->ple_SI && o->ple_SI->si_Extension ? o->ple_SI->si_Extension->fsi_Name : "";
                // An object without sample data gives an empty third name; that can't match, since
                // the wanted path is not empty here. Case is ignored.
                for (const std::string& used :
                     {GetObjectSourcePath(o), std::string(o->ple_Name), std::string(sampleFile)})
                    if (strcasecmp(ListEventsForwardSlashes(used).c_str(), wanted.c_str()) == 0)
                        return true;
            }
    return false;
}

// Side of the square mark in pixels; 0 means that the look shows no mark.
int UsedMarkSize(int viewMode)
{
    switch (viewMode) {
    case ListMode:
    case DetailsMode: return 4;
    case IconsMode: return 8;
    default: return 0;
    }
}

// The result tells whether the entry is marked, not whether something was painted: in a look with
// mark size 0 it is still true.
bool CExplorerConfigEasy::DrawFileEntryExtra(CZQExplorerZqtlcFileEntry* item, CDC* dc, RECT* rect, int)
{
    auto* list = item ? dynamic_cast<CZQExplorerZqtlcFileList*>(item->GetList()) : nullptr;
    if (!list || !(item->m_marks & EXPLORER_MARK_USED) || !dc || !rect)
        return false;
    if (const int side = UsedMarkSize(list->GetViewMode())) {
        // The mark sits in the top left corner: a rectangle starting at 10, 20 in the details look
        // gets the square 10, 20, 14, 24.
        const RECT mark{rect->left, rect->top, rect->left + side, rect->top + side};
        dc->FillSolidRect(&mark, EXPLORER_USED_MARK_COLOUR);
    }
    return true;
}

// The marking pass covers the pane's other lists too, not just the one that was browsed.
void CExplorerConfigEasy::OnListBrowsed(CZQExplorerZqtlcFileList* list, const char*, int viewMode)
{
    LoadListImages(list, viewMode == IconsMode, true);
    UpdateUsedFileMarks();
}

// Acts on the change to icons alone; other looks leave the images, the thumbnail pass and the item
// size untouched. The tabbed configuration calls this first and then sets a larger extent over the
// one given here.
void CExplorerConfigEasy::OnListViewModeChanging(CZQExplorerZqtlcFileList* list, int mode)
{
    if (mode != IconsMode || !list)
        return;
    StopThumbnailPass();
    LoadListImages(list, true, true);
    SIZE size{};
    if (CZQ_ZQTLCView* view = list->GetView(); view && GetListItemSize(&size, true))
        view->SetItemExtent(size.cx, size.cy);
}

// A list in tree mode never becomes the active one, because the test comes before
// SetActiveFileList is reached.
bool CExplorerConfigEasy::OnListActivated(CZQExplorerZqtlcFileList* list)
{
    return list && list->GetViewMode() != TreeMode && SetActiveFileList(list);
}

void CExplorerConfigEasy::UpdateUsedFileMarks()
{
    // The first null ends the walk, so lists must fill the indexes from 0 without gaps.
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i)
        MarkUsedFiles(*list);
}

// On another screen the marks stay as they are and that screen's mode is the result; after a
// marking pass the result is 0.
int CExplorerConfigEasy::UpdateUsedFileMarksInEditMode()
{
    if (const int mode = GetMainFrameServices().GetMainScreenMode(); mode != kEditScreenMode)
        return mode;
    UpdateUsedFileMarks();
    return 0;
}
