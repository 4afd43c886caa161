#include "audio/LinkRecords.h"

#include "core/Memory.h"

#include <cstring>

namespace {

constexpr int kLinkRecordCategory = 28;

} // namespace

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

void FreeLinkRecords(ListHeader* list, int32_t* count)
{
    // The list goes with its object, which nothing else reaches any more:
    // no lock, and no record unlinked one by one.
    for (ListNode* node = GetFirstNode(list); node;) {
        ListNode* next = GetNextNode(node);
        FreeMem(node, sizeof(LinkRecord), kLinkRecordCategory);
        node = next;
    }
    NewList(list, count);
}
