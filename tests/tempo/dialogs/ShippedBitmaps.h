// The main frame's bitmap loader as the tempo dialogs' tests give it: the
// skin's picture of the name from the Bitmaps folder beside the test program.
#pragma once

#include "gui/core/DIB.h"
#include "pictures/DIB.h"
#include "transport/controls/SkinPictures.h"

#include <filesystem>
#include <memory>
#include <string>

inline CDIB* LoadShippedBitmap(const char* path)
{
    std::string name = path;
    name = name.substr(name.find_last_of('\\') + 1);
    const auto file = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Bitmaps" / name;
    CZQ_DIB loaded;
    auto picture = std::make_unique<CDIB>();
    if (loaded.LoadFile(file.c_str()) <= 0 ||
        !CopyZqDibSectionToDib(picture.get(), &loaded, 0, 0, loaded.GetWidth(), loaded.GetHeight()))
        return nullptr;
    return picture.release();
}
