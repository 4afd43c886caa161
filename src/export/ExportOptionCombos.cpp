/*
 * Moves export settings between plain values and combo boxes, using each item's 32-bit datum as
 * the only carrier of the value. Every filler runs inside Fill, which empties the box first and
 * turns a CInfoException into a false return. Items come from the tables and lists of
 * ExportOptions, a current value outside them is added except for interlace, and selection then
 * goes by datum. The readers decode the selected datum and never parse the item text.
 */
#include "export/ExportOptionCombos.h"

#include "core/InfoException.h"
#include "export/ExportFailure.h"
#include "export/DataSortedComboBox.h"
#include "export/ExportOptions.h"
#include "platform/win32/Errors.h"

#include <functional>
#include <string>

namespace {

// Owns the interlace table for the duration of a fill.
class CExportReservoirInterlace {
public:
    virtual ~CExportReservoirInterlace() = default;
    int GetCount() const { return 3; }
    bool GetCode(int index, int32_t& code) const { return GetInterlaceModeByIndex(index, code); }
    std::string GetText(int32_t code) const { return GetInterlaceModeName(code); }
};

// A negative index from AddItem means the item was not stored. Raising it here lets Fill abandon
// the whole list rather than show part of it.
void Add(CZQ_DataSortedComboBox& box, const std::string& text, uint32_t datum)
{
    if (box.AddItem(text.c_str(), datum) < 0)
        ExportConfigFail(E_FAIL, __LINE__);
}

// Selects the first item whose datum matches; false when none does.
bool SelectMatching(CZQ_DataSortedComboBox& box, const std::function<bool(uint32_t)>& matches)
{
    // The box is sorted, so an item's position need not be the order in which it was added, and
    // the search has to go by datum.
    for (int i = 0; i < box.GetCount(); ++i) {
        if (matches(static_cast<uint32_t>(box.GetItemData(i)))) {
            box.SetCurSel(i);
            return true;
        }
    }
    return false;
}

// Rates and ratios are stored in units of 1e-7, so 25.0 becomes 250000000. Values up to about
// 429.49 fit the 32 bits.
uint32_t RateDatum(double value) { return static_cast<uint32_t>(RateValueToData(value)); }

// The offered values of one setting: the table by index, whether a value is
// among them, its text and its item datum.
template <class Value>
struct ValueTable {
    int count;
    bool (*get)(int index, Value& value);
    bool (*offered)(Value value);
    std::string (*text)(Value value);
    uint32_t (*datum)(Value value);
};

// The table's values, then the current one when the table lacks it; the
// first item whose datum compares equal to the current one is selected.
template <class Value>
void FillValues(CZQ_DataSortedComboBox& box, const ValueTable<Value>& table, Value current,
                int (*compare)(uint32_t, uint32_t))
{
    for (int i = 0; i < table.count; ++i) {
        Value value{};
        // The count and the getter's own range must agree. A count that is too large makes the
        // getter refuse an index, and the filler then fails.
        if (!table.get(i, value))
            ExportConfigFail(E_FAIL, __LINE__);
        Add(box, table.text(value), table.datum(value));
    }
    // Runs after the table values so that the selection below has an item to find even for an
    // unusual current value.
    if (!table.offered(current))
        Add(box, table.text(current), table.datum(current));
    // The comparison uses the rounded datum, not the original value. How close a match has to be
    // is up to `compare`, which each filler picks to suit its `offered` test.
    const uint32_t wanted = table.datum(current);
    SelectMatching(box, [&](uint32_t datum) { return compare(datum, wanted) == 0; });
}

// The common frame of every filler: a missing box fails, the box is emptied
// before `fill` runs, and any failure leaves it disabled and empty.
bool Fill(CZQ_DataSortedComboBox* box, bool needsWindow, const std::function<void(CZQ_DataSortedComboBox&)>& fill)
{
    // Only CInfoException is turned into false; other exceptions pass through to the caller.
    try {
        // With needsWindow unset, a box object without a window gets past this check.
        if (!box || (needsWindow && !box->GetSafeHwnd()))
            ExportConfigFail(E_POINTER, __LINE__);
        box->ResetContent();
        fill(*box);
        return true;
    } catch (const CInfoException&) {
        // The failure may be the missing box or window itself, so both are tested again before the
        // box is touched.
        if (box && box->GetSafeHwnd()) {
            box->EnableWindow(FALSE);
            box->ResetContent();
        }
        return false;
    }
}

// Hands the selected item's datum to `take`; false for a null box or no
// selection.
template <class Take>
bool ReadSelected(const CZQ_DataSortedComboBox* box, Take take)
{
    if (!box || !box->GetSafeHwnd())
        return false;
    // The qualified call picks the CComboBox version whatever the derived class declares. It
    // answers a negative value when nothing is selected, and the output then stays unchanged.
    const int selected = box->CComboBox::GetCurSel();
    if (selected < 0)
        return false;
    take(static_cast<uint32_t>(box->GetItemData(selected)));
    return true;
}

} // namespace

