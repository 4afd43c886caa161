/*
 * Turns one programme's guide data into the texts, pictures and icons of a modal details dialog. A
 * guide event or a recording's block is first flattened into EpgDetailRoles, and
 * MakeEpgDetailTexts makes the finished strings from that, so both sources share the rest of the
 * path. OnInitDialog fills the controls once and keeps the flags and the rating; PaintExtras draws
 * from these after the background is erased, with hidden controls as position marks. The rating
 * pictures come separately, through OnTemplateFileLoaded. The channel picked in the combo box
 * stays in m_nChannel for GetChannel.
 */
#include "tvrecorder/EpgExtendedInfoDlg.h"

#include "ResourceIds.h"
#include "core/ConfigurationManager.h"
#include "core/StringTable.h"
#include "pictures/DIB.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "shell/LocalTimeTexts.h"
#include "tvcapture/ProgrammeGuideEvent.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/ProgrammeGuideData.h"
#include "tvrecorder/Recorder.h"
#include "gui/core/ControlTemplate.h"
#include "gui/core/SkinIni.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

constexpr UINT IDS_EPISODE = 5836, IDS_NO_FURTHER_INFO = 5885, IDS_DIRECTOR = 5832, IDS_PRESENTER = 5833,
               IDS_AGE = 5834, IDS_GUEST = 5835;
// Magenta marks the transparent pixels of both the rating pictures and the icon strip.
constexpr COLORREF kIconKey = 0xFF00FF;
// The position in this array is the picture index that EpgRatingPicture returns, so the order
// matters.
constexpr const char* kRatingKeys[] = {"placementIconRating1", "placementIconRating2", "placementIconRating3",
                                       "placementIconRating4"};
constexpr int kRatingMargin = 10;

// The table string is the format itself and must hold exactly one %s. Results longer than 4095
// characters are cut.
std::string Formatted(UINT id, const std::string& text)
{
    char out[4096];
    std::snprintf(out, sizeof out, StringTableText(id).c_str(), text.c_str());
    return out;
}

// The separator appears only between two filled texts: "Film" and "Drama" with ": " give "Film:
// Drama", while "Film" alone stays "Film". Two empty texts give an empty one.
std::string JoinedOrEither(const std::string& a, const std::string& b, const char* separator)
{
    if (!a.empty() && !b.empty())
        return a + separator + b;
    return a.empty() ? b : a;
}

// Returns the picture as one packed block (header, colours, pixels) in a vector, so callers need
// not free anything. An empty path, a missing file or a failed decode gives an empty vector, which
// DrawPacked skips.
std::vector<uint8_t> LoadedPicture(const std::string& path)
{
    DecodedPicture decoded;
    if (path.empty() || !std::filesystem::exists(path) || LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(decoded.picture);
    // The bytes are copied before both decoded blocks are released; the vector must not refer to
    // them afterwards.
    std::vector<uint8_t> picture(bytes, bytes + PackedDibSize(decoded.picture));
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    return picture;
}

// Stretches the whole picture over the target rectangle without keeping its proportions.
void DrawPacked(HDC dc, const std::vector<uint8_t>& packed, const RECT& target)
{
    if (packed.size() < sizeof(BITMAPINFOHEADER))
        return;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(packed.data());
    CDIB dib;
    if (dib.CreateFromPackedDib(header, DibBits(header)))
        dib.StretchDraw(dc, target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                        header->biWidth, DibHeight(header));
}

} // namespace

// The numbers passed to Text are the event's own text slots. The channel is not filled here;
// OnInitDialog adds it from m_strChannel.
EpgDetailRoles EpgDetailRoles::FromEvent(const TZQEvent& e)
{
    EpgDetailRoles r;
    r.category = e.Text(1), r.title = e.Text(2), r.subtitle = e.Text(3), r.description = e.Text(4);
    r.shortDescription = e.Text(5), r.genre = e.Text(6), r.theme = e.Text(7), r.country = e.Text(8);
    r.year = e.Text(9), r.presenter = e.Text(10), r.guest = e.Text(11), r.director = e.Text(12);
    r.actors = e.Text(13);
    r.age = e.nValue1, r.flags = e.dwFlags, r.episode = e.nValue3, r.rating = e.nValue4;
    r.start = e.tStart.GetTime(), r.end = e.tEnd.GetTime();
    return r;
}

