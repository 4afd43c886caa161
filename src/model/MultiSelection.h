// The program-wide record of the objects one multiple insertion makes (a
// drop of several files): cleared before and after each such insertion.
#pragma once

#include <cstdint>

// The first word holds the record's size; flag 0x100000 marks a file after
// the first of a video DVD selection.
struct MultiSelectionRecord {
    int32_t size = sizeof(MultiSelectionRecord);
    uint32_t flags = 0;
    int32_t words[6] = {};
};
constexpr uint32_t MULTI_SELECTION_DVD_FOLLOWER = 0x100000;
MultiSelectionRecord& GlobalMultiSelection();
void ClearGlobalMultiSelection();

// Holds a copy of the global record for one drop; on destruction writes it
// back when kept, else clears the global record.
class CZqMultiSelectionInfo {
public:
    explicit CZqMultiSelectionInfo(bool keep) : m_copy(GlobalMultiSelection()), m_keep(keep) {}
    ~CZqMultiSelectionInfo();
    CZqMultiSelectionInfo(const CZqMultiSelectionInfo&) = delete;
    CZqMultiSelectionInfo& operator=(const CZqMultiSelectionInfo&) = delete;

private:
    MultiSelectionRecord m_copy;
    bool m_keep;
};
