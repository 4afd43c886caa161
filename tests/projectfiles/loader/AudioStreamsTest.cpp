/*
 * Checks that choosing one audio stream of a multi-stream source keeps the reader, the placed
 * objects and their stored stream numbers in step. The fixture loads a generated wave file as the
 * source, hangs a fake reader on its first sample and places two objects of that source on the
 * first track of a new arrangement. A selection starts at one object, reaches the reader through
 * its property interface and, while the formats match, is carried to the other object. The test
 * steers the next call by changing the reader's public fields and reads its counters to see what
 * arrived.
 */
#include "LoaderFixture.h"

#include "import/AudioStreams.h"
#include "import/CompressedAudio.h"

#include "model/PlayListEntry.h"

#include <atomic>

using loader::LoaderTest;

namespace {

// A reader of a multi-stream file: four audio streams, the selected one
// kept behind the property interface.
class StreamReader : public IZQBasicAudioReader, public IZQPropertySet {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // IUnknown is answered through the audio reader base so that repeated queries give the
        // same pointer, as COM identity demands. Each interface needs its own cast because the two
        // bases lie at different addresses in the object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQBasicAudioReader))
            *out = static_cast<IZQBasicAudioReader*>(this);
        else if (IsEqualIID(iid, IID_IZQPropertySet) && withProperties)
            *out = static_cast<IZQPropertySet*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    // Reaching zero frees nothing: the reader is a member of the fixture, which owns it.
    ULONG Release() override { return ULONG(--refs); }
    HRESULT CheckFile(const char*) override { return S_OK; }
    // Records the name it is opened on, so the test can tell a reopening after a stream change;
    // null is kept as an empty string.
    HRESULT InitAudioStream(const char* name, const AudioOpenData*, DWORD, IUnknown*) override
    {
        ++inits;
        lastInit = name ? name : "";
        return S_OK;
    }
    HRESULT ExitAudioStream() override { return S_OK; }
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        info->asi_Format.nChannels = WORD(channels);
        info->asi_Format.wBitsPerSample = 16;
        info->asi_Format.nSamplesPerSec = 44100;
        info->asi_Length = 1000;
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override { return S_OK; }
    HRESULT EndAudioRead() override { return S_OK; }
    HRESULT GetAudioBuffer(LONGLONG, void* buffer, DWORD bytes, DWORD*) override
    {
        std::memset(buffer, 0, bytes);
        return S_OK;
    }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

    HRESULT Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD length) override
    {
        // The number itself is not checked, so a count of sets that stays 0 for stream 8 shows
        // that the caller refused it.
        if (!IsEqualGUID(set, AUDIO_STREAM_PROPERTY_SET) || id != AUDIO_PROPERTY_STREAM || length < 4)
            return E_INVALIDARG;
        std::memcpy(&stream, data, 4);
        ++sets;
        return S_OK;
    }
    HRESULT Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD length, DWORD* returned) override
    {
        if (!IsEqualGUID(set, AUDIO_STREAM_PROPERTY_SET) || length < 4)
            return E_INVALIDARG;
        // An unknown id becomes -1 and is refused below; the stream count is fixed at 4, which
        // makes 0 to 3 the valid streams.
        int32_t v = id == AUDIO_PROPERTY_STREAM ? stream : id == AUDIO_PROPERTY_STREAM_COUNT ? 4 : -1;
        if (v < 0)
            return E_INVALIDARG;
        std::memcpy(data, &v, 4);
        *returned = 4;
        return S_OK;
    }
    HRESULT QuerySupported(REFGUID, DWORD, DWORD* support) override
    {
        *support = PROPERTY_SUPPORT_GET | PROPERTY_SUPPORT_SET;
        return S_OK;
    }

    std::atomic<int> refs{1};
    int32_t stream = 0;
    int channels = 2;
    int inits = 0, sets = 0;
    bool withProperties = true;
    std::string lastInit;
};

