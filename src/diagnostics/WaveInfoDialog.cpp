/*
 * Collects the information texts of a loaded sample project or of a wave file and shows them in a
 * modal dialog. Fill has to run before DoModal, because OnInitDialog copies the strings into the
 * controls once and later changes to them would not appear.
 */
#include "diagnostics/WaveInfoDialog.h"

#include "audio/WaveFile.h"
#include "core/File.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <cstdio>

namespace {

constexpr const char* kNone = "---";

} // namespace

BEGIN_MESSAGE_MAP(CWaveInfo, CZQPako_BeautyDialog)
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CWaveInfo::CWaveInfo(CWnd* parent) : CZQPako_BeautyDialog(IDD_WAVE_INFO, parent) {}

void CWaveInfo::Fill(ProjektInfo* sample, const char* filePath)
{
    path = filePath ? filePath : "";
    // A sample takes precedence, and the file is then not opened at all. Format and length are set
    // only in the file branch.
    if (sample) {
        comment = sample->pi_InfoComment ? sample->pi_InfoComment : "";
        software = sample->pi_InfoSoftware ? sample->pi_InfoSoftware : "";
        copyright = sample->pi_InfoCopyright ? sample->pi_InfoCopyright : "";
        name.clear();
        harmony = sample->pi_Pako.pako_Harmony;
        PakoInfo block{};
        PakoInfoFromProject(block, sample);
        char text[32];
        // The number is padded to six characters, so 98.5 becomes " 98.50".
        std::snprintf(text, sizeof text, "%6.2f", GetSampleTempo(&block, 0));
        tempo = text;
    } else if (HMMIO file = OpenFile(path.c_str(), MMIO_READ, true)) {
        WaveFileInfoTexts texts;
        // With any other result the texts keep what they held; the file is closed either way.
        if (ReadWaveFileInfo(&texts, file, path.c_str()) == ChunkRead::Applied) {
            format = texts.format;
            length = texts.length;
            copyright = texts.copyright;
            software = texts.software;
            harmony = texts.harmony;
            tempo = texts.tempo;
            // The file's name text goes into the comment field, and the name field is left empty.
            comment = texts.name;
            name.clear();
        }
        (void)CloseFile(file);
    }
    // Only these four get the placeholder; an empty path, comment, name, format or length stays
    // blank.
    for (std::string* text : {&harmony, &tempo, &copyright, &software})
        if (text->empty())
            *text = kNone;
}

BOOL CWaveInfo::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    (void)LoadDialogLayout("CWaveInfo.ini", false, kDialogLayoutFolder, true);
    const std::pair<int, const std::string*> fields[] = {
        {IDC_WAVE_PATH, &path},       {IDC_WAVE_COPYRIGHT, &copyright}, {IDC_WAVE_SOFTWARE, &software},
        {IDC_WAVE_COMMENT, &comment}, {IDC_WAVE_NAME, &name},           {IDC_WAVE_HARMONY, &harmony},
        {IDC_WAVE_TEMPO, &tempo},     {IDC_WAVE_FORMAT, &format},       {IDC_WAVE_LENGTH, &length}};
    for (const auto& [id, text] : fields)
        SetDlgItemText(id, text->c_str());
    return TRUE;
}

void CWaveInfo::OnRButtonUp(UINT, CPoint) { OnOK(); }

void ShowWaveInfoDialog(ProjektInfo* sample, const char* path)
{
    CWaveInfo dialog(AfxGetMainWnd());
    dialog.Fill(sample, path);
    dialog.DoModal();
}
