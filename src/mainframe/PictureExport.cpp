/*
 * Saves picture objects of the play list as JPEG files, one at a time. SaveObjectsAsPictures
 * filters the list, then finds a free name, lets the user confirm it, checks the source size and
 * calls SavePictureOfObject, which renders the object at its rotated size and writes the frame.
 * One allocator serves the whole run and is released after the last frame. The first refusal or
 * failure ends the run; files written before it stay and still make the result true.
 */
#include "mainframe/PictureExport.h"

#include "core/StringTable.h"
#include "core/UiSink.h"
#include "model/EffectTable.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrame.h"
#include "pictures/VideoFrameInfo.h"
#include "shell/ButtonTexts.h"
#include "shell/FileRequesters.h"
#include "shell/PathHelpers.h"
#include "shell/RequesterQuestions.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/SingleObjectFrames.h"
#include "video/VideoAllocator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr UINT kNoPictureMessage = 4980, kNoSizeMessage = 4983, kConfirmText = 4984, kRenameTitle = 4987,
               kJpegFilter = 267;
constexpr DWORD kRequesterStyle = 0x3100;
constexpr int kJpegQuality = 75;

// A null entry counts as no picture, so the object list may have gaps.
bool IsPicture(const PlayListEntry* object) { return object && (ObjectMediaFlags(object) & MF_PICTURE) != 0; }

// The free turn of the rotation effect plus the quarter turns.
double ObjectTurnDegrees(const PlayListEntry* object)
{
    // A rotation code of 1 with a free turn of 15 degrees gives 105.
    return GetStaticRotationDegrees(object, RFX_ROTATION_Z) + 90.0 * RotationCode(object->ple_PictureFlags);
}

enum class NameAnswer { Keep, AllAutomatic, Stop };

// The requester: keep the proposed name, choose another one (path changes),
// take all further objects without asking, or stop.
NameAnswer ConfirmPictureName(const PlayListEntry* object, std::string* path)
{
    char text[1024];
    std::snprintf(text, sizeof text, StringTableText(kConfirmText).c_str(), object->ple_Name, path->c_str());
    const int answer = ShowReqDialogSimple(kRequesterStyle, text, StringTableText(IDS_OK).c_str(), "Rinomina",
                                           "Tutto automatico", StringTableText(IDS_CANCEL).c_str(), 0, nullptr);
    // The answers follow the button order: 1 keeps the name, 2 asks for another, 3 stops asking;
    // anything else ends the run.
    if (answer == 1)
        return NameAnswer::Keep;
    if (answer == 3)
        return NameAnswer::AllAutomatic;
    if (answer != 2)
        return NameAnswer::Stop;
    const fs::path proposed(*path);
    std::string folder = proposed.parent_path().string(), name = proposed.filename().string(), chosen;
    // Leaving the file requester without a choice stops the whole run, not just this object. A
    // chosen name gets the ending .jpg whatever was typed, so beach.png becomes beach.jpg.
    if (AskFileName(&chosen, kRenameTitle, &folder, &name, kJpegFilter, 0) != 1)
        return NameAnswer::Stop;
    *path = fs::path(chosen).replace_extension(".jpg").string();
    return NameAnswer::Keep;
}

bool SavePictureOfObject(PlayListEntry* object, const std::string& path, IZQVideoAllocator* allocator)
{
    const SIZE source = GetOriginalVideoSize(object);
    const SIZE size = RotatedPictureSize(source.cx, source.cy, ObjectTurnDegrees(object));
    VideoFrameInfo request{};
    // Rows of a 24-bit DIB are padded to 32 bits.
    const int32_t rowPixels = (size.cx * 3 + 3) / 4 * 4 / 3;
    request.Set(MEDIASUBTYPE_RGB24, size, GetObjectAspectRatio(object), rowPixels);
    IZQVideoFrame* frame = GetVideoFrameForObjectWithAllocator(object, object->ple_StartZeit, request, 0, allocator);
    if (!frame)
        return false;
    // The result is kept so that the frame can be released after success and failure alike.
    const bool saved = SaveDibAsJpeg(path, frame->GetFormat(), frame->GetBits(), kJpegQuality);
    frame->Release();
    return saved;
}

} // namespace

std::string ProposePictureFileName(const std::string& sourcePath)
{
    const fs::path source(sourcePath);
    const fs::path folder = source.parent_path();
    const std::string title = source.stem().string();
    // The number is not reserved: a name is taken only once its file exists, so one picture has to
    // be written before the next name is proposed. With beach_1.jpg and beach_2.jpx in the folder,
    // beach.png gets beach_3.jpg. A check that fails with an error counts as free.
    for (long n = 1;; ++n) {
        const std::string base = title + "_" + std::to_string(n);
        std::error_code error;
        if (!fs::exists(folder / (base + ".jpg"), error) && !fs::exists(folder / (base + ".jpx"), error))
            return (folder / (base + ".jpg")).string();
    }
}

SIZE RotatedPictureSize(int width, int height, double degrees)
{
    if (std::fabs(degrees) < 0.000001)
        return {width, height};
    const double angle = degrees * M_PI / 180.0;
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // 400 x 302 turned by 90 degrees has a box of 302 x 400 and a scale of 1; the width is raised
    // to 304 and the height stays 400. A picture of 0 x 0 would divide by zero here, which is why
    // SaveObjectsAsPictures checks the source size first.
    const double boxWidth = width * c + height * s, boxHeight = width * s + height * c;
    const double scale = std::max(width, height) / std::max(boxWidth, boxHeight);
    int w = static_cast<int>(std::lround(boxWidth * scale));
    const int h = static_cast<int>(std::lround(boxHeight * scale));
    w = (w + 3) / 4 * 4;
    return {w, h};
}

bool SaveObjectsAsPictures(PlayListEntry* const* objects, int count, bool automatic)
{
    std::vector<PlayListEntry*> pictures;
    for (int i = 0; objects && i < count; ++i)
        if (IsPicture(objects[i]))
            pictures.push_back(objects[i]);
    // An automatic run shows no message for an empty selection; the caller learns of it from the
    // result.
    if (pictures.empty()) {
        if (!automatic)
            ShowMessageText(StringTableText(kNoPictureMessage).c_str(), MB_OK);
        return false;
    }
    CZQVideoAllocator* allocator = CZQVideoAllocator::Create("MixDownBitmaps");
    if (!allocator)
        return false;
    bool written = false;
    for (PlayListEntry* object : pictures) {
        std::string path = ProposePictureFileName(GetProjektFullPath(object->ple_PI));
        if (!automatic) {
            const NameAnswer answer = ConfirmPictureName(object, &path);
            if (answer == NameAnswer::Stop)
                break;
            // Once the user has chosen all automatic this stays true, so the remaining objects
            // skip the question.
            automatic = answer == NameAnswer::AllAutomatic;
        }
        const SIZE source = GetOriginalVideoSize(object);
        if (source.cx <= 0 || source.cy <= 0) {
            ShowMessageText(StringTableText(kNoSizeMessage).c_str(), MB_OK);
            break;
        }
        if (!SavePictureOfObject(object, path, allocator)) {
            ShowMessageText(("Impossibile scrivere il file\n" + path).c_str(), MB_OK | MB_ICONEXCLAMATION);
            break;
        }
        written = true;
    }
    allocator->Release();
    return written;
}
