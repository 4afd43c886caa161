/*
 * Copies, resamples, crossfades and stretches sample data that is held in pages and reached
 * through VPointer. Plain copies move whole runs within a page, while resampling and stretching
 * use SampleCursor to reach single elements by index. Positions and counts are elements, with the
 * channels of a frame side by side, so CopyTracksRange multiplies its frame numbers by the channel
 * count. The copy functions also carry the change down the chain of overviews; the others write
 * just the level they are given. The exported functions at the end pick the element type for the
 * templates.
 */
#include "editing/SampleCopy.h"

#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "core/Logger.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <type_traits>
#include <cstring>

namespace {

constexpr int64_t kUnit = int64_t(1) << 20; // 20-bit fixed point

// A virtual sample pointer used for element access: sequential steps stay
// within the current page and only a position on another page moves the
// pointer there.
template <typename T>
class SampleCursor {
public:
    // An empty or null sample leaves the pointer null, which callers test through operator bool. A
    // start index past the end is moved back to the last element.
    SampleCursor(SampleInfo* sample, int64_t index, uint32_t mode)
        : m_Pointer(sample && sample->si_Size > 0
                        ? CreateVPointer(sample, std::min<int64_t>(index, sample->si_Size - 1), mode, sizeof(T),
                                         __FILE__, __LINE__)
                        : nullptr)
    {
    }
    ~SampleCursor()
    {
        if (m_Pointer)
            FreeVPointer(m_Pointer, __FILE__, __LINE__);
    }
    // The cursor owns its VPointer and frees it in the destructor; a copy would free it twice.
    SampleCursor(const SampleCursor&) = delete;
    SampleCursor& operator=(const SampleCursor&) = delete;

    explicit operator bool() const { return m_Pointer != nullptr; }
    VPointer* Pointer() const { return m_Pointer; }

    // An index outside the sample, or a page that cannot be reached, reads as zero.
    T Get(int64_t index)
    {
        T v{};
        if (Seek(index))
            std::memcpy(&v, m_Pointer->vp_Current, sizeof(T));
        return v;
    }
    // A write that Seek refuses is dropped without a sign to the caller.
    void Put(int64_t index, T value)
    {
        if (Seek(index))
            std::memcpy(m_Pointer->vp_Current, &value, sizeof(T));
    }

private:
    // Block limits are half open and count elements. In a block from 4096 to 8192, index 5000 of a
    // 16-bit sample lies (5000 - 4096) * 2 = 1808 bytes after the page start.
    bool Seek(int64_t index)
    {
        if (!m_Pointer || index < 0 || index >= m_Pointer->vp_SampleInfo->si_Size)
            return false;
        BlockEntry* b = m_Pointer->vp_BlockEntry;
        if (!b || index < b->be_FirstSample || index >= b->be_EndSample)
            if (!MovePointer(m_Pointer, index))
                return false;
        // Read again, because MovePointer may have put the pointer on another block.
        b = m_Pointer->vp_BlockEntry;
        m_Pointer->vp_Current = m_Pointer->vp_PageStart + (index - b->be_FirstSample) * int64_t(sizeof(T));
        return true;
    }

