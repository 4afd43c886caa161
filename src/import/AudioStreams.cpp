/*
 * Reads and switches the audio stream that an object plays, keeps the stream number stored in the
 * objects in step with the reader, and classifies a project's media by the channel streams its
 * reader offers. GetAudioStreamProperty is the common read path through the reader's property set;
 * SetReaderAudioTrack writes the same property, reopens the reader and, when the format still
 * fits, carries the choice to the objects that play the same source project.
 * CheckProjectAudioStreams leaves those objects alone and probes the file with a reader of its
 * own, which it releases before it returns.
 */
#include "import/AudioStreams.h"

#include "import/MediaDecoders.h"

#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/Overviews.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "listeners/ViewServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/PictureServices.h"
#include "listeners/TvRecorderServices.h"

namespace {

// Asks a COM object for an interface. The pointer returned carries its own reference, which the
// caller must release; a null object or a refusal gives null.
template <class T>
T* Query(IUnknown* object, REFIID iid)
{
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

SampleInfo* FirstTrackOf(ProjektInfo* p) { return p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr; }

// Every object of every loaded arrangement, with its track.
template <class F>
void ForEachObject(F f)
{
    if (!SampleBase)
        return;
    // The callback has no way to end the walk, so a caller that wants a single match must keep its
    // own flag, as FirstObjectPlaying does.
    for (ProjektInfo* v = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); v; v = NextEntry(v))
        for (SampleInfo* t : TracksOf(v))
            for (PlayListEntry* o : ObjectsOf(t))
                f(v, t, o);
}

// The first object of the loaded arrangements that plays the project.
PlayListEntry* FirstObjectPlaying(ProjektInfo* project)
{
    PlayListEntry* first = nullptr;
    ForEachObject([&](ProjektInfo*, SampleInfo*, PlayListEntry* o) {
        if (!first && o->ple_PI == project)
            first = o;
    });
    return first;
}

void MarkRedraw(SampleInfo* track)
{
    if (track)
        GetViewServices().MarkTrackForRedraw(track, -1);
}

} // namespace

bool GetAudioStreamProperty(IUnknown* object, DWORD id, int32_t* value)
{
    IZQPropertySet* set = Query<IZQPropertySet>(object, IID_IZQPropertySet);
    if (!set)
        return false;
    int32_t v = 0;
    DWORD returned = 0;
    HRESULT hr = set->Get(AUDIO_STREAM_PROPERTY_SET, id, nullptr, 0, &v, sizeof v, &returned);
    set->Release();
    // An answer of fewer than four bytes counts as a refusal, so a partly filled number never
    // reaches the caller.
    if (FAILED(hr) || returned < sizeof v)
        return false;
    // With a null value the call just tells whether the property can be read.
    if (value)
        *value = v;
    return true;
}

// The reader decides: the object's number follows it when the two differ, and stays as it is when
// the property cannot be read.
void SyncObjectAudioTrack(PlayListEntry* object)
{
    int32_t stream = 0;
    if (object && GetAudioStreamProperty(GetObjectReader(object), AUDIO_PROPERTY_STREAM, &stream) &&
        stream != object->ple_AudioStream)
        object->ple_AudioStream = stream;
}

int32_t GetReaderAudioTrackCount(PlayListEntry* object)
{
    int32_t count = 0;
    return object && GetAudioStreamProperty(GetObjectReader(object), AUDIO_PROPERTY_STREAM_COUNT, &count) ? count : 0;
}

int32_t CountFileAudioStreams(const char* path)
{
    OwnedContainer container = OpenContainer(path);
    if (!container)
        return 0;
    int32_t count = 0;
    // Each comparison adds 1 for an audio stream and 0 for another kind, so a file with one video
    // and two audio streams gives 2.
    for (unsigned i = 0; i < container->nb_streams; ++i)
        count += container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    return count;
}

void SetReaderAudioTrack(ProjektInfo* vip, PlayListEntry* object, IZQBasicAudioReader* reader, int32_t stream,
                         bool reload)
{
    // Just the upper bound is tested: stream 8 is refused, while a negative number goes on and can
    // become 0 further down.
    if (!vip || !object || stream > MAX_AUDIO_STREAM)
        return;
    ProjektInfo* source = object->ple_PI;
    bool inUse = false;
    ForEachObject([&](ProjektInfo*, SampleInfo*, PlayListEntry* o) {
        if (o != object && source && o->ple_PI == source && o->ple_AudioStream == stream)
            inUse = true;
    });
    if (!reader)
        reader = GetObjectReader(object);
    // The query adds a reference that the Release at the end gives back. Past the check below the
    // reader cannot be null, because a null object yields no property set.
    IZQPropertySet* set = Query<IZQPropertySet>(reader, IID_IZQPropertySet);
    if (!set)
        return;
    // The stream is selected before the reader is reopened, so InitAudioStream runs with the new
    // choice already in place.
    set->Set(AUDIO_STREAM_PROPERTY_SET, AUDIO_PROPERTY_STREAM, nullptr, 0, &stream, sizeof stream);
    if (source)
        object->ple_AudioStream = stream;

    SampleInfo* sample = FirstTrackOf(source);
    // Stays false without reload, without a source project or when the reopened stream's format
    // does not fit the project's first track. In these cases the object alone is handled, in the
    // else branch.
    bool matched = false;
    if (reload && source) {
        reader->InitAudioStream(source->pi_SourceFileName, nullptr, 0, GetProgramUserInterface());
        reader->BeginAudioRead(0, 0);
        matched = sample && ReaderFormatMatchesSample(sample, reader);
    }
    if (matched) {
        // The objects share one sample and so one overview, which is rebuilt once however many of
        // them play it.
        bool overviewDone = false;
        ForEachObject([&](ProjektInfo*, SampleInfo* track, PlayListEntry* o) {
            if (o->ple_PI != source)
                return;
            if (o != object)
                SyncObjectAudioTrack(o);
            if (!overviewDone && sample->si_Overview && stream >= 0) {
                // The overview shows the stream now playing.
                BuildOverviewRange(sample, 0, sample->si_Size, false);
                RebuildOverview(sample, false);
                overviewDone = true;
            }
            o->ple_Flags |= PLE_REDRAW;
            if (PlayListEntry* next = NextEntry(o))
                next->ple_Flags |= PLE_REDRAW;
            o->ple_AudioStream = stream;
            MarkRedraw(track);
        });
        (void)inUse; // the reader's state block goes with the video record (video engine)
    } else {
        // With a source project the field already holds the requested stream: 3 stays 3, while -1
        // and -2 become 0 here. The value that results is then written to the reader again, so
        // that both hold the same number when it is reopened.
        if (object->ple_AudioStream == -1 || object->ple_AudioStream == -2)
            object->ple_AudioStream = 0;
        int32_t value = object->ple_AudioStream;
        set->Set(AUDIO_STREAM_PROPERTY_SET, AUDIO_PROPERTY_STREAM, nullptr, 0, &value, sizeof value);
        if (source)
            reader->InitAudioStream(source->pi_SourceFileName, nullptr, 0, GetProgramUserInterface());
        reader->BeginAudioRead(0, 0);
    }
    set->Release();
}

