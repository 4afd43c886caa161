/*
 * Finds skin pictures by base name, decodes them into CDIBs and copies sections between the two
 * bitmap classes. LoadSkinPicture lists each folder, chooses a file and hands it to the JPEG or
 * BMP loader; both end in LoadDibFromFile, which does the decoding. The loaders give the new CDIB
 * to the caller as a raw pointer. The copy functions cut through BlitDibSection, so its bounds
 * rules hold for them too.
 */
#include "transport/controls/SkinPictures.h"

#include "transport/controls/SkinBitmaps.h"

#include "core/Logger.h"
#include "core/Messages.h"
#include "pictures/DibToolkit.h"
#include "platform/win32/MessageBoxCodes.h"
#include "core/SpecialFolders.h"
#include "core/UiSink.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/SkinFiles.h"
#include "pictures/DIB.h"
#include "pictures/PictureFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT IDS_CANNOT_LOAD_SKIN_FILE = 1753;

std::string InFolder(const char* folder, const char* fileName)
{
    // Either kind of slash counts as a separator, and an empty folder gives the bare file name,
    // not a path from the root.
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + fileName;
}

// File names without their folder; an empty string means that no such file was found.
struct FoundPictures {
    std::string jpeg, bmp;
};

// The files "name.*" of the folder, by the text after their last dot.
FoundPictures FindPictures(const char* folder, const char* name)
{
    FoundPictures found;
    std::error_code error;
    std::vector<std::string> names;
    // With the error code a missing or unreadable folder yields no names instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // The order of a directory listing is not defined. Sorting makes the choice repeatable when
    // several files match: the last one wins, so "play.bmp" is taken over "play.BMP".
    std::sort(names.begin(), names.end());
    const size_t length = std::strlen(name);
    for (const std::string& file : names) {
        // The base name must be followed directly by a dot: "play" matches "Play.bmp" and
        // "play.old.bmp", but not "player.bmp".
        if (file.size() <= length || strncasecmp(file.c_str(), name, length) != 0 || file[length] != '.')
            continue;
        const std::string extension = file.substr(file.rfind('.') + 1);
        if (strcasecmp(extension.c_str(), "JPG") == 0)
            found.jpeg = file;
        else if (strcasecmp(extension.c_str(), "BMP") == 0)
            found.bmp = file;
    }
    return found;
}

} // namespace

int LoadDibFromBmpFile(const char* fileName, const char* folder, CDIB** picture)
{
    if (!folder || !picture)
        return 0;
    *picture = nullptr;
    const std::string path = GetSkinFilePath(InFolder(folder, fileName));
    // Opening the file first lets a missing one end here, before the decoder is asked.
    if (!std::ifstream(path, std::ios::binary))
        return 0;
    *picture = LoadDibFromFile(path).release();
    return *picture ? 1 : 0;
}

int LoadDibFromJpegFile(const char* fileName, const char* folder, CDIB** picture)
{
    if (!folder || !picture)
        return 0;
    // A picture that does not decode is not left behind for the caller.
    *picture = LoadDibFromFile(InFolder(folder, fileName)).release();
    return *picture ? 1 : 0;
}

int LoadSkinPicture(const char* name, const char* firstFolder, CDIB** picture, bool reportMissing,
                    const char* secondFolder)
{
    if (!picture)
        return 0;
    *picture = nullptr;
    // The first folder with a match settles the result: whatever its loader returns is passed on,
    // and the second folder is not searched.
    for (const char* folder : {firstFolder, secondFolder}) {
        if (!folder)
            continue;
        const FoundPictures found = FindPictures(folder, name);
        if (!found.jpeg.empty())
            return LoadDibFromJpegFile(found.jpeg.c_str(), folder, picture);
        if (!found.bmp.empty())
            return LoadDibFromBmpFile(found.bmp.c_str(), folder, picture);
    }
    if (reportMissing) {
        const std::string path = InFolder(firstFolder ? firstFolder : "", name) + ".bmp";
        // A message longer than the buffer is cut by snprintf, still with its closing zero.
        char text[1024];
        std::snprintf(text, sizeof text,
                      LoadResStringDefault(IDS_CANNOT_LOAD_SKIN_FILE, "Cannot load the file \"%s\".\n"), path.c_str());
        ShowMessageText(text, MB_OK | MB_ICONERROR);
    }
    return 0;
}

int LoadDefaultSkinPicture(const char* name, CDIB** picture, bool reportMissing, const char* secondFolder)
{
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Bitmaps", "Default", false);
    return LoadSkinPicture(name, folder, picture, reportMissing, secondFolder);
}

int CopyDibSectionToZqDib(CZQ_DIB* target, const CDIB* source, int left, int top, int right, int bottom)
{
    if (!target || !source)
        return 0;
    CDIB cut;
    // The header is tested too because an empty rectangle counts as a success and leaves nothing
    // to copy.
    if (!BlitDibSection(&cut, source, left, top, right, bottom) || !cut.GetHeader())
        return 0;
    return target->CreateFromPackedDIB(reinterpret_cast<BITMAPINFO*>(cut.GetHeader()), cut.GetBits()) ? 1 : 0;
}

int CopyZqDibSectionToDib(CDIB* target, const CZQ_DIB* source, int left, int top, int right, int bottom)
{
    if (!target || !source || !source->GetHeader())
        return 0;
    // The section cutter reads only a CDIB, so the whole picture is converted first and then cut.
    CDIB whole;
    if (!whole.CreateFromPackedDib(&source->GetHeader()->bmiHeader, source->GetBits()))
        return 0;
    return BlitDibSection(target, &whole, left, top, right, bottom);
}

std::unique_ptr<CDIB> LoadDibFromFile(const std::string& path)
{
    DecodedPicture decoded;
    if (LoadPictureFile(path, &decoded) != PictureRead::Decoded)
        return nullptr;
    auto dib = std::make_unique<CDIB>();
    // The pixels are taken to begin right behind the info header, so the decoded picture must come
    // without a colour table.
    const BYTE* bits = reinterpret_cast<const BYTE*>(decoded.picture) + decoded.picture->biSize;
    const bool made = dib->CreateFromPackedDib(decoded.picture, bits);
    // Both decoded blocks are released whether or not the CDIB was made; the alpha picture is not
    // used here.
    FreeDib(decoded.picture);
    FreeDib(decoded.alpha);
    return made ? std::move(dib) : nullptr;
}
