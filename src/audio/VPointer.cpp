/*
 * Moves a cursor over a sample's values block by block, for reading, writing or both. The create
 * functions check index and value size, enter the pointer in the sample's list and hold the page
 * of the current block. Value access ends in StepAfterAccess, which calls NextPage at a block's
 * end; with VP_OVERVIEW set, the peaks of the block being left go into the overview before its
 * page is let go. A pointer has to end in FreeVPointer, which does the same for its last block.
 * Progress state sits in the pointer or in one global record, and a cancel clears g_nRunFlag until
 * the next start.
 */
#include "audio/VPointer.h"

#include "audio/RunFlag.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// 1 while work may go on, 0 after a cancel in the progress display. Nothing here stops by itself
// on 0: long loops have to look at it.
std::atomic<int32_t> g_nRunFlag{1};

namespace {

constexpr int CAT_VPOINTER = 10;

// The program's one progress record for work that walks no sample.
VPointer g_GlobalProgress;

// Needs the block's memory to be present, so AllocPage comes first. be_Length counts bytes while
// index counts values: with be_FirstSample 1000, index 1010 and 2-byte values, vp_Current lies 20
// bytes past the page start.
void SetAddresses(VPointer* p, int64_t index)
{
    BlockEntry* b = p->vp_BlockEntry;
    p->vp_PageStart = static_cast<uint8_t*>(b->be_Data);
    p->vp_PageEnd = p->vp_PageStart + b->be_Length;
    p->vp_Current = p->vp_PageStart + (index - b->be_FirstSample) * p->vp_SampleSize;
}

// Linear search through the tracks of the listed projects. Null, when there is no base or no track
// matches, is a normal answer that CreateVPointer just stores.
ProjektInfo* FindProjektOfSample(SampleInfo* sample)
{
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* pi = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); pi; pi = NextEntry(pi))
        for (SampleInfo* s : TracksOf(pi))
            if (s == sample)
                return pi;
    return nullptr;
}

// Undoes only the list entry and the allocation, so a page still held must go through FreePage
// before this. Size and category repeat those given to AllocMem.
void ReleasePointer(VPointer* p)
{
    RemoveNode(p, &p->vp_SampleInfo->si_VPointerCount, 0);
    FreeMem(p, sizeof(VPointer), CAT_VPOINTER);
}

void ProgressStep(VPointer* p)
{
    PumpPaintMessages();
    BlockEntry* b = p->vp_BlockEntry;
    // Walking upwards reports the start of the block just entered, walking downwards its end, so
    // the position moves from vp_ProgressFrom towards vp_ProgressTo either way.
    const int64_t pos = p->vp_ProgressTo > p->vp_ProgressFrom ? b->be_FirstSample : b->be_EndSample;
    if (pos == p->vp_ProgressLast)
        return;
    p->vp_ProgressLast = pos;
    RequesterServices& s = GetRequesterServices();
    // A cancel only clears the flag; the page change itself still completes.
    if (s.ProgressSetPos(pos, p->vp_ProgressFrom, p->vp_ProgressTo))
        g_nRunFlag = 0;
}

// After a value access: move on to the next block at the end of this one.
void StepAfterAccess(VPointer* p, bool advance)
{
    // Without advance the cursor stays put, which the callers use for value sizes they can't
    // convert.
    if (advance)
        p->vp_Current += p->vp_SampleSize;
    if (p->vp_Current >= p->vp_PageEnd)
        NextPage(p);
}

