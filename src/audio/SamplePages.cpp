#include "audio/SamplePages.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/Memory.h"
#include "core/Messages.h"
#include "core/SampleFormat.h"
#include "platform/mmio/Mmio.h"
#include "audio/ImportServices.h"
#include "listeners/ModelServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int CAT_PAGE_ENTRY = 5;
constexpr int CAT_PAGE_BUFFER = 6;
constexpr int CAT_TEMPORARY = 12;

PageEntry* FirstPage() { return SampleBase ? FirstEntry<PageEntry>(&SampleBase->sb_PageList) : nullptr; }

void ToggleSign8(void* data, int64_t bytes)
{
    auto* p = static_cast<uint8_t*>(data);
    for (int64_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(p[i] - 128);
}

// The exact inverse of the read conversion (8,388,607 reads as 1.0), so that
// a page read and written back leaves the file's values as they were.
int32_t PackFloat24(float v)
{
    double scaled = std::nearbyint(static_cast<double>(v) * 8388607.0);
    if (scaled > 8388607.0)
        scaled = 8388607.0;
    if (scaled < -8388608.0)
        scaled = -8388608.0;
    return static_cast<int32_t>(scaled);
}

} // namespace

bool IsPagedSample(const SampleInfo* sample) { return sample && (sample->si_MediaFlags & MF_FILE); }

PageEntry* NewPageEntry(bool force)
{
    if (!SampleBase)
        return nullptr;
    if (!force && SampleBase->sb_PageCount >= SampleBase->sb_MaxPages)
        return nullptr;
    auto* page = static_cast<PageEntry*>(AllocMem(sizeof(PageEntry), CAT_PAGE_ENTRY));
    if (!page) {
        ShowInternalError("No memory for PE", kPrimModule, __LINE__);
        return nullptr;
    }
    std::memset(page, 0, sizeof *page);
    page->pe_Data = AllocMem(PAGE_SIZE, CAT_PAGE_BUFFER);
    if (!page->pe_Data) {
        FreeMem(page, sizeof(PageEntry), CAT_PAGE_ENTRY);
        if (force)
            ShowInternalError("No memory for PageMemory!", kPrimModule, __LINE__);
        return nullptr;
    }
    page->pe_Size = PAGE_SIZE;
    page->pe_SampleInfo = nullptr;
    AddTailNode(&SampleBase->sb_PageList, page, &SampleBase->sb_PageCount, 0);
    return page;
}

void FreePageEntry(PageEntry* page)
{
    if (!page) {
        ShowInternalError("No Page", kPrimModule, __LINE__);
        return;
    }
    if (page->pe_Data)
        FreeMem(page->pe_Data, page->pe_Size, CAT_PAGE_BUFFER);
    else
        ShowInternalError("Page has no memory", kPrimModule, __LINE__);
    FreeMem(page, sizeof(PageEntry), CAT_PAGE_ENTRY);
}

void ShrinkPagePool(int32_t keep)
{
    if (!SampleBase)
        return;
    while (SampleBase->sb_PageCount > keep) {
        auto* page = static_cast<PageEntry*>(RemoveHeadNode(&SampleBase->sb_PageList, &SampleBase->sb_PageCount, 0));
        if (!page)
            break;
        FreePageEntry(page);
    }
}

PageEntry* FindthisPage(VPointer* pointer)
{
    if (!pointer) {
        ShowInternalError("No BP in FindthisPage", kPrimModule, __LINE__);
        return nullptr;
    }
    BlockEntry* block = pointer->vp_BlockEntry;
    if (!block)
        return nullptr;
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p))
        if (p->pe_SampleInfo == pointer->vp_SampleInfo && p->pe_FirstSample == block->be_FirstSample &&
            p->pe_EndSample == block->be_EndSample)
            return p;
    return nullptr;
}

PageEntry* FindFreePage()
{
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p))
        if (p->pe_Users == 0 && !p->pe_SampleInfo)
            return p;
    return nullptr;
}

PageEntry* FindLeastRecentPage()
{
    PageEntry* best = nullptr;
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p))
        if (p->pe_Users == 0 && p->pe_LastUse < SampleBase->sb_PageClock && (!best || p->pe_LastUse < best->pe_LastUse))
            best = p;
    return best;
}

