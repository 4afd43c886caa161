// The judgement of the hard-disk cleaner: which files belong to a file the
// search met, who uses whom, which entries are offered and which carry a
// note for the wizard.
#include "maintenance/HardDiskCleaner.h"

#include "audio/SampleBase.h"
#include "listeners/DiscServices.h"
#include "maintenance/CleanerTexts.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/FileSystem.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/profile/Profile.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectFinder.h"
#include "shell/WorkFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <strings.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// These codes are compared byte for byte, so case matters: 'dipr' and 'DIPR' would be different
// chunks. The LIST_ codes are matched against the type of a LIST chunk, the CK_ codes against the
// chunk id itself.
constexpr FOURCC LIST_MVPL = mmioFOURCC('M', 'V', 'P', 'L');
constexpr FOURCC LIST_VIPL = mmioFOURCC('V', 'I', 'P', 'L');
constexpr FOURCC LIST_BINL = mmioFOURCC('B', 'I', 'N', 'L');
constexpr FOURCC LIST_SDIP = mmioFOURCC('S', 'D', 'I', 'P');
constexpr FOURCC CK_DPIN = mmioFOURCC('D', 'P', 'I', 'N');
constexpr FOURCC CK_DIPR = mmioFOURCC('d', 'i', 'p', 'r');
constexpr FOURCC CK_CMMN = mmioFOURCC('c', 'm', 'm', 'n');
constexpr FOURCC CK_OUTD = mmioFOURCC('o', 'u', 't', 'd');
constexpr FOURCC CK_SHDP = mmioFOURCC('S', 'H', 'D', 'P');

// stat follows links, so a link to a folder counts as a folder here, whereas Exists looks at the
// link itself.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(ToNativePath(path.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty name gives an empty path rather than the folder, so a missing name later fails Exists
// instead of passing as its folder. "/a" and "/a/" both join with "b" to "/a/b".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return {};
    const char last = folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

// The separator stays on the result: "/a/b.HDP" gives "/a/". A bare name gives an empty string,
// which JoinPath accepts as no folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithExtension(const std::string& path, const char* extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder name, so "/a.b/Clip" becomes
    // "/a.b/Clip.PRV" and not "/a.PRV".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string LowerCase(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where it is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A missing section or key reads as an empty string. The buffer holds 259 characters and the
// terminator, so a longer value is cut.
std::string ProfileText(const std::string& file, const char* section, const char* key)
{
    char value[260] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, ToNativePath(file.c_str()).c_str());
    return value;
}

// The names a sample project records: its data file and its source.
struct SampleProjectNames {
    // Completed with the folder of the sample project when the project records a bare name.
    std::string sample;
    // Taken over as recorded, without a folder being added.
    std::string source;
};

// Reads both names from the fixed-size header chunk. On failure it returns false and leaves *names
// untouched, so the caller's empty strings remain.
bool ReadSampleProjectNames(const std::string& path, SampleProjectNames* names)
{
    HMMIO file = mmioOpen(ToNativePath(path.c_str()).data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return false;
    MMCKINFO form{}, header{};
    uint8_t bytes[SAMPLE_HEADER_SIZE] = {};
    const bool ok = FindRiffForm(file, FORM_QOWA, &form) && FindChunk(file, form, CK_SHDP, &header) &&
                    ReadChunkData(file, header, bytes, sizeof bytes) == MMSYSERR_NOERROR;
    // Closed before the result is looked at, so the failure path does not leak the handle.
    mmioClose(file, 0);
    if (!ok)
        return false;
    // A name may fill its field without a terminator, hence the bounded length. Both offsets must
    // leave 260 bytes inside the header buffer.
    auto text = [&](int offset) {
        const char* start = reinterpret_cast<const char*>(bytes + offset);
        return std::string(start, strnlen(start, 260));
    };
    names->sample = text(SHDP_SAMPLE_NAME_OFFSET);
    names->source = text(SHDP_SOURCE_NAME_OFFSET);
    if (!names->sample.empty() && names->sample.find_first_of("/\\") == std::string::npos)
        names->sample = JoinPath(FolderOf(path), names->sample);
    return true;
}

} // namespace

