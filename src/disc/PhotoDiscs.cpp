/*
 * Builds two kinds of picture discs and passes their file lists to the burning program. For photo
 * shows, one PhotoShowRun gathers the slides, side files, music and play lists of the shows given,
 * asks the user about gaps, and puts the side files back from its copies after the burner call.
 * For picture discs, the pictures of each movie that has a view are rendered into a folder of
 * their own, and the folders make up the list. Slides and music are addressed by their index among
 * the matching objects of a track, so counting and lookup must use the same filter.
 */
#include "disc/PhotoDiscs.h"

#include "disc/BurnerHandOff.h"
#include "disc/DiscPictureSizes.h"
#include "disc/DiscTypes.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/UiSink.h"
#include "editing/VirtClip.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "shell/WorkFolders.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kPhotoSlideTrack = 0, kPhotoMusicTrack = 4;
constexpr uint32_t kMusicMedia = 0x23;
constexpr UINT kSlidesIncomplete = 3648, kMusicMissing = 3649, kNoPicturesForDisc = 6570;
constexpr UINT kPhotoShowGoOnButton = 1633, kPhotoShowCancelButton = 1583;
constexpr int kPictureDiscQuality = 75;
constexpr UINT kRenderingPictures = 1544;
// A still of one object: no fades, the effect options of a picture.
constexpr uint32_t kPictureFrameRequest = 9;

// The index counts down only on objects the filter accepts. On a track holding picture, title,
// picture, index 1 with IsSlide gives the third object. A missing show or track and an index past
// the last match give null.
PlayListEntry* NthObject(ProjektInfo* show, int32_t track, int32_t index, bool (*counts)(PlayListEntry*))
{
    SampleInfo* t = show ? GetProjektTrackAt(show, track) : nullptr;
    if (!t)
        return nullptr;
    for (PlayListEntry* o : ObjectsOf(t))
        if (counts(o) && index-- == 0)
            return o;
    return nullptr;
}

bool IsSlide(PlayListEntry* o) { return (ObjectMediaFlags(o) & MF_PICTURE) != 0; }
bool IsMusic(PlayListEntry* o) { return (ObjectMediaFlags(o) & kMusicMedia) != 0; }

// Counts by asking NthObject until it returns null, so the count and the valid indexes 0 to n - 1
// agree. Each lookup walks the track from its start, which makes the cost grow with the square of
// the track's length.
int32_t CountObjects(ProjektInfo* show, int32_t track, bool (*counts)(PlayListEntry*))
{
    int32_t n = 0;
    while (NthObject(show, track, n, counts))
        ++n;
    return n;
}