PageEntry* GetPage()
{
    if (PageEntry* p = FindFreePage())
        return p;
    if (PageEntry* p = NewPageEntry(false))
        return p;
    PageEntry* p = FindLeastRecentPage();
    if (p && (p->pe_Flags & PAGE_DIRTY) && !WritePageRun(p))
        p = nullptr;
    if (p)
        return p;
    return NewPageEntry(true);
}

int AllocPage(VPointer* pointer)
{
    if (!pointer) {
        ShowInternalError("No BP in AllocPage", kPrimModule, __LINE__);
        return 0;
    }
    BlockEntry* block = pointer->vp_BlockEntry;
    if (!block)
        return 0;
    if (block->be_Flags & BE_MEMORY)
        return 1;
    PageEntry* page = FindthisPage(pointer);
    if (!page) {
        page = GetPage();
        if (!page) {
            ShowInternalError("No GetPage in AllocPage", kPrimModule, __LINE__);
            return 0;
        }
        SampleInfo* sample = pointer->vp_SampleInfo;
        page->pe_Flags = 0;
        page->pe_SampleInfo = nullptr;
        if (!(block->be_Flags & BE_NO_FILE_DATA)) {
            ReadPosition(sample, page->pe_Data, block->be_Length, block->be_PhysStart, true);
            if (sample->si_Bits < 9)
                ToggleSign8(page->pe_Data, block->be_Length);
        }
        page->pe_SampleInfo = sample;
        page->pe_FirstSample = block->be_FirstSample;
        page->pe_EndSample = block->be_EndSample;
        page->pe_PhysStart = block->be_PhysStart;
        page->pe_PhysEnd = block->be_PhysEnd;
        page->pe_BlockEntry = block;
    }
    block->be_Page = page;
    block->be_Data = page->pe_Data;
    ++page->pe_Users;
    page->pe_Flags |= pointer->vp_Mode;
    return 1;
}

void FreePage(VPointer* pointer)
{
    if (!pointer) {
        ShowInternalError("No BP in FreePage", kPrimModule, __LINE__);
        return;
    }
    BlockEntry* block = pointer->vp_BlockEntry;
    if (!block) {
        ShowInternalError("No BE in FreePage", kPrimModule, __LINE__);
        return;
    }
    if (block->be_Flags & BE_MEMORY)
        return;
    PageEntry* page = block->be_Page;
    if (!page) {
        ShowInternalError("No PE in FreePage", kPrimModule, __LINE__);
        return;
    }
    if (page->pe_Users > 0 && --page->pe_Users == 0)
        page->pe_LastUse = SampleBase->sb_PageClock++;
}

int WritePage(PageEntry* page)
{
    if (!page) {
        ShowInternalError("No PageEntry in WritePage", kPrimModule, __LINE__);
        return 0;
    }
    SampleInfo* sample = page->pe_SampleInfo;
    if (!sample)
        return 1;
    const int32_t length = static_cast<int32_t>(page->pe_PhysEnd - page->pe_PhysStart);
    const bool eightBit = sample->si_Bits < 9;
    if (eightBit)
        ToggleSign8(page->pe_Data, length);
    const int ok = WritePosition(sample, page->pe_Data, length, page->pe_PhysStart, true);
    if (eightBit)
        ToggleSign8(page->pe_Data, length);
    if (!ok) {
        ShowInternalError("WritePosition in WritePage", kPrimModule, __LINE__);
        return 0;
    }
    page->pe_Flags &= ~PAGE_DIRTY;
    if (page->pe_BlockEntry)
        page->pe_BlockEntry->be_Flags &= ~BE_NO_FILE_DATA;
    return 1;
}

namespace {

PageEntry* FindDirtyNeighbour(SampleInfo* sample, int64_t physStart, int64_t physEnd, bool before)
{
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p)) {
        if (p->pe_SampleInfo != sample || p->pe_Users != 0 || !(p->pe_Flags & PAGE_DIRTY))
            continue;
        if (before ? p->pe_PhysEnd == physStart : p->pe_PhysStart == physEnd)
            return p;
    }
    return nullptr;
}

