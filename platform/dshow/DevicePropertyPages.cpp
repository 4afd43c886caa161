/*
 * Builds the property pages for crossbars, TV tuners and capture formats on a common base that
 * finds the wanted interface among the objects given to the page. Each page fills its controls
 * from the device in CreateControls, so SetObjects has to come first. A change by the user marks
 * the page dirty in OnCommand, and ApplyChanges writes it to the device. The page then reads the
 * device again, so the controls show what it really took, also after a failure.
 */
#include "platform/dshow/DevicePropertyPages.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "platform/user/Edit.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The crossbar's route lists count up from kFirstRouteId, so output 2 has id 102. The fixed ids
// lie below it, which lets OnCommand tell a route list by its range.
constexpr int kFirstRouteId = 100, kLinkId = 90, kChannelId = 91, kFrequencyId = 92, kSignalId = 93;
// The format page's colour, size and rate lists, and its line of the current format.
constexpr int kFormatListId = 80, kCurrentFormatId = 89;
constexpr int kRowHeight = 28, kLabelWidth = 120, kListWidth = 160;
// Connector types from this number up are sound; PhysicalConnectorName uses it for types it has no
// name for.
constexpr LONG kAudioConnectors = 0x1000;

// A page of the first object that answers the interface; an object
// without it gets no page.
template <class T>
class CInterfacePage : public CPropertyPageBase {
public:
    CInterfacePage(std::string title, SIZE size, const IID& iid) : CPropertyPageBase(std::move(title), size), m_iid(iid)
    {
    }
    // The page holds a reference to the interface and gives it back here or when new objects are
    // set.
    ~CInterfacePage() override { SafeRelease(m_object); }

    // The base class takes the objects first, because ObjectAs searches those it holds. The old
    // interface is released even if the base fails. A count of zero is a plain clearing and keeps
    // the base's result; E_NOINTERFACE is for objects of which none answers.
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
        // Row i of the list stands for input inputs[i]. Inputs that cannot be routed are left out,
        // so rows and input numbers differ: if just 0 and 2 can be routed, row 1 is input 2.
        std::vector<LONG> inputs;
        HWND list;
        // Set when the user picks a row and cleared when the choice is applied.
        bool changed = false;
    };

    void CreateControls(HWND) override
    {
        // The controls are made anew with each call, so rows of earlier lists must not stay
        // behind.
        m_outputs.clear();
        LONG outputs = 0, inputs = 0;
        if (!m_object || FAILED(m_object->get_PinCounts(&outputs, &inputs)))
            return;
        for (LONG out = 0; out < outputs; ++out) {
            // If the query fails, `routed` keeps -1, which matches no input, and the list opens
            // with no row selected.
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
                // The row just added has the index inputs.size(), because the input itself is
                // appended after this.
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
        // The id less kFirstRouteId is the index into m_outputs. The link box has a lower id and
        // so does not make the page dirty; its state is read when the page is applied.
        if (id < kFirstRouteId || size_t(id - kFirstRouteId) >= m_outputs.size() || notification != CBN_SELCHANGE)
            return;
        m_outputs[size_t(id - kFirstRouteId)].changed = true;
        SetDirty(true);
    }

    // Goes through all rows even when one fails and returns the last failure. Rows are taken in
    // output order, so a choice the user made for a later output replaces a linked route set for
    // it by an earlier one.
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
            // A negative index means that the list has no selection.
            if (!row.changed || chosen < 0 || size_t(chosen) >= row.inputs.size())
                continue;
            // Cleared before the attempt: a route that fails is not tried again until the user
            // picks it once more, and Refresh puts the list back to the real route.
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
            // Pins may name a partner pin; a negative number means none. If output 0 is related to
            // output 1 and input 2 to input 3, routing 2 to 0 also routes 3 to 1, provided the
            // crossbar allows it. The result of this second route is not passed on, so `result`
            // speaks for the chosen routes alone.
            if (linked && SUCCEEDED(m_object->get_CrossbarPinInfo(FALSE, row.index, &outRelated, &type)) &&
                SUCCEEDED(m_object->get_CrossbarPinInfo(TRUE, input, &inRelated, &type)) && outRelated >= 0 &&
                inRelated >= 0 && m_object->CanRoute(outRelated, inRelated) == S_OK)
                m_object->Route(outRelated, inRelated);
        }
        // Comes after all the rows, since a linked route may have changed an output whose list was
        // not touched.
        Refresh();
        return result;
    }

    // The lists show the routes as they now stand.
    void Refresh()
    {
        // Needs m_object, which ApplyChanges has checked. A route that is not among an output's
        // rows leaves its list as it was. CB_SETCURSEL sends no CBN_SELCHANGE, so the rows do not
        // become changed again.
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
        // Without a tuner the range reads 0 - 0 and the other controls stay blank, as Refresh then
        // returns at once.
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
        // EN_CHANGE also comes when Refresh sets the text itself; the flag keeps that from making
        // the page dirty.
        if (id == kChannelId && notification == EN_CHANGE && !m_refreshing)
            SetDirty(true);
    }

    HRESULT ApplyChanges() override
    {
        if (!m_object)
            return E_UNEXPECTED;
        char text[16] = {};
        GetWindowText(m_channel, text, sizeof text);
        // An empty field reads as channel 0. The range on the label is not enforced here: the
        // tuner decides, and its result is returned.
        const HRESULT hr = m_object->put_Channel(std::atol(text), -1, -1);
        // Runs after a refused channel too, so the field goes back to the channel that is tuned.
        Refresh();
        return hr;
    }

    // The channel, its frequency and whether a station is there, as tuned.
    void Refresh()
    {
        if (!m_object)
            return;
        // These values stand where a call fails: the signal then shows as not measured and the
        // frequency as 0.00 MHz.
        LONG channel = 0, video = 0, audio = 0, frequency = 0, signal = AMTUNER_HASNOSIGNALSTRENGTH;
        m_object->get_Channel(&channel, &video, &audio);
        m_object->get_VideoFrequency(&frequency);
        m_object->SignalPresent(&signal);
        char text[64];
        // Wraps the channel field alone, because the other two controls are static texts and send
        // no EN_CHANGE.
        m_refreshing = true;
        std::snprintf(text, sizeof text, "%ld", long(channel));
        SetWindowText(m_channel, text);
        m_refreshing = false;
        // The tuner gives hertz: 55250000 shows as 55.25 MHz.
        std::snprintf(text, sizeof text, "Video frequency: %.2f MHz", double(frequency) / 1e6);
        SetWindowText(m_frequency, text);
        SetWindowText(m_signal, signal == AMTUNER_SIGNALPRESENT ? "Signal: present"
                                : signal == AMTUNER_NOSIGNAL    ? "Signal: none"
                                                                : "Signal: not measured");
    }

    HWND m_channel = nullptr, m_frequency = nullptr, m_signal = nullptr;
    bool m_refreshing = false;
};

