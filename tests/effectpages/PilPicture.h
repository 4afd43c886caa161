// A picture file drawn by python PIL for the pages to read: the script's
// lines draw into `im` (a new RGB image of the given size), the file is the
// material of a picture object until the helper goes; the arrangement's
// frames are written back beside it for python to measure.
#pragma once

#include "TestSupport.h"

#include "effectpages/VideoFramePtr.h"
#include "model/records/ModelRecords.h"
#include "pictures/BitmapCache.h"
#include "pictures/PictureFiles.h"
#include "video/VideoEngine.h"
#include "video/VideoOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
        picture->ple_FrameSize[0] = picture->ple_FrameSize[1] = 0; // the old material's size
        return picture;
    }

    // The arrangement's frame at the position as a PNG file beside the
    // picture; empty when no frame came.
    std::string WriteFrame(ProjektInfo* arrangement, int32_t position, const char* name) const
    {
        const VideoFrameInfo request = OutputFrameInfo(arrangement, nullptr);
        const VideoFramePtr frame(GetArrangementVideoFrame(arrangement, position, &request, 0, nullptr));
        const std::string png = dir / name;
        return frame && WritePngFile(png, frame->GetFormat(), frame->GetBits()) ? png : std::string();
    }
    // The box of the frame's lit pixels, as python reads the written frame:
    // "left top right bottom".
    std::string LitBox(ProjektInfo* arrangement, int32_t position) const
    {
        const std::string png = WriteFrame(arrangement, position, "frame.png");
        EXPECT_FALSE(png.empty());
        const auto box = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                                "import sys, numpy\nfrom PIL import Image\n"
                                                "a = numpy.asarray(Image.open(sys.argv[1]).convert('L')).astype(int)\n"
                                                "ys, xs = numpy.nonzero(a > 128)\n"
                                                "assert len(xs), 'a black frame'\n"
                                                "print(xs.min(), ys.min(), xs.max() + 1, ys.max() + 1)\n",
                                                png});
        EXPECT_EQ(box.exitCode, 0) << box.output;
        return box.output.substr(0, box.output.find('\n'));
    }

    // For each point of the frame, 1 when it is lit, else 0: "1 0 1".
    std::string LitAt(ProjektInfo* arrangement, int32_t position, const std::vector<POINT>& points) const
    {
        const std::string png = WriteFrame(arrangement, position, "frame.png");
        EXPECT_FALSE(png.empty());
        std::string xy;
        for (const POINT& p : points)
            xy += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        const auto lit = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c",
                                                "import sys\nfrom PIL import Image\n"
                                                "a = Image.open(sys.argv[1]).convert('L')\n"
                                                "print(' '.join('1' if a.getpixel(tuple(map(int, p.split(',')))) > 128"
                                                " else '0' for p in sys.argv[2].split()))\n",
                                                png, xy});
        EXPECT_EQ(lit.exitCode, 0) << lit.output;
        return lit.output.substr(0, lit.output.find('\n'));
    }

    tev::test::TempDir dir;
    std::string path;
    ProjektInfo source{};
    PlayListEntry* object = nullptr;
};
