/*
 * Sorts a program's elementary streams into video (types 1, 2, 27) and audio (types 3, 4, or 6
 * with the audio subtype). The two counters apply the single-stream tests and answer 0 for a null
 * program. The two Has functions spell out the same conditions again in their lambdas, so a change
 * of types has to be made in both places.
 */
#include "tvcapture/DvbChannelTypes.h"

#include <algorithm>

bool IsVideoStream(const DVB_SERVICE& stream)
{
    return stream.streamType == 1 || stream.streamType == 2 || stream.streamType == 27;
}

// Type 6 is private data in MPEG-2 systems and can also carry teletext or subtitles, so the
// subtype has to decide.
bool IsAc3Stream(const DVB_SERVICE& stream) { return stream.streamType == 6 && stream.subType == DVB_SUBTYPE_AUDIO; }

bool IsAudioStream(const DVB_SERVICE& stream)
{
    return stream.streamType == 3 || stream.streamType == 4 || IsAc3Stream(stream);
}

int CountVideoStreams(const DVB_PROGRAM* program)
{
    return program ? int(std::count_if(program->streams.begin(), program->streams.end(), IsVideoStream)) : 0;
}

int CountAudioStreams(const DVB_PROGRAM* program)
{
    return program ? int(std::count_if(program->streams.begin(), program->streams.end(), IsAudioStream)) : 0;
}

bool HasAudioStream(const DVB_PROGRAM& service)
{
    return std::any_of(service.streams.begin(), service.streams.end(), [](const DVB_SERVICE& s) {
        return s.streamType == 3 || s.streamType == 4 || (s.streamType == 6 && s.subType == DVB_SUBTYPE_AUDIO);
    });
}

bool HasVideoStreamType(const DVB_PROGRAM& service)
{
    return std::any_of(service.streams.begin(), service.streams.end(), [](const DVB_SERVICE& s) {
        return s.streamType == 1 || s.streamType == 2 || s.streamType == 27;
    });
}