// Lists a folder once and answers later questions from that listing, so files created or deleted
// afterwards go unnoticed. A folder that cannot be opened is remembered too and gives nullptr. The
// map must keep its elements in place as it grows: AnalyzeMovieProject holds the pointer while
// further folders are looked up.
const CHardDiskCleaner::FolderNames* CHardDiskCleaner::NamesOf(std::string_view folder) const
{
    auto it = m_folderNames.find(folder);
    if (it == m_folderNames.end()) {
        std::optional<FolderNames> names;
        if (DIR* dir = opendir(std::string(folder).c_str())) {
            names.emplace();
            while (dirent* e = readdir(dir)) {
                const std::string_view name = e->d_name;
                names->exact.emplace(name);
                names->byLowerCase.emplace(LowerCase(e->d_name), name);
                // A title may itself contain "_BAK", so each occurrence counts: "A_BAK_BAK.MV_"
                // registers both "A" and "A_BAK" as titles that may have backups.
                for (size_t at = name.find("_BAK"); at != std::string_view::npos; at = name.find("_BAK", at + 1))
                    names->backupTitles.emplace(name.substr(0, at));
            }
            closedir(dir);
        }
        it = m_folderNames.emplace(folder, std::move(names)).first;
    }
    return it->second ? &*it->second : nullptr;
}

namespace {

// The path in the system's form; most paths are in it already and are
// used as they are.
std::string_view NativeForm(const std::string& path, std::string& storage)
{
    // The result is a view of either path or storage, so both must outlive it. A backslash or a
    // colon is what marks a path as needing conversion.
    if (std::none_of(path.begin(), path.end(), [](char c) { return c == '\\' || c == ':'; }))
        return path;
    return storage = ToNativePath(path.c_str());
}

// The folder and the name of a path in the system's form, as the folder
// names are looked up: "/a" is in "/", "a" in ".".
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view native)
{
    const size_t slash = native.rfind('/');
    if (slash == std::string_view::npos)
        return {".", native};
    // A trailing slash leaves the name empty: "/a/b/" gives "/a/b" and "". Exists then asks the
    // system instead of the listing.
    return {native.substr(0, slash ? slash : 1), native.substr(slash + 1)};
}

} // namespace

// Compares the name case-sensitively with the cached listing of its folder. An empty path does not
// exist, which lets callers pass on names they failed to derive without a check of their own.
bool CHardDiskCleaner::Exists(const std::string& path) const
{
    if (path.empty())
        return false;
    std::string storage;
    const std::string_view native = NativeForm(path, storage);
    const auto [folder, name] = FolderAndName(native);
    if (!name.empty() && name != "." && name != "..")
        if (const FolderNames* names = NamesOf(folder))
            return names->exact.find(name) != names->exact.end();
    // Reached for names a listing cannot answer, such as "..", and for folders that cannot be
    // listed. lstat does not follow links, so a dangling link counts as existing, just as it would
    // in a listing.
    struct stat st {};
    return lstat(std::string(native).c_str(), &st) == 0;
}

bool CHardDiskCleaner::IsDiscProjectByContent(const CHDCFileName& name)
{
    // Movies name the same media again and again; each is read once.
    const std::string_view path = name.Path();
    auto it = m_discProjectByContent.find(path);
    if (it == m_discProjectByContent.end())
        it = m_discProjectByContent.emplace(path, name.IsDiscProjectByContent()).first;
    return it->second;
}

// Corrects the case of the last component only: with "Clip.avi" on disk, "/v/CLIP.AVI" becomes
// "/v/Clip.avi", but "/V/CLIP.AVI" is not found in "/v". Without a match the path comes back
// unchanged, so callers still have to test it with Exists.
std::string CHardDiskCleaner::ExistingPath(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    // A name recorded on a system that ignores case.
    std::string storage;
    const std::string_view native = NativeForm(path, storage);
    const auto [folder, name] = FolderAndName(native);
    const FolderNames* names = NamesOf(folder);
    if (!names)
        return path;
    const auto found = names->byLowerCase.find(LowerCase(std::string(name)));
    if (found == names->byLowerCase.end())
        return path;
    return std::string(native.substr(0, native.size() - name.size())) + found->second;
}

IDelFile* CHardDiskCleaner::FindEntry(const std::string& path) const
{
    return path.empty() ? nullptr : FindEntry(path, CanonicalPath(path));
}

// Takes the path as written and its canonical form: the index is keyed by the canonical one, while
// the test for a real file uses the written one.
IDelFile* CHardDiskCleaner::FindEntry(const std::string& path, const std::string& canonical) const
{
    if (path.empty())
        return nullptr;
    if (auto it = m_entryIndex.find(canonical); it != m_entryIndex.end())
        return it->second;
    // Only a name that names no file here may stand for an entry written
    // in another case; two files that differ in case stay two entries.
    if (Exists(path))
        return nullptr;
    IDelFile* found = nullptr;
    // A linear pass over the entries, reached only for names that are neither indexed nor on disk.
    // It does not stop at a match, so the last matching entry in map order wins.
    for (const auto& [key, entry] : m_entries)
        if (strcasecmp(key.c_str(), canonical.c_str()) == 0)
            found = entry.get();
    return found;
}

