// Four small dialogs in which the user types one export value the offered
// lists lack: a frame rate, an aspect ratio, a frame size or a sample
// rate. A typed value that breaks its rule is never reported: the first
// OK selects the text for correction, the second puts the nearest
// acceptable value in its place (the frame size at once).
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>

// What one decimal value's dialog shows and accepts.
struct QuickDecimalRule {
    const char* layout;
    std::string (*format)(double);
    double (*parse)(const char*);
    bool (*invalid)(double);
    int (*clamp)(double&);
    bool* secondAttempt; // one for each dialog, for the whole process
};

class CExportQuickConfDecimalDlg : public CZQPako_BeautyDialog {
public:
    CExportQuickConfDecimalDlg(UINT templateId, const QuickDecimalRule& rule, CWnd* parent);
    // The modal result; IDOK hands the typed value back.
    virtual INT_PTR Edit(double& value);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const QuickDecimalRule& m_rule;
    double m_value = 0;
};

class CExportQuickConfFrameRateDlg : public CExportQuickConfDecimalDlg {
public:
    explicit CExportQuickConfFrameRateDlg(CWnd* parent = nullptr);
};

class CExportQuickConfAspectRatioDlg : public CExportQuickConfDecimalDlg {
public:
    explicit CExportQuickConfAspectRatioDlg(CWnd* parent = nullptr);
};

class CExportQuickConfResDlg : public CZQPako_BeautyDialog {
public:
    explicit CExportQuickConfResDlg(CWnd* parent = nullptr);
    virtual INT_PTR Edit(int& width, int& height);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int32_t m_width = 0, m_height = 0;
    int32_t m_openWidth = 0, m_openHeight = 0;
};

// Not skinned.
class CExportQuickConfSampleRateDlg : public CDialog {
public:
    explicit CExportQuickConfSampleRateDlg(CWnd* parent = nullptr);
    virtual INT_PTR Edit(unsigned& rate);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int32_t m_rate = 0;
};
