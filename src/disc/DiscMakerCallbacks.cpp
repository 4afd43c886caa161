/*
 * Hands the disc-maker module its way back into the program: a table whose numbered words hold
 * function addresses. BuildDiscMakerCallbacks fills it with callbacks from the neighbouring disc
 * sources, fixed answers, and the small callbacks written here for file filters, text files, movie
 * paths and saving. The module calls through those words later, passing movies as bare pointers
 * and buffers with their size. Callbacks here report by number, 0 meaning success, and check such
 * a pointer against the open arrangements before reading through it.
 */
#include "disc/DiscMakerCallbacks.h"

#include "disc/DiscBurnerUI.h"
#include "disc/DiscConversion.h"
#include "disc/DiscFunctionRequests.h"
#include "disc/DiscMenuEncoding.h"
#include "disc/DiscMenuMediaInfo.h"
#include "disc/DiscMenuLoops.h"
#include "disc/DiscMenus.h"
#include "disc/DiscUpload.h"
#include "disc/OnDiscEditing.h"
#include "disc/DiscPreview.h"
#include "disc/DiscProject.h"
#include "disc/EncoderSettings.h"
#include "disc/StillEncoding.h"

#include "audio/SampleBase.h"
#include "core/InstallationFiles.h"
#include "core/ProgramLaunch.h"
#include "import/ImportFileFilters.h"
#include "model/Projekt.h"
#include "model/Queries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Fixed answers for table words that need no work: 1 for kWordAlwaysOne, 0 for kWordAlwaysZero and
// 2 for words 41, 42 and 43.
int AnswerOne() { return 1; }
int AnswerZero() { return 0; }
int AnswerTwo() { return 2; }

// Turns the module's media kind into a filter id of the import requester. 0 stands for an unknown
// kind, which CBGetFileFilter reports as 2, so no real filter may have the id 0.
UINT FilterOfMediaKind(int kind)
{
    switch (kind) {
    case 0: return FILTER_AUDIO_NO_CD;
    case 1: return FILTER_VIDEOS;
    case 2: return FILTER_PHOTOS;
    case 3: return FILTER_PHOTOS_AND_VIDEOS;
    default: return 0;
    }
}

template <class Function>
discmaker::Callback AsCallback(Function function)
{
    // The cast drops the signature, so the compiler can't check a callback against its word. A
    // function whose parameters change still builds, and goes wrong when the module calls it.
    return reinterpret_cast<discmaker::Callback>(function);
}

} // namespace

// Walks the program's project list and compares addresses without reading through the pointer
// asked about, so a movie that has since been closed can be asked about too. Before SampleBase
// exists no movie counts as open.
bool IsOpenArrangement(const ProjektInfo* movie)
{
    if (!SampleBase || !movie)
        return false;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p == movie)
            return true;
    return false;
}

// Results: 0 for a filled buffer, 1 for no buffer or no room, 2 for an unknown kind. The kind is
// looked at before the size, so an unknown kind with size 0 gives 2.
extern "C" int CBGetFileFilter(int kind, char* buffer, int size)
{
    if (!buffer)
        return 1;
    const UINT filter = FilterOfMediaKind(kind);
    if (!filter)
        return 2;
    if (size <= 0)
        return 1;
    const std::string text = BuildImportFileFilter(filter);
    // Size is at least 1 here, so size - 1 can't wrap round to a huge size_t. With size 10 at most
    // 9 characters are copied and the tenth place takes the closing NUL.
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    // A list of NUL-separated texts, as the module reads it.
    std::replace(buffer, buffer + length, '|', '\0');
    return 0;
}

extern "C" int CBShowTextFile(const char* path)
{
    if (!path)
        return 1;
    // The desktop's opener gets the path as one argument; no shell sees it.
    return SpawnProgram({"xdg-open", path}) ? 0 : 1;
}

extern "C" int CBGetMovieFilePath(void* movie, char* buffer, int size)
{
    auto* project = static_cast<ProjektInfo*>(movie);
    // The pointer comes from the module, so it has to be found among the open movies before its
    // flags and names are read. An unknown movie and an unusable buffer both give 5.
    if (!IsOpenArrangement(project))
        return 5;
    if (!buffer || size <= 0)
        return 5;
    // Such a movie gives 9 and an empty text, which lets the caller tell it from a movie that
    // isn't open (5).
    if (project->pi_Flags2 & kMovieNotInDiscFile) {
        buffer[0] = 0;
        return 9;
    }
    // The two parts are joined with nothing between them, so pi_DirName must end in its own
    // separator. A path longer than the buffer is cut to size - 1 characters.
    std::snprintf(buffer, static_cast<size_t>(size), "%s%s", project->pi_DirName, project->pi_FileName);
    return 0;
}

// SaveProject's true becomes the module's 0, and its false becomes 1.
extern "C" int CBSaveDiscProject() { return SaveProject(nullptr, 0, nullptr, 0, nullptr, 0) ? 0 : 1; }

int ReadUseBufferBurn() { return std::max(0, ReadInstallationInt(0xC0006, "Special", "UseDp4BufferBurn", 0)); }

