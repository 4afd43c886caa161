// Skin bitmap files: the layouts the reader takes, the ones it refuses with
// their boxes, the named lists and their search path, and files whose sizes
// do not fit in them.
#include "MixerSkinFixture.h"

#include <filesystem>
#include <fstream>

namespace {

using SkinBitmaps = MixerSkinFixture;

// Loads skin bitmap files from the fixture's folder, good ones and damaged ones, and checks the
// record, the memory block and the message boxes that result. Most tests use Load, which goes
// through the fixture's named list; those that call NSMLoadBitmapFile work on a record of their
// own outside it. The sink collects the boxes, so a refusal is checked by its text. A test may
// cut, remove or overwrite files in the folder before it loads them.
struct Accepted {
    const char* name;
    int width, height, bitCount, colours;
};

TEST_F(SkinBitmaps, InfoCoreAndHeaderlessFilesLoadAsInfoHeaderDibs)
{
    const Accepted cases[] = {
        {"strip_bg.bmp", 40, 30, 24, 0}, {"button.bmp", 32, 16, 8, 4},  {"led4.bmp", 5, 3, 4, 4},
        {"core.bmp", 4, 2, 8, 256},      {"noheader.bmp", 3, 2, 24, 0},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        NSMBitmap* bitmap = Load(c.name);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->kind, kBitmapFile);
        EXPECT_EQ(bitmap->width, c.width);
        EXPECT_EQ(bitmap->height, c.height);
        ASSERT_NE(bitmap->dib, nullptr);
        EXPECT_NE(bitmap->palette, nullptr);
        // The block holds header, colour table, pixels and 12 bytes more. For button.bmp with 32 x
        // 16 = 512 bytes of pixels that makes 40 + 16 + 512 + 12 = 580.
        BITMAPINFOHEADER header;
        NSMGetDIBInfo(bitmap->dib, &header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biBitCount, c.bitCount);
        EXPECT_EQ(header.biClrUsed, static_cast<DWORD>(c.colours));
        // Three colour masks' worth of room follow the pixels.
        EXPECT_EQ(GlobalSize(bitmap->dib), 40 + 4 * size_t(c.colours) + header.biSizeImage + 12);
    }
    // Good files load without a word to the user.
    EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
}

TEST_F(SkinBitmaps, TheCoreColourTableIsWidenedAndThePixelsFollowIt)
{
    NSMBitmap* bitmap = Load("core.bmp");
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->dib, nullptr);
    // The DIB is a global memory handle, not a pointer. It has to be locked to be read and
    // unlocked again afterwards.
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(bitmap->dib));
    const auto* quads = reinterpret_cast<const RGBQUAD*>(bytes + 40);
    // The skin's button palette: (200, 40, 40) at 1 and magenta at 3.
    EXPECT_EQ(quads[1].rgbRed, 200);
    EXPECT_EQ(quads[1].rgbGreen, 40);
    // A core file stores three bytes for a colour. The fourth one, added in widening, has to be 0.
    EXPECT_EQ(quads[1].rgbReserved, 0);
    EXPECT_EQ(quads[3].rgbBlue, 255);
    EXPECT_EQ(quads[3].rgbGreen, 0);
    // Pixel x holds index x % 4 in both rows.
    const BYTE* rows = bytes + 40 + 256 * 4;
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[3], 3);
    // Rows are padded to four bytes. At 8 bits a width of 4 needs no padding, so the second row
    // starts at byte 4.
    EXPECT_EQ(rows[4 + 2], 2);
    GlobalUnlock(bitmap->dib);
}

struct Refused {
    const char* name;
    const char* box;
};