int WriteRunBefore(PageEntry* page)
{
    if (PageEntry* prev = FindDirtyNeighbour(page->pe_SampleInfo, page->pe_PhysStart, 0, true))
        if (!WriteRunBefore(prev))
            return 0;
    return WritePage(page);
}

} // namespace

int WritePageRun(PageEntry* page)
{
    if (!page)
        return WritePage(page);
    if (!WriteRunBefore(page))
        return 0;
    PageEntry* last = page;
    while (PageEntry* next = FindDirtyNeighbour(page->pe_SampleInfo, 0, last->pe_PhysEnd, false)) {
        if (!WritePage(next))
            return 0;
        last = next;
    }
    return 1;
}

int FreeAllPagesForSI(SampleInfo* sample)
{
    if (!sample) {
        ShowInternalError("No SI in FreeAllPagesForSI", kPrimModule, __LINE__);
        return 0;
    }
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p)) {
        if (p->pe_SampleInfo != sample)
            continue;
        if (p->pe_Users > 0)
            ShowInternalError("Page used in FreeAllPagesForSI", kPrimModule, __LINE__);
        if (p->pe_Flags & PAGE_DIRTY) {
            ShowInternalError("Page not written in FreeAllPagesForSI", kPrimModule, __LINE__);
            return 0;
        }
        p->pe_SampleInfo = nullptr;
        p->pe_BlockEntry = nullptr;
        p->pe_Users = 0;
        p->pe_Flags = 0;
    }
    return 1;
}

int WriteAllPagesForSI(ProjektInfo* project, SampleInfo* sample)
{
    if (!sample) {
        ShowInternalError("No SI in WriteAllPagesForSI", kPrimModule, __LINE__);
        return 0;
    }
    if (!IsPagedSample(sample))
        return 1;
    for (PageEntry* p = FirstPage(); p; p = NextEntry(p)) {
        if (p->pe_SampleInfo != sample || !(p->pe_Flags & PAGE_DIRTY))
            continue;
        if (p->pe_Users > 0)
            ShowInternalError("Page used in WriteAllPagesForSI", kPrimModule, __LINE__);
        if (!WritePageRun(p))
            return 0;
    }
    GetModelServices().UpdateSampleFileHeader(project, sample);
    return 1;
}

void WriteAllPagesForProject(ProjektInfo* project)
{
    if (!project || (project->pi_Flags & 0x10))
        return;
    for (SampleInfo* s : TracksOf(project)) {
        WriteAllPagesForSI(project, s);
        if (s->si_Overview)
            WriteAllPagesForSI(project, s->si_Overview);
    }
}

void MarkPagesDirty(SampleInfo* sample, int32_t first, int32_t end)
{
    if (!sample)
        return;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b))
        if (b->be_FirstSample >= first && b->be_EndSample <= end)
            b->be_Flags |= BE_NO_FILE_DATA;
}

void MarkPagesDirtyForProject(ProjektInfo* project, int32_t first, int32_t end)
{
    if (!project)
        return;
    for (SampleInfo* s : TracksOf(project))
        MarkPagesDirty(s, first * s->si_Channels, end * s->si_Channels);
}

int32_t ReadSampleData(SampleInfo* sample, void* buffer, int64_t position, int32_t length, bool report)
{
    const int64_t total = sample->si_Size * sample->si_FileBytesPerSample;
    if (position + length > total) {
        std::memset(buffer, 0, static_cast<size_t>(length));
        length = position < total ? static_cast<int32_t>(total - position) : 0;
        if (length == 0)
            return 0;
    }
    FileSampleExtension* ext = sample->si_Extension;
    if (sample->si_MediaFlags & MF_NO_OWN_FILE) {
        ImportServices& s = GetImportServices();
        if (!ext->fsi_Reader)
            s.AttachCompressedAudioReader(nullptr, sample, ext->fsi_Name);
        if (!s.ReadCompressedAudio)
            return 0;
        const int64_t frame = position / sample->si_BytesPerSample / (sample->si_Channels ? sample->si_Channels : 1);
        return s.ReadCompressedAudio(sample, buffer, frame, length) > 0 ? length : 0;
    }
    if (SeekFile(ext->fsi_File, ext->fsi_DataOffset + position, 1) < 0)
        return 0;
    const LONG got = ReadFromFile(ext->fsi_File, buffer, length, ext->fsi_Name, report);
    return got < 0 ? 0 : got;
}

