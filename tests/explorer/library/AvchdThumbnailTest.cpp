// AVCHD previews through the thumbnail module: ffmpeg-made clips on a card
// show their first frames, a module that misreports gives no picture and no
// crash, and a missing or relative module gives none.
#include "explorer/library/AvchdThumbnail.h"
#include "explorer/library/VideoDiscScanner.h"
#include "gui/core/DIB.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using tev::test::TempDir;

namespace {

// The modules beside the program and beside this test, named at run time so
// that the compile line holds no folder of this checkout.
std::string AvchdModule() { return tev::test::BinaryDir() + "/app/mdaavchd.so"; }
std::string FailingAvchdModule() { return tev::test::BinaryDir() + "/tests/explorer/library/mdaavchd_failing.so"; }

// A clip of a test pattern, whose first frame has detail to compare.
void MakeClip(const std::string& path, const char* pattern)
{
    fs::create_directories(fs::path(path).parent_path());
    const tev::test::CommandResult made = tev::test::RunCommand(
        {"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", std::string(pattern) + "=size=320x240:rate=25",
         "-t", "0.2", "-c:v", "mpeg2video", "-q:v", "2", "-f", "mpegts", path});
    ASSERT_EQ(made.exitCode, 0) << made.output;
}

// The picture's rows, top first, as RGB.
std::string RgbRows(const CZQ_AlphaDIB& picture)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const int stride = (width * 3 + 3) & ~3;
    std::string rgb;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = picture.GetBits() + size_t(y) * stride + 3 * x;
            rgb += char(pixel[2]);
            rgb += char(pixel[1]);
            rgb += char(pixel[0]);
        }
    return rgb;
}

TEST(AvchdThumbnail, ClipsOfACardShowTheirFirstFrames)
{
    TempDir card;
    const std::string stream = card / "PRIVATE/AVCHD/BDMV/STREAM/";
    MakeClip(stream + "00000.MTS", "testsrc");
    MakeClip(stream + "00001.MTS", "smptebars");
    CExplorerV3DVDScanner scanner(card.Path().string(), AvchdModule());
    int seen = 0;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        const std::string clip = dynamic_cast<IFileResultBase*>(item.get())->GetPath();
        std::unique_ptr<CZQ_AlphaDIB> picture(item->GetThumbnail());
        ASSERT_NE(picture, nullptr) << clip;
        EXPECT_EQ(picture->GetWidth(), 160);
        EXPECT_EQ(picture->GetHeight(), 120);
        const std::string raw = card / (std::to_string(seen++) + ".rgb");
        std::ofstream(raw, std::ios::binary) << RgbRows(*picture);
        const tev::test::CommandResult compared = tev::test::RunPythonScript("explorer/library/thumbnail_matches.py",
                                                                             {clip, raw, "160", "120"});
        EXPECT_EQ(compared.exitCode, 0) << clip << ": " << compared.output;
    }
    EXPECT_EQ(seen, 2);
}

TEST(AvchdThumbnail, AModuleThatMisreportsGivesNoPictureAndNoCrash)
{
    TempDir card;
    auto* thumbnail = new CAVCHDThumbnail(card.Path().string(), FailingAvchdModule());
    thumbnail->AddRef();
    int count = 0;
    EXPECT_EQ(thumbnail->GetThumbnailCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    CZQ_AlphaDIB* picture = nullptr;
    EXPECT_EQ(thumbnail->GetThumbnail(0, &picture), S_OK);
    EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(thumbnail->GetThumbnail(1, &picture), E_UNEXPECTED);
    EXPECT_EQ(picture, nullptr);
    void* object = nullptr;
    EXPECT_EQ(thumbnail->QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(thumbnail->QueryInterface(IID_IZqAVCHDThumbnail, &object), S_OK);
    EXPECT_EQ(object, thumbnail);
    EXPECT_EQ(thumbnail->Release(), 1);
    EXPECT_EQ(thumbnail->Release(), 0);
}

TEST(AvchdThumbnail, WithoutAModuleOrPathThereIsNoExtractor)
{
    TempDir card;
    for (const auto& [path, module] : {std::pair<std::string, std::string>{card.Path().string(), "mdaavchd.so"},
                                       {card.Path().string(), (card / "missing.so")},
                                       {"", AvchdModule()}}) {
        auto* thumbnail = new CAVCHDThumbnail(path, module);
        thumbnail->AddRef();
        int count = 0;
        CZQ_AlphaDIB* picture = nullptr;
        EXPECT_EQ(thumbnail->GetThumbnailCount(&count), E_INVALIDARG) << module;
        EXPECT_EQ(thumbnail->GetThumbnail(0, &picture), S_FALSE) << module;
        EXPECT_EQ(picture, nullptr);
        thumbnail->Release();
    }
}

} // namespace
