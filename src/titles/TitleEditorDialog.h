// The title editor's window ("Editor titoli"): the title's text in a rich
// edit with its font, colour and alignment, the light or dark editing
// background, shadow, outline and 3D, the text position and the motion; its
// length in a time field with a seconds spin; stepping to the previous and
// next title, confirming, cancelling and deleting it. It works on a
// TitleEditSession, which does the edit on the arrangement.
#pragma once

#include "gui/controls/ColorFrame.h"
#include "gui/composite/TreeListBase.h"
#include "gui/composite/TreeListEvents.h"
#include "gui/controls/RichEditCtrlEx.h"
#include "gui/controls/UniButton.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "settings/BasePrevNextDialog.h"
#include "titles/TitleEditor.h"
#include "titles/TitleMotionSample.h"
#include "titles/TitleTemplateListLook.h"
#include "titles/TitleTemplates.h"
#include "views/timecode/SmpteEdit.h"

#include <memory>
#include <string>
#include <vector>

// A template's two pictures in the list (48 x 36), null when it has none.
struct TemplatePictures {
    HBITMAP normal = nullptr;
    HBITMAP selected = nullptr;
};

class CVideoTitle : public CBasePrevNextDialog<CZQPako_BeautyDialog>, public CZQ_BeautyDialogDesignerListener {
public:
    CVideoTitle(TitleEditSession& session, CWnd* parent = nullptr);
    ~CVideoTitle() override;
    CVideoTitle(const CVideoTitle&) = delete;
    CVideoTitle& operator=(const CVideoTitle&) = delete;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL RememberCurrentObject(PlayListEntry* left) override;
    void ShowCurrentObject() override { RefreshPreview(true, false, true); }

    // The length typed, in samples (0 when the field holds no time).
    int32_t TypedLength();
    // Sets the length field (and the seconds spin) to a length in samples.
    void ShowLength(int32_t length);

    // The text position (0..1 each; a value outside leaves its coordinate)
    // with the faders: vertical y * 1000, horizontal (1 - x) * 1000.
    void SetTextPosition(double y, double x, bool refresh);
    // Every format, look and motion control from the bound title.
    void LoadControlsFromTitle();
    // The colour, font and alignment of the text selection shown.
    void UpdateFormatControls();
    // The editing background; without force nothing when it is already so.
    void SetLightBackground(bool force);
    void SetDarkBackground(bool force);
    // The colour command: the selection (or the whole text) takes the
    // colour; a text too dark or too light for its background switches it.
    void ApplyTextColour(COLORREF colour);
    // Stores a changed text into the title (in a project of its own) and
    // drops its cached frames; then, with the monitor, plays the title or
    // shows one still frame of it (its middle with `middle` for a moving
    // title). `play` while playing stops it.
    void RefreshPreview(bool keepPosition, bool play, bool middle);
    void StopPreviewPlayback();
    bool Playing() const { return m_playing; }

    // What the controls show: the colour button's colour (-1 for none or
    // mixed), the font button's text, the alignment and motion choices.
    COLORREF ShownColour() const { return m_shownColour; }
    HFONT FontButtonFont() const { return m_fontButtonFont; }
    const CZQ_ColorFrame& MonitorFrame() const { return m_monitorFrame; }
    const CZQ_RichEditCtrlEx& TextControl() const { return m_text; }
    CZQTreeListBase* TemplateList() const { return m_templateList; }
    // The list's look as the layout gave it.
    const TitleTemplateListLook& TemplateListLook() const { return m_templateLook; }
    // A template row's pictures (null for a group).
    const TemplatePictures* PicturesOfTemplateRow(HTLITEM item) const { return TemplatePicturesOf(item); }

    // The template list from the title directory, the template the title
    // was made from selected.
    void FillTemplateList();
    // A template put on the title after its minimum length was agreed to;
    // false when the user kept the length.
    bool ApplyTemplate(const std::string& path);
    // A template's minimum length: asked for, and the title lengthened; a
    // lengthened title gets its length back from a template without one.
    bool CheckTemplateMinLength(const std::string& path);
    // The layout's list look is read with the control templates it uses.
    void DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                    CZQControlTemplateCacheEntry* own) override;
    int AlignmentChoice() const { return m_alignmentChoice; }
    int MotionChoice() const { return m_motionChoice; }
    // The running samples beside the motion choices, made at opening.
    const std::vector<std::unique_ptr<CTitleMotionSample>>& MotionSamples() const { return m_motionSamples; }

    // The layout's text control ("IDC_RICHEDIT") gets its skinned bars.
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT& position, bool create, HWND* window, int* id,
                               CZQControlTemplateCacheEntry* file) override;

