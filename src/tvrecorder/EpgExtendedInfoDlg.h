// "Informaziioni avanzate": everything the programme guide knows about one
// programme, from a guide event (programme mode, with the record button) or
// from the programme block kept with a recording (recording mode).
#pragma once

#include "shell/RemoteControlDialog.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "tvrecorder/RecorderProjectData.h"

#include <cstdint>
#include <string>
#include <vector>

struct CHANNEL_LIST_ENTRY;
struct EventListEntry;
struct TZQEvent;

// The roles the dialog gives the programme's texts and values.
struct EpgDetailRoles {
    std::string title, subtitle, description, shortDescription, category, genre, theme, country, year, presenter, guest,
        director, actors, channel;
    int32_t age = 0, episode = 0, rating = 0;
    uint32_t flags = 0;
    int64_t start = 0, end = 0;

    static EpgDetailRoles FromEvent(const TZQEvent& event);
    // The block keeps one description and the category and country lines made.
    static EpgDetailRoles FromRecording(const ProjektEpgInfo& info);
};

// The texts of the dialog's fields, by control.
struct EpgDetailTexts {
    std::string title, channelTime, episode, description, category, countryYear, actors, people;
};
EpgDetailTexts MakeEpgDetailTexts(const EpgDetailRoles& roles);

// The feature icons of the flags (wide screen, live, black and white, the
// guide's own mark): the icon's index and its top inside a column of height h.
struct EpgFeatureIcon {
    int index;
    int top;
};
std::vector<EpgFeatureIcon> EpgFeatureIcons(uint32_t flags, int columnTop, int columnHeight);

// The rating picture of a rating above 0 (1 and 2 share the first), -1 for none.
int EpgRatingPicture(int32_t rating);

constexpr int EPG_ICON_WIDTH = 40, EPG_ICON_HEIGHT = 28;
constexpr INT_PTR EPG_RESULT_RECORD = 1;

class CEPGExtendedInfoDlg : public CRemoteControlDialog<CZQPako_BeautyDialog>, public CZQ_BeautyDialogDesignerListener {
public:
    CEPGExtendedInfoDlg(EventListEntry* entry, CWnd* parent);
    ~CEPGExtendedInfoDlg() override;

    void SetChannelText(const std::string& text) { m_strChannel = text; }
    // Recording mode: the picture stays the recording's.
    void SetRecordInfo(ProjektEpgInfo* info)
    {
        m_pRecordInfo = info;
        m_bRecordMode = info ? 1 : 0;
    }
    const std::vector<uint8_t>& Picture() const;
    // The channel a recording of the programme takes; with an analog tuner
    // the dialog offers the store's channels to choose from.
    void SetChannel(CHANNEL_LIST_ENTRY* channel) { m_nChannel = channel; }
    CHANNEL_LIST_ENTRY* GetChannel() const { return m_nChannel; }

    // The rating pictures the layout's skin cuts out.
    void OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                              CZQControlTemplateCacheEntry* own) override;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintExtras(HDC dc);
    void FillChannelChoice();

    EventListEntry* m_pEntry;
    ProjektEpgInfo* m_pRecordInfo = nullptr;
    int32_t m_bRecordMode = 0;
    std::vector<uint8_t> m_ownPicture; // programme mode: loaded and owned here
    std::vector<uint8_t> m_icons;      // the icon strip, a packed 24-bit bitmap
    std::string m_strChannel;
    uint32_t m_flags = 0;
    int32_t m_rating = 0;
    CHANNEL_LIST_ENTRY* m_nChannel = nullptr;
    CZQ_DIB m_ratingPictures[4];
};

// From "Avanzate" of the file information: the programme kept with a recording.
void ShowEpgInfoDialog(HWND parent, ProjektEpgInfo* info);