// One format of the pin's capability table: its colour format, size and
// the frame intervals it takes, with its index in the table.
struct PinFormat {
    // The number GetStreamCaps takes. It can differ from the place in m_formats, because
    // ReadFormats leaves out entries it cannot use.
    int index;
    GUID subtype;
    LONG width, height;
    // Time per frame in units of 100 ns, so minInterval is the fastest rate and maxInterval the
    // slowest.
    REFERENCE_TIME minInterval, maxInterval;
};

// The picture's header in a video format block of either kind.
BITMAPINFOHEADER* BitmapHeaderOf(AM_MEDIA_TYPE& type)
{
    // The block's size is checked as well as its kind before it is read as a header. The pointer
    // leads into the media type's own block and ends with DeleteMediaType.
    if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
    if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    return nullptr;
}

// Relies on BitmapHeaderOf for the checks of kind and size, so the casts below are reached just
// for a block large enough. ApplyChanges writes the chosen rate through this pointer.
REFERENCE_TIME* FrameIntervalOf(AM_MEDIA_TYPE& type)
{
    if (!BitmapHeaderOf(type))
        return nullptr;
    if (type.formattype == FORMAT_VideoInfo2)
        return &reinterpret_cast<VIDEOINFOHEADER2*>(type.pbFormat)->AvgTimePerFrame;
    return &reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
}

std::string SubtypeName(const GUID& subtype)
{
    if (subtype == MEDIASUBTYPE_RGB24)
        return "RGB24";
    if (subtype == MEDIASUBTYPE_RGB32)
        return "RGB32";
    // The others are named by their four characters.
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) {
        // The lowest byte is the first character: a Data1 of 0x32595559 reads "YUY2". Bytes
        // outside printable ASCII show as a question mark.
        const char c = char((subtype.Data1 >> shift) & 0xFF);
        name += c >= ' ' && c < 127 ? c : '?';
    }
    return name;
}

// Frames per second from the time per frame: 400'000 gives "25.000" and 333'667 gives "29.970".
// The interval must not be zero; ReadFormats drops such records and ShowCurrentFormat tests for
// it.
std::string RateText(REFERENCE_TIME interval)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(kReferenceTimePerSecond) / double(interval));
    return text;
}

