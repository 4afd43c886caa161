// The record item a capture dialog hands a controller: the target file and
// what to record (RecordItemBaseInfo's record flags: bit 0 the video
// preview, bit 1 the sound heard as it records, bit 2 the sound recorded).
#pragma once

#include "tvcapture/RecordItemInterface.h"
#include "platform/com/RefCounted.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class TestRecordItem final : public RefCounted<IZQRecordItem> {
public:
    static constexpr uint32_t kPreview = 0x1, kMonitor = 0x2, kAudio = 0x4;

    TestRecordItem(const std::string& path, uint32_t recordFlags, const std::string& secondPath = {})
    {
        std::snprintf(m_info.filePath, sizeof m_info.filePath, "%s", path.c_str());
        std::snprintf(m_info.secondPath, sizeof m_info.secondPath, "%s", secondPath.c_str());
        m_info.recordFlags = recordFlags;
    }
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetInfo(RecordItemInfo* info) override
    {
        if (!info)
            return E_POINTER;
        std::memcpy(info, &m_info, sizeof *info);
        return S_OK;
    }
    HRESULT GetBaseInfo(RecordItemBaseInfo** base) override
    {
        *base = &m_info;
        return S_OK;
    }
    HRESULT SetFlag4() override
    {
        m_info.flags |= RECORD_ITEM_FLAG4;
        return S_OK;
    }
    HRESULT AddPhysFile(const char* path, uint32_t) override
    {
        m_files.emplace_back(path);
        return S_OK;
    }
    HRESULT RemoveAllPhysFiles() override { return S_OK; }
    HRESULT UpdateFileFlag() override { return S_OK; }
    HRESULT GetStart(uint32_t*) override { return E_FAIL; }
    HRESULT GetEnd(uint32_t*) override { return E_FAIL; }
    bool Started() const { return (m_info.flags & RECORD_ITEM_FLAG4) != 0; }
    const RecordItemBaseInfo& Info() const { return m_info; }
    // The files the recording added, in their order.
    const std::vector<std::string>& Files() const { return m_files; }

private:
    std::vector<std::string> m_files;
    RecordItemBaseInfo m_info{};
};