float Clip(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// Returns null on failure, with everything taken so far given back. The caller owns the result and
// ends it with FreeVPointer. size is the step in bytes and isn't checked here against the sample;
// CreateTyped does that.
VPointer* CreateVPointer(SampleInfo* sample, int64_t index, uint32_t mode, int32_t size, const char* file, long line)
{
    if (!sample)
        return nullptr;
    if (index < 0 || index >= sample->si_Size) {
        TracePrintf("Adresse in CreateB %ld Länge %ld\n", static_cast<long>(index), static_cast<long>(sample->si_Size));
        // An index exactly at the end, such as 0 in an empty sample, is an ordinary "nothing left"
        // and gives null without an error message; anything further out is reported.
        if (index != sample->si_Size)
            ShowInternalError("AddressError in CreateVPointer", file, line);
        return nullptr;
    }
    auto* p = static_cast<VPointer*>(AllocMem(sizeof(VPointer), CAT_VPOINTER));
    if (!p) {
        ShowInternalError("No memory for VPointer !", file, line);
        return nullptr;
    }
    // Zeroing also sets the overrun count to 0 and progress to off, which NextPage and
    // FreeVPointer rely on.
    std::memset(p, 0, sizeof *p);
    p->vp_SampleInfo = sample;
    p->vp_SampleSize = size;
    p->vp_Mode = mode;
    p->vp_Project = FindProjektOfSample(sample);
    // From here on the pointer is in the sample's list, so the failure paths below use
    // ReleasePointer and not a bare FreeMem.
    AddTailNode(&sample->si_VPointerList, p, &sample->si_VPointerCount, 0);
    p->vp_BlockEntry = FindBlockEntry(sample, index);
    if (!p->vp_BlockEntry) {
        ShowInternalError("No FindBlockEntry for adress in CreateVPointer", file, line);
        TracePrintf("Adresse in CreateB %ld Länge %ld\n", static_cast<long>(index), static_cast<long>(sample->si_Size));
        ReleasePointer(p);
        return nullptr;
    }
    if (!AllocPage(p)) {
        ReleasePointer(p);
        return nullptr;
    }
    SetAddresses(p, index);
    p->vp_ProgressLast = -1;
    return p;
}

namespace {

// Refuses a sample whose values have another width, because the cursor would then step through the
// middle of values. A null sample gives null silently, a wrong width is reported with the caller's
// text.
VPointer* CreateTyped(SampleInfo* sample, int64_t index, uint32_t mode, int32_t size, const char* what,
                      const char* file, long line)
{
    if (!sample)
        return nullptr;
    if (sample->si_BytesPerSample != size) {
        ShowInternalError(what, file, line);
        return nullptr;
    }
    return CreateVPointer(sample, index, mode, size, file, line);
}

} // namespace

VPointer* CreateBytePointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line)
{
    return CreateTyped(sample, index, mode, 1, "Cannot allocate BytePointer for other sample", file, line);
}

VPointer* CreateShortPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line)
{
    return CreateTyped(sample, index, mode, 2, "Cannot allocate ShortPointer for other sample", file, line);
}

VPointer* CreateFloatPointer(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line)
{
    return CreateTyped(sample, index, mode, 4, "Cannot allocate FloatPointer for other sample", file, line);
}

// Takes the step from the sample itself, so there is no width to mismatch; the read and write
// functions then convert by vp_SampleSize.
VPointer* CreateVPointerForSample(SampleInfo* sample, int64_t index, uint32_t mode, const char* file, long line)
{
    return sample ? CreateVPointer(sample, index, mode, sample->si_BytesPerSample, file, line) : nullptr;
}

void FreeVPointer(VPointer* p, const char* file, long line)
{
    if (!p)
        return;
    // Must run before FreePage, since it reads the values out of the page still held.
    BuildSubSampleForPage(p);
    // A plain loop to the end of a sample already counts one overrun, so only more than
    // VP_OVERRUN_LIMIT are reported. A pointer for both reading and writing is reported as a
    // write.
    if (p->vp_Overruns > VP_OVERRUN_LIMIT) {
        if (p->vp_Mode & VP_WRITE)
            ShowInternalError("WriteErrors in NextPage", file, line);
        else if (p->vp_Mode & VP_READ)
            ShowInternalError("ReadErrors in NextPage", file, line);
        else
            ShowInternalError("Bad Mode in NextPage", file, line);
        TracePrintf("errors in NextPage %ld\n", static_cast<long>(p->vp_Overruns));
    }
    FreePage(p);
    // Kept aside because ReleasePointer frees the record that holds it.
    const bool progress = p->vp_ProgressOn != 0;
    ReleasePointer(p);
    if (progress)
        EndProgress();
}

