/*
 * Fills a dialog from the online component's community list and turns the user's input into an
 * upload record. Opening it fetches the communities into m_communities; each choice in the list
 * then goes through ShowCommunity, which refills the categories, and ShowTerms, which finds the
 * address for the terms link. OnOK copies the controls into the public members, and
 * FillUploadRecord reads those members, so it belongs after a DoModal that answered IDOK.
 */
#include "online/CommunityDialog.h"

#include "ResourceIds.h"
#include "online/KebLoginDialog.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Window.h"

#include <cstring>

namespace {

// Cuts the text to the field and always ends it: a field of 8 bytes takes 7 characters of a longer
// text plus the zero. The capacity must be at least 1, or capacity - 1 wraps around.
void CopyCommunityText(char* field, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

std::string CommunityEditText(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
}

} // namespace

// The array is created zeroed, so an entry the component leaves unfilled has an empty name, which
// the loops over it take as the end or skip.
CCommunityDialog::CCommunityDialog(IUnknown* component, IUnknown* callback, CWnd* parent)
    : CZQPako_BeautyDialog(IDD_COMMUNITY, parent), m_component(component), m_callback(callback),
      m_communities(std::make_unique<zqkeb::KebCommunity[]>(zqkeb::kCommunityCount))
{
    if (m_component)
        m_component->AddRef();
    if (m_callback)
        m_callback->AddRef();
}

CCommunityDialog::~CCommunityDialog()
{
    // The community interface was queried from the component, so it is given back before the
    // component's own reference.
    if (m_community)
        m_community->Release();
    if (m_callback)
        m_callback->Release();
    if (m_component)
        m_component->Release();
}

HRESULT CCommunityDialog::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid != IID_IUnknown) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
}

ULONG CCommunityDialog::Release()
{
    // The count is copied to a local because the member is gone once the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

LRESULT CCommunityDialog::ListMessage(int list, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(::GetDlgItem(m_hWnd, list), message, wParam, lParam);
}

int32_t CCommunityDialog::SelectedData(int list) const
{
    // 0 stands for no selection here, but an item may carry 0 as well; callers that must tell the
    // two apart ask for CB_GETCURSEL themselves.
    const LRESULT at = ListMessage(list, CB_GETCURSEL);
    return at == CB_ERR ? 0 : int32_t(ListMessage(list, CB_GETITEMDATA, WPARAM(at)));
}

BOOL CCommunityDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (LoadDialogLayout("CCommunityDialog.ini", false))
        SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    m_terms.SubclassDlgItem(IDC_COMMUNITY_TERMS, this);
    // The link text from the dialog template is kept now because ShowTerms sets it again each time
    // it gives the link an address.
    m_termsText = CommunityEditText(*this, IDC_COMMUNITY_TERMS);
    void* found = nullptr;
    if (m_component && SUCCEEDED(m_component->QueryInterface(zqkeb::IID_IZqKEBCommunity, &found)) && found) {
        m_community = static_cast<zqkeb::IZqKEBCommunity*>(found);
        if (SUCCEEDED(m_community->GetCommunities(m_callback, 2, m_communities.get())))
            for (int at = 0; at < zqkeb::kCommunityCount && m_communities[at].name[0]; ++at) {
                // The list shows its texts as they stand: an "&" is no mnemonic there.
                const std::string name = m_communities[at].name;
                // CB_ADDSTRING answers the place the text got, which in a sorted list differs from
                // the order of adding. The id is therefore attached to that place, and later
                // lookups go by id, not by position.
                const LRESULT added = ListMessage(IDC_COMMUNITY_LIST, CB_ADDSTRING, 0,
                                                  reinterpret_cast<LPARAM>(name.c_str()));
                // Covers both CB_ERR and CB_ERRSPACE, which are negative.
                if (added < 0)
                    break;
                ListMessage(IDC_COMMUNITY_LIST, CB_SETITEMDATA, WPARAM(added), m_communities[at].id);
            }
        if (ListMessage(IDC_COMMUNITY_LIST, CB_GETCOUNT) > 0) {
            // Setting the selection by message sends no CBN_SELCHANGE, so the categories and the
            // link have to be filled by hand.
            ListMessage(IDC_COMMUNITY_LIST, CB_SETCURSEL, 0);
            ShowCommunity();
        }
        CheckRadioButton(IDC_COMMUNITY_PRIVATE, IDC_COMMUNITY_PUBLIC,
                         isPrivate ? IDC_COMMUNITY_PRIVATE : IDC_COMMUNITY_PUBLIC);
    }
    SetDlgItemText(IDC_COMMUNITY_TITLE, title.c_str());
    SetDlgItemText(IDC_COMMUNITY_DESCRIPTION, description.c_str());
    SetDlgItemText(IDC_COMMUNITY_KEYWORDS, keywords.c_str());
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CCommunityDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_COMMUNITY_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
        ShowCommunity();
        return TRUE;
    }
    return CZQPako_BeautyDialog::OnCommand(wParam, lParam);
}

