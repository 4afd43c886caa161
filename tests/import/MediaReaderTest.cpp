/*
 * Drives the import controller's reader queries and the reader frame buffer with one in-memory
 * reader whose answers are plain fields. A test sets fields such as the kind, height, mask or
 * state blob, calls the functions under test, and checks either their results or what the reader
 * recorded: restored state, host context, opened path and subtype. The reader lives on the test's
 * stack while the tested code holds raw interface pointers to it, so it must outlive their use.
 * Kind options, user-interface callbacks and the hardware query persist between calls, so the
 * tests that change them set them back before they end.
 */
#include "import/CompressedAudio.h"
#include "import/ImportController.h"
#include "import/ReaderFrameBuffer.h"

#include "model/records/ModelRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A media reader with a video side, a colour question and six-channel audio.
class FakeMediaReader final : public IZQVideoStream,
                              public IZQColorFormatSupport,
                              public IZQBasicAudioReader,
                              public IZQStatus,
                              public IZQVideoImportPlugIn {
public:
    // The default mask names the kind alone, so the interlace field counts for nothing and the
    // height of 576 decides the field order in the frame buffer test.
    DWORD kind = 1024;
    LONG height = 576;
    DWORD interlace = 0, mask = VSI_MASK_KIND;
    std::string blob = "state";
    std::string restored;
    StatusContext host{};
    StatusHostResolution resolution{};
    int channels = 6;
    DWORD streamKind = AUDIO_STREAM_KIND_CHANNELS;

    // Every base brings its own IUnknown, so each interface needs its own cast to get the right
    // address, and IUnknown is answered through the video stream base to keep one identity. No
    // reference is added on success, which fits the fixed counts below.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoStream))
            *object = static_cast<IZQVideoStream*>(this);
        else if (IsEqualIID(iid, IID_IZQColorFormatSupport))
            *object = static_cast<IZQColorFormatSupport*>(this);
        else if (IsEqualIID(iid, IID_IZQBasicAudioReader))
            *object = static_cast<IZQBasicAudioReader*>(this);
        else if (IsEqualIID(iid, IID_IZQStatus))
            *object = static_cast<IZQStatus*>(this);
        else if (IsEqualIID(iid, IID_IZQVideoImportPlugIn))
            *object = static_cast<IZQVideoImportPlugIn*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // The counts are constants: Release never reaches zero, so no caller can destroy an object
    // that lives on the stack.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CheckFile(const char*, DWORD*, DWORD*) override { return S_OK; }
    std::string opened; // the path and subtype of the last InitVideoStream
    GUID openedAs{};
    HRESULT InitVideoStream(const char* path, GUID subtype, DWORD) override
    {
        opened = path, openedAs = subtype;
        return S_OK;
    }
    HRESULT ExitVideoStream() override { return S_OK; }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        if (!info)
            return E_POINTER;
        // vsi_Size is an input. A caller that leaves it unset gets E_INVALIDARG and an untouched
        // structure.
        if (info->vsi_Size != VIDEO_STREAM_INFO_SIZE)
            return E_INVALIDARG;
        info->vsi_Kind = kind;
        info->vsi_Mask = mask;
        info->vsi_Frame[3] = height;
        info->vsi_Interlace = interlace;
        return S_OK;
    }
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT EndFrameRead() override { return S_OK; }
    HRESULT GetVideoFrame(DWORD, LONGLONG*, LONGLONG*, BITMAPINFOHEADER**, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return S_OK; }
    HRESULT GetStreamTime(DWORD, DWORD, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD mode) override
    {
        // S_FALSE is a success code too, so a caller has to compare with S_OK; SUCCEEDED would
        // take every format as supported.
        return mode == COLOR_FORMAT_QUERY && subtype == MEDIASUBTYPE_RGB32 ? S_OK : S_FALSE;
    }
    HRESULT CheckFile(const char*) override { return S_OK; }
    HRESULT InitAudioStream(const char*, const AudioOpenData*, DWORD, IUnknown*) override { return S_OK; }
    HRESULT ExitAudioStream() override { return S_OK; }
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        // Only these two fields are written; the rest of the structure keeps what the caller put
        // there.
        info->asi_Kind = streamKind;
        info->asi_Format.nChannels = WORD(channels);
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG, void*, DWORD, DWORD*) override { return S_OK; }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }
    HRESULT GetStatus(void* buffer, uint64_t* size, int32_t) override
    {
        // A null buffer asks for the size only. The incoming size is not read, so a buffer passed
        // here must already hold blob.size() bytes.
        if (buffer)
            std::memcpy(buffer, blob.data(), blob.size());
        *size = blob.size();
        return S_OK;
    }
    HRESULT SetStatus(const void* data, uint64_t size, uint32_t) override
    {
        // The length is explicit, so the state needs no terminator and may contain zero bytes.
        restored.assign(static_cast<const char*>(data), size);
        return S_OK;
    }
    HRESULT SetStatusContext(const StatusContext* info) override
    {
        // The context carries the resolution by pointer, and that may point to a local of the
        // caller. The pointee is copied as well, and tests read the copy, not host.sc_Resolution.
        host = *info;
        resolution = *info->sc_Resolution;
        return S_OK;
    }
    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        FillImportPlugInInfo(info, "ZQV", nullptr, "Fake");
        info->ipi_ClassId = GUID{0x12345678, 1, 2, {3}};
        return S_OK;
    }
};

} // namespace