// Returns 1 with the cursor on the first value of the next block, or 0 when there is none or its
// page can't be had. The order is fixed: overview from the old page, release, switch block, new
// page, addresses.
int NextPage(VPointer* p)
{
    if (!p) {
        ShowInternalError("No BP in NextPage", kPrimModule, __LINE__);
        return 0;
    }
    BlockEntry* next = p->vp_BlockEntry ? NextEntry(p->vp_BlockEntry) : nullptr;
    if (!next) {
        // At the sample's end the cursor goes back onto the last value, so further reads repeat it
        // and further writes overwrite it; vp_Overruns is how a caller can tell.
        p->vp_Current -= p->vp_SampleSize;
        ++p->vp_Overruns;
        return 0;
    }
    BuildSubSampleForPage(p);
    FreePage(p);
    p->vp_BlockEntry = next;
    if (!AllocPage(p))
        return 0;
    if (p->vp_ProgressOn)
        ProgressStep(p);
    SetAddresses(p, next->be_FirstSample);
    return 1;
}

// Mirror of NextPage for a cursor that has run below the page start: it lands on the last value of
// the previous block, or is put back on the first value of the sample and counted as an overrun.
int PrevPage(VPointer* p)
{
    if (!p) {
        ShowInternalError("No BP in PrevPage", kPrimModule, __LINE__);
        return 0;
    }
    BlockEntry* prev = p->vp_BlockEntry ? PrevEntry(p->vp_BlockEntry) : nullptr;
    if (!prev) {
        p->vp_Current += p->vp_SampleSize;
        ++p->vp_Overruns;
        return 0;
    }
    BuildSubSampleForPage(p);
    FreePage(p);
    p->vp_BlockEntry = prev;
    if (!AllocPage(p))
        return 0;
    if (p->vp_ProgressOn)
        ProgressStep(p);
    SetAddresses(p, prev->be_FirstSample);
    // SetAddresses can only be given the block's first value safely as a base; the last one is
    // found from the page end.
    p->vp_Current = p->vp_PageEnd - p->vp_SampleSize;
    return 1;
}

int MovePointer(VPointer* p, int64_t index)
{
    if (!p || index > p->vp_SampleInfo->si_Size)
        return 0;
    BlockEntry* b = FindBlockEntry(p->vp_SampleInfo, index);
    if (!b) {
        ShowInternalError("No BlockEntry for adress in MovePointer", kPrimModule, __LINE__);
        return 0;
    }
    FreePage(p);
    p->vp_BlockEntry = b;
    if (!AllocPage(p))
        return 0;
    SetAddresses(p, index);
    return 1;
}

// Skips one value without reading it, crossing into the next block where needed.
void AdvanceVPointer(VPointer* p)
{
    if (p)
        StepAfterAccess(p, true);
}

// Gives the value in the sample's own scale, not normalised: a 16-bit 16384 comes back as 16384.0,
// a float 0.5 as 0.5. Then it steps on, so the cursor already stands on the following value.
float ReadSampleAsFloat(VPointer* p)
{
    if (!p)
        return 0.0f;
    float v = 0.0f;
    switch (p->vp_SampleSize) {
    case 1: v = static_cast<float>(*reinterpret_cast<int8_t*>(p->vp_Current)); break;
    case 2: {
        int16_t s;
        std::memcpy(&s, p->vp_Current, 2);
        v = s;
        break;
    }
    case 4: std::memcpy(&v, p->vp_Current, 4); break;
    default: StepAfterAccess(p, false); return 0.0f;
    }
    StepAfterAccess(p, true);
    return v;
}

// Brings each width to the 16-bit scale: 8-bit 64 becomes 64 * 256 = 16384, and float 0.5 becomes
// 16384 too. Float input isn't clipped, so 1.0 gives 32768, one more than a 16-bit variable holds.
int32_t ReadSampleAsShort(VPointer* p)
{
    if (!p)
        return 0;
    int32_t v = 0;
    switch (p->vp_SampleSize) {
    case 1: v = *reinterpret_cast<int8_t*>(p->vp_Current) * 256; break;
    case 2: {
        int16_t s;
        std::memcpy(&s, p->vp_Current, 2);
        v = s;
        break;
    }
    case 4: {
        float f;
        std::memcpy(&f, p->vp_Current, 4);
        v = static_cast<int32_t>(f * 32768.0f);
        break;
    }
    default: StepAfterAccess(p, false); return 0;
    }
    StepAfterAccess(p, true);
    return v;
}