// The chosen community's categories, and the link to its terms.
void CCommunityDialog::ShowCommunity()
{
    if (!m_community)
        return;
    ListMessage(IDC_COMMUNITY_CATEGORIES, CB_RESETCONTENT);
    const LRESULT chosen = ListMessage(IDC_COMMUNITY_LIST, CB_GETCURSEL);
    const int32_t id = SelectedData(IDC_COMMUNITY_LIST);
    // The list position is not used as an index into m_communities; the entry is searched by the
    // id stored with the list item. Without a selection the loop does not run and the categories
    // stay empty.
    for (int at = 0; chosen != CB_ERR && at < zqkeb::kCommunityCount; ++at) {
        const zqkeb::KebCommunity& community = m_communities[at];
        if (community.id != id || !community.name[0])
            continue;
        for (const zqkeb::KebCommunityCategory& category : community.categories) {
            // The first category with an empty name ends the community's list.
            if (!category.name[0])
                break;
            const std::string name = category.name;
            const LRESULT added = ListMessage(IDC_COMMUNITY_CATEGORIES, CB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(name.c_str()));
            ListMessage(IDC_COMMUNITY_CATEGORIES, CB_SETITEMDATA, WPARAM(added), category.id);
        }
        break;
    }
    if (ListMessage(IDC_COMMUNITY_CATEGORIES, CB_GETCOUNT) > 0)
        ListMessage(IDC_COMMUNITY_CATEGORIES, CB_SETCURSEL, 0);
    ShowTerms(id);
}

// The terms address is the fifth text of the community's login service.
void CCommunityDialog::ShowTerms(int32_t community)
{
    // The address is reached in steps: community to service number, service number to key, key to
    // the service record. A failure at any of them leaves the address empty, and the link is then
    // hidden. m_component is not null here, since ShowCommunity returns early without m_community,
    // which came from it.
    std::string address;
    int32_t service = 0;
    void* found = nullptr;
    if (SUCCEEDED(m_community->GetCommunityService(community, &service)) &&
        SUCCEEDED(m_component->QueryInterface(zqkeb::IID_IZqKEBAccounts, &found)) && found) {
        auto* accounts = static_cast<zqkeb::IZqKEBAccounts*>(found);
        uint8_t key[128] = {};
        auto record = std::make_unique<zqkeb::KebServiceRecord>();
        // The record states its own size before it is handed over.
        record->size = sizeof *record;
        void* asker = nullptr;
        if (m_callback)
            m_callback->QueryInterface(zqkeb::IID_IZqUserDataCB, &asker);
        if (SUCCEEDED(accounts->GetServiceKey(service, key, sizeof key)) &&
            SUCCEEDED(accounts->GetServiceInfo(static_cast<zqkeb::IZqUserDataCB*>(asker), record.get(), key)))
            address.assign(record->texts[4], strnlen(record->texts[4], sizeof record->texts[4]));
        if (asker)
            static_cast<zqkeb::IZqUserDataCB*>(asker)->Release();
        accounts->Release();
    }
    if (address.empty()) {
        m_terms.ShowWindow(SW_HIDE);
        return;
    }
    m_terms.SetUrl(address.c_str());
    m_terms.SetText(m_termsText.c_str());
    m_terms.ShowWindow(SW_SHOW);
    Invalidate();
}

void CCommunityDialog::OnOK()
{
    std::string* const fields[] = {&title, &description, &keywords};
    const int ids[] = {IDC_COMMUNITY_TITLE, IDC_COMMUNITY_DESCRIPTION, IDC_COMMUNITY_KEYWORDS};
    // The first empty field gets the focus and keeps the dialog open, so title, description and
    // keywords are all filled whenever it ends with IDOK.
    for (size_t at = 0; at < 3; ++at) {
        *fields[at] = CommunityEditText(*this, ids[at]);
        if (fields[at]->empty()) {
            GotoDlgCtrl(GetDlgItem(ids[at]));
            return;
        }
    }
    const LRESULT category = ListMessage(IDC_COMMUNITY_CATEGORIES, CB_GETCURSEL);
    if (ListMessage(IDC_COMMUNITY_CATEGORIES, CB_GETCOUNT) > 0 && category != CB_ERR) {
        const LRESULT length = ListMessage(IDC_COMMUNITY_CATEGORIES, CB_GETLBTEXTLEN, WPARAM(category));
        // CB_GETLBTEXTLEN does not count the terminating zero, hence the + 1; a CB_ERR of -1 is
        // raised to 0 first. Assigning through c_str() then drops the spare zero.
        std::string name(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
        ListMessage(IDC_COMMUNITY_CATEGORIES, CB_GETLBTEXT, WPARAM(category), reinterpret_cast<LPARAM>(name.data()));
        categoryName = name.c_str();
        categoryId = SelectedData(IDC_COMMUNITY_CATEGORIES);
    }
    // Without a community there is nowhere to upload to, so the dialog ends with -1, which the
    // opener treats like a cancel.
    if (ListMessage(IDC_COMMUNITY_LIST, CB_GETCURSEL) == CB_ERR)
        return EndDialog(-1);
    communityId = SelectedData(IDC_COMMUNITY_LIST);
    isPrivate = IsDlgButtonChecked(IDC_COMMUNITY_PRIVATE) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

// The record's size and file are left to the caller, and the community travels separately, as
// communityId.
int CCommunityDialog::FillUploadRecord(zqkeb::KebCommunityUpload* upload) const
{
    CopyCommunityText(upload->title, sizeof upload->title, title);
    CopyCommunityText(upload->description, sizeof upload->description, description);
    CopyCommunityText(upload->keywords, sizeof upload->keywords, keywords);
    upload->categoryId = categoryId;
    upload->isPrivate = isPrivate;
    return 1;
}