int32_t WriteSampleData(SampleInfo* sample, const void* buffer, int64_t position, int32_t length, bool report)
{
    if (sample->si_MediaFlags & MF_NO_OWN_FILE)
        return length;
    FileSampleExtension* ext = sample->si_Extension;
    if (SeekFile(ext->fsi_File, ext->fsi_DataOffset + position, 1) < 0)
        return 0;
    const LONG put = WriteToFile(ext->fsi_File, buffer, length, ext->fsi_Name, report);
    return put < 0 ? 0 : put;
}

int MovePosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, int direction, int)
{
    if (!sample) {
        ShowInternalError("No SampleInfo in ReadPosition", kPrimModule, __LINE__);
        return 0;
    }
    if (!IsPagedSample(sample)) {
        ShowInternalError("SI is MEM_RAM  MovePosition", kPrimModule, __LINE__);
        return 1;
    }
    FileSampleExtension* ext = sample->si_Extension;
    if (!ext) {
        ShowInternalError("No SI-Extension in MovePosition", kPrimModule, __LINE__);
        return 0;
    }
    if (!ext->fsi_File && !(sample->si_MediaFlags & MF_NO_OWN_FILE)) {
        ShowInternalError("No FilePointer in MovePosition", kPrimModule, __LINE__);
        return 0;
    }
    const bool report = !(sample->si_ErrorFlags & (SI_ERROR_SILENT | SI_ERROR_SILENT2));
    int32_t moved;
    if (direction == 1)
        moved = ReadSampleData(sample, buffer, position, length, report);
    else if (direction == 2) {
        moved = WriteSampleData(sample, buffer, position, length, report);
        ext->fsi_PendingWrite = 0;
    } else
        return 1;
    if (moved < length) {
        // Reading past the end of the data is not a failure: the rest is zeros.
        const int64_t total = sample->si_Size * sample->si_FileBytesPerSample;
        if (direction == 1 && position + moved >= total)
            return 1;
        sample->si_ErrorFlags |= SI_ERROR_SILENT;
        return 0;
    }
    return 1;
}

int ReadPosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, bool)
{
    if (sample && sample->si_FileBytesPerSample == 3 && sample->si_BytesPerSample == 4) {
        // The file's three bytes per value go to the last quarters of the
        // buffer and are expanded to floats from the front.
        auto* bytes = static_cast<uint8_t*>(buffer);
        const int32_t values = length / 4;
        const int ok = MovePosition(sample, bytes + values, values * 3, position / 4 * 3, 1, 0);
        Convert24ToFloatInPlace(buffer, values * 4);
        return ok;
    }
    return MovePosition(sample, buffer, length, position, 1, 0);
}

int WritePosition(SampleInfo* sample, void* buffer, int32_t length, int64_t position, bool convert)
{
    if (sample && convert && sample->si_FileBytesPerSample == 3 && sample->si_BytesPerSample == 4) {
        const int32_t values = length / 4;
        const int32_t bytes = values * 3;
        auto* packed = static_cast<uint8_t*>(AllocMem(bytes + 1, CAT_TEMPORARY));
        if (!packed)
            return 0;
        const auto* in = static_cast<const float*>(buffer);
        for (int32_t i = 0; i < values; ++i) {
            const int32_t v = PackFloat24(in[i]);
            packed[3 * i] = static_cast<uint8_t>(v);
            packed[3 * i + 1] = static_cast<uint8_t>(v >> 8);
            packed[3 * i + 2] = static_cast<uint8_t>(v >> 16);
        }
        const int ok = MovePosition(sample, packed, bytes, position / 4 * 3, 2, 0);
        FreeMem(packed, bytes + 1, CAT_TEMPORARY);
        return ok;
    }
    return MovePosition(sample, buffer, length, position, 2, 0);
}

BlockEntry* FindBlockEntry(SampleInfo* sample, int64_t index)
{
    if (!sample)
        return nullptr;
    for (BlockEntry* b = FirstEntry<BlockEntry>(&sample->si_Blocks); b; b = NextEntry(b))
        if (b->be_EndSample > index)
            return b;
    return nullptr;
}
