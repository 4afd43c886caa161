#include "shell/ProjectFileRenaming.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// One file renamed, remembered so that a later failure can put it back.
struct DoneRename {
    SampleInfo* sample = nullptr; // whose file name follows the file; null for a header file
    std::string from;
    std::string to;
};

// Name rules of the two variants: the paged sample file and the peak file of
// track `index` of a project stored at `path`.
enum class NameRule { SampleFile, HeaderFile };

class RenameJournal {
public:
    // Renames the sample's file (closed for the rename and opened again); the
    // sample takes the new name only when the file did move.
    bool RenameSampleFile(SampleInfo* sample, const std::string& to)
    {
        FileSampleExtension* file = sample->si_Extension;
        const std::string from = file->fsi_Name;
        const bool compressed = (sample->si_MediaFlags & MF_NO_OWN_FILE) != 0;
        Close(sample);
        const bool moved = RenameFile(from.c_str(), to.c_str(), false) != 0;
        if (moved) {
            StrCopySafe(file->fsi_Name, to.c_str(), MODEL_NAME_LEN);
            m_done.push_back({sample, from, to});
        }
        Reopen(sample, compressed);
        return moved;
    }

    bool RenameHeaderFile(const std::string& from, const std::string& to)
    {
        if (RenameFile(from.c_str(), to.c_str(), false) == 0)
            return false;
        m_done.push_back({nullptr, from, to});
        return true;
    }

    // A project whose header file was written with the new file names,
    // with the file name it had then.
    void NoteHeaderWritten(ProjektInfo* project) { m_projects.push_back({project, project->pi_FileName}); }

    // Every rename undone, newest first; then each project whose header was
    // written takes its old name back and writes its header again, so that
    // no header names a file that moved back.
    void Undo()
    {
        for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
            if (!it->sample) {
                (void)RenameFile(it->to.c_str(), it->from.c_str(), false);
                continue;
            }
            const bool compressed = (it->sample->si_MediaFlags & MF_NO_OWN_FILE) != 0;
            Close(it->sample);
            if (RenameFile(it->to.c_str(), it->from.c_str(), false) != 0)
                StrCopySafe(it->sample->si_Extension->fsi_Name, it->from.c_str(), MODEL_NAME_LEN);
            Reopen(it->sample, compressed);
        }
        for (auto& [project, name] : m_projects) {
            StrCopySafe(project->pi_FileName, name.c_str(), MODEL_NAME_LEN);
            (void)SaveProjekt(project, 0);
        }
        m_done.clear();
        m_projects.clear();
    }

private:
    static void Close(SampleInfo* sample)
    {
        FileSampleExtension* file = sample->si_Extension;
        if (sample->si_MediaFlags & MF_NO_OWN_FILE)
            ReleaseCompressedAudioReader(sample);
        if (file->fsi_File) {
            mmioClose(file->fsi_File, 0);
            file->fsi_File = nullptr;
        }
    }
    static void Reopen(SampleInfo* sample, bool compressed)
    {
        FileSampleExtension* file = sample->si_Extension;
        if (compressed)
            (void)AttachCompressedAudioReader(nullptr, sample, file->fsi_Name, nullptr);
        else
            file->fsi_File = OpenFile(file->fsi_Name, MMIO_READWRITE, false);
    }

    std::vector<DoneRename> m_done;
    std::vector<std::pair<ProjektInfo*, std::string>> m_projects;
};

bool HasPagedFile(const SampleInfo* sample)
{
    return sample && (sample->si_MediaFlags & MF_FILE) && sample->si_Extension;
}

std::string ProjectPath(const ProjektInfo* project)
{
    return JoinPathString(project->pi_DirName, project->pi_FileName);
}

std::string NewFileName(NameRule rule, const char* newPath, int32_t index, const SampleInfo* sample, int32_t count,
                        bool linkedChannel)
{
    char out[MODEL_NAME_LEN] = "";
    if (rule == NameRule::HeaderFile || linkedChannel)
        BuildHeaderFileName(newPath, index, out, false);
    else
        BuildSampleFileName(newPath, index, out, sample->si_MediaFlags, count);
    std::string name = out;
    // A compressed source keeps the extension of its media file.
    if (sample->si_MediaFlags & MF_NO_OWN_FILE) {
        const char* old = std::strrchr(sample->si_Extension->fsi_Name, '.');
        name = PathWithoutExtension(name) + (old ? old : "");
    }
    return name;
}

