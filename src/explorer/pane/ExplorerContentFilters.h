// Which entries the Media Pool lists. In each of the program's content
// folders (effects, takes, slides, titles, borders, visuals, styles,
// overlays, episodes) only the kinds of file that belong there, without the
// folders that hold icons, previews and textures; anywhere else folders and
// every file the program can import, so that caches, notes and other
// programs' files stay out of the list.
#pragma once

#include "explorer/library/FileEntry.h"
#include "explorer/library/FolderScanner.h"

#include <string>
#include <vector>

// The movie project's extension, then the extensions of every import module
// the explorer offers, each with its leading dot.
std::vector<std::string> BuildImportableExtensionList();

// The last word on an entry the filters let through: in the title folder
// only sub-folders, title texts and title files, and nothing at all in its
// icon folders; elsewhere everything but the waves of sample projects.
bool IsFileListed(const std::string& folder, const std::string& name);
// A ".wav" whose sample project (the same title with ".HDP") lies beside it.
bool IsWaveOfSampleProject(const std::string& folder, const std::string& name);

// The filters' listener: hidden entries and links to files stay out,
// IsFileListed judges the rest.
class CExplorerScannedEntryRule : public CZQ_FolderScannerFilterListener {
public:
    bool OnFilterEntry(CZQ_Sender* sender, const char* folder, const char* name) override;
};

// A content folder's filter: the folder (as its setting holds it), the
// extensions shown there and the folder-name beginnings hidden there.
struct ExplorerContentFolderFilter {
    std::string folder;
    std::vector<std::string> extensions;
    std::vector<std::string> hiddenFolders;
};

// The content folders' filters from the program's folder settings, in
// order; folders without a setting are left out.
std::vector<ExplorerContentFolderFilter> ContentFolderFilters();
