// The life cycle of projects (wave projects and arrangements): creation
// with tracks and master track, deletion, names, the change counter, the
// tests for live projects, closing and saving, tempo and grid settings.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

// The owner name the project code gives its allocations and audio locks.
inline constexpr const char* INTERN_PI = "Intern_PI";

// CreateProjekt options.
constexpr uint32_t CP_NO_OVERVIEWS = 0x02;
constexpr uint32_t CP_KEEP_STORYBOARD_INDICATOR = 0x04;
constexpr uint32_t CP_FILES_EXIST = 0x08;
constexpr uint32_t CP_NO_MASTER_TRACK = 0x40;

ProjektInfo* CreateProjekt(NewProjektParams* params, uint32_t options);
void DeleteProjekt(ProjektInfo* project);
void RenameProjekt(ProjektInfo* project, const char* name);
// Replaces the project's three media texts with copies of these (a null
// text leaves none).
void SetProjektMediaTexts(ProjektInfo* project, const char* title, const char* artist, const char* album);
// Appends an empty stereo track behind the arrangement's tracks, numbered and
// named after its place; null when no memory is left.
SampleInfo* AppendEmptyTrack(ProjektInfo* project);
// The view positions (first and last position, top, height of each view
// window) of the source's tracks, pair by pair up to the smaller count.
void CopyProjektSettings(ProjektInfo* target, ProjektInfo* source);
ProjektInfo* FindWaveProjektForNewParams(const NewProjektParams* params);

int32_t GetProjektChangeCount(ProjektInfo* project);
void SetProjektChangeCount(ProjektInfo* project, int32_t n);
void MarkProjektChanged(ProjektInfo* project, const char* file, long line);

bool HasProjektView(ProjektInfo* project);
bool IsVIPInList(ProjektInfo* pointer);
bool IsMidiProjektOf(ProjektInfo* arrangement, ProjektInfo* pointer);
bool IsVIPChangedInList(ProjektInfo* project);
bool IsWaveProjektInList(ProjektInfo* pointer);
bool IsValidProjekt(ProjektInfo* pointer);
bool IsPreviewProjekt(ProjektInfo* project);
bool IsTakeProjekt(ProjektInfo* project);
bool IsEffectProjekt(ProjektInfo* project);
bool IsWaveProjektVideo(ProjektInfo* project);
uint32_t GetWaveProjektSampleFormat(ProjektInfo* project);
SampleInfo* GetMasterTrack(ProjektInfo* project);

void CloseProjekt(ProjektInfo* project);
// Closes a wave project with its samples; playback that played it moves to
// the current project.
void RemoveSampleInfo(ProjektInfo* waveProject);
void CloseUnusedWaveProjekte();
bool CloseAllVIPs();
// The program-wide flag that keeps wave projects open.
extern bool g_KeepWaveProjekte;
// While one lives, CloseUnusedWaveProjekte leaves the given wave projects
// open. Scopes nest.
class WaveProjekteKeptOpen {
public:
    explicit WaveProjekteKeptOpen(const std::vector<ProjektInfo*>& projects);
    ~WaveProjekteKeptOpen();
    WaveProjekteKeptOpen(const WaveProjekteKeptOpen&) = delete;
    WaveProjekteKeptOpen& operator=(const WaveProjekteKeptOpen&) = delete;

private:
    size_t m_count;
};

bool SaveProjekt(ProjektInfo* project, int mode = 0);
bool SaveWaveProjektHeader(ProjektInfo* project);
int32_t FindFreeProjektNumber(const char* initialFileName);

// How a save that may ask the user for a name ended. A failed one names the
// file it could not write and has left the project as it was (name, folder
// and unsaved changes); a cancelled one wrote nothing.
struct ProjektSaveResult {
    enum class Outcome { Saved, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::string path;
    explicit operator bool() const { return outcome == Outcome::Saved; }
    bool Failed() const { return outcome == Outcome::Failed; }
};

[[nodiscard]] ProjektSaveResult SaveProjektAs(ProjektInfo* project, int mode, const char* name, bool* asked, int extra);
void RenameProjektInteractive(ProjektInfo* project);
void ActivateProjektWindow(ProjektInfo* project);
int32_t CountVIPsWithView();
void RefreshProjektViews(ProjektInfo* project);
int32_t GetProjektTimeUnitIndex(ProjektInfo* project);
int32_t GetProjektGridStepIndex(ProjektInfo* project);

// Document and window commands: the application shell, the main frame and the
// views will call them (not built yet).
void UpdateProjektTitle(ProjektInfo* project);
void ActivateNextVIPWindow(ProjektInfo* project);
void ActivatePrevVIPWindow(ProjektInfo* project);
[[nodiscard]] ProjektSaveResult SaveProjektChanges(ProjektInfo* project, int mode);
void ExportProjektCopy(ProjektInfo* project);
void CreateMissingOverviews(ProjektInfo* arrangement);
void UnmarkProjektChanged(ProjektInfo* project, const char* file, long line);
bool AnyVIPChanged();
ProjektInfo* FindFirstVIPWithView();
const char* GetProjektNameOrNoVIP(ProjektInfo* project);
uint32_t GetProjektOverwriteLockState(ProjektInfo* project);
bool GetProjektSourceName(ProjektInfo* project, char* buffer, int size);

// Called by capture, the music tools, disc authoring and the media explorer
// (not built yet).
ProjektInfo* CreateProjektForFile(const char* fileName, ProjektInfo* templateProject);
// The project's picture aspect ratio: its own when within 0.1..10, else the
// picture size's; -1 without a project.
double GetProjektAspectRatio(const ProjektInfo* project);
// The length in samples of a still picture placed without a length of its
// own: the user's photo display time (seconds, or frames of the project's
// frame rate when negative; five seconds when none is set) at the project's
// rate (the new-project rate without one).
int32_t GetDefaultStillLength(const ProjektInfo* project);
void CloseMarkedVIPs();
void CloseMarkedWaveProjekte();
void ReleaseUnusedMedia();

// Called by the model's track insertion, the master effect object, the tempo
// tools and the project files (not built yet).
void SetTrackNumber(SampleInfo* track, int32_t number, bool keepName);
PlayListEntry* GetFirstMasterTrackObject(ProjektInfo* project);
bool SetProjektTempo(ProjektInfo* project, double bpm, bool force, bool redraw);
bool IsWaveProjektWaveFile(ProjektInfo* project);
bool IsWaveProjektExternalWave(ProjektInfo* project);
