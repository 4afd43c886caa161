// The user's roads to an upload: the current movie as video or as sound,
// and the album bridge the explorer's upload and the online menu build.
#pragma once

#include <cstdint>
#include <memory>

struct ProjektInfo;
class CCmdUI;
class IAlbumBridge;

// Uploads the movie through a bridge of the mode; `keep` 0 clears the
// selection after a run that did not fail.
void UploadCurrentMovie(ProjektInfo* arrangement, int mode, int keep, int asVideo, uint32_t flags);
bool CanUploadCurrentMovie(ProjektInfo* arrangement, int mode, int asVideo, CCmdUI* state);
std::unique_ptr<IAlbumBridge> CreateKebAlbumBridge(int mode);
// The movie exported and sent to a video community, or with no arrangement
// the files chosen in the media explorer, each described by the user.
void UploadToCommunity(ProjektInfo* arrangement);