// Genre and year stay empty, so JoinedOrEither later passes the category and country lines through
// unchanged. Both descriptions get the same text, so the length comparison in MakeEpgDetailTexts
// has no effect here.
EpgDetailRoles EpgDetailRoles::FromRecording(const ProjektEpgInfo& info)
{
    EpgDetailRoles r;
    r.title = info.texts[EPG_TITLE], r.subtitle = info.texts[EPG_SUBTITLE];
    r.description = r.shortDescription = info.texts[EPG_DESCRIPTION];
    r.theme = info.texts[EPG_TOPIC], r.category = info.texts[EPG_CATEGORY];
    r.country = info.texts[EPG_COUNTRY_YEAR], r.actors = info.texts[EPG_ACTORS];
    r.director = info.texts[EPG_DIRECTOR], r.presenter = info.texts[EPG_PRESENTER];
    r.guest = info.texts[EPG_STUDIO_GUESTS], r.channel = info.texts[EPG_CHANNEL];
    r.age = info.values[EPG_AGE], r.flags = uint32_t(info.values[EPG_FLAGS]), r.episode = info.values[EPG_EPISODE];
    r.rating = info.values[EPG_RATING], r.start = uint32_t(info.values[EPG_START]);
    r.end = uint32_t(info.values[EPG_END]);
    return r;
}

// Works on the roles alone and touches no window. Title, channel line, episode, category and
// country may come out empty; description, actors and people fall back to the "no further info"
// string.
EpgDetailTexts MakeEpgDetailTexts(const EpgDetailRoles& r)
{
    EpgDetailTexts t;
    t.title = r.title;
    // A time of 0 means unknown and yields an empty string instead of a date in 1970.
    const std::string date = r.start ? FormatShortDate(time_t(r.start)) : "";
    const std::string from = r.start ? FormatLocalTime(time_t(r.start), TIME_NOSECONDS) : "";
    const std::string to = r.end ? FormatLocalTime(time_t(r.end), TIME_NOSECONDS) : "";
    // The line is written whole or not at all: one missing part, such as the end time, leaves it
    // empty. Complete, it reads like "Channel 5 ( date, 20:00 - 21:00 )".
    if (!r.channel.empty() && !date.empty() && !from.empty() && !to.empty())
        t.channelTime = r.channel + " ( " + date + ", " + from + " - " + to + " )";
    // The theme stands in when there is no subtitle. With an episode number the subject follows it
    // after a colon; without one it fills the field alone.
    const std::string subject = r.subtitle.empty() ? r.theme : r.subtitle;
    if (r.episode > 0) {
        char episode[256];
        std::snprintf(episode, sizeof episode, StringTableText(IDS_EPISODE).c_str(), r.episode);
        t.episode = subject.empty() ? std::string(episode) : std::string(episode) + ": " + subject;
    } else {
        t.episode = subject;
    }
    // The second description only when it is strictly longer.
    t.description = r.shortDescription.size() > r.description.size() ? r.shortDescription : r.description;
    if (t.description.empty())
        t.description = StringTableText(IDS_NO_FURTHER_INFO);
    t.category = JoinedOrEither(r.category, r.genre, ": ");
    t.countryYear = JoinedOrEither(r.country, r.year, " ");
    t.actors = r.actors.empty() ? StringTableText(IDS_NO_FURTHER_INFO) : r.actors;
    if (!r.director.empty())
        t.people += Formatted(IDS_DIRECTOR, r.director) + "\r\n\r\n";
    if (!r.presenter.empty())
        t.people += Formatted(IDS_PRESENTER, r.presenter) + "\r\n\r\n";
    if (!r.guest.empty())
        t.people += Formatted(IDS_GUEST, r.guest) + "\r\n\r\n";
    if (r.age > 0) {
        char age[256];
        std::snprintf(age, sizeof age, StringTableText(IDS_AGE).c_str(), r.age);
        t.people += age;
    }
    if (t.people.empty())
        t.people = StringTableText(IDS_NO_FURTHER_INFO);
    return t;
}

// Folds an open-ended rating into four pictures: 1 and 2 give 0, 3 gives 1, 4 gives 2, and 5 or
// more gives 3.
int EpgRatingPicture(int32_t rating)
{
    if (rating <= 0)
        return -1;
    return rating <= 2 ? 0 : std::min(int(rating) - 2, 3);
}

// Each flag has its own quarter of the column, so a missing icon leaves a gap and does not move
// the others. The 14 is half the icon height, which centres the icon in its quarter: with top 0
// and h 160 the tops are 6, 46, 86 and 126.
std::vector<EpgFeatureIcon> EpgFeatureIcons(uint32_t flags, int top, int h)
{
    std::vector<EpgFeatureIcon> icons;
    if (flags & 0x100)
        icons.push_back({1, top + h / 8 - 14});
    if (flags & 0x200)
        icons.push_back({5, top + (h / 4) * 2 - 14 - h / 8});
    if (flags & 0x2)
        icons.push_back({9, top + (h / 4) * 3 - h / 8 - 14});
    if (flags & 0x400)
        icons.push_back({7, top + (h / 4) * 4 - h / 8 - 14});
    return icons;
}

