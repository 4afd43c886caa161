// The two dialogs a volume curve is laid from: the choice between a
// rhythmic pattern and a curve that follows the object's own level, and the
// levels and proportions of the pattern. The values of the last dialog
// that ended with OK are remembered until the program ends.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/Dialog.h"

// Curve kinds.
constexpr int RUBBER_MODE_PATTERN = 0;
constexpr int RUBBER_MODE_FOLLOW = 1;

// What the curve is drawn from; levels and parts in percent.
struct RubberCurveSettings {
    int mode = RUBBER_MODE_PATTERN;
    int normalize = 0; // follow mode: the loudest point reaches full level
    int shape = 0;     // 0 rectangle, 1 triangle, 2 saw tooth, 3 sine
    int noteValue = 3; // one period: 0 an eighth, 1 a quarter, 2 a half, 3 a whole note
    int lowerLevel = 0;
    int upperLevel = 100;
    int secondPart = 0; // of the period
    int firstPart = 0;  // of the period
    int shift = 0;      // of a period, -50..50
};

class CRubberOptionsDialog : public CDialog {
public:
    explicit CRubberOptionsDialog(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_firstPart = 0;
    int m_secondPart = 0;
    int m_upperLevel = 0;
    int m_lowerLevel = 0;
    int m_shift = 0;

protected:
    void OnFirstPartChanged();
    void OnSecondPartChanged();
    DECLARE_MESSAGE_MAP()

private:
    // The two parts never exceed the period: the other one gives way.
    void KeepPartsWithinPeriod(int changed, int other);
};

class CCreateRubberDialog : public CDialog {
public:
    // Without audio (media flags 0x2B) the follow mode cannot be chosen.
    CCreateRubberDialog(CWnd* parent, bool hasAudio);

    // OK remembers the values for the next dialog.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    RubberCurveSettings m_values;

protected:
    void OnPattern();
    void OnFollow();
    void OnOptions();
    DECLARE_MESSAGE_MAP()

private:
    void EnableForMode(int mode);

    bool m_hasAudio;
};

// As at program start: the next dialog starts with the defaults.
void ForgetRubberCurveSettings();
