// The title editor's template list: the templates of the title directory
// by folder; choosing one puts it on the title, once its minimum length is
// agreed to, and plays it.
#include "titles/TitleEditorDialog.h"

#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "editing/EffectFileCommands.h"
#include "editing/Questions.h"
#include "listeners/ModelServices.h"
#include "model/ObjectMoves.h"
#include "platform/user/CommonControls.h"
#include "platform/user/TreeView.h"
#include "ResourceIds.h"
#include "titles/TitleFiles.h"

#include <strings.h>

namespace {

constexpr UINT kMinLengthQuestion = 6111;
constexpr UINT kLengthenButton = 1638;
constexpr UINT kIgnoreButton = 1089;
constexpr uint32_t kMoveFlags = 20;

// Item data: the group in the high word, the template + 1 in the low one
// (0 for the group row).
LPARAM ItemData(size_t group, size_t item) { return static_cast<LPARAM>((group << 16) | item); }

HTREEITEM Insert(HWND list, HTREEITEM parent, const std::string& text, LPARAM data)
{
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(::SendMessage(list, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

} // namespace

void CVideoTitle::FillTemplateList()
{
    if (!m_templateList)
        return;
    ::SendMessage(m_templateList, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    m_templates = ScanTitleTemplates(GetTitleDirectory());
    const char* madeFrom = m_prevNext.current ? m_prevNext.current->ple_SourceFileName : "";
    m_updating = true;
    for (size_t g = 0; g < m_templates.size(); ++g) {
        HTREEITEM group = Insert(m_templateList, TVI_ROOT, m_templates[g].name, ItemData(g, 0));
        for (size_t t = 0; t < m_templates[g].templates.size(); ++t) {
            const TitleTemplate& entry = m_templates[g].templates[t];
            HTREEITEM item = Insert(m_templateList, group, entry.name, ItemData(g, t + 1));
            if (item && *madeFrom && strcasecmp(entry.path.c_str(), madeFrom) == 0) {
                ::SendMessage(m_templateList, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
                ::SendMessage(m_templateList, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            }
        }
    }
    m_updating = false;
}

void CVideoTitle::OnTemplateChosen(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(header);
    if (m_updating || change->action == TVC_UNKNOWN)
        return;
    const auto group = static_cast<size_t>(change->itemNew.lParam >> 16);
    const auto item = static_cast<size_t>(change->itemNew.lParam & 0xFFFF);
    if (item == 0 || group >= m_templates.size() || item > m_templates[group].templates.size())
        return;
    (void)ApplyTemplate(m_templates[group].templates[item - 1].path);
}

bool CVideoTitle::ApplyTemplate(const std::string& path)
{
    PlayListEntry* current = m_prevNext.current;
    StopPreviewPlayback();
    if (!current)
        return false;
    if (!CheckTemplateMinLength(path))
        return false;
    m_updating = true;
    LoadTitleOrColorEffectFile(current, path.c_str(), true, true, 0);
    ShowLength(current->ple_EndZeit - current->ple_StartZeit);
    LoadControlsFromTitle();
    m_updating = false;
    UpdateFormatControls();
    m_textChanged = true;
    RefreshPreview(true, true, false);
    return true;
}

bool CVideoTitle::CheckTemplateMinLength(const std::string& path)
{
    PlayListEntry* current = m_prevNext.current;
    ProjektInfo* project = m_prevNext.project;
    if (!current || !project)
        return false;
    const int32_t minimum = GetPresetMinLength(path.c_str());
    if (minimum != -1) {
        if (m_lengthBeforeTemplates < 0)
            m_lengthBeforeTemplates = TypedLength();
        const int64_t needed = static_cast<int64_t>(minimum) * project->pi_Periods;
        if (m_lengthBeforeTemplates < needed) {
            if (AskYesNoRemembered("TtlLengthHint", StringTableText(kMinLengthQuestion), kLengthenButton, kIgnoreButton,
                                   false) != 1)
                return false;
            (void)ResizeObjectEnd(project, static_cast<int32_t>(needed) - m_lengthBeforeTemplates, current, kMoveFlags);
            m_lengthStretched = true;
            return true;
        }
    }
    if (m_lengthStretched) {
        GetModelServices().SyncLinkedObjects(project, current);
        (void)ResizeObjectEnd(project, m_lengthBeforeTemplates - (current->ple_EndZeit - current->ple_StartZeit),
                              current, kMoveFlags);
        m_lengthStretched = false;
    }
    return true;
}
