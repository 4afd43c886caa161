// How a video is to be published in one of the video communities the
// online-album component offers: community, category, title, description,
// keywords and private or public, with a link to the community's terms.
#pragma once

#include "explorer/album/AlbumInterfaces.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "transport/controls/HyperlinkStatic.h"

#include <memory>
#include <string>

// Counted from one: the last Release deletes it, so it is made with new.
class CCommunityDialog : public CZQPako_BeautyDialog, public IUnknown {
public:
    // The dialog holds a reference to the component and to the callback it
    // is handed.
    CCommunityDialog(IUnknown* component, IUnknown* callback, CWnd* parent);

    // Answers IID_IUnknown only.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override;

    // DoModal: IDOK with valid data, -1 when no community could be chosen.
    // Title, description, keywords, category and privacy into the record.
    int FillUploadRecord(zqkeb::KebCommunityUpload* upload) const;

    std::string title; // the opener may preset it
    std::string description;
    std::string keywords;
    std::string categoryName;
    int32_t categoryId = 0;
    int32_t communityId = 0;
    int32_t isPrivate = 0;

protected:
    ~CCommunityDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowCommunity();
    void ShowTerms(int32_t community);
    LRESULT ListMessage(int list, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    int32_t SelectedData(int list) const;

    ULONG m_references = 1;
    IUnknown* m_component;
    IUnknown* m_callback;
    zqkeb::IZqKEBCommunity* m_community = nullptr;
    std::unique_ptr<zqkeb::KebCommunity[]> m_communities;
    CStaticUrl m_terms;
    std::string m_termsText;
};