// The files of every track and its peak file; false at the first failure.
bool RenameTrackFiles(RenameJournal& journal, ProjektInfo* project, const char* newPath, NameRule rule)
{
    int32_t index = 0;
    for (SampleInfo* track : TracksOf(project)) {
        for (SampleInfo* sample : {track, track->si_Overview}) {
            if (!HasPagedFile(sample))
                continue;
            const std::string to = NewFileName(rule, newPath, index, sample, project->pi_SampleInfoCount,
                                               sample != track);
            if (!journal.RenameSampleFile(sample, to))
                return false;
        }
        ++index;
    }
    return true;
}

// The project's header file written with the new file names, then moved to
// the new name.
bool MoveHeaderFile(RenameJournal& journal, ProjektInfo* project, const char* newPath)
{
    if (!HasPagedFile(FirstEntry<SampleInfo>(&project->pi_SampleInfoList)))
        return true;
    if (!SaveProjekt(project, 0))
        return false;
    journal.NoteHeaderWritten(project);
    return journal.RenameHeaderFile(ProjectPath(project), newPath);
}

bool IsFirstSaveOfMovie(const ProjektInfo* project)
{
    return project->pi_Kind == PROJEKT_KIND_VIP && strcasecmp(project->pi_FileName, "NEW.MVM") == 0;
}

// The number between the arrangement's title and the wave project's own
// extension: "NEW3.HDP" of "NEW.MVM" gives "3"; empty when the name has
// another form.
std::string RecordingNumber(const char* arrangementName, const char* waveName)
{
    const size_t titleLength = std::strlen(arrangementName) >= 4 ? std::strlen(arrangementName) - 4 : 0;
    if (strncasecmp(waveName, arrangementName, titleLength) != 0)
        return {};
    const char* rest = waveName + titleLength;
    const char* extension = std::strrchr(rest, '.');
    if (!extension || extension == rest)
        return {};
    for (const char* c = rest; c < extension; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return {};
    return std::string(rest, extension);
}

bool RenameFiles(RenameJournal& journal, ProjektInfo* project, const char* newPath);

// Wave projects recorded into a movie before its first save carry its
// default name and a number; they take the new name with the same number.
bool RenameRecordedWaveProjects(RenameJournal& journal, ProjektInfo* arrangement, const char* newPath)
{
    const std::string newTitle = NameWithoutExtension(GetFileNameString(newPath));
    for (ProjektInfo* wave : ListWalk<ProjektInfo>(&SampleBase->sb_ProjektList)) {
        SampleInfo* first = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
        if (!first || !(first->si_MediaFlags & MF_FILE) || !ProjectUsesSample(arrangement, wave))
            continue;
        const std::string number = RecordingNumber(arrangement->pi_FileName, wave->pi_FileName);
        if (number.empty())
            continue;
        const std::string name = newTitle + number + std::strrchr(wave->pi_FileName, '.');
        if (!RenameFiles(journal, wave, JoinPathString(wave->pi_DirName, name.c_str()).c_str()))
            return false;
        StrCopySafe(wave->pi_FileName, name.c_str(), MODEL_NAME_LEN);
    }
    return true;
}

bool RenameFiles(RenameJournal& journal, ProjektInfo* project, const char* newPath)
{
    if (IsFirstSaveOfMovie(project) && SampleBase && !RenameRecordedWaveProjects(journal, project, newPath))
        return false;
    return RenameTrackFiles(journal, project, newPath, NameRule::SampleFile) &&
           MoveHeaderFile(journal, project, newPath);
}

// Runs the renaming steps; when one fails, everything done is undone.
template <class Steps>
bool AllOrNothing(Steps steps)
{
    RenameJournal journal;
    if (steps(journal))
        return true;
    journal.Undo();
    return false;
}

} // namespace

bool RenameProjektFiles(ProjektInfo* project, const char* newPath)
{
    return project && newPath &&
           AllOrNothing([&](RenameJournal& journal) { return RenameFiles(journal, project, newPath); });
}

bool RenameProjectFilesTo(ProjektInfo* project, const char* newPath)
{
    if (!project || !newPath || !AllOrNothing([&](RenameJournal& journal) {
            return RenameTrackFiles(journal, project, newPath, NameRule::HeaderFile) &&
                   MoveHeaderFile(journal, project, newPath);
        }))
        return false;
    StrCopySafe(project->pi_FileName, newPath, MODEL_NAME_LEN);
    return true;
}
