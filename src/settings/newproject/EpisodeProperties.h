// "Impostazioni film": the name of a movie, the date of the disc's event and
// where the disc's preview picture comes from (chosen automatically, a
// picture file, or the movie's frame at a position on the slider). The
// date and the preview belong to the current disc project; without one
// those controls stay empty. Stands alone and as a page of the project
// properties, which then calls Apply and ReleaseCachedPreview itself.
// Its extended form also adds media files to the movie, optionally laid
// out by a video style from the first added file to the last.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/Fader.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "model/records/ModelRecords.h"
#include "settings/ProjectDate.h"

#include <cstdint>
#include <string>
#include <vector>

// A typed project name becomes a file name in the project's folder: true for
// one that stays there; otherwise the user is told (the name in the text)
// and the answer is false.
bool AcceptProjectFileName(const char* name);

class CEpisodeProperties : public CZQPako_BeautyDialog, public CZQ_FaderListener, public CDateTimeManager {
public:
    static constexpr UINT kTemplate = 7640;
    static constexpr UINT kExtendedTemplate = 7945;

    // Over the first movie shown in a view.
    explicit CEpisodeProperties(CWnd* parent);
    CEpisodeProperties(UINT templateId, ProjektInfo* movie, CWnd* parent);
    ~CEpisodeProperties() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int) override;

    // The movie's name, the date and the preview into the projects; false
    // when the dialog must stay open.
    bool Apply();
    // Drops the movie's cached preview picture; 1.
    int ReleaseCachedPreview();

    ProjektInfo* Movie() const { return m_movie; }
    // Before the dialog is made: the movie whose name it edits.
    void SetMovie(ProjektInfo* movie) { m_movie = movie; }
    const MoviePreviewSettings& WorkingPreview() const { return m_preview; }
    int PreviewChoice() const { return m_previewChoice; }
    // The picture shown (a bitmap header and its rows), empty for none.
    const std::vector<uint8_t>& PreviewPicture() const { return m_previewPicture; }
    // In dialog coordinates, within the area 988.
    const RECT& PreviewRect() const { return m_previewRect; }
    const std::vector<std::string>& AddedFiles() const { return m_addedFiles; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool LoadLayout();
    void ShowPreviewChoice();
    // The working copy's source, marked changed, and its picture shown.
    void SetWorkingPreview(int32_t mode, const std::string& path, int32_t position);
    void OnAutomaticPreview();
    void OnPictureFilePreview();
    void OnPositionPreview();
    void OnChoosePicture();
    bool ChoosePreviewImage();
    void SetPreviewImagePath(const char* path);
    void UpdatePreviewFrame();
    void UpdatePreviewRect();
    void DrawPreview(HDC dc);
    void RedrawPreview();
    void CountDateAndPreviewUse(int64_t oldTicks, const std::string& oldText, int32_t oldMode);
    // The preview mode's controls: the path and its button, the slider.
    void EnablePreviewControls(bool picture, bool position);
    void OnExtendedVariant();
    void FillEpisodeStyles();
    void OnAddFiles();
    void ShowAddedFilesCount();
    void UpdateAddFilesControls();
    void ApplyAddedFiles();

    UINT m_templateId;
    ProjektInfo* m_movie;
    CString m_name;
    int m_previewChoice = PREVIEW_AUTOMATIC;
    std::string m_picturePath;
    MoviePreviewSettings m_preview{};
    RECT m_previewRect{};
    std::vector<uint8_t> m_previewPicture;
    CZQ_Fader m_fader;
    bool m_settingFader = false;
    // Kept for the hidden controls 7641 to 7643, 7951 and 8211.
    int m_hiddenChoices[3] = {0, 0, 14};
    CString m_hiddenTexts[2];
    // The extended form's additions.
    CZQ_ComboBox m_styles;
    std::vector<std::string> m_addedFiles;
    int m_applyStyle = FALSE;
    std::string m_addFolder;
    bool m_firstAddition = true;
};

// Runs the dialog over the movie: always when forced, else only when the
// movie has no date of its own. 1 when confirmed or not asked, 0 when
// cancelled or without a movie.
int EditMovieProperties(ProjektInfo* movie, int force);
