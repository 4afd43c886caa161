/*
 * Gathers title, folder, filters and flags into one request record, which the modal run passes to
 * the file chooser. The extended dialog adds a description field to the same record after the base
 * constructor has filled it, so it must be set up before DoModal. The chosen paths stay in the
 * object for reading afterwards.
 */
#include "shell/TevFileDialog.h"

#include "audio/WaveFile.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "platform/mfc/Wnd.h"
#include "shell/ButtonTexts.h"

#include <utility>

namespace {

constexpr UINT kDescriptionLabel = 2691;
constexpr UINT kSaveWithoutDescription = 155;
constexpr FOURCC kSubjectChunk = mmioFOURCC('I', 'S', 'B', 'J');

} // namespace

CTevFileDialog::CTevFileDialog(bool openForm, std::string title, const std::string& folder, const std::string& fileName,
                               const char* filter, int filterIndex, DWORD flags, CWnd* owner)
    : m_owner(owner)
{
    m_request.kind = openForm ? FileDialogRequest::Kind::Open : FileDialogRequest::Kind::Save;
    m_request.title = std::move(title);
    m_request.folder = WithoutTrailingSeparators(folder);
    m_request.fileName = fileName;
    m_request.filters = SplitFilterText(filter ? filter : "");
    // Callers count filters from 1, the request from 0: with three filters, 3 becomes 2, while 0
    // or 4 falls back to the first.
    m_request.filterIndex = filterIndex >= 1 && size_t(filterIndex) <= m_request.filters.size() ? filterIndex - 1 : 0;
    m_request.flags = OFN_HIDEREADONLY | (flags & ~kShowDescription);
}

INT_PTR CTevFileDialog::DoModal()
{
    // Emptied first, so a cancelled second run doesn't leave the earlier path in GetPathName.
    m_chosen.clear();
    if (!ChooseFiles(m_owner ? m_owner->GetSafeHwnd() : nullptr, m_request, &m_chosen) || m_chosen.empty())
        return IDCANCEL;
    return IDOK;
}

std::string CTevFileDialog::GetPathName() const { return m_chosen.empty() ? std::string() : m_chosen.front(); }

CTevFileDialogEx::CTevFileDialogEx(bool openForm, std::string title, const std::string& folder,
                                   const std::string& fileName, const char* filter, int filterIndex, DWORD flags,
                                   CWnd* owner, std::string description)
    : CTevFileDialog(openForm, std::move(title), folder, fileName, filter, filterIndex, flags, owner)
{
    // Tests the parameter, because the base constructor has already stripped this flag from the
    // request.
    if (!openForm && !(flags & kShowDescription))
        return;
    m_request.descriptionLabel = StringTableText(kDescriptionLabel);
    m_request.description = std::move(description);
    m_request.describe = [](const std::string& path) { return ReadProjectTextChunk(path.c_str(), kSubjectChunk, 0); };
    if (!openForm)
        m_request.acceptDescription = [](const std::string& text) {
            // Non-empty text passes unasked; empty text passes only on answer 1.
            return !text.empty() || AskTwoButtonsId(kSaveWithoutDescription, IDS_YES, IDS_NO) == 1;
        };
}
