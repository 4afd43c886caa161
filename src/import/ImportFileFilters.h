// The filters of the open-file dialogs whose extension lists come from the
// import module table: each string-table template holds a percent sign that
// becomes the extensions of the modules of its group ("*.AVI;*.MP4...").
#pragma once

#include "core/ServiceCall.h"
#include "platform/win32/Types.h"

#include <string>
#include <vector>

// Filter groups (string ids of their templates).
constexpr UINT FILTER_MOVIES_AND_VIDEOS = 2712;
constexpr UINT FILTER_AUDIO = 2713;
constexpr UINT FILTER_VIDEOS = 3604;
constexpr UINT FILTER_PHOTOS = 6531;
constexpr UINT FILTER_AUDIO_NO_CD = 7359;
constexpr UINT FILTER_PHOTOS_AND_VIDEOS = 7868;
constexpr UINT FILTER_CHANNEL_LIST = 8070;
constexpr UINT FILTER_CHANNEL_LIST2 = 8072;
constexpr UINT FILTER_MOVIES_AND_PROJECTS = 8463;

std::string BuildImportFileFilter(UINT stringId);

// Empties path, then shows the single-selection dialog with the group's
// filter (index 1); the chosen path comes back in path.
int AskImportFileName(char* path, const char* title, const char* initialFolder, const char* defaultName, UINT stringId,
                      DWORD flags, void* extra);
int AskImportFileNames(std::vector<std::string>* files, UINT titleId, const char* initialFolder,
                       const char* defaultName, UINT stringId, DWORD flags, void* extra);
