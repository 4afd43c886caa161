// String ids of the progress windows and questions of the project-file code.
#pragma once

#include "platform/win32/Types.h"

constexpr UINT kCancelButtonText = 1583;
// "Loading...": the movie reader's and the media loader's progress, and
// the progress of copying files and of marking takes.
constexpr UINT kLoadingText = 1554;
constexpr UINT kLoadingFilesText = 1555;
