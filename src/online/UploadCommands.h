// The user's roads to an upload: the current movie as video or as sound,
// and the album bridge the explorer's upload and the online menu build.
#pragma once

#include "platform/win32/Errors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct ProjektInfo;
struct PlayListEntry;
class COrvexKeb;
class CCmdUI;
class IAlbumBridge;
struct TUploadEntry;

// Uploads the movie through a bridge of the mode; `keep` 0 clears the
// selection after a run that did not fail.
void UploadCurrentMovie(ProjektInfo* arrangement, int mode, int keep, int asVideo, uint32_t flags);
bool CanUploadCurrentMovie(ProjektInfo* arrangement, int mode, int asVideo, CCmdUI* state);
std::unique_ptr<IAlbumBridge> CreateKebAlbumBridge(int mode);
// The movie exported and sent to a video community, or with no arrangement
// the files chosen in the media explorer, each described by the user.
void UploadToCommunity(ProjektInfo* arrangement);

// The media objects of the movie uploaded: with `all` every object of the
// first track and the free sound as one MP3 (the user may keep to the range
// markers), else the selected objects, whose selection is cleared after a
// run that did not fail.
void ExportToOnlineAlbum(ProjektInfo* arrangement, int mode, int all, uint32_t flags);
bool CanExportToOnlineAlbum(ProjektInfo* arrangement, int mode, int all, CCmdUI* state);
// Sound objects of the arrangement left out of its exports while this
// lasts: those the predicate names. Their flags come back afterwards.
class ExcludedSound {
public:
    ExcludedSound(ProjektInfo* arrangement, const std::function<bool(PlayListEntry*)>& leaveOut);
    ~ExcludedSound();
    ExcludedSound(const ExcludedSound&) = delete;
    ExcludedSound& operator=(const ExcludedSound&) = delete;

private:
    std::vector<std::pair<PlayListEntry*, uint32_t>> m_flags;
};
// A sound object with a video object above it on the previous track.
bool IsVideoSoundObject(ProjektInfo* arrangement, PlayListEntry* object);

// A picture, video or title, or a free sound object from an MP3; a free
// sound of another kind sets `unsupportedAudio`.
bool IsUploadableObject(ProjektInfo* arrangement, PlayListEntry* object, bool* unsupportedAudio);
std::vector<PlayListEntry*> CollectSelectedObjects(ProjektInfo* arrangement, bool* unsupportedAudio);
// Whether the object goes with the movie uploaded as video (a picture, video
// or title) or as sound (a sound object); one that is neither goes with both.
bool ObjectMatchesUploadKind(const PlayListEntry* object, bool asVideo);
// Some shown object of the movie on any track goes with the upload's kind.
bool HasObjectOfUploadKind(ProjektInfo* arrangement, bool asVideo);
// The uploadable objects of the first track overlapping [from, to] into the
// list; the number of free sound objects there, 0 when the album takes no MP3.
int32_t CollectObjectsInRange(const COrvexKeb& bridge, ProjektInfo* arrangement, std::vector<PlayListEntry*>* list,
                              int32_t from, int32_t to);
void ShowUnsupportedAudioType();
// The album takes none of the chosen files; both notices can be hidden.
void ShowUnsupportedMediaType();

// The disc maker's files, in order up to the first entry whose file is
// missing, uploaded into the album of the current disc project; E_FAIL
// without entries or component, else the run's result.
HRESULT UploadDiscFilesToAlbum(uint32_t count, const TUploadEntry* entries);

// The online menu's entries the component listed (7426 to 7446): an
// address opened in the browser (mode 6), else the upload of their kind
// (1 and 2 the explorer's files, 3 the selected media, 4 the movie as
// video, 5 as sound) in their mode with their run flags.
void OnOnlineMenuCommand(uint32_t command, ProjektInfo* arrangement);
void OnUpdateOnlineMenuCommand(ProjektInfo* arrangement, CCmdUI* state);