CEPGExtendedInfoDlg::CEPGExtendedInfoDlg(EventListEntry* entry, CWnd* parent)
    : CRemoteControlDialog(IDD_EPG_EXTENDED_INFO, parent), m_pEntry(entry)
{
}

CEPGExtendedInfoDlg::~CEPGExtendedInfoDlg() = default;

// In recording mode this refers to the picture inside the recording's block, which must therefore
// outlive the dialog.
const std::vector<uint8_t>& CEPGExtendedInfoDlg::Picture() const
{
    return m_bRecordMode && m_pRecordInfo ? m_pRecordInfo->picture : m_ownPicture;
}

// The shared template is read first and the dialog's own second, so a rating picture defined in
// both ends up as the dialog's own. A missing or unreadable rectangle leaves the earlier picture
// in place.
void CEPGExtendedInfoDlg::OnTemplateFileLoaded(CZQ_Sender*, CZQIniFileReader*, CZQControlTemplateCacheEntry* shared,
                                               CZQControlTemplateCacheEntry* own)
{
    for (CZQControlTemplateCacheEntry* templ : {shared, own}) {
        CZQIniFileReader* ini = templ ? templ->GetIniReader() : nullptr;
        CZQ_DIB* skin = ini ? templ->GetStateDib(ZQ_STATE_STANDARD) : nullptr;
        if (!skin)
            continue;
        for (int i = 0; i < 4; ++i) {
            char text[128] = {};
            ini->GetString("initialization", kRatingKeys[i], "", text, sizeof text);
            int v[4] = {};
            if (!*text || !ParseIntQuad(text, v))
                continue;
            const RECT part{v[0], v[1], v[2], v[3]};
            m_ratingPictures[i].CopyFrom(*skin, &part);
        }
    }
}

BOOL CEPGExtendedInfoDlg::OnInitDialog()
{
    // Registered before the layout is loaded below, so that the templates loaded with it can reach
    // OnTemplateFileLoaded.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    CZQPako_BeautyDialog::OnInitDialog();
    if (!LoadDialogLayout("vcr\\CEPGExtendedInfoDlg.ini", false) ||
        !SetCaptionTexFont("IDC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return TRUE;
    // The picture and icon controls are never shown; PaintExtras only reads their rectangles. The
    // channel label and box come back in FillChannelChoice once there is something to choose.
    for (int id : {IDC_EPGX_CHANNEL_LABEL, IDC_EPGX_CHANNEL, IDC_EPGX_PICTURE, IDC_EPGX_ICONS})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    if (m_bRecordMode)
        if (CWnd* record = GetDlgItem(IDC_EPGX_RECORD))
            record->ShowWindow(SW_HIDE);
    const TZQEvent* event = m_pEntry ? m_pEntry->pEvent.get() : nullptr;
    // Without a source the dialog still opens, with its fields left as the template has them.
    if ((!m_bRecordMode && !event) || (m_bRecordMode && !m_pRecordInfo))
        return TRUE;
    EpgDetailRoles roles = m_bRecordMode ? EpgDetailRoles::FromRecording(*m_pRecordInfo)
                                         : EpgDetailRoles::FromEvent(*event);
    // In programme mode the channel comes from SetChannelText alone, even when empty. In recording
    // mode the block's channel stays unless a text was set.
    if (!m_strChannel.empty() || !m_bRecordMode)
        roles.channel = m_strChannel;
    m_flags = roles.flags;
    m_rating = roles.rating;
    const EpgDetailTexts texts = MakeEpgDetailTexts(roles);
    if (!texts.title.empty())
        SetDlgItemText(IDC_EPGX_TITLE, texts.title.c_str());
    SetDlgItemText(IDC_EPGX_CHANNEL_TIME, texts.channelTime.c_str());
    if (!texts.episode.empty())
        SetDlgItemText(IDC_EPGX_EPISODE, texts.episode.c_str());
    SetDlgItemText(IDC_EPGX_DESCRIPTION, texts.description.c_str());
    SetDlgItemText(IDC_EPGX_CATEGORY, texts.category.c_str());
    SetDlgItemText(IDC_EPGX_COUNTRY_YEAR, texts.countryYear.c_str());
    SetDlgItemText(IDC_EPGX_ACTORS, texts.actors.c_str());
    SetDlgItemText(IDC_EPGX_PEOPLE, texts.people.c_str());
    const std::string icons = CurrentProgramFolder() + "Bitmaps/EPGInfoIcons.bmp";
    m_icons = LoadedPicture(icons);
    // The length is bounded by the array, since a name that fills szFile has no terminating zero.
    if (!m_bRecordMode && event)
        m_ownPicture = LoadedPicture(std::string(event->szFile, strnlen(event->szFile, sizeof event->szFile)));
    FillChannelChoice();
    return TRUE;
}

// The item data are pointers into the recorder's channel store. The dialog does not own them, so
// the store must keep its entries while the dialog is open and while the caller uses GetChannel.
void CEPGExtendedInfoDlg::FillChannelChoice()
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder || !recorder->QueryTunerSupport(nullptr))
        return;
    CChannelListStore& store = recorder->ChannelStore();
    HWND combo = ::GetDlgItem(m_hWnd, IDC_EPGX_CHANNEL);
    if (!combo)
        return;
    // Index 0 is the fallback: if the preset channel is not among the entries, the first one is
    // selected and becomes m_nChannel below.
    LRESULT chosen = 0;
    for (int i = 0; i < store.EntryCount(); ++i) {
        CHANNEL_LIST_ENTRY* channel = store.EntryAt(i);
        if (!channel || channel->type != CHANNEL_ENTRY_CHANNEL)
            continue;
        const LRESULT index = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(channel->name));
        ::SendMessage(combo, CB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(channel));
        if (channel == m_nChannel)
            chosen = index;
    }
    // With no channels the box stays hidden and m_nChannel keeps the value it was given.
    if (::SendMessage(combo, CB_GETCOUNT, 0, 0) <= 0)
        return;
    ::SendMessage(combo, CB_SETCURSEL, WPARAM(chosen), 0);
    m_nChannel = reinterpret_cast<CHANNEL_LIST_ENTRY*>(::SendMessage(combo, CB_GETITEMDATA, WPARAM(chosen), 0));
    for (int id : {IDC_EPGX_CHANNEL_LABEL, IDC_EPGX_CHANNEL})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_SHOW);
}

