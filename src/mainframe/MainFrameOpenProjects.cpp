// The projects open at the close, kept in the program ini for the next start.
#include "mainframe/MainFrame.h"

#include "model/records/ModelRecords.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/WinApp.h"
#include "shell/ProgramIni.h"
#include "shell/Tev4Doc.h"

#include <cstdio>
#include <string>

namespace {

// A named project's folder and name, else the document's own path.
std::string PathOfDocument(CDocument* document)
{
    if (auto* tev = dynamic_cast<CTev4Doc*>(document))
        if (const ProjektInfo* project = tev->GetProject(); project && project->pi_FileName[0])
            return std::string(project->pi_DirName) + project->pi_FileName;
    return document->GetPathName().GetString();
}

} // namespace

void CMainFrame::SaveOpenProjectList(const char* section)
{
    CWinApp* app = AfxGetApp();
    CProgramIni* ini = GetAppIni();
    if (!app || !ini)
        return;
    int written = 0;
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
        for (POSITION d = docTemplate->GetFirstDocPosition(); d;) {
            const std::string path = PathOfDocument(docTemplate->GetNextDoc(d));
            if (path.empty())
                continue;
            char key[32];
            std::snprintf(key, sizeof key, "file%d", written++);
            ini->WriteIniText(section, key, path.c_str(), nullptr);
        }
    }
    ini->WriteIniInt(section, "count", written, nullptr);
}