TEST_F(SkinBitmaps, SixteenAndThirtyTwoBitAndBrokenRleFilesAreRefusedWithTheirBoxAndStayListed)
{
    // An RLE file whose pixel data runs past its end cannot be read.
    const std::string rle = File("rle8.bmp");
    // Takes the last 4 bytes off the file, while its header still states the full size.
    std::filesystem::resize_file(rle, std::filesystem::file_size(rle) - 4);
    const Refused cases[] = {
        {"rgb16.bmp", "CreatePalette() Failed"},
        {"rgb32.bmp", "CreatePalette() Failed"},
        {"rle8.bmp", "Could not load RLE!"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to count its own box, so those of the case before are dropped.
        sink.Clear();
        NSMBitmap* bitmap = Load(c.name);
        ASSERT_NE(bitmap, nullptr);
        // A refused file still gives a record, but one marked empty that holds neither header nor
        // pixels.
        EXPECT_EQ(bitmap->kind, kBitmapEmpty);
        EXPECT_EQ(bitmap->dib, nullptr);
        EXPECT_EQ(bitmap->header, nullptr);
        const auto boxes = sink.Events(UiEventKind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        // Asked again, the failed record answers without a second read.
        EXPECT_EQ(Load(c.name), bitmap);
        EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    }
    // Three names, three failed records: the second request for each name added none.
    EXPECT_EQ(list.count, 3);
}

TEST_F(SkinBitmaps, AnRleFileLoadsWithItsCompressedBytes)
{
    NSMBitmap* bitmap = Load("rle8.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->kind, kBitmapFile);
    ASSERT_NE(bitmap->dib, nullptr);
    // 16 bytes are the four colour entries and 10 the compressed data, which is kept as it is and
    // not unpacked into rows.
    EXPECT_EQ(GlobalSize(bitmap->dib), 40u + 16 + 10 + 12);
}

TEST_F(SkinBitmaps, TheSameNameIsReadOnceAndNamesAreComparedExactlyInTheList)
{
    NSMBitmap* first = NSMFindOrLoadBitmap(&list, "Fader_Thumb.bmp", 5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag, 5);
    // With the file gone, the next request can be answered from the list alone. It also shows that
    // the tag given at the first load stays and the later 7 is ignored.
    std::filesystem::remove(File("Fader_Thumb.bmp"));
    EXPECT_EQ(NSMFindOrLoadBitmap(&list, "Fader_Thumb.bmp", 7), first);
    EXPECT_EQ(first->tag, 5);
    EXPECT_EQ(list.count, 1);
    // Another spelling is another record, found on disk without regard to case.
    NSMBitmap* other = Load("STRIP_BG.BMP");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->kind, kBitmapFile);
    EXPECT_STREQ(other->name, "STRIP_BG.BMP");
    EXPECT_EQ(list.count, 2);
}

TEST_F(SkinBitmaps, TheSearchPathTriesItsFoldersInOrderAndAMissingFileAddsNothing)
{
    tev::test::TempDir first;
    // button.bmp now lies in both folders and strip_bg.bmp just in the second, so the latter is
    // found by going on along the path.
    std::filesystem::copy_file(File("button.bmp"), first / "button.bmp");
    NSMBitmapList twoFolders{};
    const std::string path = first.Path().string() + "/;" + Folder();
    NSMInitBitmapList(&twoFolders, path.c_str());
    NSMBitmap* inFirst = NSMFindOrLoadBitmap(&twoFolders, "button.bmp", 0);
    NSMBitmap* inSecond = NSMFindOrLoadBitmap(&twoFolders, "strip_bg.bmp", 0);
    ASSERT_NE(inFirst, nullptr);
    ASSERT_NE(inSecond, nullptr);
    EXPECT_EQ(inFirst->width, 32);
    EXPECT_EQ(inSecond->width, 40);
    // A name found nowhere gives null and no record, unlike a file that exists but cannot be used,
    // which stays listed as empty.
    EXPECT_EQ(NSMFindOrLoadBitmap(&twoFolders, "nowhere.bmp", 0), nullptr);
    EXPECT_EQ(twoFolders.count, 2);
    // This list belongs to the test and not to the fixture, so it is freed here.
    NSMFreeBitmapList(&twoFolders);
    EXPECT_EQ(twoFolders.count, 0);
}

TEST_F(SkinBitmaps, AFileThatIsNoDibIsToldByName)
{
    // The text begins with BM, the mark of a bitmap file, so the mark alone does not get it
    // through.
    tev::test::WriteFileText(File("text.bmp"), "BM this is not a bitmap at all, it is text of some length\n");
    NSMBitmap* bitmap = Load("text.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->kind, kBitmapEmpty);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, File("text.bmp") + " is not a Legitimate DIB File!");
}

TEST_F(SkinBitmaps, AFolderOfTheBitmapNameCannotBeOpened)
{
    // The name exists, so the search for it is not what fails; opening it as a file is.
    std::filesystem::create_directory(File("folder.bmp"));
    NSMBitmap bitmap{};
    EXPECT_EQ(NSMLoadBitmapFile(&bitmap, File("folder.bmp").c_str()), kBitmapEmpty);
    const auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't open bitmapfile " + File("folder.bmp"));
}

// Patches a little-endian 32-bit field of a file.
void Patch32(const std::string& path, std::streamoff offset, uint32_t value)
{
    // Opened for reading and writing together, the file keeps its contents. Opened for writing
    // alone it would be emptied, and the patch would be all that is left.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.write(reinterpret_cast<const char*>(&value), 4);
}

struct Oversized {
    const char* what;
    std::streamoff offset; // in strip_bg.bmp / button.bmp: file header 14, then the info header
    uint32_t value;
    const char* file;
    bool headerRefused; // else the header loads and the pixels do not
};

TEST_F(SkinBitmaps, SizesBeyondTheFileAreRefusedBeforeAnythingIsAllocated)
{
    // The values are picked to break size sums: 0x40000000 pixels x 24 bits is 0 once cut to 32
    // bits, and 0xFFFFFFF0 read as a signed height is -16. The image size of 16 falls short of the
    // 120 x 30 = 3600 bytes the rows need.
    const Oversized cases[] = {
        {"a huge width", 14 + 4, 0x40000000, "strip_bg.bmp", true},
        {"a negative height", 14 + 8, 0xFFFFFFF0, "strip_bg.bmp", true},
        {"a colour table past the end", 14 + 32, 0x10000000, "button.bmp", true},
        {"a header size of neither 12 nor 40", 14, 124, "button.bmp", true},
        {"an image size past the end", 14 + 20, 0x7FFFFFF0, "strip_bg.bmp", false},
        {"an image size short of the rows", 14 + 20, 16, "strip_bg.bmp", false},
        {"a bits offset past the end", 10, 0x7FFFFFF0, "strip_bg.bmp", false},
    };
    for (const Oversized& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File(std::string("damaged_") + c.file);
        // Patches a copy, so each case damages one field of an intact file. Several cases share a
        // source and thus a copy's name, hence the overwriting.
        std::filesystem::copy_file(File(c.file), path, std::filesystem::copy_options::overwrite_existing);
        Patch32(path, c.offset, c.value);
        NSMBitmap bitmap{};
        bitmap.backgroundMode = 1;
        if (c.headerRefused) {
            EXPECT_EQ(NSMLoadBitmapFile(&bitmap, path.c_str()), kBitmapEmpty);
            EXPECT_EQ(bitmap.header, nullptr);
        } else {
            // An uncompressed DIB whose rows cannot be read stays a file
            // bitmap that draws nothing.
            EXPECT_EQ(NSMLoadBitmapFile(&bitmap, path.c_str()), kBitmapFile);
            EXPECT_NE(bitmap.header, nullptr);
        }
        EXPECT_EQ(bitmap.dib, nullptr);
        // The record is in no list, and where the pixels were refused it still holds its header,
        // so it has to be freed here.
        NSMFreeBitmap(&bitmap);
    }
}

TEST_F(SkinBitmaps, TransparencyTurnsAFileBitmapAndKeepsOrSetsTheKeyColour)
{
    NSMBitmap* bitmap = Load("knob_pan.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->keyColour, kMagenta);
    // -1 means no new key colour: the bitmap turns transparent and keeps the magenta it was loaded
    // with.
    NSMSetBitmapTransparency(bitmap, static_cast<COLORREF>(-1));
    EXPECT_EQ(bitmap->kind, kBitmapTransparent);
    EXPECT_EQ(bitmap->keyColour, kMagenta);
    NSMSetBitmapTransparency(bitmap, 0x00FF00);
    EXPECT_EQ(bitmap->keyColour, 0x00FF00u);
    NSMBitmap empty{};
    // An empty record has nothing to draw, so it is not turned into a transparent one.
    NSMSetBitmapTransparency(&empty, static_cast<COLORREF>(-1));
    EXPECT_EQ(empty.kind, kBitmapEmpty);
}

TEST_F(SkinBitmaps, A24BitHeaderHasPaddedRowsAndEmptySizesAllocateNothing)
{
    BITMAPINFOHEADER header;
    void* bits = NSMInitDIB24(&header, 5, 3);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biPlanes, 1);
    // Five pixels take 15 bytes and are padded to 16, times three rows.
    EXPECT_EQ(header.biSizeImage, 16u * 3);
    // The pixel memory belongs to the caller and goes back through DebugFree.
    DebugFree(bits);
    EXPECT_EQ(NSMInitDIB24(&header, 0, 3), nullptr);
    EXPECT_EQ(NSMInitDIB24(&header, 4, -1), nullptr);
}

} // namespace
