// "Proprietà dell'oggetto": the properties of one object of an arrangement
// on tabbed pages, where the material comes from, its name, comment, aspect
// and playing rate ("Informazioni generali") and, for video, how it is
// interlaced ("Interlaccia/Deinterlaccia"). The sheet steps through the
// objects and may carry a changed aspect or interlacing to the selected
// objects of other sources. Also the object menu's 16:9 and letterbox
// switches of a video's source.
#pragma once

#include "gui/controls/TabCtrl.h"
#include "settings/BasePrevNextDialog.h"
#include "settings/PropertyDialog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What a page changed on its object.
constexpr uint32_t OBJED_CHANGED_ASPECT = 0x1;
constexpr uint32_t OBJED_CHANGED_INTERLACE = 0x2;

// The interlace word of an object: the field order in bits 0-3 (1 top
// field first, 2 bottom field first, 0 full frames), 0x10 automatic
// processing.
constexpr uint32_t INTERLACE_TOP_FIRST = 0x1, INTERLACE_BOTTOM_FIRST = 0x2, INTERLACE_AUTOMATIC = 0x10;
uint32_t GetObjectInterlaceFlags(const PlayListEntry* object);
void SetObjectInterlaceFlags(PlayListEntry* object, uint32_t flags);

// A page of the sheet; it keeps what it changed.
class CObjectEdPage : public COrvexPropertyPage {
public:
    CObjectEdPage(PlayListEntry* object, const char* layout);
    bool LoadPageSkin() override;
    uint32_t ChangeFlags() const { return m_changeFlags; }

protected:
    PlayListEntry* m_object;
    const char* m_layout;
    uint32_t m_changeFlags = 0;
};

// "Informazioni generali".
class CObjectEdPage1 : public CObjectEdPage {
public:
    explicit CObjectEdPage1(PlayListEntry* object);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The alternative of a control's template text ("<" key text ">") for
    // a kind key: a missing one falls back to 'a', then to '-'.
    std::string GetTemplateAlternative(char key, UINT controlId) const;
    // The object's kind key: 'b' picture, 's' audio or MIDI, 'v' video, '-'.
    static char KindKey(const PlayListEntry* object);

protected:
    // The colour buttons give the selected objects of the object's movie
    // their fill or second colour.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowData();
    void SaveData(CDataExchange* dx);
    void ShowAlternative(UINT id, char key);
    void ShowFileFacts(const std::string& path);
    void ShowPlayTimes(char key, ProjektInfo* arrangement);
    // The rate shown in the playing-rate edit (0 when none is shown).
    int32_t m_shownPlayRate = 0;
    // The comment shown: the source's, its reader's description, or the object's.
    std::string m_shownComment;
    std::map<UINT, std::string> m_templates;
    bool m_firstExchange = true;
};

// "Interlaccia/Deinterlaccia".
class CObjectEdPage3 : public CObjectEdPage {
public:
    explicit CObjectEdPage3(PlayListEntry* object);
    void DoDataExchange(CDataExchange* dx) override;
};

// Whether the decoder of the object's material handles interlaced video.
bool IsInterlaceCapableSource(const PlayListEntry* object);
// The size texts of the information page: bytes, kilobytes or megabytes.
std::string FormatObjectFileSize(const std::string& bytes, const std::string& kilobytes, const std::string& megabytes,
                                 uint64_t size);
// A time-span format ("%H", "%M", "%S", "%%") of whole seconds.
std::string FormatTimeSpan(const std::string& format, int64_t seconds);

class CObjectEd : public CBasePrevNextDialog<CZQPako_BeautyDialog>,
                  public CZQ_TabCtrlListener,
                  public CZQ_BeautyDialogDesignerListener {
public:
    explicit CObjectEd(CWnd* parent);
    ~CObjectEd() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL DestroyWindow() override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void ApplyToObject(PlayListEntry* object) override;
    bool HasChanges() override { return m_changeFlags != 0; }
    bool IsSelectionCandidate(PlayListEntry* object) override;
    BOOL RememberCurrentObject(PlayListEntry* left) override;

    void OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area) override;
    void OnSetupUnknownControl(CZQ_Sender* sender, const std::string& name, const std::string& templateName,
                               const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file) override;

    int TabCount() const { return m_tabCount; }
    CZQ_TabCtrl& Tabs() { return m_tabs; }
    CObjectEdPage1* InformationPage() { return m_information.get(); }
    CObjectEdPage3* InterlacePage() { return m_interlace.get(); }
    PlayListEntry* SheetObject() const { return m_sheetObject; }

private:
    void CreatePages();
    void DestroyPages();
    // Every page's data into its object; false when one refused.
    bool SavePages();
    void SetupTabs(const tagsZQUniButtonTemplate* buttonTemplate);
    void ShowPage(int tab, bool show);

    PlayListEntry* m_sheetObject;
    CZQ_TabCtrl m_tabs;
    // The pages of the object shown.
    std::vector<CObjectEdPage*> Pages() const;
    std::unique_ptr<CObjectEdPage1> m_information;
    std::unique_ptr<CObjectEdPage3> m_interlace;
    int m_selectedTab = -1;
    uint32_t m_changeFlags = 0;
    bool m_hasInterlacePage = false;
    int m_tabCount = 0;
};

// The handler of "Proprietà oggetto...": false when there is no object.
bool ShowObjectProperties(ProjektInfo* arrangement);
// Offers to give the object's interlace word to every other object of its source.
void CheckInterlaceFlagsForAllPLEsSamePI(ProjektInfo* arrangement, PlayListEntry* object);

// The aspect switches of the current video object's source.
bool IsObjectSource16By9(ProjektInfo* arrangement);
void ToggleObjectSource16By9(ProjektInfo* arrangement);
bool IsObjectLetterboxed(ProjektInfo* arrangement);
void ToggleObjectLetterbox(ProjektInfo* arrangement);
// The band cropped off above and below to show a picture as 16:9; never
// negative (material as wide or wider keeps all its lines).
int32_t LetterboxBand(int32_t width, int32_t height);
