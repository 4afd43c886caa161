/*
 * Decides what the file lists show by setting up scanner filters and then judging each entry the
 * filters let through. InitExplorerContent drives the work: ShowAllFiles configures the default
 * filter, and unless it shows everything, each row of ContentFolderFilters becomes a filter of its
 * own folder. These filters choose by extension and folder-name beginning, while the shared
 * m_entryRule listens to them and asks IsFileListed about single entries. The filters must be in
 * place before the lists are refreshed, because they take effect on reading a folder.
 */
#include "explorer/pane/ExplorerContentFilters.h"

#include "explorer/library/FileList.h"
#include "explorer/pane/ExplorerConfigEasy.h"

#include "import/ImportController.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/Shortcut.h"
#include "core/SystemQueries.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectFilePeeks.h"
#include "projectfiles/ProjectReader.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// The shell setting that shows hidden files ("Hidden" is 1).
constexpr int kHiddenFilesSetting = 2;

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compares the end of the name without regard to case, so the extension must bring its dot. For
// "a.WAV" and ".wav" the last four of five characters are compared, from offset 1. The size test
// keeps the offset from wrapping round on shorter names.
bool HasExtension(const std::string& name, const char* extension)
{
    const size_t length = strlen(extension);
    return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, extension) == 0;
}

// A folder setting as a key of the filter table: forward slashes and one
// trailing slash, as the lists look their folders up.
std::string FolderKey(const std::string& setting)
{
    // An empty setting stays empty, since ContentFolderFilters recognises an unset folder by its
    // empty key.
    return setting.empty() ? std::string() : WithTrailingSlash(ForwardSlashes(setting));
}

} // namespace

std::vector<std::string> BuildImportableExtensionList()
{
    // The movie extension goes in first, so the list is never empty even when there is no import
    // controller or its count fails.
    std::vector<std::string> extensions{GetMovieFileExtension()};
    iFileImportController* controller = GetImportController();
    int count = 0;
    if (!controller || FAILED(controller->GetModuleCount(&count)))
        return extensions;
    for (int i = 0; i < count; ++i) {
        IZQVideoImportPlugIn* module = nullptr;
        ImportPlugInInfo info{};
        // A module that cannot be fetched or described is skipped; the others still add their
        // extensions.
        if (FAILED(controller->GetModule(i, &module, 0)) || !module || FAILED(module->GetPlugInInfo(&info)))
            continue;
        // The text is copied here because the plug-in's strings are freed two lines below, before
        // the list is split.
        const std::string handled = info.ipi_HandledExtensions ? info.ipi_HandledExtensions : "";
        const bool offered = handled.size() > 1 && !(info.ipi_Capabilities & IPI_CAP_NO_FILTER);
        FreeImportPlugInInfoStrings(&info);
        if (!offered)
            continue;
        // Splits at the bars and skips empty parts: "avi||mpg" gives ".avi", nothing for the gap
        // at 4, then ".mpg". After the last part bar equals the size, 8, so start becomes 9 and
        // the loop ends.
        for (size_t start = 0; start <= handled.size();) {
            const size_t bar = std::min(handled.find('|', start), handled.size());
            if (bar > start)
                extensions.push_back("." + handled.substr(start, bar - start));
            start = bar + 1;
        }
    }
    return extensions;
}

// The extension is tested first, so no sample file is looked for or opened for other entries. A
// file of the sample's name is not enough: its first chunk must be CK_SHDP too, otherwise the wave
// stays listed.
bool IsWaveOfSampleProject(const std::string& folder, const std::string& name)
{
    if (!HasExtension(name, ".wav"))
        return false;
    const std::string sample = MakeSampleFileName((std::filesystem::path(folder) / name).c_str(), 1);
    return FileExists(sample.c_str()) && GetFirstHeaderChunkId(sample.c_str()) == CK_SHDP;
}

bool IsFileListed(const std::string& folder, const std::string& name)
{
    std::string titles = Lower(ForwardSlashes(SaveSampleBase.TitleDirectory));
    // Without a title folder setting no folder is the title folder.
    if (titles.empty())
        return !IsWaveOfSampleProject(folder, name);
    // Both paths end in a slash before they are compared, so that whole folder names match:
    // "/media/titles/" is found in "/media/titles/old/" but not in "/media/titles2/".
    titles = WithTrailingSlash(titles);
    const std::string where = WithTrailingSlash(Lower(ForwardSlashes(folder)));
    if (where.find(titles) == std::string::npos)
        return !IsWaveOfSampleProject(folder, name);
    // The path is in lower case by now, so this one spelling also covers "Icons".
    if (where.find("icons") != std::string::npos)
        return false;
    // The title folder's own sub-folders still show.
    std::error_code error;
    // The error_code form does not throw; an entry that cannot be examined counts as no folder and
    // is judged by its name below.
    if (std::filesystem::is_directory(std::filesystem::path(folder) / name, error))
        return true;
    return HasExtension(name, ".ttl") || HasExtension(name, ".rtf") || GetTitleFileKind(name.c_str()) >= 1;
}

bool CExplorerScannedEntryRule::OnFilterEntry(CZQ_Sender*, const char* folder, const char* name)
{
    const std::string where = folder ? folder : "", entry = name ? name : "";
    // Hidden entries (dot names) stay out unless the user's settings show
    // hidden files; an entry whose attributes cannot be read is the file
    // filter's to judge.
    const DWORD attributes = GetFileAttributes((std::filesystem::path(where) / entry).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) &&
        !IsHiddenFilesShown(kHiddenFilesSetting))
        return false;
    return !CExplorerConfigEasy::IsFileLink(where, entry) && IsFileListed(where, entry);
}

