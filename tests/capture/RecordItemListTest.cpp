/*
 * Checks the list of recordings: its order, the references it holds on its items, and the deletion
 * of an item's files together with its entry. Items are created with one reference that belongs to
 * the test, so a count of two means that the list holds one as well. The tests release their own
 * references at the end, after the list has given up its share.
 */
#include "capture/RecordItemList.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Counts its references so the test sees what the list holds.
RecordItem* NewItem(const std::string& path = "")
{
    auto* item = new RecordItem;
    // A longer path is cut, and the last byte of the buffer is left alone for the terminating
    // zero.
    std::strncpy(item->filePath, path.c_str(), sizeof item->filePath - 1);
    return item;
}

// Release returns the count after its decrement, so raising it first gives back the count as it
// was before the call.
ULONG References(RecordItem* item)
{
    item->AddRef();
    return item->Release();
}

TEST(RecordItemList, NewestItemIsFirstAndTheListHoldsAReference)
{
    RecordItem* first = NewItem();
    RecordItem* second = NewItem();
    {
        // The inner block ends the list's life while the test still holds both items, so their
        // counts can be read afterwards.
        CRecordItemList list;
        list.AddItem(first);
        list.AddItem(second);
        // A null item is ignored: the count stays at 2.
        list.AddItem(nullptr);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ(References(first), 2u);
        RecordItem* at = nullptr;
        ASSERT_TRUE(list.GetItemAt(0, &at));
        EXPECT_EQ(at, second);
        ASSERT_TRUE(list.GetItemAt(1, &at));
        EXPECT_EQ(at, first);
        EXPECT_FALSE(list.GetItemAt(2, &at)) << "an index equal to the count";
        EXPECT_FALSE(list.GetItemAt(-1, &at));
        EXPECT_EQ(References(first), 2u) << "GetItemAt takes no reference";
    }
    EXPECT_EQ(References(first), 1u) << "the list released its references";
    EXPECT_EQ(References(second), 1u);
    first->Release();
    second->Release();
}

TEST(RecordItemList, RemovingDeletesTheFilesAndGivesTheFollowingPosition)
{
    tev::test::TempDir dir;
    const std::string main = (dir / "take.avi"), part = (dir / "take_001.avi"), other = (dir / "other.avi");
    for (const std::string& path : {main, part, other})
        tev::test::WriteFileText(path, "data");
    CRecordItemList list;
    RecordItem* older = NewItem(other);
    RecordItem* take = NewItem(main);
    ASSERT_EQ(take->AddPhysFile(part.c_str(), 0), S_OK);
    // A file entry with an empty path must not disturb the deletion of the others.
    ASSERT_EQ(take->AddPhysFile("", 0), S_OK);
    list.AddItem(older);
    list.AddItem(take);
    // It names the same file as the listed older item, so a search by path instead of by pointer
    // would delete that file.
    RecordItem* stranger = NewItem(other);
    EXPECT_EQ(list.RemoveItemAndDeleteFiles(stranger), nullptr) << "not listed";
    EXPECT_EQ(list.RemoveItemAndDeleteFiles(nullptr), nullptr);
    EXPECT_TRUE(std::filesystem::exists(other));

    // Own reference, this one and the list's make three; two remain after the removal, so the item
    // can still be examined.
    take->AddRef();
    // The take was added last and stands at the head, so the position returned is that of the
    // older item.
    const POSITION next = list.RemoveItemAndDeleteFiles(take);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(std::filesystem::exists(main));
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(References(take), 2u) << "the list's reference went";
    RecordItem* at = nullptr;
    ASSERT_TRUE(list.GetItemAt(0, &at));
    EXPECT_EQ(at, older);
    EXPECT_EQ(list.RemoveItemAndDeleteFiles(older), nullptr) << "the last item has none after it";
    EXPECT_EQ(list.RemoveItemAndDeleteFiles(older), nullptr) << "an empty list";
    // The take appears twice because of the extra AddRef above.
    for (RecordItem* item : {older, take, take, stranger})
        item->Release();
}

TEST(RecordItemList, KindEightIsTheStateOfAnItemWithFiles)
{
    EXPECT_FALSE(CRecordItemList::IsKind8Item(nullptr));
    RecordItem* item = NewItem();
    // The bit 8 alone is not enough: 0x18 contains it and is still refused because of the 0x10
    // beside it.
    for (const auto& [flags, kind8] : {std::pair{8u, true}, {0u, false}, {0x18u, false}, {0x12u, false}}) {
        item->flags = flags;
        EXPECT_EQ(CRecordItemList::IsKind8Item(item), kind8) << flags;
    }
    item->Release();
}

} // namespace
