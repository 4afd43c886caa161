#include "platform/dshow/EncoderPropertyPages.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/PropertyFrame.h"
#include "platform/dshow/EncoderPropertySet.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "platform/user/Edit.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstRowId = 60, kEncoderRowHeight = 28, kEncoderLabelWidth = 130, kFieldWidth = 150;

enum class RowKind {
    Choice,      // a 4-byte property, one of a list of values
    Standard,    // the card's analog standard
    BitRate,     // the bit-rate record, in kbit/s
    GopLength,   // pictures per group
    GopDistance, // pictures between reference pictures
};

struct Row {
    const char* label;
    RowKind kind;
    DWORD property = 0;
    std::vector<std::pair<int32_t, const char*>> choices = {};
};

const std::vector<std::pair<int32_t, const char*>> kResolutions = {
    {0, "720 pixels wide"}, {1, "480 pixels wide"}, {2, "352 pixels wide"}};
const std::vector<std::pair<int32_t, const char*>> kSampleRates = {{2, "32000 Hz"}, {0, "44100 Hz"}, {1, "48000 Hz"}};
const std::vector<std::pair<int32_t, const char*>> kStandards = {{0x1, "NTSC-M"}, {0x10, "PAL-B"}};

// One page of rows over the card's encoder set (and its analog decoder for
// the standard). A value the card does not answer leaves its row empty and
// disabled; Apply writes only the rows changed since the page opened.
class CEncoderSettingsPage : public CPropertyPageBase {
public:
    CEncoderSettingsPage(std::string title, std::vector<Row> rows)
        : CPropertyPageBase(std::move(title), {300, LONG(16 + rows.size() * kEncoderRowHeight)}),
          m_rows(std::move(rows))
    {
    }
    ~CEncoderSettingsPage() override
    {
        SafeRelease(m_encoder);
        SafeRelease(m_decoder);
    }

