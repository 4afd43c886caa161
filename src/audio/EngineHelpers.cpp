/*
 * Holds small engine helpers around three subjects: the mouse mode, the link records of an object
 * and the label of a memory size. The mouse mode lives in one global flag word, which the queries
 * here translate through a table and, for a given project, adjust by its arrangement mode without
 * changing the word itself.
 */
#include "audio/EngineHelpers.h"

#include "audio/MixHooks.h"
#include "core/Memory.h"

#include <cstring>

uint32_t g_MouseModeFlags = 0x402;

namespace {

struct MouseModeRow {
    int command;
    uint32_t flags;
};
constexpr MouseModeRow kMouseModes[] = {
    {482, 0x402}, {483, 0x2}, {484, 0x4}, {485, 0x4002}, {486, 0x2002}, {487, 0x8002},
};

constexpr int kLinkRecordCategory = 28;

int32_t ArrangementMode(ProjektInfo* project)
{
    // With no hook set the answer is 1, which leaves the 0x400 flag in effect.
    auto* get = GetAudioMixHooks().GetArrangementModeSetting;
    return get ? get(project) : 1;
}

} // namespace

uint32_t MouseModeForCommand(int command)
{
    for (const MouseModeRow& row : kMouseModes)
        if (row.command == command)
            return row.flags;
    // Pairs with the 488 that CommandForMouseMode returns for flags not in the table.
    return 0x40000;
}

int CommandForMouseMode(uint32_t flags)
{
    // The whole word must match: 0x402 gives 482, while 0x400 alone falls through to 488.
    for (const MouseModeRow& row : kMouseModes)
        if (row.flags == flags)
            return row.command;
    return 488;
}

bool IsMouseModeFlagSet(uint32_t flag, ProjektInfo* project)
{
    uint32_t word = g_MouseModeFlags;
    // Arrangement mode 0 hides 0x400 in the local copy: a word of 0x402 becomes 0x2, so asking for
    // 0x400 gives false and 0x2 still gives true.
    if (project && ArrangementMode(project) == 0)
        word &= ~0x400u;
    return (word & flag) != 0;
}

bool IsCurrentMouseModeCommand(int command, ProjektInfo* project)
{
    if (command == 482 && project && ArrangementMode(project) == 0)
        return false;
    return command == CommandForMouseMode(g_MouseModeFlags);
}

bool RemoveEmptyObjects(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_VIP)
        return false;
    auto& hooks = GetAudioMixHooks();
    bool removed = false;
    for (auto* track = FirstEntry<SampleInfo>(&project->pi_SampleInfoList); track; track = NextEntry(track)) {
        for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o;) {
            PlayListEntry* next = NextEntry(o);
            if (o->ple_StartSample == o->ple_EndSample && o->ple_Group == 0) {
                if (hooks.SyncLinkedObjects)
                    hooks.SyncLinkedObjects(project, o);
                if (hooks.RemovePlayListEntry) {
                    hooks.RemovePlayListEntry(track, o);
                    removed = true;
                }
            }
            o = next;
        }
    }
    return removed;
}

LinkRecord* AppendLinkRecord(PlayListEntry* object, const int32_t values[8])
{
    if (!object)
        return nullptr;
    auto* record = static_cast<LinkRecord*>(AllocMem(sizeof(LinkRecord), kLinkRecordCategory));
    if (!record)
        return nullptr;
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->lr_Values, values, sizeof record->lr_Values);
    AddTailNode(&object->ple_LinkList, record, &object->ple_LinkCount, 0);
    return record;
}

// Suits only records made by AppendLinkRecord, since size and category must match their
// allocation.
void FreeLinkRecords(ListHeader* list, int32_t* count)
{
    while (ListNode* node = RemoveHeadNode(list, count, 0))
        FreeMem(node, sizeof(LinkRecord), kLinkRecordCategory);
}

// The size counts kilobytes, and upper bounds are inclusive: 1024 gives "04 500K-1M", 4000 gives
// "05 1M-5M". The target needs 13 bytes for the longest label with its terminator.
void GetMemorySizeLabel(char* target, uint32_t sizeLow, uint32_t sizeHigh)
{
    if (!target)
        return;
    static const uint64_t bounds[] = {3,      100,    500,    1024,    5120,    10240,   51200,
                                      102400, 307200, 512000, 614400,  716800,  819200,  921600,
                                      1048576, 2097152, 5242880, 9437184};
    static const char* const labels[] = {
        "01 0K-3K",      "02 3K-100K",    "03 100K-500K",  "04 500K-1M",    "05 1M-5M",    "06 5M-10M",
        "07 10M-50M",    "08 50M-100M",   "09 100M-300M",  "10 300M-500M",  "11 500M-600M", "12 600M-700M",
        "13 700M-800M",  "14 800M-900M",  "15 900M-1G",    "16 1G-2G",      "17 2G-5G",    "18 5G-9G"};
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    for (size_t i = 0; i < sizeof bounds / sizeof bounds[0]; ++i)
        if (size <= bounds[i]) {
            std::strcpy(target, labels[i]);
            return;
        }
    std::strcpy(target, "19 >9G");
}
