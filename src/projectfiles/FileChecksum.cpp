/*
 * Fills four words that identify a media file and compares them with another set. A .CDA path
 * takes the words from the track length and the file times; any other file gets an MD5 digest,
 * first from the handle the loaded project holds open, else from the file opened anew.
 */
#include "projectfiles/FileChecksum.h"

#include "core/File.h"
#include "core/Md5.h"
#include "core/PathNames.h"
#include "model/records/ModelRecords.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<CdTrackLengthQuery> g_cdLength{nullptr};

DWORD Seconds(const FILETIME& t)
{
    // 100-ns intervals since 1601 to seconds since 1970.
    const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    const uint64_t epoch = 116444736000000000ull;
    // 116444736010000000 ticks give 1 second; times up to the start of 1970 give 0 instead of
    // wrapping around.
    return ticks > epoch ? DWORD((ticks - epoch) / 10000000ull) : 0;
}

} // namespace

void SetCdTrackLengthQuery(CdTrackLengthQuery query) { g_cdLength = query; }

CFileChecksum::CFileChecksum()
{
    // A fixed start pattern, so two objects that were never computed compare as equal.
    for (DWORD& w : m_Words)
        w = 0x55AA55AA;
}

HRESULT CFileChecksum::Compute(const char* path, ProjektInfo* project)
{
    if (!path)
        return E_FAIL;
    if (HasExtension(path, ".CDA")) {
        FileTimes times{};
        if (!ReadFileTimes(path, &times))
            return E_FAIL;
        // Read once into a local, so the test and the call use the same pointer even if the query
        // is replaced meanwhile.
        CdTrackLengthQuery query = g_cdLength;
        m_Words[0] = query ? query(path) : 1;
        m_Words[1] = Seconds(times.creationTime);
        m_Words[2] = Seconds(times.lastWriteTime);
        m_Words[3] = Seconds(times.lastAccessTime);
        return S_OK;
    }
    BYTE digest[16];
    SampleInfo* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (first && first->si_Extension && first->si_Extension->fsi_File &&
        MD5OfFileSample(first->si_Extension->fsi_File, digest) != E_FAIL) {
        std::memcpy(m_Words, digest, sizeof digest);
        return S_OK;
    }
    HMMIO file = OpenFile(path, MMIO_READ, false);
    if (!file)
        return E_FAIL;
    HRESULT hr = MD5OfFileSample(file, digest);
    CloseFile(file);
    // The digest goes into the words only on success, which keeps the old checksum after a
    // failure.
    if (hr == S_OK)
        std::memcpy(m_Words, digest, sizeof digest);
    return hr;
}

int CFileChecksum::IsEqual(const CFileChecksum& other) const
{
    return CompareDigest(reinterpret_cast<const BYTE*>(m_Words), reinterpret_cast<const BYTE*>(other.m_Words)) ? 1 : 0;
}