TEST(MediaReader, KindsChannelsAndColourFormats)
{
    auto* project = new ProjektInfo{};
    FakeMediaReader reader;
    EXPECT_EQ(GetProjectReaderKind(project), 0u) << "no media reader";
    EXPECT_FALSE(SupportsRgb32Output(project));
    // Goes through the same base that QueryInterface uses for IUnknown; a direct cast would be
    // ambiguous.
    project->pi_VideoReader = static_cast<IUnknown*>(static_cast<IZQVideoStream*>(&reader));
    std::strcpy(project->pi_SourceFileName, "movie.zqv");

    EXPECT_EQ(GetProjectReaderKind(project), 1024u);
    EXPECT_TRUE(IsProjectReaderKind(project, 1024));
    EXPECT_TRUE(HasEnabledReaderKind(project));
    SetReaderKindOptions(0x1F & ~0x8); // 1024 is the fourth kind of the table
    EXPECT_FALSE(HasEnabledReaderKind(project));
    // The argument is a reader kind, not a table position: 0x1F & ~0x8 is 0x17, which switches off
    // position four, yet kind 4 stays enabled. Kind 1 is refused although only the bit of 1024 was
    // cleared.
    EXPECT_TRUE(IsReaderKindEnabled(4));
    EXPECT_FALSE(IsReaderKindEnabled(1));
    SetReaderKindOptions(0x1F);
    EXPECT_TRUE(SupportsRgb32Output(project));

    // 99 is no expected result, so a kind that the call leaves unwritten shows up in the check
    // below.
    DWORD kind = 99;
    IZQBasicAudioReader* audio = CreateAudioReaderForFile("movie.zqv", &kind, 0, project);
    EXPECT_EQ(audio, static_cast<IZQBasicAudioReader*>(&reader)) << "a ZQV reader carries the audio itself";
    EXPECT_EQ(kind, AUDIO_READER_MODULE);
    reader.kind = 1; // an AVI reader does not
    EXPECT_EQ(CreateAudioReaderForFile("movie.zqv", &kind, 0, project), nullptr);
    reader.kind = 1024;

    int channels = 0;
    EXPECT_TRUE(GetReaderAudioChannels(project, &channels, true));
    EXPECT_EQ(channels, 6);
    EXPECT_TRUE(IsSixChannelProject(project));
    // Six channels alone do not make a six-channel project; with another stream kind the same
    // count is refused.
    reader.streamKind = 3;
    EXPECT_FALSE(GetReaderAudioChannels(project, &channels, false));
    EXPECT_EQ(channels, 6) << "the channel count is reported in any case";
    EXPECT_FALSE(IsSixChannelProject(project));
    delete project;
}