// The -1 for an unknown path is the same value that makes AddEntry open a new group, so the result
// can be handed on without a check.
int32_t CHardDiskCleaner::GetEntryGroup(const std::string& path) const
{
    const IDelFile* entry = FindEntry(path);
    return entry ? entry->GetGroup() : -1;
}

bool CHardDiskCleaner::IsOpenInProgram(const std::string& path) const
{
    return m_openInProgram.count(CanonicalPath(path)) != 0;
}

// Rebuilds the set that IsOpenInProgram and AddEntry consult. It has to run before entries are
// added, because AddEntry tests the set once, when it creates an entry. Paths are stored in
// canonical form to match the lookup.
void CHardDiskCleaner::CollectFilesOpenInProgram()
{
    m_openInProgram.clear();
    auto add = [&](const std::string& p) {
        if (!p.empty())
            m_openInProgram.insert(CanonicalPath(p));
    };
    if (!SampleBase)
        return;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        const std::string own = JoinPath(p->pi_DirName, p->pi_FileName);
        add(own);
        // The description and overview names come in two forms. Both are added without checking
        // which one exists, as a name without a file does no harm in the set.
        for (int mode : {0, 1}) {
            add(MakeAvdFileName(own.c_str(), mode));
            add(MakeH0FileName(own.c_str(), mode));
        }
        add(p->pi_SourceFileName);
    }
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        add(JoinPath(p->pi_DirName, p->pi_FileName));
    DiscServices& disc = GetDiscServices();
    // The service is optional and may also report that no project is open. Both cases end here as
    // a null pointer.
    if (ProjektInfo* open = disc.GetCurrentDiscProject ? disc.GetCurrentDiscProject() : nullptr)
        add(JoinPath(open->pi_DirName, open->pi_FileName));
}

// Keeps both directions of the relation in step: the entry knows its user, the user knows what it
// requires. A null parent leaves the parent set earlier in place.
void CHardDiskCleaner::LinkUser(IDelFile* entry, IDelFile* user, IDelFile* parent)
{
    entry->AddUser(user);
    if (user)
        user->AddRequired(entry);
    if (parent)
        entry->SetParent(parent);
    // While AnalyzeMediaFileOnce records, links made for its user are noted so that AnalyzeRecord
    // can repeat them for a later user. Links for other users, or for none, are left out.
    if (m_mediaLinks && user == m_mediaUser)
        m_mediaLinks->push_back({entry, parent});
}

// Returns the entry for a path, creating it on first sight. An existing entry only gains the user
// and parent; the flags and group passed are ignored, so the first caller decides them. Empty,
// protected and absent paths give nullptr, which callers must expect.
IDelFile* CHardDiskCleaner::AddEntry(const std::string& path, IDelFile* user, uint32_t flags, int32_t group,
                                     IDelFile* parent)
{
    if (path.empty())
        return nullptr;
    const std::string canonical = CanonicalPath(path);
    if (IDelFile* existing = FindEntry(path, canonical)) {
        LinkUser(existing, user, parent);
        return existing;
    }
    if (CHDCFileName(path.c_str()).IsProtected(true))
        return nullptr;
    if (canonical.empty() || !Exists(canonical))
        return nullptr;
    auto entry = std::make_unique<CDelFile>(canonical.c_str(), &m_noLocks);
    uint32_t own = entry->GetFlags();
    const bool openFilesKnown = m_openElsewhereKnown;
    if ((!m_openInProgram.empty() && IsOpenInProgram(canonical)) ||
        (openFilesKnown && m_openElsewhere.count({entry->Device(), entry->Inode()})))
        own |= DELFILE_IN_USE;
    // As long as the files open elsewhere are unknown, the entry is noted here without having been
    // checked against them. The raw pointer stays valid only while m_entries owns the entry.
    if (!openFilesKnown)
        m_unmarkedEntries.push_back(entry.get());
    entry->SetFlags(own | flags);
    entry->AddUser(user);
    if (user)
        user->AddRequired(entry.get());
    // With the counter at 7, a call with -1 gets group 7 and the next one group 8. Any other value
    // joins an existing group.
    entry->SetGroup(group == -1 ? m_groupCounter++ : group);
    entry->SetParent(parent);
    // The raw pointer is taken before the move below empties the unique_ptr.
    IDelFile* registered = entry.get();
    m_entryIndex.emplace(canonical, registered);
    m_entries.emplace(canonical, std::move(entry));
    if (m_mediaLinks && user == m_mediaUser)
        m_mediaLinks->push_back({registered, parent});
    if (!(registered->GetFlags() & DELFILE_KEPT))
        Post({EventKind::Offered, registered});
    return registered;
}