    HRESULT SetObjects(ULONG count, IUnknown** objects) override
    {
        const HRESULT hr = CPropertyPageBase::SetObjects(count, objects);
        SafeRelease(m_encoder);
        SafeRelease(m_decoder);
        m_encoder = ObjectAs<IKsPropertySet>(IID_IKsPropertySet);
        m_decoder = ObjectAs<IAMAnalogVideoDecoder>(IID_IAMAnalogVideoDecoder);
        DWORD support = 0;
        if (m_encoder &&
            FAILED(m_encoder->QuerySupported(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_RESOLUTION, &support)))
            SafeRelease(m_encoder);
        return FAILED(hr) || count == 0 || m_encoder ? hr : E_NOINTERFACE;
    }

private:
    void CreateControls(HWND) override
    {
        m_fields.clear();
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            const int y = 8 + int(i) * kEncoderRowHeight, id = kFirstRowId + int(i);
            AddControl("Static", row.label, SS_LEFT, 8, y + 4, kEncoderLabelWidth, 20, -1);
            const bool list = row.kind == RowKind::Choice || row.kind == RowKind::Standard;
            HWND field = list ? AddControl("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL,
                                           8 + kEncoderLabelWidth, y, kFieldWidth, 200, id)
                              : AddControl("Edit", "", ES_NUMBER | WS_BORDER | WS_TABSTOP, 8 + kEncoderLabelWidth, y,
                                           kFieldWidth / 2, 22, id);
            m_fields.push_back({field, 0, false, false});
        }
        ShowValues();
    }

    void OnCommand(int id, int notification) override
    {
        const size_t index = size_t(id - kFirstRowId);
        if (id < kFirstRowId || index >= m_rows.size() || (notification != CBN_SELCHANGE && notification != EN_CHANGE))
            return;
        m_fields[index].changed = true;
        SetDirty(true);
    }

    HRESULT ApplyChanges() override
    {
        if (!m_encoder)
            return E_UNEXPECTED;
        HRESULT result = S_OK;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            Field& field = m_fields[i];
            int32_t value = 0;
            if (!field.changed || !field.known || !ChosenValue(i, &value))
                continue;
            field.changed = false;
            if (value == field.value)
                continue;
            const HRESULT hr = Write(m_rows[i], value);
            if (FAILED(hr))
                result = hr;
        }
        ShowValues();
        return result;
    }

    // The value a row shows: its list's chosen item or its number.
    bool ChosenValue(size_t i, int32_t* value) const
    {
        const Row& row = m_rows[i];
        HWND field = m_fields[i].window;
        if (row.kind == RowKind::Choice || row.kind == RowKind::Standard) {
            const LRESULT chosen = SendMessage(field, CB_GETCURSEL, 0, 0);
            if (chosen < 0)
                return false;
            *value = int32_t(SendMessage(field, CB_GETITEMDATA, WPARAM(chosen), 0));
            return true;
        }
        char text[32] = {};
        GetWindowText(field, text, sizeof text);
        char* end = nullptr;
        const long number = std::strtol(text, &end, 10);
        if (end == text || number <= 0 || number > 100'000)
            return false;
        *value = int32_t(number);
        return true;
    }

    bool Read(const Row& row, int32_t* value) const
    {
        DWORD returned = 0;
        switch (row.kind) {
        case RowKind::Choice:
            return SUCCEEDED(
                       m_encoder->Get(PROPSETID_MPEG2_HW_ENCODER, row.property, nullptr, 0, value, 4, &returned)) &&
                   returned == 4;
        case RowKind::Standard: {
            LONG standard = 0;
            if (!m_decoder || FAILED(m_decoder->get_TVFormat(&standard)))
                return false;
            *value = int32_t(standard);
            return true;
        }
        case RowKind::BitRate: {
            BYTE record[10] = {};
            uint16_t units = 0;
            if (FAILED(m_encoder->Get(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_BITRATE, nullptr, 0, record,
                                      sizeof record, &returned)) ||
                returned < 6)
                return false;
            std::memcpy(&units, record + 4, 2);
            *value = int32_t(int64_t(units) * kEncoderBitRateUnit / 1000);
            return true;
        }
        case RowKind::GopLength:
        case RowKind::GopDistance: {
            int32_t gop[2] = {};
            if (FAILED(m_encoder->Get(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_GOP, nullptr, 0, gop, sizeof gop,
                                      &returned)) ||
                returned != sizeof gop)
                return false;
            *value = gop[row.kind == RowKind::GopLength ? 0 : 1];
            return true;
        }
        }
        return false;
    }

    HRESULT Write(const Row& row, int32_t value) const
    {
        switch (row.kind) {
        case RowKind::Choice: return m_encoder->Set(PROPSETID_MPEG2_HW_ENCODER, row.property, nullptr, 0, &value, 4);
        case RowKind::Standard: return m_decoder ? m_decoder->put_TVFormat(LONG(value)) : E_NOINTERFACE;
        case RowKind::BitRate: {
            // The record as the card takes it: 0, the rate in steps (16 bits), the rate in steps (32 bits).
            const uint32_t units = uint32_t(int64_t(value) * 1000 / kEncoderBitRateUnit);
            const uint16_t shortUnits = uint16_t(std::min<uint32_t>(units, 0xFFFF));
            BYTE record[10] = {};
            std::memcpy(record + 4, &shortUnits, 2);
            std::memcpy(record + 6, &units, 4);
            return m_encoder->Set(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_BITRATE, nullptr, 0, record, sizeof record);
        }
        case RowKind::GopLength:
        case RowKind::GopDistance: {
            int32_t gop[2] = {};
            DWORD returned = 0;
            if (FAILED(m_encoder->Get(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_GOP, nullptr, 0, gop, sizeof gop,
                                      &returned)))
                return E_FAIL;
            gop[row.kind == RowKind::GopLength ? 0 : 1] = value;
            return m_encoder->Set(PROPSETID_MPEG2_HW_ENCODER, ENCODER_PROP_GOP, nullptr, 0, gop, sizeof gop);
        }
        }
        return E_UNEXPECTED;
    }

    // The rows show the card's values as they now stand.
    void ShowValues()
    {
        LONG available = 0;
        if (m_decoder)
            m_decoder->get_AvailableTVFormats(&available);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const Row& row = m_rows[i];
            Field& field = m_fields[i];
            field.known = m_encoder && Read(row, &field.value);
            field.changed = false;
            if (row.kind == RowKind::Choice || row.kind == RowKind::Standard) {
                SendMessage(field.window, CB_RESETCONTENT, 0, 0);
                for (const auto& [value, text] : row.kind == RowKind::Standard ? kStandards : row.choices) {
                    if (row.kind == RowKind::Standard && !(available & value))
                        continue;
                    const LRESULT item = SendMessage(field.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
                    SendMessage(field.window, CB_SETITEMDATA, WPARAM(item), LPARAM(value));
                    if (field.known && value == field.value)
                        SendMessage(field.window, CB_SETCURSEL, WPARAM(item), 0);
                }
            } else {
                SetWindowText(field.window, field.known ? std::to_string(field.value).c_str() : "");
                field.changed = false;
            }
            EnableWindow(field.window, field.known);
        }
        SetDirty(false);
    }

    struct Field {
        HWND window;
        int32_t value;
        bool known;
        bool changed;
    };

    std::vector<Row> m_rows;
    std::vector<Field> m_fields;
    IKsPropertySet* m_encoder = nullptr;
    IAMAnalogVideoDecoder* m_decoder = nullptr;
};