TEST(MediaReader, FrameBufferKeepsBlobClassAndFieldOrder)
{
    FakeMediaReader reader;
    ReaderFrameBuffer* buffer = nullptr;
    // Without a place for the result the call returns 0.
    EXPECT_EQ(CreateReaderFrameBuffer(nullptr, &reader), 0);
    ASSERT_EQ(CreateReaderFrameBuffer(&buffer, &reader), 1);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->rfb_BlobSize, 5u);
    EXPECT_EQ(std::string(static_cast<char*>(buffer->rfb_Blob), 5), "state");
    EXPECT_EQ(buffer->rfb_ClassId.Data1, 0x12345678u);
    EXPECT_EQ(buffer->rfb_FieldOrder, 2u) << "a ZQV stream of 576 lines is interlaced";
    EXPECT_EQ(buffer->rfb_FieldMode, 8u);
    EXPECT_EQ(buffer->rfb_Size, sizeof(ReaderFrameBuffer));
    EXPECT_EQ(CreateReaderFrameBuffer(&buffer, &reader), 0) << "nothing new: same blob size, class known";
    // The state grows from 5 to 14 bytes, so the next call has something new to store and returns
    // 1. The return value tells of a change; the 0 before it was no failure.
    reader.blob = "a longer state";
    EXPECT_EQ(CreateReaderFrameBuffer(&buffer, &reader), 1);
    EXPECT_EQ(buffer->rfb_BlobSize, 14u);

    auto* project = new ProjektInfo{};
    project->pi_Res[0] = 720;
    project->pi_Res[1] = 576;
    // The fraction checks that the tempo is cut, not rounded: 121.9 arrives as 121.
    project->pi_BPM = 121.9;
    EXPECT_EQ(ApplyReaderSettings(static_cast<IZQVideoStream*>(&reader), project, buffer), S_OK);
    EXPECT_EQ(reader.restored, "a longer state");
    EXPECT_EQ(reader.host.sc_Mask, 7u);
    EXPECT_EQ(reader.host.sc_Tempo, 121);
    EXPECT_EQ(reader.resolution.shr_Width, 720u);
    EXPECT_EQ(reader.resolution.shr_Height, 576u);
    EXPECT_EQ(ApplyReaderSettings(nullptr, project, buffer), E_FAIL);
    delete project;
    // Frees the blob but leaves the structure usable, so its size can still be read. The second
    // call then has to cope with a missing blob, and takes the pointer's address to null it.
    DeleteReaderFrameBufferBlob(buffer);
    EXPECT_EQ(buffer->rfb_BlobSize, 0u);
    DeleteReaderFrameBuffer(&buffer);
    EXPECT_EQ(buffer, nullptr);

    struct Case {
        DWORD kind, mask, interlace;
        LONG height;
        DWORD order, mode;
    };
    // With the interlace bit in the mask, 1 gives order 2 and 2 gives order 4, both in mode 8,
    // while 0 gives 1 and 1. The fourth row sets interlace 2 without the bit, so the value is
    // ignored. For kind 1024 the height decides, with the limit between 479 and 480.
    const Case cases[] = {{1, VSI_MASK_INTERLACE, 1, 576, 2, 8},
                          {1, VSI_MASK_INTERLACE, 2, 576, 4, 8},
                          {1, VSI_MASK_INTERLACE, 0, 576, 1, 1},
                          {1, 0, 2, 576, 1, 1},
                          {1024, 0, 0, 480, 2, 8},
                          {1024, 0, 0, 479, 1, 1}};
    for (const Case& c : cases) {
        reader.kind = c.kind, reader.mask = c.mask, reader.interlace = c.interlace, reader.height = c.height;
        // A fresh buffer for each row, since a known class and an equal blob size would otherwise
        // count as nothing new.
        ReaderFrameBuffer* b = nullptr;
        CreateReaderFrameBuffer(&b, &reader);
        EXPECT_EQ(b->rfb_FieldOrder, c.order) << c.kind << "/" << c.interlace << "/" << c.height;
        EXPECT_EQ(b->rfb_FieldMode, c.mode);
        DeleteReaderFrameBuffer(&b);
    }
}