void CEPGExtendedInfoDlg::PaintExtras(HDC dc)
{
    // Gives a control's rectangle in the dialog's client coordinates, which a hidden control still
    // has. A missing control gives an empty rectangle at 0, 0.
    const auto placeholder = [&](int id) {
        RECT r{};
        if (CWnd* control = GetDlgItem(id)) {
            ::GetWindowRect(control->GetSafeHwnd(), &r);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        }
        return r;
    };
    DrawPacked(dc, Picture(), placeholder(IDC_EPGX_PICTURE));
    if (const int rating = EpgRatingPicture(m_rating); rating >= 0 && !m_ratingPictures[rating].IsEmpty()) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const CZQ_DIB& picture = m_ratingPictures[rating];
        // Aligned to the right edge at the height of the title: a client width of 600 and a
        // picture 80 wide give x = 510.
        picture.DrawColorKeyed(dc, client.right - picture.GetWidth() - kRatingMargin, placeholder(IDC_EPGX_TITLE).top,
                               kIconKey, 0, false);
    }
    if (m_icons.size() < sizeof(BITMAPINFOHEADER))
        return;
    const RECT column = placeholder(IDC_EPGX_ICONS);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_icons.data());
    CDIB strip;
    if (!strip.CreateFromPackedDib(header, DibBits(header)))
        return;
    // Centres the icon in the column: left 500 and right 560 give 500 + 30 - 20 = 510.
    const int x = column.left + (column.right - column.left) / 2 - EPG_ICON_WIDTH / 2;
    // The strip holds its icons side by side, so index 5 is cut from x = 200.
    for (const EpgFeatureIcon& icon : EpgFeatureIcons(m_flags, column.top, column.bottom - column.top))
        strip.DrawTransparent(dc, x, icon.top, icon.index * EPG_ICON_WIDTH, 0, EPG_ICON_WIDTH, EPG_ICON_HEIGHT,
                              kIconKey);
}

LRESULT CEPGExtendedInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_EPGX_RECORD && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(int(EPG_RESULT_RECORD));
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_EPGX_CHANNEL && HIWORD(wParam) == CBN_SELCHANGE) {
        HWND combo = ::GetDlgItem(m_hWnd, IDC_EPGX_CHANNEL);
        // CB_GETCURSEL gives a negative value when nothing is selected; the channel chosen before
        // then stays.
        const LRESULT index = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (index >= 0)
            m_nChannel = reinterpret_cast<CHANNEL_LIST_ENTRY*>(::SendMessage(combo, CB_GETITEMDATA, WPARAM(index), 0));
        return 0;
    }
    // The base class erases the background first; drawn earlier, the extras would be painted over.
    const LRESULT result = CRemoteControlDialog::WindowProc(message, wParam, lParam);
    if (message == WM_ERASEBKGND && wParam)
        PaintExtras(reinterpret_cast<HDC>(wParam));
    return result;
}

// The dialog borrows the block and runs modally, so info need only stay valid until this call
// returns.
void ShowEpgInfoDialog(HWND parent, ProjektEpgInfo* info)
{
    if (!info)
        return;
    CEPGExtendedInfoDlg dialog(nullptr, CWnd::FromHandle(parent));
    dialog.SetRecordInfo(info);
    dialog.DoModal();
}
