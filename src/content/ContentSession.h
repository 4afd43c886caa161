// The engine as the content builders need it: the model, the audio engine,
// the import and project-file layers, editing and titles, with the program's
// user folders moved into a scratch folder of their own so that building the
// shipped content never reads or writes the settings of whoever runs it. The
// file requester answers with the path the builder names.
#pragma once

#include "editing/AddFile.h"

#include <cstdint>
#include <filesystem>
#include <string>

struct ProjektInfo;

// How the builders add objects: quietly, without redraws, cursor moves or explorer marks.
inline constexpr uint32_t kInsertFlags = ADD_NO_REDRAW | ADD_NO_CURSOR | ADD_NO_REVEAL | ADD_NO_EXPLORER_MARKS;

class ContentSession {
public:
    ContentSession();
    ~ContentSession();
    ContentSession(const ContentSession&) = delete;
    ContentSession& operator=(const ContentSession&) = delete;

    bool Ready() const { return m_ready; }
    // The answer of the next file requester; empty: cancelled.
    static void AnswerRequesterWith(const std::string& path);
    // The scratch folder, removed with the session.
    const std::filesystem::path& Scratch() const { return m_scratch; }
    // A new arrangement of one track, saved nowhere, for a builder to place
    // the objects it writes; null when the session is not ready.
    ProjektInfo* ScratchArrangement(const char* name);

private:
    std::filesystem::path m_scratch;
    bool m_ready = false;
};

// While it lives, the project names its media by the file name alone,
// without the folder the build made it in, so that files written meanwhile
// are the same wherever the build runs; the loaders find media beside the
// file that names them.
class FolderlessSource {
public:
    explicit FolderlessSource(ProjektInfo* project);
    ~FolderlessSource();
    FolderlessSource(const FolderlessSource&) = delete;
    FolderlessSource& operator=(const FolderlessSource&) = delete;

private:
    ProjektInfo* m_project;
    std::string m_folder, m_source;
};
