#include "platform/dshow/DevicePropertyPages.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kFirstRouteId = 100, kLinkId = 90, kChannelId = 91, kFrequencyId = 92, kSignalId = 93;
constexpr int kRowHeight = 28, kLabelWidth = 120, kListWidth = 160;
constexpr LONG kAudioConnectors = 0x1000;

// A page of the first object that answers the interface; an object
// without it gets no page.
template <class T>
class CInterfacePage : public CPropertyPageBase {
public:
    CInterfacePage(std::string title, SIZE size, const IID& iid) : CPropertyPageBase(std::move(title), size), m_iid(iid)
    {
    }
    ~CInterfacePage() override { SafeRelease(m_object); }

    HRESULT SetObjects(ULONG count, IUnknown** objects) override
    {
        const HRESULT hr = CPropertyPageBase::SetObjects(count, objects);
        SafeRelease(m_object);
        m_object = ObjectAs<T>(m_iid);
        return FAILED(hr) || count == 0 || m_object ? hr : E_NOINTERFACE;
    }

protected:
    T* m_object = nullptr;

private:
    IID m_iid;
};

class CCrossbarPage final : public CInterfacePage<IAMCrossbar> {
public:
    CCrossbarPage() : CInterfacePage("Crossbar", {300, 100}, IID_IAMCrossbar) {}

private:
    // The inputs the output can take, each with its list row.
    struct Output {
        LONG index;
        std::vector<LONG> inputs;
        HWND list;
        bool changed = false;
    };

    void CreateControls(HWND) override
    {
        m_outputs.clear();
        LONG outputs = 0, inputs = 0;
        if (!m_object || FAILED(m_object->get_PinCounts(&outputs, &inputs)))
            return;
        for (LONG out = 0; out < outputs; ++out) {
            LONG related = 0, type = 0, routed = -1;
            m_object->get_CrossbarPinInfo(FALSE, out, &related, &type);
            m_object->get_IsRoutedTo(out, &routed);
            const int y = 8 + int(out) * kRowHeight;
            AddControl("Static", PhysicalConnectorName(type), SS_LEFT, 8, y + 4, kLabelWidth, 20, -1);
            Output row{out,
                       {},
                       AddControl("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 8 + kLabelWidth, y,
                                  kListWidth, 200, kFirstRouteId + int(out))};
            for (LONG in = 0; in < inputs; ++in) {
                if (m_object->CanRoute(out, in) != S_OK)
                    continue;
                LONG inRelated = 0, inType = 0;
                m_object->get_CrossbarPinInfo(TRUE, in, &inRelated, &inType);
                SendMessage(row.list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PhysicalConnectorName(inType)));
                if (in == routed)
                    SendMessage(row.list, CB_SETCURSEL, WPARAM(row.inputs.size()), 0);
                row.inputs.push_back(in);
            }
            m_outputs.push_back(row);
        }
        m_link = AddControl("Button", "Link related streams", BS_AUTOCHECKBOX | WS_TABSTOP, 8,
                            8 + int(outputs) * kRowHeight + 4, kLabelWidth + kListWidth, 20, kLinkId);
        SendMessage(m_link, BM_SETCHECK, BST_CHECKED, 0);
    }

    void OnCommand(int id, int notification) override
    {
        if (id < kFirstRouteId || size_t(id - kFirstRouteId) >= m_outputs.size() || notification != CBN_SELCHANGE)
            return;
        m_outputs[size_t(id - kFirstRouteId)].changed = true;
        SetDirty(true);
    }

    HRESULT ApplyChanges() override
    {
        if (!m_object)
            return E_UNEXPECTED;
        const bool linked = SendMessage(m_link, BM_GETCHECK, 0, 0) == LRESULT(BST_CHECKED);

        HRESULT result = S_OK;
        // Only the routes chosen on the page: another output's list still
        // shows its old route, which a linked route may just have changed.
        for (Output& row : m_outputs) {
            const LRESULT chosen = SendMessage(row.list, CB_GETCURSEL, 0, 0);
            if (!row.changed || chosen < 0 || size_t(chosen) >= row.inputs.size())
                continue;
            row.changed = false;
            const LONG input = row.inputs[size_t(chosen)];
            LONG routed = -1;
            m_object->get_IsRoutedTo(row.index, &routed);
            if (routed == input)
                continue;
            const HRESULT hr = m_object->Route(row.index, input);

            if (FAILED(hr)) {
                result = hr;
                continue;
            }
            // The sound that belongs with the chosen picture follows it.
            LONG outRelated = -1, inRelated = -1, type = 0;
            if (linked && SUCCEEDED(m_object->get_CrossbarPinInfo(FALSE, row.index, &outRelated, &type)) &&
                SUCCEEDED(m_object->get_CrossbarPinInfo(TRUE, input, &inRelated, &type)) && outRelated >= 0 &&
                inRelated >= 0 && m_object->CanRoute(outRelated, inRelated) == S_OK)
                m_object->Route(outRelated, inRelated);
        }
        Refresh();
        return result;
    }

    // The lists show the routes as they now stand.
    void Refresh()
    {
        for (const Output& row : m_outputs) {
            LONG routed = -1;
            m_object->get_IsRoutedTo(row.index, &routed);
            for (size_t i = 0; i < row.inputs.size(); ++i)
                if (row.inputs[i] == routed)
                    SendMessage(row.list, CB_SETCURSEL, WPARAM(i), 0);
        }
    }

    std::vector<Output> m_outputs;
    HWND m_link = nullptr;
};