std::vector<ExplorerContentFolderFilter> ContentFolderFilters()
{
    const std::vector<std::string> previews{"Icons", "icons", "Preview"};
    const std::vector<std::string> iconsAndPreview{"Icons", "Preview"};
    std::string takes;
    // A failed lookup leaves an empty setting, which drops the takes row below.
    if (FAILED(GetPathSettingStr(kWorkFolderTakes, nullptr, &takes, 0)))
        takes.clear();
    // Used for two rows. "/m/slides" becomes "/m/slides/", so the sub-folder's name can be
    // appended directly; when the setting is empty, both rows stay empty and are dropped.
    const std::string slides = FolderKey(SaveSampleBase.SlideDirectory);
    const std::vector<ExplorerContentFolderFilter> all{
        {FolderKey(SaveSampleBase.AFXDirectory), {".afx", ".tak"}, previews},
        {FolderKey(SaveSampleBase.IFXDirectory), {".ifx", ".tak", ".cfx", ".LNK"}, previews},
        {FolderKey(takes), {".tak"}, previews},
        {slides,
         {".vfx", ".avi", ".tak", ".zqv", ".VXX", ".m3d", ".t3d", ".s3d"},
         {"Icons", "icons", "Preview", "Texture_"}},
        {slides.empty() ? slides : slides + "Bild im Bild/", {".cfx", ".avi", ".tak"}, iconsAndPreview},
        {FolderKey(SaveSampleBase.TitleDirectory), {".tpt", ".tak", ".tfx"}, iconsAndPreview},
        {FolderKey(SaveSampleBase.BorderDirectory), {".jpg", ".tak", ".tga"}, iconsAndPreview},
        {FolderKey(SaveSampleBase.VisualsDirectory), {".vis", ".tak"}, iconsAndPreview},
        {FolderKey(SaveSampleBase.StyleDirectory), {".cfx", ".tfx"}, iconsAndPreview},
        {FolderKey(SaveSampleBase.OverlayFXDirectory), {".cfx"}, {"Icons"}},
        {FolderKey(SaveSampleBase.EpisodesDirectory), {".MVM"}, {"Icons"}},
    };
    // An empty key would begin every path and so filter every folder.
    std::vector<ExplorerContentFolderFilter> set;
    std::copy_if(all.begin(), all.end(), std::back_inserter(set),
                 [](const ExplorerContentFolderFilter& row) { return !row.folder.empty(); });
    return set;
}

void CExplorerConfigEasy::InitExplorerContent()
{
    // Each list takes its turn as the active one, its location told again.
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i)
        if (list->GetViewMode() != TreeMode)
            SetActiveFileList(list);
    InitDriveAndOptionsCombos();
    RegisterControlTips();
    // When everything is to be shown, the content folders get no filters from this loop either.
    if (!ShowAllFiles(GetDefaultFolderFilter())) {
        for (const ExplorerContentFolderFilter& row : OwnFolderFilters()) {
            CZQFolderScannerFilter filter;
            // The two addresses point into the vector the loop runs over, which lives until the
            // loop ends; the filter itself lives for one pass only.
            filter.Configure(CZQFolderScannerFilter::AcceptByExtension | CZQFolderScannerFilter::AcceptFoldersByPrefix,
                             &row.extensions, &row.hiddenFolders);
            // One rule object serves the default filter and the folder filters alike, so it has to
            // outlive them.
            filter.AddListener(&m_entryRule, 0);
            SetFolderFilter(row.folder, &filter);
        }
    }
    ApplyFolderViews();
    // The lists were read before their folders had filters.
    RefreshFileLists();
    (void)RestoreUserButtons();
}

// Returns true when the view state asks for all files, which tells the caller to leave out the
// folder filters.
bool CExplorerConfigEasy::ShowAllFiles(CZQFolderScannerFilter* main)
{
    // Removed first, so that a repeated call does not add the rule twice, and so that showing all
    // files also bypasses the rule on hidden entries, links and sample waves.
    main->RemoveAllListeners();
    if (m_viewState && m_viewState->showAllFiles) {
        const std::vector<std::string> none;
        main->Configure(CZQFolderScannerFilter::AcceptFiles | CZQFolderScannerFilter::AcceptFolders, &none, &none);
        return true;
    }
    std::vector<std::string> importable = BuildImportableExtensionList();
    for (const char* more : ContentExtensions())
        importable.emplace_back(more);
    // Folders are accepted without a list of hidden beginnings here; only the content folders' own
    // filters carry one.
    main->Configure(CZQFolderScannerFilter::AcceptFolders | CZQFolderScannerFilter::AcceptByExtension, &importable,
                    nullptr);
    main->AddListener(&m_entryRule, 0);
    return false;
}

std::vector<const char*> CExplorerConfigEasy::ContentExtensions() const
{
    return {".TAK", ".DIP", ".MFI", ".MPH", ".CFX", ".MTP", ".MIS", ".RTF", ".LNK", ".VXX", ".MTS", ".M2TS"};
}

std::vector<ExplorerContentFolderFilter> CExplorerConfigEasy::OwnFolderFilters() const
{
    return ContentFolderFilters();
}
