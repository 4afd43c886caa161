// A picture file drawn by python PIL for the pages to read: the script's
// lines draw into `im` (a new RGB image of the given size), the file is the
// material of a picture object until the helper goes.
#pragma once

#include "TestSupport.h"

#include "model/records/ModelRecords.h"
#include "pictures/BitmapCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

struct PilPicture {
    PilPicture(int width, int height, const std::string& drawing)
    {
        path = dir / "picture.png";
        const std::string script =
            "from PIL import Image\n"
            "im = Image.new('RGB', (" +
            std::to_string(width) + ", " + std::to_string(height) + "))\n" + drawing + "im.save('" + path + "')\n";
        const auto made = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", script});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        std::snprintf(source.pi_FileName, sizeof source.pi_FileName, "%s", path.c_str());
        // As the picture loader records the size.
        source.pi_Res[0] = width;
        source.pi_Res[1] = height;
    }
    ~PilPicture()
    {
        ClearProjektFrameCaches(&source);
        if (object)
            object->ple_PI = nullptr;
    }
    PilPicture(const PilPicture&) = delete;
    PilPicture& operator=(const PilPicture&) = delete;

    // The picture becomes the object's material (until the helper goes).
    PlayListEntry* Place(PlayListEntry* picture)
    {
        object = picture;
        picture->ple_PI = &source;
        return picture;
    }

    tev::test::TempDir dir;
    std::string path;
    ProjektInfo source{};
    PlayListEntry* object = nullptr;
};