class CTvTunerPage final : public CInterfacePage<IAMTVTuner> {
public:
    CTvTunerPage() : CInterfacePage("TV Tuner", {300, 120}, IID_IAMTVTuner) {}

private:
    void CreateControls(HWND) override
    {
        LONG minimum = 0, maximum = 0;
        if (m_object)
            m_object->ChannelMinMax(&minimum, &maximum);
        char range[64];
        std::snprintf(range, sizeof range, "Channel (%ld - %ld):", long(minimum), long(maximum));
        AddControl("Static", range, SS_LEFT, 8, 12, kLabelWidth + 20, 20, -1);
        m_channel = AddControl("Edit", "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 8 + kLabelWidth + 24, 8, 60, 22,
                               kChannelId);
        m_frequency = AddControl("Static", "", SS_LEFT, 8, 44, 280, 20, kFrequencyId);
        m_signal = AddControl("Static", "", SS_LEFT, 8, 68, 280, 20, kSignalId);
        Refresh();
    }

    void OnCommand(int id, int notification) override
    {
        if (id == kChannelId && notification == EN_CHANGE && !m_refreshing)
            SetDirty(true);
    }

    HRESULT ApplyChanges() override
    {
        if (!m_object)
            return E_UNEXPECTED;
        char text[16] = {};
        GetWindowText(m_channel, text, sizeof text);
        const HRESULT hr = m_object->put_Channel(std::atol(text), -1, -1);
        Refresh();
        return hr;
    }

    // The channel, its frequency and whether a station is there, as tuned.
    void Refresh()
    {
        if (!m_object)
            return;
        LONG channel = 0, video = 0, audio = 0, frequency = 0, signal = AMTUNER_HASNOSIGNALSTRENGTH;
        m_object->get_Channel(&channel, &video, &audio);
        m_object->get_VideoFrequency(&frequency);
        m_object->SignalPresent(&signal);
        char text[64];
        m_refreshing = true;
        std::snprintf(text, sizeof text, "%ld", long(channel));
        SetWindowText(m_channel, text);
        m_refreshing = false;
        std::snprintf(text, sizeof text, "Video frequency: %.2f MHz", double(frequency) / 1e6);
        SetWindowText(m_frequency, text);
        SetWindowText(m_signal, signal == AMTUNER_SIGNALPRESENT ? "Signal: present"
                                : signal == AMTUNER_NOSIGNAL    ? "Signal: none"
                                                                : "Signal: not measured");
    }

    HWND m_channel = nullptr, m_frequency = nullptr, m_signal = nullptr;
    bool m_refreshing = false;
};

} // namespace

const char* PhysicalConnectorName(LONG type)
{
    switch (type) {
    case PhysConn_Video_Tuner: return "Video Tuner";
    case PhysConn_Video_Composite: return "Video Composite";
    case PhysConn_Video_SVideo: return "Video SVideo";
    case PhysConn_Video_VideoDecoder: return "Video Decoder";
    case PhysConn_Audio_Tuner: return "Audio Tuner";
    case PhysConn_Audio_Line: return "Audio Line";
    case PhysConn_Audio_AudioDecoder: return "Audio Decoder";
    default: return type >= kAudioConnectors ? "Audio" : "Video";
    }
}

void RegisterDevicePropertyPageClasses()
{
    CoRegisterInProcessClass(CLSID_CrossbarPropertyPage, &MakeGraphObject<CCrossbarPage>);
    CoRegisterInProcessClass(CLSID_TvTunerPropertyPage, &MakeGraphObject<CTvTunerPage>);
}