protected:
    void OnDeleteTitle();
    void OnLengthChanged();
    // The length typed given to the current title (none for no length).
    void ApplyTypedLength();
    void OnTextChanged();
    void OnSelectionChanged(NMHDR* header, LRESULT* result);
    LRESULT OnVerticalScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnHorizontalFader(WPARAM wParam, LPARAM lParam);
    // "Anteprima": the dialog's choices taken, then playing or stopping.
    void OnPreview();
    // The motion and alignment choices from their radio buttons, or shown
    // on them.
    void DoDataExchange(CDataExchange* dx) override;
    // The faders show the title's position again, and the format controls
    // the text's.
    void OnPaint();
    // "Applica a tutti": OK, then every other title takes this one's look.
    void OnApplyToAll();
    void OnSaveAsTemplate();
    // An undo step of the arrangement as it is now (a command the layout may
    // give a control).
    void OnUndoSnapshot();
    // Command 402: the information of the music under the title edited,
    // and written into the title unless the user unticks that.
    void OnEditAudioInfo();
    // "Avanzate...": the advanced look of the title; on OK the editor shows
    // it and takes its background.
    void OnAdvanced();
    void OnFont();
    // "Aggiungi info file...": the information of an object under the title.
    void OnFileInfo();
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnTemplateListEvent(WPARAM code, LPARAM record);
    void OnDestroy();
    void OnColour();
    void OnAlignLeft() { Align(0); }
    void OnAlignCentre() { Align(1); }
    void OnAlignRight() { Align(2); }
    void OnTextEffect(UINT id);
    void OnCentrePosition() { SetTextPosition(0.5, 0.5, true); }
    void OnMotionNone() { ChangeMotion(0); }
    void OnMotionUp() { ChangeMotion(1); }
    void OnMotionDown() { ChangeMotion(2); }
    void OnMotionRightToLeft() { ChangeMotion(3); }
    void OnMotionLeftToRight() { ChangeMotion(4); }
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kPlayTimer = 1;
    static constexpr UINT_PTR kChangeTimer = 2;
    // Typing re-renders once it pauses this long.
    static constexpr UINT kChangeDelayMs = 500;
    // The template list, laid over its hidden place 4225, tells its events
    // with this message.
    static constexpr UINT kTemplateListMessage = 1798;
    static constexpr UINT IDC_TTL_UNDO_SNAPSHOT = 6363;
    static constexpr UINT kFirstMotionSampleId = 10;

    HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
    void ShowSeconds(int32_t length);
    void StoreText(PlayListEntry* object);
    void KeepLastSettings(PlayListEntry* title);
    void Align(int choice);
    void SetAlignmentOfSelection(int choice);
    void ChangeMotion(int choice);
    void SetBackground(bool dark, bool force);
    void ShowChoices();
    // A fader moved the text (a coordinate below 0 stays).
    void MoveText(double y, double x);
    void DrawFrame(int32_t position);
    void StandBesideMonitor(HWND monitor);
    void StartMotionSamples();
    bool CreateTemplateList();
    // Each template's picture, normal and selected, from the "Icons" beside
    // it (the default picture without one).
    void BuildTemplatePictures();
    void FreeTemplatePictures();
    void DrawTemplateRow(const TLCDrawInfo& info);
    void OnTemplateClicked(HTLITEM item);
    const TemplatePictures* TemplatePicturesOf(HTLITEM item) const;
    void SetFontButtonFont(bool bold, bool italic);
    // The text control, its frame, its characters and new text take the
    // background colour.
    void ShowBackgroundColour(COLORREF colour);
    void EndMotionSamples();
    void PlayNextFrame();
    void EnableAlignment(bool on);
    bool HorizontalMotion() const;
    // A ticker runs on one line; other titles wrap at the text box's width.
    void SetTextLineWidth();
    // The fader's position after a scroll message.
    static int FaderPosition(HWND fader, WPARAM wParam);
    // Gives the current object the length V typed (V > 0).
    void ApplyLength(int32_t length);

    TitleEditSession& m_session;
    bool m_updating = false;
    bool m_textChanged = true;
    bool m_spinGuard = false;
    int32_t m_seconds = 0;
    // The length as minutes, seconds and frames; its fields step alone.
    CSmpteEdit m_lengthEdit;
    CZQ_UniButton m_colourButton;
    // The text, with skinned scroll bars of its own.
    CZQ_RichEditCtrlEx m_text;
    // The frame around the text, in the editing background's colour.
    CZQ_ColorFrame m_monitorFrame;
    COLORREF m_shownColour = static_cast<COLORREF>(-1);
    int m_alignmentChoice = 1;
    int m_motionChoice = 0;
    bool m_monitorAvailable = false;
    bool m_playing = false;
    uint32_t m_playedFrames = 0;
    double m_frameRate = 25.0;
    std::string m_previewCaption, m_stopCaption;
    CZQTreeListBase* m_templateList = nullptr;
    std::vector<TitleTemplateGroup> m_templates;
    // By group and template, as m_templates.
    std::vector<std::vector<TemplatePictures>> m_templatePictures;
    HFONT m_templateFont = nullptr;
    TitleTemplateListLook m_templateLook;
    // The group rows made to the list's width, closed and open (null: the
    // skin gives none and the rows are filled).
    std::unique_ptr<CZQ_DIB> m_groupRowPictures[2];
    int32_t m_lengthBeforeTemplates = -1;
    bool m_lengthStretched = false;
    std::vector<std::unique_ptr<CTitleMotionSample>> m_motionSamples;
    // The dialog's font as Arial, and the font button's: that one bold or
    // italic as the text selected.
    HFONT m_textFont = nullptr;
    HFONT m_fontButtonFont = nullptr;
};

// The vertical fader holds y x 1000 with 0 at its foot, as the title's
// height runs from the bottom (0) to the top (1); the scroll bar standing
// for it counts from its top, so it shows the position from the end.
int VerticalFaderShows(double y);
double TextHeightOnFader(int shown);

// Where the editor stands beside the video monitor: its size kept, its top
// level with the monitor's less its frame and caption, lifted to keep its
// bottom in the work area; its right edge at the main window's right edge
// (frame - 5 further), or past the screen when the main window reaches
// beyond it.
RECT PlaceBesideMonitor(const RECT& dialog, const RECT& monitor, const RECT& mainWindow, const RECT& workArea,
                        int screenWidth, int frame, int caption);

// The window of the title editor runs this dialog (owned by the module's
// parent window when one is set).
void RunTitleEditorDialog(TitleEditSession& session);