// The format pages (the card's page set 0).
class CEncoderStandardPage final : public CEncoderSettingsPage {
public:
    CEncoderStandardPage() : CEncoderSettingsPage("Video Decoder", {{"Video standard:", RowKind::Standard}}) {}
};

class CEncoderFormatPage final : public CEncoderSettingsPage {
public:
    CEncoderFormatPage()
        : CEncoderSettingsPage("Video Format",
                               {{"Picture size:", RowKind::Choice, ENCODER_PROP_RESOLUTION, kResolutions}})
    {
    }
};

// The encoder pages (page set 64).
class CEncoderRatePage final : public CEncoderSettingsPage {
public:
    CEncoderRatePage() : CEncoderSettingsPage("Encoder", {{"Bit rate (kbit/s):", RowKind::BitRate}}) {}
};

class CEncoderVideoPage final : public CEncoderSettingsPage {
public:
    CEncoderVideoPage()
        : CEncoderSettingsPage("Video", {{"Picture size:", RowKind::Choice, ENCODER_PROP_RESOLUTION, kResolutions}})
    {
    }
};

class CEncoderAudioPage final : public CEncoderSettingsPage {
public:
    CEncoderAudioPage()
        : CEncoderSettingsPage("Audio", {{"Sample rate:", RowKind::Choice, ENCODER_PROP_SAMPLE_RATE, kSampleRates}})
    {
    }
};

class CEncoderGopPage final : public CEncoderSettingsPage {
public:
    CEncoderGopPage()
        : CEncoderSettingsPage(
              "GOP", {{"Pictures per group:", RowKind::GopLength}, {"Reference distance:", RowKind::GopDistance}})
    {
    }
};

} // namespace

void RegisterEncoderPropertyPageClasses()
{
    CoRegisterInProcessClass(CLSID_EncoderFormatPage1, &MakeGraphObject<CEncoderStandardPage>);
    CoRegisterInProcessClass(CLSID_EncoderFormatPage2, &MakeGraphObject<CEncoderFormatPage>);
    CoRegisterInProcessClass(CLSID_EncoderPage1, &MakeGraphObject<CEncoderVideoPage>);
    CoRegisterInProcessClass(CLSID_EncoderPage2, &MakeGraphObject<CEncoderAudioPage>);
    CoRegisterInProcessClass(CLSID_EncoderPage3, &MakeGraphObject<CEncoderGopPage>);
    CoRegisterInProcessClass(CLSID_EncoderPage4, &MakeGraphObject<CEncoderRatePage>);
}
