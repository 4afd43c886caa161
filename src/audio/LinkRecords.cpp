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
    while (ListNode* node = RemoveHeadNode(list, count, 0))
        FreeMem(node, sizeof(LinkRecord), kLinkRecordCategory);
}
