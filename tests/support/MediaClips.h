// Small video files made by the ffmpeg program at test time, one per
// container the readers serve. Each 2-second clip runs at 25 frames per
// second and shows a flat grey whose level tells its frame number
// (luma 16 + 4 x frame), so a decoded frame tells which one it is.
#pragma once

#include "TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

struct MediaClip {
    const char* name; // file name; its extension chooses the container
    std::vector<std::string> codecArgs;
    const char* size;
};

inline const std::vector<MediaClip>& ContainerClips()
{
    static const std::vector<MediaClip> clips = {
        {"clip.avi", {"-c:v", "mpeg4", "-q:v", "2", "-g", "10", "-c:a", "pcm_s16le"}, "160:120"},
        {"clip.mp4", {"-c:v", "libx264", "-g", "10", "-bf", "2", "-crf", "5", "-c:a", "aac"}, "160:120"},
        {"clip.mts",
         {"-c:v", "libx264", "-g", "10", "-bf", "2", "-crf", "5", "-c:a", "mp2", "-f", "mpegts"},
         "160:120"},
        {"clip.mpg",
         {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12", "-bf", "2", "-c:a", "mp2", "-f", "vob"},
         "160:120"},
        {"clip.mov", {"-c:v", "mjpeg", "-q:v", "2", "-c:a", "pcm_s16le"}, "160:120"},
        {"clip.dv", {"-c:v", "dvvideo", "-c:a", "pcm_s16le", "-f", "dv"}, "720:576"},
    };
    return clips;
}

// Makes the clip (with a 440 Hz tone of `channels` channels) in the folder;
// the path, empty when ffmpeg failed.
inline std::string MakeClip(const std::string& folder, const MediaClip& clip, int channels = 2)
{
    const std::string path = folder + "/" + clip.name;
    std::vector<std::string> argv = {"ffmpeg",
                                     "-v",
                                     "error",
                                     "-y",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     std::string("color=black:s=32x24:r=25:d=2,format=yuv420p,geq=lum='16+4*N':"
                                                 "cb=128:cr=128,scale=") +
                                         clip.size,
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=48000:duration=2",
                                     "-ac",
                                     std::to_string(channels)};
    argv.insert(argv.end(), clip.codecArgs.begin(), clip.codecArgs.end());
    argv.push_back(path);
    return tev::test::RunCommand(argv).exitCode == 0 ? path : std::string();
}

// The frame number a decoded grey tells (full-range RGB of studio luma).
inline int FrameNumberOfGrey(int grey) { return static_cast<int>(std::lround(grey * 219.0 / 255.0 / 4.0)); }

// A 320x240 clip of 25 frames a second with picture and sound, as a camera
// gives it, whose every frame and second tell where they are: the grey of
// the top third tells the frame (luma 16 + 2 x frame, so up to 109 frames),
// the frame number is written large below it, and the tone rises at each
// second (440 Hz + 220 Hz x second). MPEG-4 picture, 48 kHz PCM sound.
inline bool MakeCounterClip(const std::string& path, int seconds)
{
    const std::string length = std::to_string(seconds);
    return tev::test::RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "color=black:s=320x240:r=25:d=" + length +
                                      ",format=yuv420p,geq=lum='if(lt(Y,80),16+2*N,60)':cb=128:cr=128,"
                                      "drawtext=text='%{frame_num}':fontsize=120:fontcolor=white:x=60:y=95",
                                  "-f", "lavfi", "-i",
                                  "aevalsrc='0.5*sin(2*PI*t*(440+220*floor(t)))':s=48000:d=" + length, "-c:v", "mpeg4",
                                  "-q:v", "2", "-c:a", "pcm_s16le", path})
               .exitCode == 0;
}

// The frame a counter clip's top grey (full-range RGB) tells.
inline int FrameOfCounterGrey(int grey) { return static_cast<int>(std::lround(grey * 219.0 / 255.0 / 2.0)); }