// An entry is offered when DELFILE_KEPT is clear. An event is posted only when the state changes,
// so repeated calls are harmless, and a null entry is ignored.
void CHardDiskCleaner::SetOffered(IDelFile* entry, bool offered)
{
    if (!entry || ((entry->GetFlags() & DELFILE_KEPT) == 0) == offered)
        return;
    // Flipping the bit is right only because the test above has made sure that the wanted state
    // differs from the present one.
    entry->SetFlags(entry->GetFlags() ^ DELFILE_KEPT);
    Post({offered ? EventKind::Offered : EventKind::Withdrawn, entry});
}

// Only path[0], the file to judge, is filled. With path[1] empty there is no project folder to
// search for a moved file, and with path[2] empty the source must come from the sample project.
bool CHardDiskCleaner::Analyze(const std::string& path, IDelFile* user, uint32_t flags)
{
    ProjectFindInfo record;
    record.path[0] = path;
    return AnalyzeRecord(record, user, flags);
}

// Sends the record to the analysis for its kind; the first match wins, so the order of the tests
// matters. The test by content comes after the tests by name, and whatever is left is treated as a
// medium. The result tells the caller whether the record counts as found.
bool CHardDiskCleaner::AnalyzeRecord(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    CheckCancel();
    // Many movies use one medium: its files are judged once, and every later
    // user is linked to what that judgement found, as judging again would.
    if (user && !m_mediaAnalyses.empty())
        if (const auto it = m_mediaAnalyses.find(MediaKeyView{record.path[0], record.path[2], flags});
            it != m_mediaAnalyses.end() && Exists(record.path[0])) {
            // The new user gets the same links and parents as the first one. The flags are part of
            // the key, so a judgement made under other flags is not reused.
            for (const auto& [entry, parent] : it->second.links)
                LinkUser(entry, user, parent);
            return it->second.result;
        }
    const CHDCFileName name(record.path[0].c_str());
    if (name.IsMovieFile(0))
        return AnalyzeMovieProject(record, user, flags);
    if (name.IsDipFile())
        return AnalyzeDipProject(record, user, flags);
    if (name.IsHdpFile())
        return AnalyzeSampleProject(record, user, flags);
    if (name.IsAvdFile())
        return AnalyzeDescriptionFile(record, user, flags);
    if (name.IsH0File())
        return AnalyzeOverviewFile(record, user, flags);
    if (IsDiscProjectByContent(name))
        return AnalyzeDiscProject(record, user, flags);
    return AnalyzeMediaFileOnce(record, user, flags);
}

bool CHardDiskCleaner::AnalyzeMediaFileOnce(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    // A medium judged for a user is remembered for the next (AnalyzeRecord).
    if (!user || !Exists(record.path[0]))
        return AnalyzeMediaFile(record, user, flags);
    // The judgement may rewrite the record: it is remembered under the names as asked.
    MediaKey key{record.path[0], record.path[2], flags};
    MediaAnalysis analysis;
    // The members point at local data, so they must be reset however this function is left,
    // including by an exception. Being declared after analysis, this object is destroyed before
    // it.
    struct Recording {
        CHardDiskCleaner& cleaner;
        ~Recording()
        {
            cleaner.m_mediaLinks = nullptr;
            cleaner.m_mediaUser = nullptr;
        }
    } recording{*this};
    m_mediaLinks = &analysis.links;
    m_mediaUser = user;
    const bool result = analysis.result = AnalyzeMediaFile(record, user, flags);
    // Stored only after the judgement has finished, so no further link is written into the list
    // that has been moved from.
    m_mediaAnalyses.emplace(std::move(key), std::move(analysis));
    return result;
}

// Analyses the records of a project and returns how many files it could be expected to have;
// protected files that are not found are not held against it. With 5 records, one missing
// protected file and one missing ordinary file, 4 are expected and 3 found, so a search for waste
// offers the project.
int CHardDiskCleaner::CountExpectedRecords(std::vector<ProjectFindInfo>& records, IDelFile* project, uint32_t flags)
{
    int expected = int(records.size());
    int found = 0;
    for (ProjectFindInfo& r : records) {
        if (AnalyzeRecord(r, project, flags))
            ++found;
        else if (CHDCFileName(r.path[0].c_str()).IsProtected(true))
            --expected;
    }
    // A project whose media files are missing is waste.
    if ((flags & DELFILE_WASTE_SEARCH) && expected > 0 && found < expected)
        SetOffered(project, true);
    return expected;
}

