/*
 * Connects disc authoring to the program through the function table that GetDiscServices returns.
 * InstallDiscAuthoring first starts the separate disc parts and then fills the table's entries,
 * some with the parts' own functions and some with small adapters defined here. The adapters match
 * each entry's signature, drop arguments or results that have no use on the other side, and build
 * full paths from a project's folder and file name. RemoveDiscAuthoring undoes this in the
 * opposite order: the entries become null before the parts behind them go.
 */
#include "disc/DiscAuthoringInstall.h"

#include "disc/BurnerHandOff.h"
#include "disc/ChapterMarkerGenerator.h"
#include "disc/CompanionMessages.h"
#include "disc/DiscImport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMakerWindow.h"
#include "disc/DiscEstimates.h"
#include "disc/DiscExporterSupport.h"
#include "disc/DiscMovies.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"
#include "disc/EncoderSettings.h"
#include "disc/OnDiscEditing.h"

#include "core/PathNames.h"
#include "listeners/DiscServices.h"
#include "model/ObjectNumbers.h"

namespace {

void StartCompanionMessages(HWND mainWindow) { (void)RegisterCompanionMessages(mainWindow); }

void SetUpDiscMaker(ProjektInfo* firstProject)
{
    (void)InitDiscMaker(firstProject);
    // Listening starts only once the disc maker is initialised; CloseDiscMaker stops it before
    // anything else is taken down.
    ListenForChapterCrossings(true);
}

void CloseDiscMaker()
{
    // The teardown mirrors the set-up: chapter crossings stop first, and the module is unloaded
    // only after ExitDiscMaker has run.
    ListenForChapterCrossings(false);
    ExitDiscMaker();
    UnloadDiscMakerModule();
    ReleaseDiscExporter();
    ReleaseDiscProjectRecord();
}

UINT CurrentDiscTypeCommand() { return CurrentDisc().rememberedCommand; }
void ChooseDiscTypeCommand(UINT command) { (void)SetDiscTypeFromCommand(command); }
// Only the bitrate is used, in and out through the pointer; the other two numbers of the entry's
// signature are ignored.
HRESULT FitDiscBitrate(uint32_t* bitrate, uint32_t, uint32_t) { return FitBitrateToDisc(bitrate); }
void AdaptDiscBitrate(int, int, int, int) { (void)AdaptBitrateForShrinking(true, true, true, nullptr); }
void ResetEncoderOptions(uint32_t profile, void* options)
{
    // The untyped pointer must point to a SettingsHost, because the cast checks nothing.
    BuildSettingsHost(static_cast<SettingsHost*>(options), profile);
}

void WriteEncoderSettingsChunks(HMMIO file, ProjektInfo* disc)
{
    const std::string path = JoinPathString(disc->pi_DirName, disc->pi_FileName);
    (void)SaveEncoderSettingsToFile(path.c_str(), file);
}

void ReadEncoderSettingsTexts(const char* fileName, const char* dpls, const char* dpes, const char* dpsh)
{
    (void)LoadEncoderSettingsFromFile(fileName, dpls, dpes, dpsh);
}

int ReadDiscMakerChunk(const char* fileName, HMMIO file, const MMCKINFO&)
{
    // The chunk header that the entry's signature passes is not used; the loader gets the file
    // name and the open file handle.
    return LoadDiscFromProjectChunk(fileName, file);
}

int WriteDiscMakerChunk(HMMIO file, ProjektInfo* disc, int option)
{
    const std::string path = JoinPathString(disc->pi_DirName, disc->pi_FileName);
    return SaveDiscToProjectChunk(path.c_str(), file, static_cast<uint32_t>(option));
}

} // namespace

void InstallDiscAuthoring()
{
    InstallDiscImport();
    InstallDiscProject();
    InstallDiscMovies();
    InstallBurnerHandOff();
    InstallDiscPreview();
    InstallDiscMakerWindow();
    InstallChapterMarkerGenerator();
    InstallOnDiscEditing();
    // The entries are set after the Install calls, so whoever finds an entry filled can rely on
    // its part being installed.
    DiscServices& disc = GetDiscServices();
    disc.InitDiscMaker = &SetUpDiscMaker;
    disc.InitBurnerMessages = &StartCompanionMessages;
    disc.BroadcastBurnerClose = &BroadcastCompanionClose;
    disc.SendViewPositionNotice = &SendViewPositionNotice;
    disc.CloseDiscMakerModule = &CloseDiscMaker;
    disc.IsDiscMakerBusy = &IsDiscMakerBusy;
    disc.SetDiscMakerTempDir = &SetDiscMakerTempDir;
    disc.PushVideoDiscProperties = &PushVideoDiscProperties;
    disc.ReadDiscMakerDataChunk = &ReadDiscMakerChunk;
    disc.SaveVideoDiscToChunk = &WriteDiscMakerChunk;
    disc.GetCurrentDiscType = &CurrentDiscTypeCommand;
    disc.SetCurrentDiscType = &ChooseDiscTypeCommand;
    disc.GetDiscProjectSize = &GetUsedDiskSize;
    disc.FitBitrateToDisc = &FitDiscBitrate;
    disc.ResetDiscEncoderOptions = &ResetEncoderOptions;
    disc.AdaptBitrateToDisc = &AdaptDiscBitrate;
    disc.SaveEncoderSettingsChunks = &WriteEncoderSettingsChunks;
    disc.ApplyDiscProjectTexts = &ReadEncoderSettingsTexts;
}

void RemoveDiscAuthoring()
{
    // Callers that test an entry for null see the service as absent from here on, before the
    // Remove calls below run in the reverse order of InstallDiscAuthoring.
    DiscServices& disc = GetDiscServices();
    disc.InitDiscMaker = nullptr;
    disc.InitBurnerMessages = nullptr;
    disc.BroadcastBurnerClose = nullptr;
    disc.SendViewPositionNotice = nullptr;
    disc.CloseDiscMakerModule = nullptr;
    disc.IsDiscMakerBusy = nullptr;
    disc.SetDiscMakerTempDir = nullptr;
    disc.PushVideoDiscProperties = nullptr;
    disc.ReadDiscMakerDataChunk = nullptr;
    disc.SaveVideoDiscToChunk = nullptr;
    disc.GetCurrentDiscType = nullptr;
    disc.SetCurrentDiscType = nullptr;
    disc.GetDiscProjectSize = nullptr;
    disc.FitBitrateToDisc = nullptr;
    disc.ResetDiscEncoderOptions = nullptr;
    disc.AdaptBitrateToDisc = nullptr;
    disc.SaveEncoderSettingsChunks = nullptr;
    disc.ApplyDiscProjectTexts = nullptr;
    RemoveOnDiscEditing();
    RemoveChapterMarkerGenerator();
    RemoveDiscMakerWindow();
    RemoveDiscPreview();
    RemoveBurnerHandOff();
    RemoveDiscMovies();
    RemoveDiscProject();
    RemoveDiscImport();
}