    VPointer* m_Pointer;
};

// Elements left on the pointer's page from its current address.
int64_t RestOfPage(const VPointer* p, int64_t size) { return (p->vp_PageEnd - p->vp_Current) / size; }

// Copies in ascending order, which suits overlapping ranges whose target lies below the source.
// Each run ends at the nearest of three limits: with 10 elements to go, 4 left on the source page
// and 7 on the target page, the first run is 4 and the second at most 3.
template <typename T>
void CopyDown(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId)
{
    VPointer* r = CreateVPointer(source, from, VP_READ, sizeof(T), __FILE__, __LINE__);
    if (!r) {
        if (sizeof(T) == 2)
            TracePrintf("Kein CreateShortPointer in CopySampleMemDownShort\n");
        return;
    }
    VPointer* w = CreateVPointer(target, to, VP_WRITE, sizeof(T), __FILE__, __LINE__);
    if (!w) {
        FreeVPointer(r, __FILE__, __LINE__);
        return;
    }
    StartProgressRes(w, to, to + count, textId, 0, 0, 0);
    while (count > 0) {
        const int64_t n = std::min({count, RestOfPage(r, sizeof(T)), RestOfPage(w, sizeof(T))});
        if (n > 0) {
            std::memmove(w->vp_Current, r->vp_Current, size_t(n) * sizeof(T));
            r->vp_Current += n * int64_t(sizeof(T));
            w->vp_Current += n * int64_t(sizeof(T));
            count -= n;
        }
        // Tested before turning pages, so a copy that ends with a page does not ask for one beyond
        // it.
        if (count == 0)
            break;
        // A page that cannot be had ends the copy early; breaking out instead of returning still
        // ends the progress and frees both pointers.
        if ((RestOfPage(r, sizeof(T)) == 0 && !NextPage(r)) || (RestOfPage(w, sizeof(T)) == 0 && !NextPage(w)))
            break;
    }
    EndProgress();
    FreeVPointer(w, __FILE__, __LINE__);
    FreeVPointer(r, __FILE__, __LINE__);
}

// Copies from the last element back to the first, for overlapping ranges whose target lies above
// the source. Moving 5 elements from 0 to 2 starts with 4 to 6, so elements 2 to 4 are read before
// they are overwritten.
template <typename T>
void CopyUp(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId)
{
    // With a count of 0 the start below would be one element before the range.
    if (count <= 0)
        return;
    VPointer* r = CreateVPointer(source, from + count - 1, VP_READ, sizeof(T), __FILE__, __LINE__);
    if (!r)
        return;
    VPointer* w = CreateVPointer(target, to + count - 1, VP_WRITE, sizeof(T), __FILE__, __LINE__);
    if (!w) {
        FreeVPointer(r, __FILE__, __LINE__);
        return;
    }
    StartProgressRes(w, to + count, to, textId, 0, 0, 0);
    while (count > 0) {
        // Elements from the page start up to and with the current one.
        const int64_t inRead = (r->vp_Current - r->vp_PageStart) / int64_t(sizeof(T)) + 1;
        const int64_t inWrite = (w->vp_Current - w->vp_PageStart) / int64_t(sizeof(T)) + 1;
        const int64_t n = std::min({count, inRead, inWrite});
        // Both pointers stand on the last element of the run, so the run begins n - 1 elements
        // earlier: for 4 elements of 2 bytes, 6 bytes back.
        std::memmove(w->vp_Current - (n - 1) * int64_t(sizeof(T)), r->vp_Current - (n - 1) * int64_t(sizeof(T)),
                     size_t(n) * sizeof(T));
        count -= n;
        if (count == 0)
            break;
        r->vp_Current -= n * int64_t(sizeof(T));
        w->vp_Current -= n * int64_t(sizeof(T));
        // An address below the page start means that the page is used up and the copy goes on in
        // the one before.
        if (r->vp_Current < r->vp_PageStart && !PrevPage(r))
            break;
        if (w->vp_Current < w->vp_PageStart && !PrevPage(w))
            break;
    }
    EndProgress();
    FreeVPointer(w, __FILE__, __LINE__);
    FreeVPointer(r, __FILE__, __LINE__);
}

using CopyKernel = void (*)(SampleInfo*, SampleInfo*, int64_t, int64_t, int64_t, UINT);

// Runs the copy on the samples and then on each overview level below them. It returns the target
// level at which the source's chain ends, or null when the target has fewer levels. A level whose
// two sides differ in bytes per sample is not copied, but the descent goes on.
SampleInfo* CopyLevels(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId,
                       CopyKernel byteKernel, CopyKernel shortKernel, bool up)
{
    for (;;) {
        // Cut to what both sides hold; the reduced count is also the basis for the next overview
        // level.
        count = std::min({count, source->si_Size - from, target->si_Size - to});
        if (count > 0 || (up && count != 0)) {
            if (source->si_BytesPerSample == 1 && target->si_BytesPerSample == 1)
                byteKernel(source, target, from, to, count, textId);
            else if (source->si_BytesPerSample == 2 && target->si_BytesPerSample == 2)
                shortKernel(source, target, from, to, count, textId);
            // Samples of more than 16 bits hold four bytes a value, copied as they are.
            else if (source->si_BytesPerSample == 4 && target->si_BytesPerSample == 4)
                (up ? CopyUp<int32_t> : CopyDown<int32_t>)(source, target, from, to, count, textId);
        }
        if (!source->si_Overview)
            return target;
        if (!target->si_Overview)
            return nullptr;
        source = source->si_Overview;
        target = target->si_Overview;
        // Whole-number division rounds down, so a range that starts inside an overview step is
        // copied from the start of that step.
        from /= OVERVIEW_FACTOR;
        to /= OVERVIEW_FACTOR;
        count /= OVERVIEW_FACTOR;
    }
}

// Progress is updated once in this many frames; when UpdateProgress returns true the loop stops
// and the rest of the target stays unwritten.
constexpr int64_t kResampleFramesPerLook = 16384;

// Linear interpolation between neighbouring source frames, with factor as target rate over source
// rate. The source position is kept as whole frames plus a 20-bit fraction, so the loop adds up
// integers. At factor 2 the step is 524288, half a frame: the first output lies midway between
// source frames 0 and 1, and values of 100 and 200 give 150.
template <typename T>
void Resample(SampleInfo* source, SampleInfo* target, double factor)
{
    if (!source || !target || factor <= 0 || target->si_Size <= 0 || source->si_Size <= 0)
        return;
    SampleCursor<T> in(source, 0, VP_READ);
    SampleCursor<T> out(target, 0, VP_WRITE);
    if (!in || !out)
        return;
    const int64_t channels = std::max(1, source->si_Channels);
    const int64_t frames = channels > 1 ? target->si_Size / 2 : target->si_Size - 1;
    // The cursors jump rather than step pages, so the loop reports itself.
    StartGlobalProgressRes(0, frames, 1545, 0, 0, 0);
    const int64_t sourceFrames = source->si_Size / channels;
    const int64_t step = int64_t(1.0 / factor * double(kUnit));
    int64_t fraction = 0, position = 0;
    for (int64_t k = 0; k < frames; ++k) {
        if (k % kResampleFramesPerLook == 0 && UpdateProgress(k, true))
            break;
        fraction += step;
        position += fraction / kUnit;
        fraction %= kUnit;
        // Reduced from 20 to 15 bits, 0 to 32767, to match the division by 32768 below.
        const int64_t f = fraction >> 5;
        // Past the end both positions stay on the last source frame, so its value is held.
        const int64_t p0 = std::min(position, sourceFrames - 1), p1 = std::min(position + 1, sourceFrames - 1);
        for (int64_t c = 0; c < channels; ++c) {
            const T v0 = in.Get(p0 * channels + c), v1 = in.Get(p1 * channels + c);
            if constexpr (std::is_floating_point_v<T>)
                out.Put(k * channels + c, T(v0 + double(f) * (v1 - v0) / 32768.0));
            else
                out.Put(k * channels + c, T(v0 + ((f * (int64_t(v1) - v0)) >> 15)));
        }
    }
    EndProgress();
}

// Fades from a to b over n elements. The gains start at 2^31 and 0 and move by the same step, so
// their sum stays at 2^31; they are 64-bit because 2^31 does not fit into int32_t. With n = 4 the
// second element weighs a by 24576 and b by 8192, so 1000 and 2000 give 1250.
template <typename T>
void Crossfade(SampleCursor<T>& a, int64_t atA, SampleCursor<T>& b, int64_t atB, SampleCursor<T>& out, int64_t atOut,
               int64_t n)
{
    if (n <= 0)
        return;
    const int64_t step = (int64_t(1) << 31) / n;
    int64_t gainA = int64_t(1) << 31, gainB = 0;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t va = a.Get(atA + i), vb = b.Get(atB + i);
        out.Put(atOut + i, T((vb * (gainB >> 16) + va * (gainA >> 16)) >> 15));
        gainA -= step;
        gainB += step;
    }
}

