#include "import/ZQVFileInfo.h"

#include "TestSupport.h"
#include "ZQVFiles.h"
#include "import/ProgressCallback.h"
#include "platform/win32/Errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A host that answers the rebuild question as told and counts the
// progress it is shown.
class Host final : public IZQUserInterfaceCallback, public IZQUserInterfaceCallback2 {
public:
    explicit Host(HRESULT answer) : m_answer(answer) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IZQUserInterfaceCallback2) {
            *object = static_cast<IZQUserInterfaceCallback2*>(this);
            return S_OK;
        }
        *object = static_cast<IZQUserInterfaceCallback*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char* title, int32_t, int32_t end) override
    {
        title_ = title;
        range = end;
        return S_OK;
    }
    HRESULT SetProgress(int32_t) override
    {
        ++steps;
        return S_OK;
    }
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT ReportMessage(const char*, int32_t) override { return S_OK; }
    HRESULT SetMode(uint32_t, void*, uint32_t) override { return S_OK; }
    HRESULT QueryHostAnswer(HRESULT code, void*, void*) override
    {
        asked = code;
        return m_answer;
    }
    HRESULT GetHostText(UINT, char*, DWORD*) override { return E_FAIL; }

    std::string title_;
    int32_t range = 0;
    int steps = 0;
    HRESULT asked = 0;

private:
    HRESULT m_answer;
};

struct InfoRef {
    CZQVFileInfo* info = nullptr;
    ~InfoRef()
    {
        if (info)
            info->Release();
    }
};

} // namespace

TEST(ZQVFileInfo, AnUnreadInfoHasNoCountsAndHandlesAreReusedByAccess)
{
    tev::test::TempDir dir;
    const std::string path = dir / "clip.zqv";
    WriteUnindexed(path, kFrames);
    InfoRef ref;
    ASSERT_EQ(CZQVFileInfo::Open(&ref.info, path.c_str(), ZQV_MODE_READER), S_OK);
    EXPECT_EQ(ref.info->NumVideoFrames(), -1);
    EXPECT_EQ(ref.info->NumAudioFrames(), -1);
    EXPECT_EQ(ref.info->FrameTableSize(), 0u);
    EXPECT_EQ(ref.info->CheckFrameTable(), E_FAIL);

    const HANDLE reading = ref.info->Handle();
    EXPECT_EQ(ref.info->OpenFile(ZQV_MODE_READER), reading);
    const HANDLE writing = ref.info->OpenFile(ZQV_MODE_REWRITE);
    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(writing, "x", 1, &done, nullptr) && done == 1) << "reopened for writing";
    EXPECT_EQ(ref.info->OpenFile(ZQV_MODE_READER), writing) << "read access on the stored mode keeps the handle";

    CZQVFileInfo* missing = reinterpret_cast<CZQVFileInfo*>(1);
    EXPECT_EQ(CZQVFileInfo::Open(&missing, (dir / "none.zqv").c_str(), ZQV_MODE_READER), E_ACCESSDENIED);
    EXPECT_EQ(missing, nullptr);
}

TEST(ZQVFileInfo, AMissingTableIsRebuiltAndWrittenWhenTheHostSaysSo)
{
    tev::test::TempDir dir;
    const std::string path = dir / "clip.zqv";
    WriteUnindexed(path, kFrames);
    {
        InfoRef ref;
        ASSERT_EQ(CZQVFileInfo::Open(&ref.info, path.c_str(), ZQV_MODE_READER), S_OK);
        Host memoryOnly(1);
        EXPECT_EQ(ref.info->ReadFrameTable(3, 5, 3, &memoryOnly), ZQV_S_TABLE_REBUILT);
        EXPECT_EQ(memoryOnly.asked, ZQV_S_TABLE_REBUILT);
        EXPECT_EQ(memoryOnly.title_, "Creazione tabella fotogrammi");
        EXPECT_EQ(memoryOnly.range, 1000);
        EXPECT_GT(memoryOnly.steps, 0);
        EXPECT_EQ(ref.info->NumVideoFrames(), 5);
        EXPECT_EQ(ref.info->NumAudioFrames(), 3);
        EXPECT_EQ(ref.info->AudioTotalLengthSamples(), 300);
        EXPECT_EQ(ref.info->FrameTableSize(), 40u + 28 * 5 + 32 * 3);
        EXPECT_EQ(ref.info->ReadFrameTable(3, 5, 3, nullptr), 1) << "a table is there";
    }
    {
        InfoRef ref;
        ASSERT_EQ(CZQVFileInfo::Open(&ref.info, path.c_str(), ZQV_MODE_READER), S_OK);
        Host refuses(-1);
        EXPECT_EQ(ref.info->ReadFrameTable(3, 5, 3, &refuses), E_FAIL) << "kept in memory only before";
        Host writes(0);
        EXPECT_EQ(ref.info->ReadFrameTable(3, 5, 3, &writes), ZQV_S_TABLE_REBUILT);
        EXPECT_EQ(ref.info->Mode() & 3, ZQV_MODE_READER);
    }
    InfoRef again;
    ASSERT_EQ(CZQVFileInfo::Open(&again.info, path.c_str(), ZQV_MODE_READER), S_OK);
    EXPECT_EQ(again.info->ReadFrameTable(3, 5, 3, nullptr), S_OK) << "read from the file, not rebuilt";
    EXPECT_EQ(again.info->CheckFrameTable(), S_OK);
}

// A chunk overwritten inside the file stops the scan there, but the frames
// behind it are still in the file: the rebuilt table serves this reader and
// the file keeps every byte, even when the host asks for the table to be
// written.
TEST(ZQVFileInfo, ADamagedChunkInsideTheFileLeavesTheFileAsItWas)
{
    tev::test::TempDir dir;
    const std::string path = dir / "clip.zqv";
    const CZQVFrameTable kept = WriteUnindexed(path, kFrames);
    {
        HANDLE f = OpenZqvFile(path);
        ASSERT_TRUE(R64Seek(f, int64_t(kept.VideoEntry(3).ui64Pos), FILE_BEGIN) >= 0);
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(f, "GARBAGE!", 8, &done, nullptr) && done == 8);
        CloseHandle(f);
    }
    const std::string before = tev::test::ReadFileText(path);
    {
        InfoRef ref;
        ASSERT_EQ(CZQVFileInfo::Open(&ref.info, path.c_str(), ZQV_MODE_READER), S_OK);
        Host writes(0);
        EXPECT_EQ(ref.info->ReadFrameTable(3, 5, 3, &writes), ZQV_S_TABLE_REBUILT);
        EXPECT_EQ(ref.info->NumVideoFrames(), 3) << "the frames before the damage";
    }
    EXPECT_TRUE(tev::test::ReadFileText(path) == before) << "the file was changed";
}

TEST(ZQVFileInfo, TheLastReleaseWaitsForTheHolderOfTheLock)
{
    tev::test::TempDir dir;
    const std::string path = dir / "clip.zqv";
    WriteUnindexed(path, kFrames);
    CZQVFileInfo* info = nullptr;
    ASSERT_EQ(CZQVFileInfo::Open(&info, path.c_str(), ZQV_MODE_READER), S_OK);
    std::atomic<bool> holding{false}, done{false};
    std::thread holder([&] {
        info->Lock();
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        done = true;
        info->Unlock();
    });
    while (!holding)
        std::this_thread::yield();
    EXPECT_EQ(info->Release(), 0u);
    EXPECT_TRUE(done) << "released only after the holder left";
    holder.join();
}
