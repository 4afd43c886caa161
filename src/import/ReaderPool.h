// The reader pool: physical readers of expensive modules lent to reader
// wrappers. One file used by several objects at once gets several readers,
// each left near the time it last delivered; an idle wrapper loses its
// reader to one that needs it. How many readers a module class needs at the
// same time is learned from the video engine's runs. There is no video
// hardware here: hardware readers are never possible.
#pragma once

#include "import/ReaderWrapper.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

struct VideoReaderPoolInfo {
    // Not referenced: a wrapper frees its entries when it goes, so the pool
    // never keeps a wrapper alive.
    CZQVideoReaderWrapper* owner = nullptr; // null for a free reader
    IUnknown* reader = nullptr;             // referenced
    ReaderCallRecord* record = nullptr;
    GUID ownerId{}; // zero for a prepared spare
    LONGLONG time = 0;
    int64_t stamp = 0;
    // Set on the entries of a reader a wrapper has just given up (the
    // wrapper's own references keep every reader it holds alive).
    bool marked = false;
    int slot = 0;
    GUID classId{};
};

class CVideoReaderPoolManager {
public:
    CVideoReaderPoolManager();
    ~CVideoReaderPoolManager();

    HRESULT AcquireReader(CZQVideoReaderWrapper* wrapper, IUnknown** reader, VideoReaderPoolInfo** entry);
    void ReleasePoolNode(VideoReaderPoolInfo* entry, bool keepReader);
    int CountOwnReaders(const CZQVideoReaderWrapper* wrapper) const;
    // mode 0 all entries, 1 hardware entries of the class (or classless),
    // 2 software entries of the class.
    int CountClassReaders(REFGUID classId, int mode) const;
    VideoReaderPoolInfo* FindNearestOwnReader(REFGUID ownerId, LONGLONG time);
    VideoReaderPoolInfo* FindLeastRecentlyUsed(bool hardware, REFGUID classId);
    int AssignSlotNumber(REFGUID classId) const;
    void MarkActive(IUnknown* oldReader, IUnknown* newReader);
    void RemoveReadersOfOwner(CZQVideoReaderWrapper* wrapper);
    // The owner goes: its entries stay in the pool as free readers.
    void FreeReadersOfOwner(const CZQVideoReaderWrapper* wrapper);
    void ClearReaderPool();
    void ReleasePoolReaders(bool software, bool kindFilter);
    void ResetPoolStatistics();
    void DumpReaderPool() const;
    int GetPoolReaderCount() const { return int(m_entries.size()); }
    bool GetPoolReaderDescription(int index, std::string* text, LONGLONG* time) const;
    bool GetPoolEntryInfo(const CZQVideoReaderWrapper* owner, int* slot, GUID* classId) const;
    // The learned numbers of readers a class needs (software, hardware).
    std::pair<int, int> LearnedLimits(REFGUID classId) const;
    // Traces the wrappers that take a reader after theirs was taken away.
    void SetSwitchTrace(bool on) { m_switchTrace = on; }
    bool SwitchTrace() const { return m_switchTrace; }

private:
    int64_t Stamp();
    void RemoveEntry(std::list<VideoReaderPoolInfo*>::iterator it, bool resetReader);

    std::list<VideoReaderPoolInfo*> m_entries;
    std::map<GUID, int> m_softwareMax, m_hardwareMax;
    int64_t m_clock = 0;
    bool m_switchTrace = false;
};

// Brings a reader back to neutral following record word A.
void ResetReaderState(IUnknown* reader, DWORD wordA);
// True for the stream kinds of decoding readers; *hardware for the kinds
// that decode on the graphics card.
bool IsReaderOfType(IUnknown* reader, bool* hardware);
// The module classes whose readers are pooled, with their pool masks.
bool IsPooledModule(REFGUID classId, DWORD* mask);
// There is no video hardware: always false.
bool IsGpuReaderEnabled();
int GetMaxGpuReaders();

// Wrapper helpers: false or 0 for a reader that is not a wrapper.
// Sets the wish for a hardware reader; the wish before.
bool SetWantsGpuReader(IUnknown* reader);
bool WrapperWantsGpu(IUnknown* reader);
// The wrapper holds a reader (it does not need one).
bool IsWrapperReaderHeld(IUnknown* reader);
bool HasPoolReaders(IUnknown* reader);
// Lets go of the held reader; the wrapper asks for one on its next call.
void DropWrapperReader(IUnknown* reader);
void InvalidateStreamInfoCache(IUnknown* reader);
void RemoveWrapperReaders(IUnknown* reader);
std::recursive_mutex* GetWrapperStreamLock(IUnknown* reader);
DWORD GetWrapperOpenFlags(IUnknown* reader);

// Size and kind of the video of an MPEG file, probed once per file name;
// false when the size is not known.
bool GetMpegProps(const char* fileName, int* width, int* height, bool* isAvc);

// Whether one more hardware reader fits into the card's free memory.
class HWReaderCounter {
public:
    // The program-wide counter, made on first use.
    static HWReaderCounter& Get();
    // Probes the file: false when its size is unknown (fits false), else
    // whether it is high definition (720 lines or more), the fit in *fits.
    bool IsReaderPossible(const char* fileName, bool* fits);
    // True while hardware readers are off; otherwise the fit.
    bool IsReaderPossible(int width, int height);
    static uint64_t GetTotalVideoMemory();

    enum Vendor { ATI = 0, NVIDIA = 1, UNKNOWN = 2 };

    // Asks the renderer once, as the program-wide counter does on first use.
    HWReaderCounter();

private:
    bool Fits(int width, int height);

    Vendor m_vendor = UNKNOWN;
    uint64_t m_total = 0;
    bool m_lastFit = true;
};