TEST(MediaReader, ProbeOpensWithTheDescriptionsStateAndTheProject)
{
    FakeMediaReader reader;
    IUnknown* probe = static_cast<IZQVideoStream*>(&reader);
    ReaderFrameBuffer description{};
    char kept[] = "kept state";
    // The blob is a stack array here, so this description must not go to the functions that delete
    // blobs. The size of 10 leaves out the terminator, which is why the restored string compares
    // equal.
    description.rfb_Blob = kept;
    description.rfb_BlobSize = 10;
    ProjektInfo project{};
    project.pi_Res[0] = 640;
    project.pi_Res[1] = 480;
    ASSERT_EQ(OpenReaderProbe(probe, "/m/clip.mpg", &description, MEDIASUBTYPE_RGB24, &project), S_OK);
    EXPECT_EQ(reader.restored, "kept state");
    EXPECT_EQ(reader.resolution.shr_Height, 480u);
    EXPECT_EQ(reader.opened, "/m/clip.mpg");
    EXPECT_TRUE(IsEqualGUID(reader.openedAs, MEDIASUBTYPE_RGB24));
    EXPECT_TRUE(FAILED(OpenReaderProbe(nullptr, "/m/clip.mpg", &description, MEDIASUBTYPE_RGB24, &project)));
    // Cleared so that an empty string afterwards proves the stream was never opened with the null
    // path.
    reader.opened.clear();
    EXPECT_TRUE(FAILED(OpenReaderProbe(probe, nullptr, &description, MEDIASUBTYPE_RGB24, &project)));
    EXPECT_TRUE(reader.opened.empty());
}

// Readers get the engines' user-interface callback, else the application's;
// they are created wrapped, and as hardware readers only when the video
// sources say another one may be opened for the path.
TEST(MediaReader, UserInterfaceCallbackAndCreationFlags)
{
    // Made-up addresses that are only compared, never called through.
    auto* application = reinterpret_cast<IZQUserInterfaceCallback*>(0x1000);
    auto* engines = reinterpret_cast<IZQUserInterfaceCallback*>(0x2000);
    EXPECT_EQ(GetUserInterfaceCallback(), nullptr);
    SetApplicationUserInterface(application);
    EXPECT_EQ(GetUserInterfaceCallback(), application);
    SetUserInterfaceCallback(engines);
    EXPECT_EQ(GetUserInterfaceCallback(), engines);
    // Taking the engines' callback away uncovers the application's again, so the two are held
    // separately.
    SetUserInterfaceCallback(nullptr);
    EXPECT_EQ(GetUserInterfaceCallback(), application);
    SetApplicationUserInterface(nullptr);

    EXPECT_EQ(AudioReaderCreationFlags("clip.mpg"), CREATE_READER_WRAPPED);
    SetHardwareReaderQuery([](const char* path) { return std::strstr(path, ".mpg") != nullptr; });
    // The hardware flag is added to the wrapped flag, and the query is put for each path: the .avi
    // name below does not get it.
    EXPECT_EQ(AudioReaderCreationFlags("clip.mpg"), CREATE_READER_WRAPPED | CREATE_READER_GPU);
    EXPECT_EQ(AudioReaderCreationFlags("clip.avi"), CREATE_READER_WRAPPED);
    SetHardwareReaderQuery(nullptr);
}
