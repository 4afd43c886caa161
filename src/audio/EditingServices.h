// Services of the arrangement editing for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once
#include <vector>
#include <cstdint>

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"
#include "platform/win32/Types.h"

class CWnd;
struct BITMAPINFOHEADER;

// The places of chains (mdrx, q1dx and q2dx are in ProjectFileRecords.h).
enum class ChainPlace { Track, Master, EffectSlot1, EffectSlot2 };

struct EditingServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"EditingServices", 2, "arrangement editing"};

    // A block command of the document on the arrangement's marked (selected)
    // objects, such as 32817: render their effects into their samples.
    // Empty: No block command ran.
    SERVICE(RunBlockCommand, int(ProjektInfo* project, int32_t command), 0);

    // Empty: No settings: the usual four tracks.
    SERVICE(GetDefaultTrackCount, int32_t(), 4);

    // Empty: No copy was made.
    SERVICE(SaveWaveProjektCopyAs, bool(ProjektInfo* project, const char* path), false);

    // Empty: No check possible: creation goes on and a short disk shows on write.
    SERVICE(CheckDiskSpaceForNewSample, bool(ProjektInfo* project, const NewProjektParams* params), true);

    // Empty: No proposal: the save requester offers the file name.
    SERVICE(ProposeArrangementName, void(ProjektInfo* arrangement, char* out, int size));

    // Linked removal of objects sharing a place-holder record.
    // Empty: No linked removal; the place-holder record stays.
    SERVICE(RemoveObjectWithPlaceHolder, void(ProjektInfo* templ, SampleInfo* track, PlayListEntry* object));

    // Effect and transition files applied to an object (effect modules,
    // video engine); false: not applied.
    // Empty: Not applied.
    SERVICE(LoadEffectFileIntoObject, bool(PlayListEntry* object, const char* path), false);

    // A transition object made of a picture or video file (an alpha mask),
    // put on the earlier object's track directly behind it, spanning
    // [start, start + length); null when the file does not load as a
    // picture or video.
    // Empty: No transition object can be made.
    SERVICE(MakeTransitionObject,
            PlayListEntry*(PlayListEntry* earlier, const char* file, int32_t start, int32_t length), nullptr);

    // Empty: The block passes without plug-in processing.
    SERVICE(ProcessDxChain, void(void* chain, float* buffer, int32_t frames));

    // Resets a plug-in chain variable
    // Empty: No plug-in chain to release.
    SERVICE(ReleaseDxChain, void(void** chain));

    // Around a playback or a rendering: the plug-in chains of the master,
    // tracks and objects start and stop.
    // Empty: Playback starts without plug-in chains.
    SERVICE(StartAM, void(ProjektInfo* project));

    // A played buffer of a wave project (16-bit values) heard through the
    // offline plug-in chain while its editor previews it.
    // Empty: The buffer plays without the offline preview chain.
    SERVICE(PreviewOfflineBuffer, void(ProjektInfo* project, int16_t* values, int32_t frames, int channels));

    // Empty: No plug-in chains to stop.
    SERVICE(StopAM, void(ProjektInfo* project));

    // Imports a media file into the (empty) project; false when it failed.
    // Empty: No import: the item fails and the batch goes on with the next.
    SERVICE(ImportFileIntoProject, bool(const char* path, ProjektInfo* project), false);

    // Empty: No picture, so no thumbnail is rendered.
    SERVICE(RenderProjectFrame, std::vector<uint8_t>(ProjektInfo* project, double aspect), std::vector<uint8_t>());

    // The stored stream of the object's live plug-in chain (ple_DxChain),
    // like GetVfxPluginData.
    // Empty: No live chain, so the stored stream is written back.
    SERVICE(SaveDxChain, int32_t(PlayListEntry* object, void* buffer, int32_t size), 0);

    // Builds the object's chain from a stored stream; false: not taken.
    // Empty: Not built now: the stream is kept and the chain made from it when playback starts.
    SERVICE(LoadDxChain, bool(PlayListEntry* object, const void* data, int32_t size, const char* fileName), false);

    // Empty: Nothing asks, so the loaded movies stay.
    SERVICE(CheckDiscMovieAspectRatio, bool(), true);

    // Empty: No album reader, so no movie is read.
    SERVICE(ReadAlbumFile, ProjektInfo*(const char* path, HMMIO file, int windowFlags, DWORD openFlags), nullptr);

    // Empty: The program-wide file-name key is left as it was.
    SERVICE(SetFileNameKey, void(const char* sourceFileName));

    // Empty: No colours, so the objects keep the colours they were read with.
    SERVICE(GetObjectDefaultColors, bool(ProjektInfo* media, DWORD* color1, DWORD* color2), false);

    // Empty: Not split, the surround file is not loaded.
    SERVICE(LoadMultiChannelWaveProjekt,
            ProjektInfo*(const char* path, const char* name, ProjektInfo* parent, int* parts), nullptr);

    // The stream of the chain at the place (`track` for ChainPlace::Track);
    // empty when the place has no chain.
    // Empty: No chain, so no chunk is written.
    SERVICE(SaveChain, std::vector<uint8_t>(ProjektInfo* project, SampleInfo* track, ChainPlace place),
            std::vector<uint8_t>());

    // Builds the place's chain from a stream read from `fileName`.
    // Empty: Chain chunk skipped.
    SERVICE(LoadChain, void(ProjektInfo* project, SampleInfo* track, ChainPlace place, const uint8_t* data, size_t size,
                            const char* fileName));

    // Empty: No frame, so the take has no preview picture.
    SERVICE(GetObjectStartFrame, std::vector<uint8_t>(PlayListEntry* object, SampleInfo* track),
            std::vector<uint8_t>());

    // Empty: Nothing written.
    SERVICE(SaveTitleEffectFile, int(ProjektInfo* project, PlayListEntry* title), 0);

    // Finds or loads the built-in picture that the objects of a master
    // track play, before the master track's list is read.
    // Empty: The master track's picture is not loaded beforehand.
    SERVICE(LoadMasterTrackPicture, void());

    // Empty: The object colours keep their built-in values.
    SERVICE(LoadArrangementObjectColors, void());

    // The file of the explorer's double-click (recent files); false: not opened.
    // Empty: The recent file is not opened.
    SERVICE(HandleExplorerFileAction, bool(const char* path, int32_t index, uint32_t flags), {});

    // Empty: No movie file is written.
    SERVICE(ExportMovieFile, void(ProjektInfo* project));

    // A new movie made of the part of the project from `position` to `end`,
    // named after the project with "_%02ld" and a free number; none when
    // it could not be made.
    // Empty: No split: no new movie, so the markers stay.
    SERVICE(SplitMovieAtPosition,
            ProjektInfo*(ProjektInfo* project, int32_t position, int32_t end, int undo, int flags), nullptr);

    // An object of the wave project at the position on the track (the
    // arrangement's object creation with the object flags); null when none
    // was placed.
    // Empty: Nothing placed.
    SERVICE(PlaceWaveProjektObject,
            PlayListEntry*(ProjektInfo* arrangement, ProjektInfo* wave, int32_t position, int32_t trackIndex,
                           uint32_t flags),
            nullptr);

    // Empty: The objects keep their option.
    SERVICE(SwitchSelectedObjectsOption, void(ProjektInfo* project, int on));

    // Empty: The gaps stay.
    SERVICE(RemoveGapsOfSelection, void(ProjektInfo* project));

    // Empty: No waveform overviews are made.
    SERVICE(CreateWaveformImages, void(ProjektInfo* project));

    // Empty: No offset dialog opens.
    SERVICE(ShowAudioVideoOffsetDialog, void(ProjektInfo* project));

    // The volume pop-up of an object (null: every audio object) with its
    // top-left corner at a point of the window (null: the project's view).
    // Empty: No pop-up opens.
    SERVICE(ShowObjectVolumeDialog,
            int(ProjektInfo* project, PlayListEntry* object, CWnd* window, int x, int y, bool showMuteBox), 0);

    // Empty: The object keeps its effects.
    SERVICE(LoadObjectVideoEffects, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No effect file is written.
    SERVICE(SaveObjectEffectsAsIfx, void(PlayListEntry* object, int mode));

    // Whether the movie's master object holds effects for the whole movie.
    // Empty: No movie has master effects.
    SERVICE(ArrangementHasMasterEffects, bool(ProjektInfo* arrangement), false);

    // The master object's effects on a 24-bit frame of the movie at a position.
    // Empty: The frame stays as it is.
    SERVICE(ApplyMasterEffects,
            void(ProjektInfo* arrangement, BITMAPINFOHEADER* header, uint8_t* bits, int32_t position));
};

inline EditingServices& GetEditingServices() { return ServiceTable<EditingServices>(); }