bool IsJpegFile(const std::string& path)
{
    // The first three bytes decide, not the extension: a PNG file named .jpg is still converted,
    // and a file shorter than three bytes is no JPEG.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[3] = {};
    return in.read(reinterpret_cast<char*>(head), 3) && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The first name of the folder free for `stem` with a number ("%03ld" from
// `first` to 999) and the extension; empty when none is.
std::string FreeNumberedName(const fs::path& folder, const std::string& stem, const std::string& extension, long first)
{
    // With the stem "beach" and first 0 the tries run beach000, beach001 and so on. A name is only
    // looked up, not reserved, so the caller has to create the file before it asks for the next
    // name.
    for (long n = first; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%03ld", n);
        const fs::path candidate = folder / (stem + number + extension);
        if (!fs::exists(candidate))
            return candidate.string();
    }
    return {};
}

// The disc's temporary work folder for the movie; false when none is set
// whole (an empty or relative one would put the files in whatever folder
// the program runs in).
bool DiscWorkFolder(ProjektInfo* movie, std::string* folder)
{
    return SUCCEEDED(GetPathSettingStr(kWorkFolderTemp, movie, folder, 0)) && fs::path(*folder).is_absolute();
}

// The picture as a JPEG file of at most 640 x 480 pixels: a larger one is
// made smaller with its proportions kept.
bool ConvertToJpeg(const std::string& from, const std::string& to, int quality)
{
    constexpr int kLargestWidth = 640, kLargestHeight = 480;
    DecodedPicture decoded;
    if (LoadPictureFile(from, &decoded) != PictureRead::Decoded)
        return false;
    // The alpha plane is not used for the JPEG and goes at once. The picture itself belongs to
    // this function from here on, and each way out below frees it.
    FreeDib(decoded.alpha);
    BITMAPINFOHEADER* picture = decoded.picture;
    // The sign of a DIB's height only tells the row order, so the size is compared without it.
    const int width = picture->biWidth, height = std::abs(picture->biHeight);
    if (width > kLargestWidth || height > kLargestHeight) {
        // The tighter of the two ratios wins, so both sides fit: 1600 x 900 gives min(0.4, 0.533)
        // = 0.4 and thus 640 x 360. The lower bound of 1 keeps a very flat picture from rounding
        // to no rows, as 10000 x 5 would (0.32 rows).
        const double scale = std::min(double(kLargestWidth) / width, double(kLargestHeight) / height);
        BITMAPINFOHEADER* smaller = AllocDib(std::max(1, int(width * scale + 0.5)),
                                             std::max(1, int(height * scale + 0.5)), 24);
        const DoubleRect target{0, 0, double(smaller ? smaller->biWidth : 0), double(smaller ? smaller->biHeight : 0)};
        const bool scaled = smaller && HQStretchBitmap(smaller, DibBits(smaller), target, picture, DibBits(picture),
                                                       RECT{0, 0, width, height}) == 0;
        // The large source is done with whether or not the scaling worked. On success the smaller
        // DIB takes over its variable, so the one FreeDib at the end fits both cases.
        FreeDib(picture);
        if (!scaled) {
            FreeDib(smaller);
            return false;
        }
        picture = smaller;
    }
    const bool written = SaveDibAsJpeg(to, picture, DibBits(picture), quality);
    FreeDib(picture);
    return written;
}

// The picture as a JPEG file: its own when it is one, else a converted
// copy in the movie's temporary work folder.
std::string SlideJpeg(ProjektInfo* show, const std::string& picture)
{
    if (IsJpegFile(picture))
        return picture;
    std::string temporary;
    if (!DiscWorkFolder(show, &temporary))
        return {};
    const std::string jpeg = FreeNumberedName(temporary, fs::path(picture).stem().string(), ".jpg", 0);
    // No free number and a failed conversion both give an empty name, which GetSlideInfo reports
    // as a slide it can not give.
    return !jpeg.empty() && ConvertToJpeg(picture, jpeg, -1) ? jpeg : std::string();
}

// The side file's copy in the folder, under its own name or the first free
// numbered one.
std::string CopySideFile(const std::string& side, const std::string& folder)
{
    fs::path copy = fs::path(folder) / fs::path(side).filename();
    // Pictures from different folders can have side files of the same name. The second beach.jpx
    // is then copied as beach001.jpx, so the first copy is not overwritten.
    if (fs::exists(copy))
        copy = FreeNumberedName(folder, fs::path(side).stem().string(), fs::path(side).extension().string(), 1);
    std::error_code error;
    return !copy.empty() && fs::copy_file(side, copy, error) ? copy.string() : std::string();
}

// A private folder of the user's for the side files' copies.
std::string PrivateCopyFolder()
{
    // mkdtemp replaces the X letters in the string itself and creates the folder for its owner
    // alone. When it fails the empty result makes GetSlideInfo skip the side copies, and the run
    // goes on without them.
    std::string pattern = (fs::temp_directory_path() / "tev4-fotoshow-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The state of one burn over all its shows. Clearing processing stops the whole run, while the two
// failed flags only lead to the question in Ask. The copy folder is made along with the object, so
// PutSideFilesBack has to end each run, an aborted one too.
struct PhotoShowRun {
    CBurnFileList list;
    std::vector<std::pair<std::string, std::string>> sideCopies; // side file, its copy
    std::string copyFolder = PrivateCopyFolder();
    bool processing = true, slidesFailed = false, musicFailed = false;

    void AddShow(ProjektInfo* show);
    bool Ask() const;
    void PutSideFilesBack();
};

void PhotoShowRun::AddShow(ProjektInfo* show)
{
    SlideShowInfo info;
    if (!GetSlideShowInfo(show, &info))
        return;
    LogPrintf(DiscMakerLogLevel(), "Fotoshow: process %d pictures and %d audio files of slide show %s\n", info.slides,
              info.music, info.name.c_str());
    const std::string playList = (fs::path(info.folder) / (info.name + ".m3x")).string();
    std::ofstream out;
    // Opens the play list when the first usable item needs it, so a show without any leaves no
    // .m3x file behind. A failure here ends the run, since it clears processing.
    auto open = [&] {
        if (!out.is_open())
            out.open(playList, std::ios::binary | std::ios::trunc);
        if (!out) {
            LogPrintf(DiscMakerLogLevel(), "Fotoshow: can not open file %s for writing\n", playList.c_str());
            processing = false;
        }
        return processing;
    };
    // Music comes first, so its lines stand above the slide lines in the play list. An item that
    // can not be read is only noted, and the loop goes on with the next.
    for (int32_t i = 0; i < info.music && processing; ++i) {
        std::string file;
        if (!GetSlideMusicInfo(show, i, &file)) {
            LogPrintf(DiscMakerLogLevel(), "Fotoshow: can not get audio info of object no %d\n", i);
            musicFailed = true;
        } else if (open()) {
            list.AddLast(file);
            out << PlayListMusicLine(file);
        }
    }
    for (int32_t i = 0; i < info.slides && processing; ++i) {
        SlideInfo slide;
        if (!GetSlideInfo(show, i, copyFolder, &slide)) {
            LogPrintf(DiscMakerLogLevel(), "Fotoshow: can not get slide info of slide no %d\n", i);
            slidesFailed = true;
            continue;
        }
        // The copy is noted before the play list is opened: if opening fails, the loop ends here
        // and PutSideFilesBack still has to find this copy.
        if (!slide.sideCopy.empty())
            sideCopies.emplace_back(slide.sideFile, slide.sideCopy);
        if (!open())
            break;
        list.AddLast(slide.file);
        if (!slide.sideFile.empty() && fs::exists(slide.sideFile))
            list.AddLast(slide.sideFile);
        out << PlayListSlideLine(slide);
    }
    if (out.is_open()) {
        // Closing writes out the buffered lines before the burner gets the list. The play list is
        // added after the files it names, and only if the run is still going.
        out.close();
        if (processing)
            list.AddLast(playList);
    }
}

bool PhotoShowRun::Ask() const
{
    // Just one question is asked: when slides and music both have gaps, the one about the slides
    // wins. Without gaps the run goes on unasked.
    const UINT question = slidesFailed ? kSlidesIncomplete : musicFailed ? kMusicMissing : 0;
    return !question ||
           AskTwoButtons(LoadResString(question), kPhotoShowGoOnButton, kPhotoShowCancelButton, MB_ICONQUESTION) == 1;
}

// Only the copies this run made go back over the user's side files.
void PhotoShowRun::PutSideFilesBack()
{
    std::error_code error;
    for (const auto& [side, copy] : sideCopies) {
        fs::copy_file(copy, side, fs::copy_options::overwrite_existing, error);
        (void)RemoveFile(copy.c_str(), true);
    }
    // The folder goes only once it is empty, so a copy that could not be deleted keeps it in
    // place.
    if (!copyFolder.empty() && fs::is_empty(copyFolder, error))
        fs::remove(copyFolder, error);
}

} // namespace

std::string PathWithoutDrive(const std::string& path)
{
    // "D:/pics/a.jpg" becomes "/pics/a.jpg", while "/pics/a.jpg" has no colon in second place and
    // stays as it is.
    return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

std::string PlayListMusicLine(const std::string& file) { return PathWithoutDrive(file) + "\n"; }

std::string PlayListSlideLine(const SlideInfo& slide)
{
    // Three numbers of up to ten digits with their separators, line end and terminator need 38
    // bytes, so 64 hold any values. A line reads "/pics/a.jpg, 4000, 1000, 3".
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ", %u, %u, %u\n", slide.displayMs, slide.transitionMs, slide.transitionKind);
    return PathWithoutDrive(slide.file) + numbers;
}

bool GetSlideShowInfo(ProjektInfo* show, SlideShowInfo* info)
{
    if (!show || !info)
        return false;
    info->folder = show->pi_DirName;
    info->name = fs::path(show->pi_FileName).stem().string();
    info->slides = CountObjects(show, kPhotoSlideTrack, &IsSlide);
    info->music = CountObjects(show, kPhotoMusicTrack, &IsMusic);
    return true;
}

bool GetSlideInfo(ProjektInfo* show, int32_t index, const std::string& copyFolder, SlideInfo* info)
{
    PlayListEntry* o = NthObject(show, kPhotoSlideTrack, index, &IsSlide);
    if (!o || !info)
        return false;
    const std::string picture = GetObjectSourcePath(o);
    *info = SlideInfo{};
    info->file = SlideJpeg(show, picture);
    if (info->file.empty())
        return false;
    // The side file is looked for beside the original picture, not beside a converted JPEG in the
    // work folder. The name is set even when there is no such file, so users of the field have to
    // test for it, as AddShow does.
    info->sideFile = fs::path(picture).replace_extension(".jpx").string();
    if (fs::exists(info->sideFile) && !copyFolder.empty())
        info->sideCopy = CopySideFile(info->sideFile, copyFolder);
    int32_t kind = 0;
    const int32_t transition = GetObjectTransitionForDisc(show, o, &kind);
    // Negative lengths are raised to 0 before the cast, as -1 would otherwise turn into 4294967295
    // milliseconds.
    info->displayMs = static_cast<uint32_t>(std::max(0, GetObjectCoreLengthMs(show, o)));
    info->transitionMs = static_cast<uint32_t>(std::max(0, transition));
    info->transitionKind = static_cast<uint32_t>(kind);
    // A cross-fade's time is shown with the slide.
    if (kind == 1) {
        // With 4000 ms of display and 1000 ms of transition, kind 1 gives 5000 and 0. The sum has
        // to be made before the transition time is cleared.
        info->displayMs += info->transitionMs;
        info->transitionMs = 0;
    }
    return true;
}

bool GetSlideMusicInfo(ProjektInfo* show, int32_t index, std::string* file)
{
    PlayListEntry* o = NthObject(show, kPhotoMusicTrack, index, &IsMusic);
    if (!o || !file)
        return false;
    *file = GetObjectSourcePath(o);
    // A source path without an extension gets one here, so "song" is listed as "song.WAV".
    if (fs::path(*file).extension().empty())
        *file += ".WAV";
    return !file->empty();
}

int BurnPhotoShows(const std::vector<ProjektInfo*>& shows)
{
    if (shows.empty())
        return 0;
    PhotoShowRun run;
    for (ProjektInfo* show : shows)
        if (run.processing)
            run.AddShow(show);
    if (run.processing)
        run.processing = run.Ask();
    int called = 0;
    if (run.processing)
        called = CallBurnerWithFlags(&run.list, burner::kPhotoCd) >= 0 ? 1 : 0;
    else
        LogPrintf(DiscMakerLogLevel(), "Fotoshow: processing of slide shows failed, aborting\n");
    // Runs on the aborted path as well, because side files may have been copied before the run
    // stopped.
    run.PutSideFilesBack();
    return called;
}

// A picture disc for the TV holds its pictures at the disc's picture size;
// one for the PC (size 1 x 1) and any other disc keep the movie's frame.
static void UsePictureDiscSize(VideoFrameInfo* request)
{
    if (CurrentDisc().type != disctype::kJpegTv)
        return;
    DiscPictureSize size;
    GetDiscPictureSize(size, CommandOfDiscType(disctype::kJpegTv));
    if (size.width > 1 && size.height > 1)
        request->Set(MEDIASUBTYPE_RGB24, SIZE{size.width, size.height}, request->GetAspectRatio(), 0);
}

bool ExportJpegsFromVIP(ProjektInfo* movie, const std::string& folder)
{
    SampleInfo* track = movie ? GetProjektTrackAt(movie, 0) : nullptr;
    if (!track)
        return false;
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("ExportJpegsFromVIP");
    if (!allocator)
        return false;
    VideoFrameInfo request;
    request.SetForProject(movie);
    UsePictureDiscSize(&request);
    const std::string stem = fs::path(movie->pi_FileName).stem().string().substr(0, 5);
    // The objects are gathered first because the progress display needs their number up front.
    // Objects that are no pictures count as steps too.
    std::vector<PlayListEntry*> objects;
    for (PlayListEntry* o : ObjectsOf(track))
        objects.push_back(o);
    StartGlobalProgressRes(0, static_cast<int64_t>(objects.size()), kRenderingPictures, 0, 0, 0);
    bool written = false;
    int64_t done = 0;
    std::error_code error;
    for (PlayListEntry* o : objects) {
        (void)UpdateProgress(++done, false);
        if (!IsSlide(o))
            continue;
        // The folder is made only when a picture turns up, so a movie without pictures leaves none
        // behind.
        fs::create_directories(folder, error);
        // At most five bytes of the movie's name are kept: "Holiday" gives Holid000.jpg. A picture
        // that yields no file leaves its number free for the next one.
        const std::string jpeg = FreeNumberedName(folder, stem, ".jpg", 0);
        if (jpeg.empty())
            continue;
        // The picture as the movie shows it: cropped, turned, with its effects.
        IZQVideoFrame* frame = ComputeSingleObjectFrame(o, track, movie, GetObjectStartPos(o), request,
                                                        kPictureFrameRequest, allocator);
        if (!frame)
            continue;
        // One written file is enough for a true result, and a picture that fails does not stop the
        // rest.
        written |= frame->GetBits() && SaveDibAsJpeg(jpeg, frame->GetFormat(), frame->GetBits(), kPictureDiscQuality);
        frame->Release();
    }
    EndProgress();
    allocator->Release();
    return written;
}

int BurnPictureDisc()
{
    CBurnFileList list;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
            std::string temporary;
            if (!p->pi_View || !DiscWorkFolder(p, &temporary))
                continue;
            std::string folder = (fs::path(temporary) / fs::path(p->pi_FileName).stem()).string();
            if (fs::exists(folder)) {
                // If the folder "Trip" exists, "Trip01", "Trip02" and so on are tried, so pictures
                // of an earlier export do not get onto this disc. The cut limits how much of a
                // long movie name stands before the number.
                const std::string base = folder.substr(0, std::min<size_t>(folder.size(), temporary.size() + 1 + 64));
                for (long n = 1; n <= 99 && fs::exists(folder); ++n) {
                    char number[8];
                    std::snprintf(number, sizeof number, "%02ld", n);
                    folder = base + number;
                }
            }
            // Each folder goes to the front, so the movies end up in the list in reverse order.
            if (ExportJpegsFromVIP(p, folder))
                list.AddFirst(folder);
        }
    if (list.Empty()) {
        ShowMessage(LoadResString(kNoPicturesForDisc));
        return 0;
    }
    (void)CallBurner(&list, {"/dirMode=4"}, 0);
    return 1;
}