bool FillExportResolutionCombo(CZQ_DataSortedComboBox* box, int32_t width, int32_t height)
{
    return Fill(box, true, [&](CZQ_DataSortedComboBox& b) {
        // Built anew for each fill, so the list follows the current answer to whether the country
        // uses NTSC.
        const CExportResolutionList sizes;
        for (int32_t i = 0; i < sizes.GetCount(); ++i) {
            int32_t w = 0, h = 0;
            if (!sizes.GetAt(i, w, h))
                ExportConfigFail(E_FAIL, __LINE__);
            Add(b, FormatFrameSizeText(w, h), PackFrameSizeData(w, h));
        }
        if (!sizes.Contains(width, height))
            Add(b, FormatFrameSizeText(width, height), PackFrameSizeData(width, height));
        // Width and height share one datum, so a single comparison matches both sides.
        const uint32_t current = PackFrameSizeData(width, height);
        SelectMatching(b, [&](uint32_t datum) { return datum == current; });
    });
}

bool FillExportFrameRateCombo(CZQ_DataSortedComboBox* box, double rate)
{
    static constexpr ValueTable<double> kRates{8, &GetStandardFrameRate, &IsStandardFrameRate, &FormatFrameRateText,
                                               &RateDatum};
    // Exact comparison goes with the exact test in IsStandardFrameRate. A rate of 30000/1001 is
    // not in the table, gets its own datum 299700300 beside 299700000 for 29.97, and must select
    // that item.
    return Fill(box, false, [&](CZQ_DataSortedComboBox& b) { FillValues(b, kRates, rate, &CompareUnsignedData); });
}

bool FillExportAspectRatioCombo(CZQ_DataSortedComboBox* box, double ratio)
{
    static constexpr ValueTable<double> kRatios{3, &GetStandardAspectRatio, &IsStandardAspectRatio,
                                                &FormatAspectRatioText, &RateDatum};
    // IsStandardAspectRatio accepts near values, so the selection must too. A ratio of 1.777778
    // counts as 16:9 and is not added; its datum 17777780 differs from the table's 17777778, and
    // an exact comparison would select nothing.
    return Fill(box, false, [&](CZQ_DataSortedComboBox& b) { FillValues(b, kRatios, ratio, &CompareRateDataNearly); });
}

bool FillExportInterlaceCombo(CZQ_DataSortedComboBox* box, int32_t code)
{
    return Fill(box, false, [&](CZQ_DataSortedComboBox& b) {
        const CExportReservoirInterlace modes;
        for (int i = 0; i < modes.GetCount(); ++i) {
            int32_t mode = 0;
            if (!modes.GetCode(i, mode))
                ExportConfigFail(E_FAIL, __LINE__);
            Add(b, modes.GetText(mode), static_cast<uint32_t>(mode));
        }
        // Unlike the value tables, an unknown code gets no item of its own. Code 3 finds no match
        // among 0, 1 and 2, so the fill fails and the box ends up empty.
        if (!SelectMatching(b, [&](uint32_t datum) { return datum == static_cast<uint32_t>(code); }))
            ExportConfigFail(E_FAIL, __LINE__);
    });
}

bool FillExportSampleRateCombo(CZQ_DataSortedComboBox* box, int32_t rate)
{
    static constexpr ValueTable<int32_t> kSampleRates{5, &GetStandardSampleRate, &IsStandardSampleRate,
                                                      &FormatSampleRateText,
                                                      [](int32_t value) { return static_cast<uint32_t>(value); }};
    // The rate in hertz is the datum itself, so exact comparison is enough.
    return Fill(box, false,
                [&](CZQ_DataSortedComboBox& b) { FillValues(b, kSampleRates, rate, &CompareUnsignedData); });
}

bool GetExportResolutionSelection(const CZQ_DataSortedComboBox* box, int32_t& width, int32_t& height)
{
    return ReadSelected(box, [&](uint32_t datum) { UnpackFrameSizeData(datum, width, height); });
}

bool GetExportFrameRateSelection(const CZQ_DataSortedComboBox* box, double& rate)
{
    // The result carries the datum's rounding: 30000/1001 comes back as 29.97003. Compare it with
    // a tolerance.
    return ReadSelected(box, [&](uint32_t datum) { rate = RateDataToValue(datum); });
}

bool GetExportComboSelection(const CZQ_DataSortedComboBox* box, int32_t& code)
{
    // Any datum other than 1 or 2 is read as code 0.
    return ReadSelected(box, [&](uint32_t datum) { code = SettingCodeFromData(datum); });
}

bool GetExportSampleRateSelection(const CZQ_DataSortedComboBox* box, int32_t& rate)
{
    return ReadSelected(box, [&](uint32_t datum) { rate = static_cast<int32_t>(datum); });
}