// The same fade on pointers the caller owns. They are moved along: after a full run each stands n
// elements further on, possibly right at its page end, since no page is turned after the last
// element.
template <typename T>
void CrossfadePointers(VPointer* a, VPointer* b, VPointer* out, int64_t n)
{
    if (!a || !b || !out)
        return;
    // Guards the division; with n at 0 or below the loop does not run and the pointers stay where
    // they are.
    const int64_t step = n > 0 ? (int64_t(1) << 31) / n : 0;
    int64_t gainA = int64_t(1) << 31, gainB = 0;
    for (int64_t i = 0; i < n; ++i) {
        T va, vb;
        std::memcpy(&va, a->vp_Current, sizeof(T));
        std::memcpy(&vb, b->vp_Current, sizeof(T));
        const T v = T((int64_t(vb) * (gainB >> 16) + int64_t(va) * (gainA >> 16)) >> 15);
        std::memcpy(out->vp_Current, &v, sizeof(T));
        gainA -= step;
        gainB += step;
        for (VPointer* p : {a, b, out}) {
            p->vp_Current += sizeof(T);
            if (p->vp_Current >= p->vp_PageEnd && i + 1 < n && !NextPage(p))
                return;
        }
    }
}

// Changes the length by leaving out or repeating stretches of the source, each joined with a
// crossfade, while the frames between are copied as they are. The loops count in pending how many
// elements are owed and splice once that exceeds SPLICE_FRAMES frames.
template <typename T>
void SpliceStretch(SampleInfo* source, SampleInfo* target, double factor)
{
    if (!source || !target || factor > 250.0 || factor <= 0 || source->si_Size <= 0)
        return;
    const int64_t d = source->si_Size;
    const int64_t c = std::max(1, source->si_Channels);
    const int64_t e = std::min<int64_t>(int64_t(factor * double(d)), target->si_Size);
    const int64_t g = c * SPLICE_FRAMES;
    const int64_t F = int64_t(factor * double(kUnit));
    SampleCursor<T> a(source, 0, VP_READ), b(source, 0, VP_READ), out(target, 0, VP_WRITE);
    if (!a || !b || !out)
        return;
    StartProgressRes(a.Pointer(), 0, d, 1610, 0, 0, 0);
    int64_t i = 0, written = 0, pending = 0; // pending: fixed point elements to skip or repeat
    // Stops inside a frame if the source or the target ends there.
    auto copyFrame = [&] {
        for (int64_t k = 0; k < c && i < d && written < e; ++k)
            out.Put(written++, a.Get(i++));
    };
    // A splice of n elements, cut to what is left and to whole frames.
    auto spliceLength = [&](int64_t n, int64_t sourceLeft) {
        // Rounded down to whole frames, as an odd count in stereo would swap the channels: 101
        // becomes 100.
        n = std::min({n, e - written, sourceLeft});
        return n - n % c;
    };
    if (F <= kUnit) {
        // Elements to skip for each one written, in fixed point: factor 0.5 gives one, factor 0.8
        // a quarter.
        const int64_t h = int64_t((1.0 / factor - 1.0) * double(kUnit));
        while (i < d && written < e) {
            if (pending / kUnit > g) {
                // A splice uses up twice its length of the source, so it may take at most half of
                // what is left.
                const int64_t s = spliceLength(pending / kUnit, (d - i) / 2);
                if (s <= 0) {
                    // Without the reset, pending would stay above the limit with nothing moving,
                    // and the loop would not end.
                    pending = 0;
                    continue;
                }
                // A splice of 100 reads 200 source elements and writes 100. The fade ends on b
                // just before i + 2 * s, where copying resumes, so the join is continuous.
                Crossfade(a, i, b, i + s, out, written, s);
                written += s;
                i += 2 * s;
                // The elements the splice wrote owe a skip as well, so the count starts from their
                // share.
                pending = h * s;
            } else {
                copyFrame();
                pending += h * c;
            }
        }
    } else {
        while (i < d && written < e) {
            if (pending / kUnit > g) {
                const int64_t r = spliceLength(pending / kUnit, i);
                pending = 0;
                if (r <= 0)
                    continue;
                // Fades from i back to i - r and leaves i unchanged. The fade ends on b just
                // before i, so copying resumes there after r extra elements.
                Crossfade(a, i, b, i - r, out, written, r);
                written += r;
            } else {
                copyFrame();
                pending += (F - kUnit) * c;
            }
        }
    }
    if (written < e) {
        // The source ran out: blend its last splice into a source position
        // from which the rest reaches exactly the target length.
        const int64_t w = std::max<int64_t>(0, written - g);
        const int64_t bStart = std::max<int64_t>(0, w + d - e);
        const int64_t n = std::min({g, d, e - w});
        Crossfade(a, std::max<int64_t>(0, d - n), b, bStart, out, w, n);
        written = w + n;
        for (int64_t j = bStart + n; written < e && j < d; ++j)
            out.Put(written++, b.Get(j));
    }
    EndProgress();
}

} // namespace

