/*
 * Pins the binary layout of the records exchanged with import modules, and checks the helpers that
 * fill, free and convert plug-in data. The first test compares field offsets and one record size
 * with fixed numbers, so a field inserted or resized ahead of a checked one shows up as a shifted
 * offset. The second fills a plug-in record, reads it back and frees its strings, then checks
 * GUIDs through their text form.
 */
#include "import/ImportInterfaces.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

TEST(ImportInterfaces, RecordLayoutsAreTheOnesModulesExchange)
{
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_Frame), 16u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_SecondFrame), 32u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_FramesPerSecond), 48u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_AspectRatio), 56u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_Interlace), 64u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_Description), 68u);
    // The description starts at 68 and the tag at 580, which leaves 512 bytes between them.
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_ShortTag), 580u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_wFormatTag), 586u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_nSamplesPerSec), 592u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_nBlockAlign), 600u);
    EXPECT_EQ(offsetof(VideoStreamInfo, vsi_wBitsPerSample), 602u);

    EXPECT_EQ(offsetof(AudioStreamInfo, asi_Kind), 8u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_Length), 24u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_BitRate), 32u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_Format), 60u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_HasExtra), 80u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_ExtraSize), 84u);
    EXPECT_EQ(offsetof(AudioStreamInfo, asi_Extra), 88u);
    EXPECT_EQ(offsetof(AudioFileInfo, afi_Length), 8u);
    EXPECT_EQ(offsetof(AudioFileInfo, afi_DataEnd), 16u);
    EXPECT_EQ(offsetof(AudioFileInfo, afi_FileKind), 24u);
    EXPECT_EQ(offsetof(AudioFileInfo, afi_FormatName), 88u);
    EXPECT_EQ(offsetof(AudioFileInfo, afi_Format), 152u);
    EXPECT_EQ(sizeof(StatusHostResolution), 40u);
}

TEST(ImportInterfaces, PlugInInformationAndSubtypes)
{
    EXPECT_EQ(FillImportPlugInInfo(nullptr, "A", "B", "C"), 0);
    ImportPlugInInfo info;
    // The record starts as garbage, so a field that the fill leaves untouched, such as the
    // capabilities, fails its check below.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(FillImportPlugInInfo(&info, "VFX|VXX", nullptr, "Internal VFX Import"), 1);
    EXPECT_EQ(info.ipi_Size, sizeof(ImportPlugInInfo));
    EXPECT_TRUE(info.ipi_ClassId == GUID_NULL);
    EXPECT_EQ(info.ipi_Capabilities, 0u);
    EXPECT_STREQ(info.ipi_HandledExtensions, "VFX|VXX");
    EXPECT_EQ(info.ipi_ExcludedExtensions, nullptr);
    EXPECT_STREQ(info.ipi_ModuleName, "Internal VFX Import");
    FreeImportPlugInInfoStrings(&info);
    EXPECT_EQ(info.ipi_ModuleName, nullptr);

    // The first character is the lowest byte: 0x59, 0x55, 0x59 and 0x32 make 0x32595559, the first
    // group of the GUID; the other groups are the fixed tail of such subtypes.
    EXPECT_EQ(GuidToString(MediaSubtypeFromFourcc(DWORD('Y' | ('U' << 8) | ('Y' << 16) | ('2' << 24)))),
              "{32595559-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(GuidToString(IID_IZQBasicAudioReader), "{AC7C68F2-FF31-42C0-8A59-C44A0DC68A09}");
    EXPECT_EQ(GuidToString(IID_IZQStreamingBufferCallback), "{CED48C12-2DEA-406B-AB3D-3A688D76A7A9}");
}
