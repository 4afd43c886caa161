// The link records an object keeps in its link list.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

struct LinkRecord : ListNode {
    int32_t lr_Values[8];
};
LinkRecord* AppendLinkRecord(PlayListEntry* object, const int32_t values[8]);
// Empties the link list of an object being freed.
void FreeLinkRecords(ListHeader* list, int32_t* count);