// Compares the colour format too, but not the rates, so records that differ just in their rates
// count as one size.
bool SameSize(const PinFormat& a, const PinFormat& b)
{
    return a.subtype == b.subtype && a.width == b.width && a.height == b.height;
}

// The rates a size offers, fastest first: of each of its records (a device
// may name one record per rate) the slowest and fastest and the usual ones
// between.
std::vector<REFERENCE_TIME> IntervalsOf(const PinFormat& size, const std::vector<PinFormat>& formats)
{
    std::vector<REFERENCE_TIME> intervals;
    for (const PinFormat& format : formats) {
        if (!SameSize(format, size))
            continue;
        intervals.push_back(format.minInterval);
        // The usual rates are added strictly between the ends, which are added themselves. A
        // record from 333'667 to 1'000'000 gives 333'667, 400'000, 416'667, 666'667, 800'000 and
        // 1'000'000.
        for (const REFERENCE_TIME usual :
             {REFERENCE_TIME(333'333), REFERENCE_TIME(333'667), REFERENCE_TIME(400'000), REFERENCE_TIME(416'667),
              REFERENCE_TIME(666'667), REFERENCE_TIME(800'000), REFERENCE_TIME(1'000'000), REFERENCE_TIME(2'000'000)})
            if (usual > format.minInterval && usual < format.maxInterval)
                intervals.push_back(usual);
        intervals.push_back(format.maxInterval);
    }
    // A fixed rate enters its interval twice, and records may overlap. Sorting puts the equal ones
    // side by side, which std::unique needs, and the shortest interval, the fastest rate, first.
    std::sort(intervals.begin(), intervals.end());
    intervals.erase(std::unique(intervals.begin(), intervals.end()), intervals.end());
    return intervals;
}

// The pin's formats: the colour formats of its capability table, the sizes
// of the chosen one and its frame rates. Applied, the pin takes the chosen
// format; it shows the pin's current format when it opens.
class CCaptureFormatPage final : public CInterfacePage<IAMStreamConfig> {
public:
    CCaptureFormatPage() : CInterfacePage("Video Format", {300, 120}, IID_IAMStreamConfig) {}

private:
    void CreateControls(HWND) override
    {
        // The table is read before the lists are filled from it, and all the controls exist before
        // ShowCurrentFormat writes to them.
        ReadFormats();
        const char* labels[] = {"Color space:", "Output size:", "Frame rate (fps):"};
        for (int row = 0; row < 3; ++row) {
            const int y = 8 + row * kRowHeight;
            AddControl("Static", labels[row], SS_LEFT, 8, y + 4, kLabelWidth, 20, -1);
            m_lists[row] = AddControl("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 8 + kLabelWidth, y,
                                      kListWidth, 200, kFormatListId + row);
        }
        m_current = AddControl("Static", "", SS_LEFT, 8, 8 + 3 * kRowHeight + 4, 280, 20, kCurrentFormatId);
        ShowCurrentFormat();
    }

    void OnCommand(int id, int notification) override
    {
        if (notification != CBN_SELCHANGE || id < kFormatListId || id >= kFormatListId + 3)
            return;
        // Another colour keeps the size where it can, another size the rate.
        const REFERENCE_TIME rate = ChosenInterval();
        // The selected format points into m_formats, so it stays valid while FillSizes empties
        // m_sizes. The rate was read beforehand because FillRates clears the list it comes from.
        if (id == kFormatListId)
            FillSizes(SelectedFormat());
        // Holds for the colour and size lists. A new rate has nothing below it to refill.
        if (id <= kFormatListId + 1)
            FillRates(rate);
        SetDirty(true);
    }

    HRESULT ApplyChanges() override
    {
        const PinFormat* size = SelectedFormat();
        const REFERENCE_TIME rate = ChosenInterval();
        const PinFormat* format = nullptr;
        // Several records may share the size, so the first one whose range holds the rate is
        // taken. With one record fixed at 333'333 and another at 400'000, a choice of 25 fps finds
        // the second. Without a selected rate the value is 0, which lies in no range.
        for (const PinFormat& record : m_formats)
            if (size && !format && SameSize(record, *size) && rate >= record.minInterval && rate <= record.maxInterval)
                format = &record;
        if (!m_object || !format)
            return E_UNEXPECTED;
        std::vector<BYTE> caps(size_t(std::max(m_capsBytes, 0)));
        AM_MEDIA_TYPE* type = nullptr;
        // Gives a new media type that this method must delete. A success code other than S_OK
        // brings no usable format and is turned into E_FAIL.
        HRESULT hr = m_object->GetStreamCaps(format->index, &type, caps.data());
        if (hr != S_OK || !type)
            return FAILED(hr) ? hr : E_FAIL;
        // The table's type comes with a rate of its own, so the chosen one is written in before
        // the pin gets the format.
        if (REFERENCE_TIME* interval = FrameIntervalOf(*type))
            *interval = rate;
        hr = m_object->SetFormat(type);
        DeleteMediaType(type);
        // Reads the format back from the pin, so a refused choice disappears from the lists.
        ShowCurrentFormat();
        return hr;
    }

