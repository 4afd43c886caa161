/*
 * Checks a single recording item: its flag changes, its start and end, the copy of its data, its
 * list of files with their markers, and its reference counting. Most fields are public, so the
 * tests set a state directly, call one method, and compare both the result code and what was or
 * was not written. Output variables are filled with recognisable values beforehand, which shows
 * whether a failing call left them alone.
 */
#include "capture/RecordItem.h"

#include "tvcapture/CaptureFilters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives up the creating reference at the end of the scope, also when a failed ASSERT leaves the
// test early.
struct ItemRef {
    RecordItem* item = new RecordItem;
    ~ItemRef() { item->Release(); }
};

TEST(RecordItem, FlagOperations)
{
    struct Case {
        uint32_t flags;
        int files;
        uint32_t updated, flag4;
    };
    // SetFlag4 replaces the low four bits and keeps the rest: 0x13 becomes 0x14, where merely
    // adding the bit would give 0x17. UpdateFileFlag does the same with 8 when there are files, so
    // 0x13 becomes 0x18, but without files it clears the whole value to 0.
    const Case cases[] = {{0x13, 2, 0x18, 0x14}, {0x13, 0, 0, 0x14}, {0x0, 1, 0x8, 0x4}, {0xF0, 1, 0xF8, 0xF4}};
    for (const Case& c : cases) {
        ItemRef ref;
        ref.item->flags = c.flags;
        for (int i = 0; i < c.files; ++i)
            ASSERT_EQ(ref.item->AddPhysFile("/rec/take.avi", uint32_t(i)), S_OK);
        EXPECT_EQ(ref.item->SetFlag4(), S_OK);
        EXPECT_EQ(ref.item->flags, c.flag4) << std::hex << c.flags;
        // Both operations start from the case's value, so the result of SetFlag4 must not carry
        // over.
        ref.item->flags = c.flags;
        EXPECT_EQ(ref.item->UpdateFileFlag(), S_OK);
        EXPECT_EQ(ref.item->flags, c.updated) << std::hex << c.flags << " with " << c.files << " files";
    }
}

TEST(RecordItem, BoundariesOnlyForAnOrderedRange)
{
    struct Case {
        uint32_t start, end;
        bool known;
    };
    // The end must be greater than the start, so 5 to 5 is no range. The last case needs an
    // unsigned comparison: read as signed, 0xFFFFFFFF would be -1 and lie before 1.
    const Case cases[] = {{0, 0, false},          {10, 20, true}, {20, 10, false},
                          {5, 5, false},          {0, 1, true},   {0x80000000u, 0xFFFFFFFFu, true},
                          {0xFFFFFFFFu, 1, false}};
    for (const Case& c : cases) {
        ItemRef ref;
        ref.item->start = c.start;
        ref.item->end = c.end;
        // The 7 must survive a refused call.
        uint32_t start = 7, end = 7;
        EXPECT_EQ(ref.item->GetStart(&start), c.known ? S_OK : E_FAIL) << c.start << "-" << c.end;
        EXPECT_EQ(ref.item->GetEnd(&end), c.known ? S_OK : E_FAIL) << c.start << "-" << c.end;
        EXPECT_EQ(start, c.known ? c.start : 7u);
        EXPECT_EQ(end, c.known ? c.end : 7u);
        EXPECT_EQ(ref.item->GetStart(nullptr), E_FAIL);
        EXPECT_EQ(ref.item->GetEnd(nullptr), E_FAIL);
    }
}