// Reads the movie before adding it, so one that cannot be read gets no entry. Backups are entered
// with the movie as their user and in its group, and the recorded media are judged last.
bool CHardDiskCleaner::AnalyzeMovieProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    const std::string path = record.path[0];
    std::vector<ProjectFindInfo> records;
    std::optional<struct stat> status;
    if (!(m_movieReader ? m_movieReader->Read(path, &records, &status) : ReadMovieRecords(path, &records)))
        return false;
    // Resolving the movie's path takes what the reader saw of it.
    if (CSearchPathMemo* memo = CSearchPathMemo::Current(); memo && status)
        memo->seenStatuses.try_emplace(path, *status);
    IDelFile* project = AddEntry(path, user, flags, -1, nullptr);
    const CHDCFileName name(path.c_str());
    const std::string_view title = name.Title();
    // The folder's names are looked up once for all ten backups; most
    // movies have none.
    std::string storage;
    const FolderNames* names = NamesOf(FolderAndName(NativeForm(path, storage)).first);
    std::vector<std::string> backups;
    // If the folder could not be listed, nothing rules backups out, so the names are built and
    // tested one by one through Exists.
    if (!names || names->backupTitles.find(title) != names->backupTitles.end()) {
        // "%s_BAK%.3s_": the dot and two letters of the extension (Trip.MVM has Trip_BAK.MV_).
        const std::string extension = std::string(name.Extension()).substr(0, 3);
        const std::string base = std::string(title) + "_BAK";
        backups.push_back(base + extension + "_");
        // Adds Trip_BAK0.MV_ to Trip_BAK8.MV_, which with the name above makes ten.
        for (int digit = 0; digit <= 8; ++digit)
            backups.push_back(base + std::to_string(digit) + extension + "_");
    }
    for (const std::string& backup : backups)
        if (names ? names->exact.count(backup) != 0 : Exists(JoinPath(FolderOf(path), backup)))
            AddEntry(JoinPath(FolderOf(path), backup), project, flags | DELFILE_OF_PROJECT, GetEntryGroup(path),
                     nullptr);
    CountExpectedRecords(records, project, flags | DELFILE_OF_PROJECT);
    return project != nullptr;
}

bool CHardDiskCleaner::AnalyzeDiscProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    const std::string path = record.path[0];
    if (!Exists(path))
        return false;
    // Entered before the file is opened, so a project that cannot be opened still has its entry
    // although the result is false.
    IDelFile* project = AddEntry(path, user, flags, -1, nullptr);
    HMMIO file = mmioOpen(ToNativePath(path.c_str()).data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    if (!file)
        return false;
    std::vector<ProjectFindInfo> records;
    std::vector<std::string> outputFolders;
    MMCKINFO form{};
    if (FindRiffForm(file, FORM_QOWA, &form)) {
        (void)WalkChunks(file, form, [&](const MMCKINFO& top) {
            if (top.ckid != FOURCC_LIST)
                return true;
            if (top.fccType == LIST_MVPL) {
                bool ok = true;
                (void)WalkChunks(file, top, [&](const MMCKINFO& list) {
                    if (list.ckid == FOURCC_LIST && (list.fccType == LIST_VIPL || list.fccType == LIST_BINL))
                        ok = ReadPhysFileRecords(path, file, list, &records);
                    return ok;
                });
                return ok;
            }
            if (top.fccType == LIST_SDIP) {
                (void)WalkChunks(file, top, [&](const MMCKINFO& ck) {
                    MMCKINFO dipr{}, cmmn{}, outd{};
                    // The output folder lies three levels deep, DPIN, dipr, cmmn, outd, and is
                    // skipped if one of them is absent.
                    if (ck.ckid == CK_DPIN && FindChunk(file, ck, CK_DIPR, &dipr) &&
                        FindChunk(file, dipr, CK_CMMN, &cmmn) && FindChunk(file, cmmn, CK_OUTD, &outd)) {
                        // One byte more than is read, so the name stays terminated even when the
                        // chunk fills all 260.
                        char name[261] = {};
                        if (ReadChunkData(file, outd, name, 260) == MMSYSERR_NOERROR)
                            outputFolders.emplace_back(name);
                    }
                    return true;
                });
            }
            return true;
        });
    }
    // The walk only collects names. They are analysed after closing, so the project file is not
    // held open while further files are read.
    mmioClose(file, 0);
    for (const std::string& output : outputFolders)
        AnalyzeDiscImageFolders(path, flags, output);
    // True only if the project has at least one expected record; one without records, or whose
    // records are all missing protected files, gives false.
    return CountExpectedRecords(records, project, flags | DELFILE_OF_PROJECT | DELFILE_OF_DISC) > 0;
}