    void ReadFormats()
    {
        m_formats.clear();
        int count = 0;
        // A capability block smaller than the structure is refused, since the copy below would
        // read past its end. The page then has no formats and its lists stay empty.
        if (!m_object || FAILED(m_object->GetNumberOfCapabilities(&count, &m_capsBytes)) ||
            m_capsBytes < int(sizeof(VIDEO_STREAM_CONFIG_CAPS)))
            return;
        std::vector<BYTE> caps(static_cast<size_t>(m_capsBytes));
        for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE* type = nullptr;
            if (m_object->GetStreamCaps(i, &type, caps.data()) != S_OK || !type)
                continue;
            VIDEO_STREAM_CONFIG_CAPS record;
            // Copied out because the buffer is plain bytes of the size the device asked for, which
            // may be larger than the structure.
            std::memcpy(&record, caps.data(), sizeof record);
            // Keeps records with a video header and a proper range of intervals. A positive
            // minimum is what allows RateText to divide by the interval.
            if (BitmapHeaderOf(*type) && record.MinFrameInterval > 0 &&
                record.MaxFrameInterval >= record.MinFrameInterval)
                m_formats.push_back({i, type->subtype, record.MaxOutputSize.cx, record.MaxOutputSize.cy,
                                     record.MinFrameInterval, record.MaxFrameInterval});
            // The type is deleted for entries left out as well as for those kept.
            DeleteMediaType(type);
        }
    }

    // The lists show the pin's current format, or the first of the table.
    void ShowCurrentFormat()
    {
        // These stay empty when the pin has no readable format; the lists then fall back to their
        // first rows and the line of the current format is blank.
        GUID subtype = GUID_NULL;
        LONG width = 0, height = 0;
        REFERENCE_TIME interval = 0;
        AM_MEDIA_TYPE* current = nullptr;
        if (m_object && SUCCEEDED(m_object->GetFormat(&current)) && current) {
            if (const BITMAPINFOHEADER* header = BitmapHeaderOf(*current)) {
                // A negative height marks a picture stored top-down, so -480 and 480 are the same
                // size here.
                subtype = current->subtype, width = header->biWidth, height = std::abs(header->biHeight);
                interval = *FrameIntervalOf(*current);
            }
            DeleteMediaType(current);
        }
        HWND colours = m_lists[0];
        SendMessage(colours, CB_RESETCONTENT, 0, 0);
        m_subtypes.clear();
        for (const PinFormat& format : m_formats)
            if (std::find(m_subtypes.begin(), m_subtypes.end(), format.subtype) == m_subtypes.end()) {
                SendMessage(colours, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SubtypeName(format.subtype).c_str()));
                // The first colour is selected at once and a later match replaces it, so the list
                // does not stay without a selection when the current colour is not in the table.
                // The size of m_subtypes is the new row's index, as the subtype is appended
                // afterwards.
                if (format.subtype == subtype || m_subtypes.empty())
                    SendMessage(colours, CB_SETCURSEL, WPARAM(m_subtypes.size()), 0);
                m_subtypes.push_back(format.subtype);
            }
        const PinFormat* shown = nullptr;
        // Any record of the size will do, since FillSizes looks at its width and height and not at
        // its rates.
        for (const PinFormat& format : m_formats)
            if (format.subtype == subtype && format.width == width && format.height == height)
                shown = &format;
        // Sizes come before rates, because FillRates reads the format selected in the size list.
        // An interval of 0 selects the fastest rate, the one nearest to it.
        FillSizes(shown);
        FillRates(interval);
        char text[96] = "";
        if (width > 0)
            std::snprintf(text, sizeof text, "Current: %s, %ld x %ld, %s fps", SubtypeName(subtype).c_str(),
                          long(width), long(height), interval > 0 ? RateText(interval).c_str() : "-");
        SetWindowText(m_current, text);
    }

    // The sizes of the chosen colour format; the given format's selected.
    void FillSizes(const PinFormat* chosen)
    {
        HWND sizes = m_lists[1];
        // Taken before the list is emptied, as SelectedFormat needs the list's selection and
        // m_sizes.
        const PinFormat* before = chosen ? chosen : SelectedFormat();
        SendMessage(sizes, CB_RESETCONTENT, 0, 0);
        m_sizes.clear();
        const LRESULT colour = SendMessage(m_lists[0], CB_GETCURSEL, 0, 0);
        if (colour < 0 || size_t(colour) >= m_subtypes.size())
            return;
        for (const PinFormat& format : m_formats) {
            // Leaves out other colours and sizes already listed, so a size with one record per
            // rate gets a single row.
            if (format.subtype != m_subtypes[size_t(colour)] ||
                std::any_of(m_sizes.begin(), m_sizes.end(), [&](const PinFormat* s) { return SameSize(*s, format); }))
                continue;
            char text[32];
            std::snprintf(text, sizeof text, "%ld x %ld", long(format.width), long(format.height));
            SendMessage(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            // The first row is selected until the wanted size turns up. The colour is not
            // compared, which is how 640 x 480 stays selected when the user goes from one colour
            // format to another.
            if (m_sizes.empty() || (before && format.width == before->width && format.height == before->height))
                SendMessage(sizes, CB_SETCURSEL, WPARAM(m_sizes.size()), 0);
            m_sizes.push_back(&format);
        }
    }

    // The rates of the chosen format; the nearest to the given interval selected.
    void FillRates(REFERENCE_TIME wanted)
    {
        HWND rates = m_lists[2];
        SendMessage(rates, CB_RESETCONTENT, 0, 0);
        m_intervals.clear();
        const PinFormat* format = SelectedFormat();
        if (!format)
            return;
        // Not empty here: the selected format is itself one of m_formats and adds its own
        // intervals, so index 0 below exists.
        m_intervals = IntervalsOf(*format, m_formats);
        size_t nearest = 0;
        for (size_t i = 0; i < m_intervals.size(); ++i) {
            SendMessage(rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RateText(m_intervals[i]).c_str()));
            // Being strictly less, a tie stays with the earlier, faster rate. For a wanted 370'000
            // between 333'667 and 400'000 the distances are 36'333 and 30'000, so 400'000 is
            // selected.
            if (std::llabs(m_intervals[i] - wanted) < std::llabs(m_intervals[nearest] - wanted))
                nearest = i;
        }
        SendMessage(rates, CB_SETCURSEL, WPARAM(nearest), 0);
    }

    // Answers 0 when no rate is selected, a value no record's range holds, so ApplyChanges refuses
    // it.
    REFERENCE_TIME ChosenInterval() const
    {
        const LRESULT rate = SendMessage(m_lists[2], CB_GETCURSEL, 0, 0);
        return rate >= 0 && size_t(rate) < m_intervals.size() ? m_intervals[size_t(rate)] : 0;
    }

    // Null when the size list has no selection; the callers test for it.
    const PinFormat* SelectedFormat() const
    {
        const LRESULT size = SendMessage(m_lists[1], CB_GETCURSEL, 0, 0);
        return size >= 0 && size_t(size) < m_sizes.size() ? m_sizes[size_t(size)] : nullptr;
    }

    std::vector<PinFormat> m_formats;
    std::vector<GUID> m_subtypes;
    // Point into m_formats, one for each row of the size list. They last until ReadFormats fills
    // that vector again, after which the size list has to be rebuilt.
    std::vector<const PinFormat*> m_sizes;
    std::vector<REFERENCE_TIME> m_intervals;
    // The size of the block GetStreamCaps writes, kept from ReadFormats so that ApplyChanges can
    // supply a buffer as large.
    int m_capsBytes = 0;
    // Colour, size and rate in that order; the place in the array is also the offset from
    // kFormatListId.
    HWND m_lists[3] = {};
    HWND m_current = nullptr;
};

} // namespace

// Returns string literals, so the caller has nothing to free. Types without a name of their own
// are told apart as sound or picture by their number.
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

// Makes the pages creatable by class id, so it has to run before a property frame asks for one.
void RegisterDevicePropertyPageClasses()
{
    CoRegisterInProcessClass(CLSID_CrossbarPropertyPage, &MakeGraphObject<CCrossbarPage>);
    CoRegisterInProcessClass(CLSID_TvTunerPropertyPage, &MakeGraphObject<CTvTunerPage>);
    CoRegisterInProcessClass(CLSID_CaptureFormatPropertyPage, &MakeGraphObject<CCaptureFormatPage>);
}
