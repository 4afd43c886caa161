// The web stream reader ("Internal WEB Stream Import"): a playlist file
// (ASX or XML, or an Internet shortcut to one) names a network stream, which
// a streaming component of its own reads through libavformat. Only network
// addresses of the protocols http, https, rtsp and mmsh are opened; the
// stream's sound goes into a queue that playback empties block by block.
#pragma once

#include "import/ImportInterfaces.h"

#include <string>

inline constexpr GUID CLSID_WebStreamComponent = {
    0x35465706, 0xE211, 0x11D3, {0x8B, 0x87, 0xC2, 0x95, 0xF9, 0x09, 0x46, 0x0A}};

// CheckFile's kinds: a streamed medium with pictures, a sound-only stream.
constexpr DWORD WEB_STREAM_KIND_VIDEO = 123;
constexpr DWORD WEB_STREAM_KIND_AUDIO = 125;
// The component's open flag for a sound-only stream.
constexpr DWORD WEB_STREAM_AUDIO_ONLY = 0x800;

// States the component reports (IZQAudioStream Op3): playback stops at 0
// and 4; while streaming, a gap in the sound counts only once some came.
constexpr DWORD WEB_STREAM_STATE_CLOSED = 0;
constexpr DWORD WEB_STREAM_STATE_STREAMING = 1;
constexpr DWORD WEB_STREAM_STATE_ENDED = 4;

// The new reader's plug-in part (one reference).
IZQVideoImportPlugIn* CreateWebStreamPlugIn();

// True for an address the reader opens: http, https, rtsp or mmsh (an
// "mms://" address is read as mmsh). Files and every other scheme are refused.
bool IsAllowedStreamAddress(const std::string& address);
// The stream address a playlist file names ("" when none): for ASX and XML
// files the "href" attribute (any case) of the last element that has one;
// for ".url" shortcuts the document their address points at, searched alike.
std::string FindPlaylistAddress(const char* path);

// One block of playback: the reader fills the end of `buffer` with the
// bytes it has queued. Answers whether any were delivered; `stop` is set
// when the stream has ended and playback should stop.
bool FillWebStreamAudio(IUnknown* reader, BYTE* buffer, DWORD size, bool* stop);

// A preview of a Windows Media stream address ("mms://" or "http:/" of a
// ".wma" or ".wmv") goes through a playlist file made for it, in a folder
// only this user can read; other paths come back unchanged.
std::string MakeStreamPlaylistFile(const char* path);
void DeleteStreamPlaylistFile();

// ".vis" files.
bool IsVisualFile(const char* path);
