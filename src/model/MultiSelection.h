// The program-wide record of one multiple insertion (a drop of several
// files): cleared before and after each such insertion. While the files of
// a video DVD are inserted it carries what the loader needs to copy them
// off the drive with one question and one chosen folder for all of them.
#pragma once

#include <cstdint>
#include <string>

// The first word holds the record's size.
struct MultiSelectionRecord {
    int32_t size = sizeof(MultiSelectionRecord);
    uint32_t refusal = 0; // 0x20: the user declined to copy video off a removable drive
    uint32_t options = 0; // MULTI_SELECTION_DVD_FOLLOWER: no more questions for this file
    uint32_t batch = 0;   // the DVD chaining switch: set by the first file of a DVD selection
    // The folder last chosen for a copy off the disc in this insertion.
    std::string rememberedFolder;
};
constexpr uint32_t MULTI_SELECTION_REFUSED_COPY = 0x20;
constexpr uint32_t MULTI_SELECTION_DVD_FOLLOWER = 0x100000;
MultiSelectionRecord& GlobalMultiSelection();
void ClearGlobalMultiSelection();

// Marks the file at index of a DVD selection: the first starts the chain,
// every later one asks no more questions.
void MarkDvdSelectionFile(int32_t index);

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