// This and the three functions below are also handed to CopyLevels, so their signatures must match
// CopyKernel.
void CopySampleMemDownByte(SampleInfo* s, SampleInfo* t, int64_t from, int64_t to, int64_t count, UINT textId)
{
    CopyDown<int8_t>(s, t, from, to, count, textId);
}
void CopySampleMemDownShort(SampleInfo* s, SampleInfo* t, int64_t from, int64_t to, int64_t count, UINT textId)
{
    CopyDown<int16_t>(s, t, from, to, count, textId);
}
void CopySampleMemUpByte(SampleInfo* s, SampleInfo* t, int64_t from, int64_t to, int64_t count, UINT textId)
{
    CopyUp<int8_t>(s, t, from, to, count, textId);
}
void CopySampleMemUpShort(SampleInfo* s, SampleInfo* t, int64_t from, int64_t to, int64_t count, UINT textId)
{
    CopyUp<int16_t>(s, t, from, to, count, textId);
}

// For ranges in the same sample this is the choice when the target lies below the source;
// CopySampleMemUp serves the other direction.
SampleInfo* CopySampleMem(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId)
{
    if (!source || !target)
        return nullptr;
    return CopyLevels(source, target, from, to, count, textId, CopySampleMemDownByte, CopySampleMemDownShort, false);
}

