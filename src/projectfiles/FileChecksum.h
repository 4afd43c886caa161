// Whether a media file is still the file a project was made from: a
// 16-byte fingerprint (size, first and last kilobyte, MD5) of an ordinary
// file, or the track length and file times of an audio CD track.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

struct ProjektInfo;

class CFileChecksum {
public:
    CFileChecksum();
    virtual ~CFileChecksum() = default;

    // 0, or E_FAIL with the checksum left as it was. project: the loaded
    // project of the file, whose open sample file is used when it has one.
    HRESULT Compute(const char* path, ProjektInfo* project);
    int IsEqual(const CFileChecksum& other) const;

    DWORD m_Words[4];
};
static_assert(sizeof(DWORD[4]) == 16);

// The length the CD-audio device reports for a track file (the CD grabber
// installs it); without it the length is 1.
using CdTrackLengthQuery = DWORD (*)(const char* path);
void SetCdTrackLengthQuery(CdTrackLengthQuery query);