// The counterpart for disc projects stored as profile text. Without a positive movie count it
// returns false, but by then the project and its image files have been entered.
bool CHardDiskCleaner::AnalyzeDipProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    const std::string path = record.path[0];
    if (!Exists(path))
        return false;
    IDelFile* project = AddEntry(path, user, flags, -1, nullptr);
    AnalyzeDiscImageFolders(path, flags, ProfileText(path, "COMMON", "OutDirName"));
    const int count = int(GetPrivateProfileInt("COMMON", "Movies", 0, ToNativePath(path.c_str()).c_str()));
    if (count <= 0)
        return false;
    int found = 0;
    for (int i = 0; i < count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Movie%d", i);
        ProjectFindInfo movie;
        movie.path[0] = ProfileText(path, section, "Moviefile");
        movie.path[1] = path;
        if (!Exists(movie.path[0]) && !movie.path[0].empty()) {
            // A movie moved along with its disc project lies beside it.
            const std::string beside = ExistingPath(
                JoinPath(FolderOf(path), fs::path(ToNativePath(movie.path[0].c_str())).filename().string()));
            if (Exists(beside))
                movie.path[0] = beside;
        }
        if (Exists(movie.path[0])) {
            AnalyzeMovieProject(movie, project, flags | DELFILE_OF_DISC);
            // Counts movies that exist, whether or not they could be read. With 3 recorded and 2
            // present, a search for waste offers the project.
            ++found;
        }
    }
    if (found < count && (flags & DELFILE_WASTE_SEARCH))
        SetOffered(project, true);
    return true;
}

bool CHardDiskCleaner::AnalyzeDiscImageFolders(const std::string& path, uint32_t flags, const std::string& outputFolder)
{
    // The search for superfluous files meets the image files in its walk.
    if (flags & DELFILE_WASTE_SEARCH)
        return true;
    std::string temp;
    (void)GetPathSettingStr(kWorkFolderTemp, nullptr, &temp, 0);
    for (const char* prefix : {"DVD Image ", "AudioDVD Image "}) {
        std::string folder = JoinPath(temp, prefix + outputFolder);
        // Without a usable output folder the name is built from the title, with spaces as
        // underscores: "My Trip" leads to "DVD Image My_Trip".
        if (outputFolder.empty() || !Exists(folder)) {
            std::string title = ProfileText(path, "MAINMENU", "Title");
            std::replace(title.begin(), title.end(), ' ', '_');
            folder = JoinPath(temp, prefix + title);
        }
        if (!IsFolder(folder))
            continue;
        std::vector<std::string> files;
        const std::vector<SearchResultSet> sets = {{nullptr, &files, nullptr}};
        WalkFolder(folder + "/", &sets, WALK_COLLECT, 0, kMaximumDepth);
        for (const std::string& file : files)
            Analyze(file, nullptr, flags | DELFILE_OF_DISC);
    }
    return true;
}

// Enters a sample project with its source, data file and overview. The source goes first because
// it becomes the parent of the others and gives them its group. The result depends only on whether
// the project file exists.
bool CHardDiskCleaner::AnalyzeSampleProject(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    record.path[0] = ExistingPath(record.path[0]);
    SampleProjectNames names;
    const bool readable = Exists(record.path[0]) && ReadSampleProjectNames(record.path[0], &names);
    // A source named by the caller takes precedence if it exists; otherwise the name recorded in
    // the project is tried.
    if (!Exists(record.path[2]))
        record.path[2] = readable ? ExistingPath(names.source) : std::string();
    std::string sample = readable ? ExistingPath(names.sample) : std::string();
    std::string overview;
    if (Exists(sample)) {
        overview = MakeH0FileName(sample.c_str(), 0);
        if (!Exists(overview))
            overview = MakeH0FileName(sample.c_str(), 1);
    }
    flags |= DELFILE_SAMPLE_DATA;
    IDelFile* media = nullptr;
    int32_t group = -1;
    if (Exists(record.path[2])) {
        media = AddEntry(record.path[2], user, flags, -1, nullptr);
        group = media ? media->GetGroup() : -1;
    }
    bool result = false;
    if (Exists(record.path[0])) {
        AddEntry(record.path[0], user, flags, group, media);
        // Without an entry for the source, the project file's group serves, so data file and
        // overview still end up together with it.
        if (group == -1)
            group = GetEntryGroup(record.path[0]);
        result = true;
    }
    for (const std::string& file : {sample, overview})
        if (Exists(file))
            AddEntry(file, user, flags, group, media);
    AddPreviewFile(record.path[0], flags);
    return result;
}

