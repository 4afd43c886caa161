// "Crea capitolo": the dialog on a chapter-marker parameter set. Without a
// movie (the recording's set, kind 3) the track, still-picture and range
// choices are off.
#pragma once

#include "disc/ChapterMarkerGenerator.h"

#include "gui/dialogs/PakoBeautyDialog.h"

#include <string>

// The limits of the three edits, for a range of the given length.
struct ChapterMarkerLimits {
    // Without a movie the count has no range to keep to.
    static constexpr double kNoRange = -1.0;
    int32_t trackCount = 0;
    double rangeMs = 0;

    int32_t Track(int32_t value) const;    // -1 (all) to the last track
    int32_t Interval(int32_t value) const; // seconds, whole minutes for at most 99 chapters up to an hour
    int32_t Count(int32_t value) const;    // 1 to the whole seconds of the range, 99 at most
    int32_t LeastIntervalSeconds() const;
    int32_t MostMarkers() const;
};

class CChapterMarkerGeneratorDlg : public CZQPako_BeautyDialog {
public:
    CChapterMarkerGeneratorDlg(ProjektInfo* movie, const TChapterMarkerParams& set, int kind, CWnd* parent);

    const TChapterMarkerParams& Set() const { return m_set; }
    // The result texts of the interval and of the spread.
    std::string IntervalResult() const;
    std::string SpreadResult() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    enum Edit { kTrack, kInterval, kCount, kEdits };

    void OnModeClicked(UINT id);
    void OnNameClicked(UINT id);
    void OnUseRangeClicked();
    void OnRemoveOldClicked();
    void OnEditChanged(UINT id);
    void OnEditLeft(UINT id);

    double RangeLengthMs() const;
    ChapterMarkerLimits Limits() const;
    void ReadControls();
    void ShowValue(Edit edit);
    void ShowControls();
    // True when the limit changed the value.
    bool ApplyLimit(Edit edit);
    void UpdateControls();
    void Enable(int id, bool on);
    bool Has(int id) const;
    int32_t CheckedIndex(const int* ids, int count) const;

    ProjektInfo* m_movie;
    TChapterMarkerParams m_set;
    int m_kind;
    bool m_filled = false;
    bool m_showing = false;
    bool m_corrected[kEdits] = {};

    DECLARE_MESSAGE_MAP()
};