TEST(RecordItem, InfoIsCopiedAndTheBaseHandedOutOnlyIntoAnEmptyPointer)
{
    ItemRef ref;
    RecordItem& item = *ref.item;
    item.start = 1;
    item.end = 2;
    item.flags = 8;
    std::strcpy(item.filePath, "/rec/take.avi");
    std::strcpy(item.secondPath, "/rec/take.wav");
    item.recordFlags = 0x4;
    // More than 32 bits can hold (4,294,967,295), so a narrowed copy would show.
    item.freeSpace = 5'000'000'000ull;
    std::memset(item.title, 'T', sizeof item.title); // no terminating zero
    RecordItemInfo info;
    // Filled with a non-zero byte, so the zero that ends the title has to come from GetInfo
    // itself: 255 letters remain and the last place holds the terminator.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(item.GetInfo(&info), S_OK);
    EXPECT_EQ(info.start, 1u);
    EXPECT_EQ(info.end, 2u);
    EXPECT_EQ(info.flags, 8u);
    EXPECT_STREQ(info.filePath, "/rec/take.avi");
    EXPECT_STREQ(info.secondPath, "/rec/take.wav");
    EXPECT_EQ(info.recordFlags, 4u);
    EXPECT_EQ(info.freeSpace, 5'000'000'000ull);
    EXPECT_EQ(std::string(info.title), std::string(255, 'T'));
    EXPECT_EQ(item.GetInfo(nullptr), E_POINTER);

    RecordItemBaseInfo* base = nullptr;
    ASSERT_EQ(item.GetBaseInfo(&base), S_OK);
    // The pointer leads into the item and is no copy, so it is good only while the item lives.
    EXPECT_EQ(base, static_cast<RecordItemBaseInfo*>(&item));
    RecordItemBaseInfo other{};
    // A pointer that already holds something is refused and keeps its value.
    RecordItemBaseInfo* taken = &other;
    EXPECT_EQ(item.GetBaseInfo(&taken), E_FAIL);
    EXPECT_EQ(taken, &other);
    EXPECT_EQ(item.GetBaseInfo(nullptr), E_FAIL);
}

TEST(RecordItem, FilesAreListedInOrderAndRemovedWithTheirMarkers)
{
    ItemRef ref;
    ASSERT_EQ(ref.item->AddPhysFile("/rec/a.avi", 3), S_OK);
    ASSERT_EQ(ref.item->AddPhysFile("/rec/b.avi", 4), S_OK);
    const CList<CPhysFile*>& files = ref.item->PhysFiles();
    ASSERT_EQ(files.GetCount(), 2);
    POSITION p = files.GetHeadPosition();
    // GetNext returns the entry at p and moves p on, so the next call gives the second file.
    CPhysFile* first = files.GetNext(p);
    EXPECT_EQ(first->path, "/rec/a.avi");
    EXPECT_EQ(first->value, 3u);
    EXPECT_EQ(files.GetNext(p)->path, "/rec/b.avi");
    first->markers.AddTail(new SceneMarkerInfo{});
    // The entries and markers are freed here (the leak checker watches).
    ASSERT_EQ(ref.item->RemoveAllPhysFiles(), S_OK);
    EXPECT_TRUE(files.IsEmpty());
    ASSERT_EQ(ref.item->AddPhysFile("/rec/c.avi", 0), S_OK);
    // This entry is not removed by hand: the item has to free it with its marker when ItemRef
    // drops the last reference.
    ref.item->PhysFiles().GetHead()->markers.AddTail(new SceneMarkerInfo{});
}

TEST(RecordItem, AnswersItsInterfaceWithAReference)
{
    // A bare pointer instead of ItemRef, since the test does all the releases itself and checks
    // each count.
    auto* item = new RecordItem;
    void* object = nullptr;
    ASSERT_EQ(item->QueryInterface(IID_IZQRecordItem, &object), S_OK);
    EXPECT_EQ(object, static_cast<IZQRecordItem*>(item));
    ASSERT_EQ(item->QueryInterface(IID_IUnknown, &object), S_OK);
    // The cast goes by way of IZQRecordItem to name that interface's IUnknown.
    EXPECT_EQ(object, static_cast<IUnknown*>(static_cast<IZQRecordItem*>(item)));
    ASSERT_EQ(item->QueryInterface(IID_IJYBufferCallback, &object), S_OK);
    EXPECT_EQ(object, static_cast<IZQRecordItem*>(item));
    // Starts non-null to show that a refused query clears the pointer.
    void* none = item;
    EXPECT_EQ(item->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(item->QueryInterface(IID_IZQRecordItem, nullptr), E_POINTER);
    // One reference from creation and one from each of the three successful queries make four; the
    // refused queries added none.
    EXPECT_EQ(item->Release(), 3u);
    EXPECT_EQ(item->Release(), 2u);
    EXPECT_EQ(item->Release(), 1u);
    EXPECT_EQ(item->Release(), 0u);
}

} // namespace