bool CHardDiskCleaner::AnalyzeDescriptionFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    flags |= DELFILE_SAMPLE_DATA;
    const std::string path = record.path[0];
    if (!Exists(path))
        return false;
    IDelFile* description = AddEntry(path, user, flags, -1, nullptr);
    const std::string title = CHDCFileName(path.c_str()).Title();
    // Only the last underscore stands for the dot: "My_Clip_mpg" gives "My_Clip.mpg". Without an
    // underscore no medium can be derived, but the description itself has been found, so the
    // result is true.
    const size_t underscore = title.rfind('_');
    if (underscore == std::string::npos)
        return true;
    // Clip_mpg.AVD describes Clip.mpg, whatever the case of its extension.
    const std::string media = ExistingPath(
        JoinPath(FolderOf(path), title.substr(0, underscore) + "." + title.substr(underscore + 1)));
    if (Exists(media)) {
        // Here the description was met first and becomes the parent of the medium, the reverse of
        // AnalyzeMediaFile.
        AddEntry(media, user, flags, GetEntryGroup(path), description);
        AddPreviewFile(path, flags);
    }
    return true;
}

bool CHardDiskCleaner::AnalyzeOverviewFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    // Works on a copy because AnalyzeSampleProject rewrites paths, and the overview's own path is
    // still needed below. If the sample project has already entered this overview, the later
    // AddEntry merely links it again.
    ProjectFindInfo sample = record;
    sample.path[0] = WithExtension(record.path[0], ".HDP");
    AnalyzeSampleProject(sample, user, flags | DELFILE_SAMPLE_DATA);
    if (!Exists(record.path[0]))
        return false;
    AddEntry(record.path[0], user, flags | DELFILE_SAMPLE_DATA, -1, nullptr);
    return true;
}

// Looks for the sample project under the recorded name, then for the medium itself, then for its
// description and preview. The record's path may be replaced on the way, and the later steps use
// the new one. The result is whether the medium exists, even if AddEntry refuses it as protected.
bool CHardDiskCleaner::AnalyzeMediaFile(ProjectFindInfo& record, IDelFile* user, uint32_t flags)
{
    flags |= DELFILE_MEDIA;
    record.path[0] = ExistingPath(record.path[0]);
    if (!record.path[0].empty()) {
        for (int mode : {0, 1}) {
            const std::string sample = ExistingPath(MakeSampleFileName(record.path[0].c_str(), mode));
            // The derived name may be the file itself, which must not be taken for its own sample
            // project.
            if (sample != record.path[0] && Exists(sample)) {
                ProjectFindInfo project;
                project.path[0] = sample;
                project.path[2] = record.path[2];
                AnalyzeSampleProject(project, user, flags);
                break;
            }
        }
    }
    if (!Exists(record.path[0]) && !record.path[1].empty()) {
        // A media file moved along with its project lies beside it.
        const std::string beside = ExistingPath(
            JoinPath(FolderOf(record.path[1]), fs::path(ToNativePath(record.path[0].c_str())).filename().string()));
        if (Exists(beside))
            record.path[0] = beside;
    }
    bool result = false;
    IDelFile* media = nullptr;
    if (Exists(record.path[0])) {
        media = AddEntry(record.path[0], user, flags, -1, nullptr);
        result = true;
    }
    std::string description = MakeAvdFileName(record.path[0].c_str(), 0);
    if (description.empty() || !Exists(description))
        description = MakeAvdFileName(record.path[0].c_str(), 1);
    description = ExistingPath(description);
    if (Exists(description) && description != record.path[0])
        AddEntry(description, user, flags, GetEntryGroup(record.path[0]), media);
    AddPreviewFile(record.path[0], flags);
    return result;
}

// Adds the preview beside a file, in that file's group but without user or parent. The missing
// user also keeps it out of the links recorded for later users.
void CHardDiskCleaner::AddPreviewFile(const std::string& path, uint32_t flags)
{
    if (path.empty())
        return;
    const std::string preview = ExistingPath(WithExtension(path, ".PRV"));
    // A file that is itself a .PRV would otherwise be entered as its own preview.
    if (preview == path || !Exists(preview))
        return;
    // The search for superfluous files always offers previews.
    const uint32_t own = (flags & DELFILE_WASTE_SEARCH) ? flags & ~DELFILE_KEPT : flags;
    AddEntry(preview, nullptr, own, GetEntryGroup(path), nullptr);
}

// Offers the capture-folder user of an offered capture file when no other kept entry uses that
// file. If the recording and a movie are both kept, the count is 2 and nothing changes; with the
// recording as the only kept user it is 1 and the recording is offered.
void CHardDiskCleaner::OfferCaptureProjects()
{
    // Collected before any flag changes, so entries offered in the second loop do not become
    // starting points themselves.
    std::vector<IDelFile*> offered;
    for (const auto& [path, entry] : m_entries)
        if (!(entry->GetFlags() & DELFILE_KEPT) && entry->GetFileName()->IsInCaptureFolder(true))
            offered.push_back(entry.get());
    for (IDelFile* entry : offered) {
        int kept = 0;
        IDelFile* recording = nullptr;
        for (IDelFile* user : entry->GetUsers()) {
            if (user->GetFlags() & DELFILE_KEPT)
                ++kept;
            if (user->GetFileName()->IsInCaptureFolder(true))
                recording = user;
        }
        if (kept <= 1 && recording)
            SetOffered(recording, true);
    }
}