class AudioStreams : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        wav = Tone("streams.wav", 44100, 2, 0.2);
        source = LoadProjectDefault(wav.c_str(), nullptr, 0, 0);
        ASSERT_NE(source, nullptr);
        // The sample only borrows the reader, without an AddRef, so TearDown has to take the
        // pointer out again.
        FirstEntry<SampleInfo>(&source->pi_SampleInfoList)->si_Extension->fsi_Reader = &reader;
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_TrackCount = 2;
        vip = CreateProjekt(&params, 0);
        ASSERT_NE(vip, nullptr);
        SampleInfo* track = FirstEntry<SampleInfo>(&vip->pi_SampleInfoList);
        for (int i = 0; i < 2; ++i) {
            objects[i] = CreatePlayListEntry(__FILE__, __LINE__);
            objects[i]->ple_PI = source;
            objects[i]->ple_SI = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
            // -1 is no valid stream, so a later 2 in both objects must have been written by the
            // selection.
            objects[i]->ple_AudioStream = -1;
            objects[i]->ple_StartZeit = i * 5000;
            AddTailNode(&track->si_PlayListEntryList, objects[i], &track->si_PlayListEntryCount, 0);
        }
    }
    void TearDown() override
    {
        // Done before the base class cleans up, so that it finds no borrowed reader on the sample.
        FirstEntry<SampleInfo>(&source->pi_SampleInfoList)->si_Extension->fsi_Reader = nullptr;
        LoaderTest::TearDown();
    }
    StreamReader reader;
    std::string wav;
    ProjektInfo* source = nullptr;
    ProjektInfo* vip = nullptr;
    PlayListEntry* objects[2] = {};
};

TEST_F(AudioStreams, ObjectsSelectAStreamThroughTheReadersProperties)
{
    EXPECT_EQ(GetReaderAudioTrackCount(objects[0]), 4);
    SetReaderAudioTrack(vip, objects[0], nullptr, 8, true);
    EXPECT_EQ(reader.sets, 0) << "stream 8 does nothing";
    SetReaderAudioTrack(nullptr, objects[0], nullptr, 1, true);
    EXPECT_EQ(reader.sets, 0);

    SetReaderAudioTrack(vip, objects[0], nullptr, 2, true);
    EXPECT_EQ(reader.stream, 2);
    EXPECT_EQ(objects[0]->ple_AudioStream, 2);
    EXPECT_EQ(objects[1]->ple_AudioStream, 2) << "every object of the source follows the reader";
    EXPECT_EQ(reader.lastInit, std::string(source->pi_SourceFileName)) << "reopened on its media";
    EXPECT_TRUE(objects[1]->ple_Flags & PLE_REDRAW);

    // Without reload: an unset stream of the object is taken as 0.
    objects[1]->ple_AudioStream = -2;
    reader.channels = 6; // no longer the sample's format
    SetReaderAudioTrack(vip, objects[1], nullptr, 3, true);
    EXPECT_EQ(objects[1]->ple_AudioStream, 3);
    EXPECT_EQ(reader.stream, 3);
    EXPECT_EQ(objects[0]->ple_AudioStream, 2) << "a mismatching format leaves the others alone";

    // The reader is moved behind the object's back; syncing copies its number into the object,
    // here from 2 to 1.
    reader.stream = 1;
    SyncObjectAudioTrack(objects[0]);
    EXPECT_EQ(objects[0]->ple_AudioStream, 1);
    EXPECT_TRUE(ReaderFormatMatchesSample(FirstEntry<SampleInfo>(&source->pi_SampleInfoList), &reader) == false);

    reader.withProperties = false;
    EXPECT_EQ(GetReaderAudioTrackCount(objects[0]), 0) << "no property interface";
    // Earlier selections have already raised the counter, so the check compares with its present
    // value and not with 0.
    const int sets = reader.sets;
    SetReaderAudioTrack(vip, objects[0], nullptr, 0, true);
    EXPECT_EQ(reader.sets, sets);

    bool multi = true;
    EXPECT_EQ(CheckProjectAudioStreams(nullptr, true, &multi), 0);
    EXPECT_EQ(CheckProjectAudioStreams(source, true, &multi), 0) << "no media reader";
    source->pi_VideoReader = &reader;
    EXPECT_EQ(CheckProjectAudioStreams(source, false, &multi), -1) << "no probe asked";
    EXPECT_FALSE(multi);
    // Also a borrowed pointer, taken back before the project is torn down.
    source->pi_VideoReader = nullptr;
}

} // namespace