const TDiscMakerCallbacks& BuildDiscMakerCallbacks(int useBufferBurn)
{
    using namespace discmaker;
    static TDiscMakerCallbacks table;
    // The static table is cleared on each call, so word 48 from an earlier call with useBufferBurn
    // above 0 doesn't linger. A reference handed out before refers to this same table and sees the
    // new contents.
    table = TDiscMakerCallbacks{};
    table.cbSize = sizeof table;
    table.Word(kWordGetMovieInfo) = AsCallback(&CBGetMovieInfo);
    table.Word(kWordConvertMovie) = AsCallback(&CBConvertMovie);
    table.Word(kWordLoadMovie) = AsCallback(&CBLoadMovie);
    table.Word(kWordEncoderSettings) = AsCallback(&CBEncoderSettings);
    table.Word(kWordShowFrame) = AsCallback(&CBShowFrame);
    table.Word(kWordStartPreview) = AsCallback(&CBStartPreview);
    table.Word(kWordStopPreview) = AsCallback(&CBStopPreview);
    table.Word(kWordSetPlayStepMode) = AsCallback(&CBSetPlayStepMode);
    table.Word(kWordSetChapterMarker) = AsCallback(&CBSetChapterMarker);
    table.Word(kWordGetChapterInfo) = AsCallback(&CBGetChapterInfo);
    table.Word(kWordGetChapterData) = AsCallback(&CBGetChapterData);
    table.Word(kWordGetErrorText) = AsCallback(&CBGetErrorText);
    table.Word(kWordCallFuncNr) = AsCallback(&CBCallFuncNr);
    table.Word(kWordEncodeStillImage) = AsCallback(&CBEncodeStillImage);
    table.Word(kWordAskTempDir) = AsCallback(&CBAskTempDir);
    table.Word(kWordBurnPictureDisc) = AsCallback(&CBBurnPictureDisc);
    table.Word(kWordGetVideofileInfo) = AsCallback(&CBGetVideofileInfo);
    table.Word(kWordGetVideoFrame) = AsCallback(&CBGetVideoFrame);
    table.Word(kWordSplitMovieForDiscs) = AsCallback(&CBSplitMovieForDiscs);
    table.Word(kWordGetAudiofileInfo) = AsCallback(&CBGetAudiofileInfo);
    table.Word(kWordConvertAudiofile) = AsCallback(&CBConvertAudiofile);
    table.Word(kWordGetPictureInfo) = AsCallback(&CBGetPictureInfo);
    table.Word(kWordGetPictureBits) = AsCallback(&CBGetPictureBits);
    table.Word(kWordBackupDiscProject) = AsCallback(&CBBackupDiscProject);
    table.Word(kWordConvertVideofile) = AsCallback(&CBConvertVideofile);
    table.Word(kWordLoadEncoderSettingsFile) = AsCallback(&CBLoadEncoderSettingsFile);
    table.Word(kWordDiscTypeChanged) = AsCallback(&CBDiscTypeChanged);
    table.Word(kWordBurnProjects) = AsCallback(&CBBurnProjects);
    table.Word(kWordNewMenu) = AsCallback(&CBNewMenu);
    table.Word(kWordOpenMenu) = AsCallback(&CBOpenMenu);
    table.Word(kWordCloseMenu) = AsCallback(&CBCloseMenu);
    table.Word(kWordGetMenuInfo) = AsCallback(&CBGetMenuInfo);
    table.Word(kWordClearMenuVisuals) = AsCallback(&CBClearMenuVisuals);
    table.Word(kWordSetMenuCommon) = AsCallback(&CBSetMenuCommon);
    table.Word(kWordAddMenuVisual) = AsCallback(&CBAddMenuVisual);
    table.Word(kWordAddMenuAudio) = AsCallback(&CB_AddMenuAudio);
    table.Word(kWordCopyMenuOverlays) = AsCallback(&CBCopyMenuOverlays);
    table.Word(kWordClearMenuBackground) = AsCallback(&CBClearMenuBackground);
    table.Word(kWordUnusedMenuWord) = AsCallback(&CBUnusedMenuWord);
    table.Word(kWordClearMenuPicture) = AsCallback(&CBClearMenuPicture);
    table.Word(kWordSetMenuPicture) = AsCallback(&CBSetMenuPicture);
    table.Word(kWordEncodeMenu) = AsCallback(&CBEncodeMenu);
    table.Word(kWordGetMenuEditInfo) = AsCallback(&CBGetMenuEditInfo);
    table.Word(kWordUploadFiles) = AsCallback(&CBUploadFiles);
    // With useBufferBurn at 0 or below, word 48 keeps the value the clearing gave it.
    if (useBufferBurn > 0)
        table.Word(kWordConvertMovieBuf) = AsCallback(&CBConvertMovieBuf);
    table.Word(discmaker::kWordGetMovieFilePath) = AsCallback(&CBGetMovieFilePath);
    table.Word(discmaker::kWordAlwaysOne) = AsCallback(&AnswerOne);
    table.Word(discmaker::kWordGetFileFilter) = AsCallback(&CBGetFileFilter);
    table.Word(discmaker::kWordSaveDiscProject) = AsCallback(&CBSaveDiscProject);
    table.Word(discmaker::kWordBeginOnDiscEditing) = AsCallback(&CBBeginOnDiscEditing);
    table.Word(discmaker::kWordEndOnDiscEditing) = AsCallback(&CBEndOnDiscEditing);
    table.Word(discmaker::kWordAlwaysZero) = AsCallback(&AnswerZero);
    for (int word : discmaker::kWordsAlwaysTwo)
        table.Word(word) = AsCallback(&AnswerTwo);
    table.Word(discmaker::kWordShowTextFile) = AsCallback(&CBShowTextFile);
    return table;
}