SampleInfo* CopySampleMemUp(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count,
                            UINT textId)
{
    if (!source || !target)
        return nullptr;
    return CopyLevels(source, target, from, to, count, textId, CopySampleMemUpByte, CopySampleMemUpShort, true);
}

// Positions and count are frames: in stereo, 500 frames from 1000 become 1000 elements from 2000.
// The first source track's channel count is applied to all tracks, and pairing stops at the
// shorter list. The answer is 1 in every case, null projects included.
int CopyTracksRange(ProjektInfo* source, ProjektInfo* target, int64_t from, int64_t count, int64_t to, UINT textId)
{
    if (!source || !target)
        return 1;
    SampleInfo* first = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    const int64_t c = first ? std::max(1, first->si_Channels) : 1;
    SampleInfo* t = FirstEntry<SampleInfo>(&target->pi_SampleInfoList);
    for (SampleInfo* s = first; s && t; s = NextEntry(s), t = NextEntry(t))
        CopySampleMem(s, t, from * c, to * c, count * c, textId);
    return 1;
}

// The three Resample functions do not check the element width, so the caller has to choose by
// si_BytesPerSample, as CreateResampledCopy does.
void ResampleShort(SampleInfo* source, SampleInfo* target, double factor) { Resample<int16_t>(source, target, factor); }
void ResampleByte(SampleInfo* source, SampleInfo* target, double factor) { Resample<int8_t>(source, target, factor); }
void ResampleFloat(SampleInfo* source, SampleInfo* target, double factor) { Resample<float>(source, target, factor); }
void CrossfadeShort(VPointer* a, VPointer* b, VPointer* out, int64_t n) { CrossfadePointers<int16_t>(a, b, out, n); }
void CrossfadeByte(VPointer* a, VPointer* b, VPointer* out, int64_t n) { CrossfadePointers<int8_t>(a, b, out, n); }
// The factor is target length over source length; the output also ends at the target's si_Size,
// and a factor above 250 leaves the target untouched.
void SpliceStretchShort(SampleInfo* source, SampleInfo* target, double factor)
{
    SpliceStretch<int16_t>(source, target, factor);
}
void SpliceStretchByte(SampleInfo* source, SampleInfo* target, double factor)
{
    SpliceStretch<int8_t>(source, target, factor);
}