int32_t CheckProjectAudioStreams(ProjektInfo* project, bool probe, bool* out)
{
    if (!project || !project->pi_VideoReader || !out)
        return 0;
    *out = false;
    const std::string path = JoinPathString(project->pi_DirName, project->pi_FileName);
    GUID module{};
    GetImportFileInfoAt(path.c_str(), __FILE__, __LINE__, &module);
    iFileImportController* controller = GetImportController();
    IZQVideoImportPlugIn* plugIn = nullptr;
    if (controller)
        controller->CreateReader(module, &plugIn, AudioReaderCreationFlags(path.c_str()));
    // This is the reference the function owns; both exits below release it, together with the
    // video description if one was loaded.
    IUnknown* reader = plugIn;
    void* description = nullptr;
    if (reader && probe && GetProjectFileServices().LoadVideoDescription)
        description = GetProjectFileServices().LoadVideoDescription(path.c_str());
    if (!reader || !probe || !description || !GetPictureServices().OpenReaderProbe) {
        if (description)
            GetProjectFileServices().FreeVideoDescription(description);
        if (reader)
            reader->Release();
        return -1;
    }
    int32_t result = -1;
    bool done = false;
    HRESULT opened = GetPictureServices().OpenReaderProbe(reader, path.c_str(), description, MEDIASUBTYPE_RGB24,
                                                          project, module);
    // The first pass: a readable format settles the result as the channel count for the channel
    // kind, or 0 for another kind. A reader that neither gives a format nor accepts the file also
    // gives 0.
    IZQBasicAudioReader* audio = Query<IZQBasicAudioReader>(reader, IID_IZQBasicAudioReader);
    if (SUCCEEDED(opened) && audio) {
        AudioStreamInfo info;
        if (ReadAudioReaderFormat(audio, &info, 0)) {
            if (info.asi_Kind == AUDIO_STREAM_KIND_CHANNELS) {
                if (PlayListEntry* first = FirstObjectPlaying(project))
                    *out = first->ple_SI && (first->ple_SI->si_MediaFlags & MF_VIDEO);
                result = info.asi_Format.nChannels;
            } else
                result = 0;
            done = true;
        } else if (FAILED(audio->InitAudioStream(path.c_str(), nullptr, 0, nullptr))) {
            result = 0;
            done = true;
        }
    }
    if (audio)
        audio->Release();
    // The second pass runs when the probe failed, the audio interface was missing, or the stream
    // opened although its format could not be read before. The result is 0 unless the reader now
    // reports the channel kind with at least one channel.
    if (!done) {
        result = 0;
        IZQBasicAudioReader* second = Query<IZQBasicAudioReader>(reader, IID_IZQBasicAudioReader);
        AudioStreamInfo info;
        bool read = false;
        if (second && SUCCEEDED(second->CheckFile(path.c_str()))) {
            read = ReadAudioReaderFormat(second, &info, 2);
            if (!read) {
                read = ReadAudioReaderFormat(second, &info, 2);
                second->ExitAudioStream();
            }
        }
        if (second)
            second->Release();
        if (read && info.asi_Format.nChannels > 0 && info.asi_Kind == AUDIO_STREAM_KIND_CHANNELS) {
            int channels = 0;
            if (!GetTvRecorderServices().IsRecorderMode())
                ReaderHasChannelStreams(reader, path.c_str(), &channels, true);
            // Fewer than two channels, or no channel streams, give 2 at once. With two or more,
            // the answer depends on the video side: 2 when the reader can describe its video
            // stream, otherwise -1.
            if (!ReaderHasChannelStreams(reader, path.c_str(), &channels, false) || channels < 2)
                result = 2;
            else {
                IZQVideoStream* video = Query<IZQVideoStream>(reader, IID_IZQVideoStream);
                VideoStreamInfo vsi{};
                vsi.vsi_Size = VIDEO_STREAM_INFO_SIZE;
                result = video && SUCCEEDED(video->GetStreamInfo(&vsi)) ? 2 : -1;
                if (video)
                    video->Release();
            }
        }
    }
    GetProjectFileServices().FreeVideoDescription(description);
    reader->Release();
    return result;
}