namespace {

// Expects the value in the sample's own scale. Integer widths are clipped to their range and
// floats stored as they are.
void WriteValue(VPointer* p, float value, bool rounded)
{
    if (!p)
        return;
    switch (p->vp_SampleSize) {
    case 1: {
        const float c = value >= 127.0f ? 127.0f : (value < -128.0f ? -128.0f : value);
        *reinterpret_cast<int8_t*>(p->vp_Current) = static_cast<int8_t>(c);
        break;
    }
    case 2: {
        // Without rounding the cast cuts towards zero: 2.7 is stored as 2, with rounding as 3. The
        // 8-bit case above cuts in both modes.
        const float r = rounded ? std::nearbyint(value) : value;
        const auto s = static_cast<int16_t>(Clip(r, -32768.0f, 32767.0f));
        std::memcpy(p->vp_Current, &s, 2);
        break;
    }
    case 4: std::memcpy(p->vp_Current, &value, 4); break;
    default: StepAfterAccess(p, false); return;
    }
    StepAfterAccess(p, true);
}

// Sample value i of a block's memory, as float in the sample's own scale.
float ValueAt(const uint8_t* data, int32_t size, int64_t i)
{
    switch (size) {
    case 1: return static_cast<float>(reinterpret_cast<const int8_t*>(data)[i]);
    case 2: {
        int16_t s;
        std::memcpy(&s, data + 2 * i, 2);
        return s;
    }
    default: {
        float f;
        std::memcpy(&f, data + 4 * i, 4);
        return f;
    }
    }
}

} // namespace

void WriteSampleFromFloat(VPointer* p, float value) { WriteValue(p, value, false); }
void WriteSampleFromFloatRounded(VPointer* p, float value) { WriteValue(p, value, true); }