bool CHardDiskCleaner::AreAllUsersOffered(IDelFile* entry) const
{
    const DelFileSet& users = entry->GetUsers();
    // none_of is true for an empty set, so without this test a file nobody uses would be offered
    // on the strength of users it does not have.
    if (users.empty())
        return false;
    return std::none_of(users.begin(), users.end(), [](IDelFile* u) { return u->GetFlags() & DELFILE_KEPT; });
}

// Goes one level deep. A kept entry blocks its own files, since it is among their users, and a
// medium shared with a kept movie likewise stays as it is.
void CHardDiskCleaner::OfferRequiredFiles(IDelFile* entry)
{
    for (IDelFile* required : entry->GetRequired())
        if (AreAllUsersOffered(required))
            SetOffered(required, true);
}

void CHardDiskCleaner::OfferFilesOfMovies()
{
    for (const auto& [path, entry] : m_entries)
        if (entry->GetFileName()->IsMovieProjectKind())
            OfferRequiredFiles(entry.get());
}

// Differs from a negated AreAllUsersOffered for an entry without users: both return false then.
bool CHardDiskCleaner::HasKeptUser(IDelFile* entry)
{
    if (!entry)
        return false;
    const DelFileSet& users = entry->GetUsers();
    return std::any_of(users.begin(), users.end(), [](IDelFile* u) { return u->GetFlags() & DELFILE_KEPT; });
}

bool CHardDiskCleaner::IsFileInUse(IDelFile* entry) { return entry && (entry->GetFlags() & DELFILE_IN_USE); }

// Gathers the reasons for caution about an entry as bits; 0 means there is none, and
// IsCheckedByDefault rests on that. It can call itself for the parent and, through
// IsCheckedByDefault, for required files.
uint32_t CHardDiskCleaner::GetFileNotes(IDelFile* entry) const
{
    if (!entry || !entry->GetFileName())
        return 0;
    const CHDCFileName& name = *entry->GetFileName();
    const uint32_t flags = entry->GetFlags();
    uint32_t notes = 0;
    if (HasKeptUser(entry))
        notes |= HDC_NOTE_KEPT_USER;
    if (name.IsDiscImageFile(true))
        notes |= HDC_NOTE_DISC_IMAGE;
    if (flags & DELFILE_IN_USE)
        notes |= HDC_NOTE_IN_USE;
    // A medium that belongs to no project gets the foreign note only in a search for waste. Other
    // files get it in either case, unless they were chosen or lie in the program folder.
    const bool plainMedia = (flags & DELFILE_MEDIA) && !(flags & DELFILE_OF_PROJECT);
    if (name.IsForeignFile() && !name.IsInProgramFolder(true) && !(flags & DELFILE_CHOSEN) &&
        (!plainMedia || (flags & DELFILE_WASTE_SEARCH)))
        notes |= HDC_NOTE_FOREIGN;
    const bool sampleData = name.IsSampleDataFile();
    if (name.IsInDownloadFolder(true) && !sampleData)
        notes |= HDC_NOTE_DOWNLOADED;
    if (sampleData || name.HasExtension(".WAV")) {
        // Sample data and WAV files are noted when their parent is foreign and is either kept or
        // carries one of the three notes tested below. A kept parent settles it without judging
        // the parent's own notes.
        IDelFile* parent = entry->GetParent();
        if (parent && parent->GetFileName()->IsForeignFile() &&
            ((parent->GetFlags() & DELFILE_KEPT) ||
             (GetFileNotes(parent) & (HDC_NOTE_DISC_IMAGE | HDC_NOTE_FOREIGN | HDC_NOTE_DOWNLOADED))))
            notes |= HDC_NOTE_REUSABLE_MEDIA;
    }
    if (name.IsDipFile())
        for (IDelFile* required : entry->GetRequired())
            if (!(required->GetFlags() & DELFILE_KEPT) && required != entry && !IsCheckedByDefault(required)) {
                notes |= HDC_NOTE_REQUIRES_KEPT;
                break;
            }
    return notes;
}

// A single note is enough to leave an entry unchecked. A null entry, or one without a file name,
// counts as checked.
bool CHardDiskCleaner::IsCheckedByDefault(IDelFile* entry) const
{
    return !entry || !entry->GetFileName() || GetFileNotes(entry) == 0;
}
