// Services of the disc authoring (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "listeners/ListenerEvents.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Geometry.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

// The drawing layer's device context, as the handle the preview draws into.
struct HDC__;
using HDC = HDC__*;

struct DiscServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"DiscServices", 29, "disc authoring"};

    // The disc type being authored, as the string id of its name, and the
    // size in bytes of what goes on the disc.
    // Empty: No disc authoring: the disc is a DVD.
    SERVICE(GetCurrentDiscType, UINT(), UINT(2884));

    // Empty: No disc authoring: the type is not kept.
    SERVICE(SetCurrentDiscType, void(UINT type));

    // Empty: No disc authoring: no size is known.
    SERVICE(GetDiscProjectSize, bool(int64_t* size), false);

    // Empty: No disc maker made chapter data.
    SERVICE(ReleaseChapterData, void(MarkerListEntry* marker));

    // Empty: The copy gets no chapter data.
    SERVICE(CopyChapterData, void(MarkerListEntry* target, const MarkerListEntry* source));

    // The disc project being authored (disc authoring); none.
    // Empty: No disc authoring: no disc project is being authored.
    SERVICE(GetCurrentDiscProject, ProjektInfo*(), nullptr);

    // Empty: No disc maker: the movie is not added to a disc.
    SERVICE(DiscMakerAddMovie, void(ProjektInfo* movie));

    // The disc authoring module: a movie's estimated size on the disc in
    // bytes (0 unknown), its window shown for a movie (or none) with the add
    // flag, its edit tab hidden and its edit mode set (0 off).
    // Empty: Size unknown, so no split is made.
    SERVICE(EstimateMovieSizeOnDisc, int64_t(ProjektInfo* movie), int64_t(0));

    // Empty: No disc maker window.
    SERVICE(ShowDiscMaker, void(ProjektInfo* movie, int add));

    // Empty: No disc maker window.
    SERVICE(HideDiscMakerEditTab, void());

    // The main screen's way into the burn screen: 1 to show it, 0 when the
    // user stopped (a working copy he did not let close).
    // Empty: No disc authoring: the burn screen shows its layout.
    SERVICE(EnterBurnMode, int(int noWindow), 1);

    // The disc maker's window moved (or the main frame it lies in).
    // Empty: No disc maker to tell.
    SERVICE(NotifyDiscMakerMoved, void());

    // Empty: No disc maker.
    SERVICE(SetDiscMakerEditMode, void(int mode));

    // Disc projects through the disc authoring module (opened through the
    // loader's entry): a new one made in a folder, the open documents asked
    // whether they may close, and the module's entry after an on-disc restore.
    // Empty: No disc project made.
    SERVICE(CreateDiscProject, ProjektInfo*(const char* folder), nullptr);

    // Empty: No disc maker entry to call.
    SERVICE(CallDiscMakerFunction, void());

    // Disc authoring: the arrangement is one of the disc project's movies.
    // Empty: No disc project: no arrangement belongs to one.
    SERVICE(IsArrangementOnDisc, bool(ProjektInfo* arrangement), false);

    // Empty: No disc-loading state kept.
    SERVICE(SetDiscLoadingState, void(bool on));

    // The disc layout chunk DPIN (the file at its data): non-zero when read.
    // Empty: No disc maker, so the DPIN chunk is not read and the disc load fails.
    SERVICE(ReadDiscMakerDataChunk, int(const char* fileName, HMMIO file, const MMCKINFO& chunk), 0);

    // The texts of DPLS, DPES and DPSH (null where a chunk was missing).
    // Empty: Texts dropped.
    SERVICE(ApplyDiscProjectTexts, void(const char* fileName, const char* dpls, const char* dpes, const char* dpsh));

    // Disc authoring.
    // Empty: No disc authoring, the disc project is not opened.
    SERVICE(OpenDiscProject, ProjektInfo*(const char* path, DWORD openFlags), nullptr);

    // The disc module's marker content (mcin); empty: skipped.
    // Empty: No disc module, the mcin chunk is skipped.
    SERVICE(ReadMarkerContent,
            ChunkRead(HMMIO file, ProjektInfo* movie, MarkerListEntry* marker, const MMCKINFO& chunk),
            ChunkRead::NotMine);

    // Disc authoring: the disc layout into DPIN (empty or non-zero fails the
    // disc project), the encoder-settings chunks (failures ignored) and the
    // movie whose entry DTIO holds (the first movie shown).
    // Empty: No disc maker, so the disc layout cannot be written and the save fails.
    SERVICE(SaveVideoDiscToChunk, int(HMMIO file, ProjektInfo* disc, int option), 1);

    // Empty: No encoder settings written.
    SERVICE(SaveEncoderSettingsChunks, void(HMMIO file, ProjektInfo* disc));

    // Empty: No disc authoring: no movie is active on a disc.
    SERVICE(GetActiveDiscMovie, ProjektInfo*(ProjektInfo* disc), nullptr);

    // Saves the current disc project, naming an unnamed one with a time stamp.
    // Empty: No disc authoring: nothing was saved.
    SERVICE(SaveDiscProjectAtShutdown, void());

    // Empty: The burning program is not told of this program.
    SERVICE(InitBurnerMessages, void(HWND mainWindow));

    // Empty: The burning program is not told of the exit.
    SERVICE(BroadcastBurnerClose, void());

    // The companion programs are told where the project's range now starts
    // (its view scrolled or a cursor drag began).
    // Empty: No companion program follows the position.
    SERVICE(SendViewPositionNotice, void(ProjektInfo* project));

    // Empty: No disc maker to set up.
    SERVICE(InitDiscMaker, void(ProjektInfo* firstProject));

    // Empty: No disc-maker module to close.
    SERVICE(CloseDiscMakerModule, void());

    // Empty: Without the disc maker nothing is being authored, so idle work may run.
    SERVICE(IsDiscMakerBusy, bool(), false);

    // The folder the disc maker keeps its disc images in.
    // Empty: No disc maker to tell.
    SERVICE(SetDiscMakerTempDir, bool(const char* folder), false);

    // Gives the disc maker the video disc properties of the program's video standard.
    // Empty: No disc maker to tell.
    SERVICE(PushVideoDiscProperties, bool(), false);

    // The new project's video settings given to the disc project too.
    // Empty: The disc project keeps its video settings.
    SERVICE(ApplyNewProjectDefaults, void());

    // The movie the disc maker works on; empty: the first movie shown.
    // Empty: No disc maker: no movie is open for it.
    SERVICE(GetOpenMovieProject, ProjektInfo*(int mode), nullptr);

    // Empty: No disc to remove the movie from.
    SERVICE(DiscMakerRemoveMovie, void(ProjektInfo* project));

    // Empty: Without the disc maker the movie is not taken, so nothing is removed.
    SERVICE(ReplaceDiscWorkingMovie, bool(ProjektInfo* project), false);

    // A newly loaded movie offered to the current disc project. Empty: No
    // disc project to take it.
    SERVICE(RegisterMovieWithDisc, void(ProjektInfo* movie));

    // The disc maker made ready for a movie opened in main screen mode 2, and
    // brought up to date after the open. Empty: No disc maker to prepare.
    SERVICE(PrepareDiscMakerForOpen, void());
    // Empty: No disc maker to bring up to date.
    SERVICE(FinishDiscMakerAfterOpen, void());

    // Empty: No burning program known, so burn commands stay disabled.
    SERVICE(IsBurnerInstalled, bool(), false);

    // The disc project saved (its name asked for when it has none), and a
    // copy of it written to a path without a question.
    // Empty: No disc authoring: nothing was saved.
    SERVICE(SaveProject, bool(ProjektInfo* project), false);
    // Empty: No disc authoring: the rescue copy is not written.
    SERVICE(SaveDiscProjectCopy, bool(ProjektInfo* project, const char* path), false);

    // Empty: No file is imported into the disc.
    SERVICE(OpenProjectIntoDisc, void());
    // Empty: No file is imported into the movie.
    SERVICE(ImportMediaIntoMovie, void());

    // A new disc project in place of the current one; askDefaults shows the
    // new-project defaults first. 1 when it was made.
    // Empty: No disc authoring: nothing is closed or made.
    SERVICE(NewDiscProject, int(bool askDefaults), 0);

    // The burn screen's File menu: a new disc project, one opened from a
    // file the user chooses, and the disc project saved under a new name.
    // Empty: No disc authoring: nothing is made, opened or saved.
    SERVICE(NewDiscProjectCommand, void());
    // Empty: No disc authoring: nothing is opened.
    SERVICE(OpenDiscProjectCommand, void());
    // Empty: No disc authoring: nothing is saved.
    SERVICE(SaveDiscProjectAsCommand, void());
    // The main frame's commands of the module's disc project: a new disc
    // (33478), one loaded (33470), saved under a new name (33479) and a
    // backup copy loaded (33496).
    // Empty: No disc authoring: nothing is made, loaded or saved.
    SERVICE(ModuleDiscProjectCommand, void(UINT command));

    // Empty: No burn dialog opens; the user is told.
    SERVICE(OpenBurnFilesDialog, void(), [] { ShowNotAvailableYet(); });

    // Empty: Nothing is burnt; the user is told.
    SERVICE(BurnMovieFiles, void(ProjektInfo* project), [](ProjektInfo*) { ShowNotAvailableYet(); });

    // Empty: Nothing is burnt; the user is told.
    SERVICE(BurnProjectAndFiles, void(), [] { ShowNotAvailableYet(); });

    // The media explorer's selected files go to the burning program.
    // Empty: Nothing is burnt; the user is told.
    SERVICE(BurnExplorerSelection, void(), [] { ShowNotAvailableYet(); });

    // Empty: No backup burn dialog opens.
    SERVICE(BurnBackupCopy, void());

    // Empty: Nothing is burnt.
    SERVICE(BurnDiscImageAgain, void());

    // Empty: The burning program is not started; the user is told.
    SERVICE(StartDiscCopy, void(), [] { ShowNotAvailableYet(); });

    // Empty: The disc-shrinking program is not started; the user is told.
    SERVICE(StartDiscShrink, void(), [] { ShowNotAvailableYet(); });

    // Empty: No disc maker: its window is never shown.
    SERVICE(IsDiscMakerVisible, bool(), false);

    // The play command while the disc maker is shown: the movie plays in the
    // edit tab's monitor; true when the module opened that preview.
    // Empty: No disc maker: the movie plays where it always does.
    SERVICE(StartDiscMakerMonitorPlay, bool(ProjektInfo* current), false);

    // The main screen's simple mode set (the burn screen's "Modalitá
    // avanzata" check box cleared) and taken up by the edit tab.
    // Empty: No disc maker: the caller switches the option bit itself.
    SERVICE(SetDiscMakerSimpleMode, void(bool on));

    // The chapter-marker settings edited (false: cancelled), stored as the
    // new defaults, and the markers made from them (true on success).
    // Empty: No chapter-marker dialog: counts as cancelled, so no markers are made.
    SERVICE(EditChapterMarkerSettings, bool(ProjektInfo* project), false);

    // Empty: No generator: no markers, so nothing is redrawn or counted.
    SERVICE(GenerateChapterMarkers, bool(ProjektInfo* project, int flags), false);

    // The chapter-marker generator's sixteen parameter words for a disc
    // type (0 DVD, 1 VCD, 2 SVCD, 3 mini DVD); false when there are none.
    // Empty: No generator defaults: no chapters are made.
    SERVICE(GetChapterMarkerDefaults, bool(int discType, int32_t* parameters), false);

    // Chapter markers between the project's start and end markers made with
    // the parameter words; true when markers were made.
    // Empty: No generator: no chapter is added.
    SERVICE(GenerateChapterMarkersWith, bool(ProjektInfo* project, const int32_t* parameters, int discType), false);

    // The main window shows the disc burning of the current disc project.
    // Empty: No disc authoring: the main window stays as it is.
    SERVICE(SwitchToBurning, void());

    // The disc project saved before a burn right after a recording.
    // Empty: No disc project to save.
    SERVICE(SaveCurrentDiscProject, void());

    // The chapter-marker generator's dialog on the defaults of a disc type;
    // on OK its parameters become those defaults.
    // Empty: No generator dialog: the defaults stay.
    SERVICE(EditChapterMarkerDefaults, void(int discType));

    // The disc maker's settings dialog.
    // Empty: No disc maker: no dialog.
    SERVICE(ShowDiscMakerSettings, void());

    // Project event follow-ups.
    // Empty: No current disc project to mark.
    SERVICE(MarkCurrentDiscProjektChanged, void());

    // Empty: No disc-maker session hears the play state.
    SERVICE(NotifyDiscMakerExport, void(ProjektInfo* project, PlayStateEvent event));

    // No preview record
    // Empty: No disc maker: no preview record.
    SERVICE(GetDiscMakerPreview, bool(HDC* dc, RECT* rect), false);

    // The program-wide restore of a backup disc, when one runs: it marks a
    // movie as lying on the disc.
    // Empty: No restore running, so the movies are not handed over.
    SERVICE(HasDiscBackupRestore, bool(), false);

    // Empty: Movie not marked as lying on the disc.
    SERVICE(MarkMovieOnDisc, void(ProjektInfo* movie));

    // Empty: No open documents, so nothing objects to closing.
    SERVICE(QueryCloseDocuments, bool(), true);

    // The main frame's close questions: whether editing on a disc may end
    // (0 yes), whether the disc project may close (non-zero yes), and the
    // disc authoring taking the disc project's changes over (false: keep
    // the program open); then the disc maker's window goes.
    // Empty: No disc authoring: nothing is edited on a disc.
    SERVICE(QueryCloseOnDiscEditing, int(), 0);
    // Empty: No disc authoring: no disc project to keep.
    SERVICE(QueryCloseDiscProject, int(), 1);
    // Empty: No disc authoring: no disc changes to take over.
    SERVICE(TakeOverDiscProjectChanges, bool(), true);
    // Empty: No disc maker window to close.
    SERVICE(DestroyDiscMakerWindow, void());

    // Saves every project under an automatic name when the system closes
    // the program; the path of the saved project, for the restart.
    // Empty: No disc authoring: nothing is saved, and the restart opens none.
    SERVICE(SaveProjectsWithAutoName, std::string(), std::string());

    // The disc's video bit rate adapted to what the disc holds (the MPEG
    // encoder dialog's "Adatta bitrate").
    // Empty: No disc authoring: the bit rate stays.
    SERVICE(AdaptBitrateToDisc, void(int video, int audio, int margin, int flags));

    // A bit rate (bit/s) fitted to the disc within [minimum, maximum]; 0
    // when *bitrate holds the fitted rate.
    // Empty: No disc authoring: nothing is fitted.
    SERVICE(FitBitrateToDisc, HRESULT(uint32_t* bitrate, uint32_t minimum, uint32_t maximum), E_NOTIMPL);

    // The disc's encoder options of the target (its 8-byte record) back to their defaults.
    // Empty: No disc authoring: the options stay.
    SERVICE(ResetDiscEncoderOptions, void(uint32_t targetCode, void* options));
};

inline DiscServices& GetDiscServices() { return ServiceTable<DiscServices>(); }
