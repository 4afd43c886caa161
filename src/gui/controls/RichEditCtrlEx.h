// The skinned rich edit: a rich edit carrying the control base, whose
// system scroll bars can be replaced by skinned ones inside its own window
// frame (the bars mirror the system scroll state after each change of the
// text area), and helpers that read and write character and paragraph
// formats.
#pragma once

#include "gui/controls/ScrollBar.h"
#include "platform/mfc/CommonControls.h"
#include "platform/user/RichEdit.h"

#include <array>
#include <memory>

constexpr DWORD ZQRE_OPT_NONE = 0x0;
constexpr DWORD ZQRE_OPT_SUBCLASS = 0x1;
constexpr DWORD ZQRE_OPT_CREATE = 0x2;
constexpr DWORD ZQRE_OPT_MOVEWINDOW = 0x4;
constexpr DWORD ZQRE_OPT_CREATEZQSCROLLBARS = 0x10;

constexpr unsigned ZQRE_FLAG_NONE = 0x0;
constexpr unsigned ZQRE_FLAG_USEZQSCROLLBARS = 0x1;

using tagsZQREDescription = tagsZQRichEditTemplate;

// Makes the rich-edit window class available, once per process; false
// when it cannot be had.
bool InitRichEdit20();

class CZQ_RichEditCtrlEx : public CRichEditCtrl, public CZQ_ControlBase {
    DECLARE_DYNAMIC(CZQ_RichEditCtrlEx)
public:
    enum Bars { kHorizontal = 0, kVertical = 1, kBoth = 3 };

    CZQ_RichEditCtrlEx();
    ~CZQ_RichEditCtrlEx() override;

    virtual int AutoUrlDetect(BOOL enable);
    virtual BOOL Create(DWORD style, const RECT* rect, CWnd* parent, UINT id);

    int Setup(CWnd* parent, int id, const tagsZQREDescription* desc);
    void SetFlags(unsigned int flags) override;
    void CreateScrollBar(bool vertical, int id, DWORD style, unsigned barFlags, const tagsZQSBDescription* desc);
    void DeleteScrollBars(int which);
    CZQ_ScrollBar* GetScrollBar(bool vertical) const { return (vertical ? m_vertical : m_horizontal).get(); }
    RECT GetFrameMargins() const { return m_frameMargins; }

    // Each sets the structure's size first and answers the message's result.
    LRESULT SetDefaultCharFormat(CHARFORMAT2* format);
    LRESULT SetSelectionCharFormat(CHARFORMAT2* format);
    LRESULT GetDefaultCharFormat(CHARFORMAT2* format) const;
    LRESULT GetSelectionCharFormat(CHARFORMAT2* format) const;
    LRESULT GetParaFormat(PARAFORMAT2* format) const;
    LRESULT SetParaFormat(PARAFORMAT2* format);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct ScrollState {
        int min = 0, max = 0;
        UINT page = 0;
        int pos = 0;
        bool operator==(const ScrollState&) const = default;
    };
    RECT WindowRectInParent() const;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    ScrollState ReadScrollState(int side) const;
    void MirrorScrollState();

    std::unique_ptr<CZQ_ScrollBar> m_horizontal;
    std::unique_ptr<CZQ_ScrollBar> m_vertical;
    RECT m_frameMargins{};
    std::array<ScrollState, 2> m_mirrored{}; // horizontal, vertical: as the bars last showed them
};