// Writes one peak for each group of OVERVIEW_FACTOR values (per channel in stereo) of the current
// block into the sample's overview. Returns 1 when it got as far as writing, 0 when there was
// nothing to do or a condition failed.
int BuildSubSampleForPage(VPointer* p)
{
    if (!p) {
        ShowInternalError("No BP in BuildSubSampleForPage", kPrimModule, __LINE__);
        return 0;
    }
    if (!(p->vp_Mode & VP_OVERVIEW) || !p->vp_BlockEntry)
        return 0;
    BlockEntry* b = p->vp_BlockEntry;
    SampleInfo* sample = p->vp_SampleInfo;
    const uint8_t* data;
    if (b->be_Flags & BE_MEMORY)
        data = static_cast<const uint8_t*>(b->be_Data);
    else {
        // A page that now belongs to another sample would give foreign peaks, so such a block is
        // left alone.
        if (!b->be_Page || b->be_Page->pe_SampleInfo != sample)
            return 0;
        data = static_cast<const uint8_t*>(b->be_Page->pe_Data);
    }
    if (b->be_PhysStart % PAGE_SIZE != 0) {
        ShowInternalError("PE->pe_PhysStart not aligned in BuildSubSampleForPage", kPrimModule, __LINE__);
        return 0;
    }
    SampleInfo* o = sample->si_Overview;
    const int32_t size = sample->si_BytesPerSample;
    if (!o || o->si_Size == 0 || (size != 1 && size != 2 && size != 4) || !data)
        return 0;
    // In stereo this still fits: 2 * OVERVIEW_FACTOR interleaved values give two overview values,
    // so the same division finds the place.
    const uint32_t first = static_cast<uint32_t>(b->be_FirstSample) / OVERVIEW_FACTOR;
    VPointer* op = nullptr;
    switch (size) {
    case 1: op = CreateBytePointer(o, first, VP_WRITE, kPrimModule, __LINE__); break;
    case 2: op = CreateShortPointer(o, first, VP_WRITE, kPrimModule, __LINE__); break;
    default: op = CreateFloatPointer(o, first, VP_WRITE, kPrimModule, __LINE__); break;
    }
    if (!op)
        return 0;
    int64_t remaining = b->be_EndSample - b->be_FirstSample;
    int64_t at = 0;
    if (o->si_Channels == 2) {
        while (remaining > 1) {
            const int64_t n = std::min<int64_t>(OVERVIEW_FACTOR, remaining / 2);
            float hi[2] = {0, 0}, lo[2] = {0, 0};
            for (int64_t f = 0; f < n; ++f)
                for (int c = 0; c < 2; ++c) {
                    const float v = ValueAt(data, size, at + 2 * f + c);
                    hi[c] = std::max(hi[c], v);
                    lo[c] = std::min(lo[c], v);
                }
            // Once the overview's last value is written, NextPage puts the cursor back on it;
            // without this stop, the next group would overwrite it.
            if (op->vp_Overruns > 0)
                break; // a last, partial group has no value of its own
            // The peak is the larger of the highest value and the negated lowest one. Negating
            // -32768 would give 32768, so that side is held to si_MaxValue.
            for (int c = 0; c < 2; ++c)
                WriteSampleFromFloat(op, std::max(hi[c], std::min(-lo[c], static_cast<float>(sample->si_MaxValue))));
            at += 2 * n;
            remaining -= 2 * n;
        }
    } else {
        while (remaining > 0) {
            const int64_t n = std::min<int64_t>(OVERVIEW_FACTOR, remaining);
            float hi = 0, lo = 0;
            for (int64_t i = 0; i < n; ++i) {
                const float v = ValueAt(data, size, at + i);
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
            if (op->vp_Overruns > 0)
                break;
            float peak;
            // The lowest integer value has no positive counterpart: 8-bit -128 counts as 127,
            // 16-bit -32768 as 32767.
            if (size == 1)
                peak = std::max(hi, -std::max(lo, -127.0f));
            else if (size == 2)
                peak = std::max(hi, lo == -32768.0f ? 32767.0f : -lo);
            else
                peak = std::max(hi, std::fabs(lo));
            WriteSampleFromFloat(op, peak);
            at += n;
            remaining -= n;
        }
    }
    // The overview pointer was made without VP_OVERVIEW, so freeing it doesn't come back into this
    // function.
    FreeVPointer(op, kPrimModule, __LINE__);
    return 1;
}

// Only records the range and opens the display. For a sample pointer the page changes then report
// the position; for the global record UpdateProgress does.
void StartProgress(VPointer* p, int64_t from, int64_t to, const char* text, int index, int total, int kind)
{
    if (!p)
        return;
    p->vp_ProgressFrom = from;
    p->vp_ProgressTo = to;
    p->vp_ProgressOn = 1;
    p->vp_ProgressLast = -1;
    // A new piece of work: a cancel of the last one does not stop it.
    g_nRunFlag = 1;
    char title[512];
    // The counter, as in "Export 2 di 5", appears only for kind 2 and an index not above total;
    // otherwise the title is the text alone.
    if (kind == 2 && total > 0 && total >= index) // "%s %d di %d"
        std::snprintf(title, sizeof title, LoadResStringDefault(3523, "%s %d di %d"), text ? text : "", index, total);
    else
        std::snprintf(title, sizeof title, "%s", text ? text : "");
    RequesterServices& s = GetRequesterServices();
    s.ProgressOpen(title, kind);
}

void StartProgressRes(VPointer* p, int64_t from, int64_t to, UINT textId, int index, int total, int kind)
{
    const std::string text = LoadResString(textId);
    StartProgress(p, from, to, text.c_str(), index, total, kind);
}

void StartGlobalProgress(int64_t from, int64_t to, const char* text, int index, int total, int kind)
{
    StartProgress(&g_GlobalProgress, from, to, text, index, total, kind);
}

void StartGlobalProgressRes(int64_t from, int64_t to, UINT textId, int index, int total, int kind)
{
    StartProgressRes(&g_GlobalProgress, from, to, textId, index, total, kind);
}

int UpdateProgress(int64_t position, bool pump)
{
    if (pump)
        PumpPaintMessages();
    RequesterServices& s = GetRequesterServices();
    // A negative position is a relative step: with the last at 100, -10 means 110.
    if (position < 0)
        position = g_GlobalProgress.vp_ProgressLast - position;
    g_GlobalProgress.vp_ProgressLast = position;
    const int cancelled = s.ProgressSetPos(position, g_GlobalProgress.vp_ProgressFrom, g_GlobalProgress.vp_ProgressTo);
    if (cancelled)
        g_nRunFlag = 0;
    return cancelled;
}

// Closes the one shared display, whichever pointer opened it.
void EndProgress()
{
    g_GlobalProgress.vp_ProgressOn = 0;
    RequesterServices& s = GetRequesterServices();
    s.ProgressClose();
}

void PumpPaintMessages()
{
    ShellServices& s = GetShellServices();
    s.PumpPaintMessages();
}
