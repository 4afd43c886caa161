/*
 * Checks a string list with one current selection, driven through calls that take a control id
 * first. The tests fill a list, change or search it, then compare its whole contents in order, so
 * a misplaced or lost entry shows as well as a wrong return value. Strings added under one id are
 * found under another: the id does not divide the list.
 */
#include "restoration/ComboBoxList.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kId = 332;

std::vector<std::string> Strings(CComboBoxList& list)
{
    // Stays below GetCount because GetAt gives nullptr outside the list, and a std::string must
    // not be built from that.
    std::vector<std::string> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.emplace_back(list.GetAt(i));
    return v;
}

void Fill(CComboBoxList& list, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        list.AddString(kId, name);
}

TEST(ComboBoxList, SelectionStaysInsideTheList)
{
    CComboBoxList list;
    // An empty list already reports selection 0, not -1.
    EXPECT_EQ(list.GetCurSel(kId), 0);
    Fill(list, {"NoisePrint", "Default", "Hum"});
    EXPECT_EQ(list.SetCurSel(kId, 2), 2);
    EXPECT_EQ(list.SetCurSel(kId, 3), -1);
    EXPECT_EQ(list.SetCurSel(kId, -1), -1);
    // The two refused calls left the earlier selection in place.
    EXPECT_EQ(list.GetCurSel(kId), 2);
}

TEST(ComboBoxList, FindStringExactIgnoresCaseAndWrapsAroundFromStart)
{
    CComboBoxList list;
    Fill(list, {"NoisePrint", "Default", "Hum", "default"});
    struct Case {
        int start;
        const char* text;
        int found;
    };
    // The start index is itself searched: from 1, "default" is found at 1, while from 2 it is
    // found at 3. From 3, "noiseprint" wraps round to 0. Starts outside the list, such as -5 and
    // 9, still search all of it.
    const Case cases[] = {
        {-1, "default", 1},   {0, "DEFAULT", 1}, {1, "default", 1}, {2, "Default", 3},
        {3, "noiseprint", 0}, {-5, "Hum", 2},    {1, "Hiss", -1},   {9, "hum", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindStringExact(0, c.start, c.text), c.found) << c.start << " " << c.text;
}

TEST(ComboBoxList, InsertStringPlacesByIndexAndReturnsTheIndexPassed)
{
    CComboBoxList list;
    Fill(list, {"a", "b", "c"});
    EXPECT_EQ(list.InsertString(kId, 0, "first"), 0);
    EXPECT_EQ(list.InsertString(kId, 2, "before b"), 2);
    // The list holds five strings here, so index 5 appends. So do -1 and 99, which come back
    // unchanged although the strings land at 6 and 7.
    EXPECT_EQ(list.InsertString(kId, 5, "at count"), 5);
    EXPECT_EQ(list.InsertString(kId, -1, "negative"), -1);
    EXPECT_EQ(list.InsertString(kId, 99, "past the end"), 99);
    EXPECT_EQ(Strings(list),
              (std::vector<std::string>{"first", "a", "before b", "b", "c", "at count", "negative", "past the end"}));
}

TEST(ComboBoxList, DeleteStringRemovesOnlyTheFirstMatch)
{
    CComboBoxList list;
    Fill(list, {"x", "Twice", "y", "twice"});
    EXPECT_EQ(list.DeleteString(kId, "TWICE"), 1);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"x", "y", "twice"}));
    EXPECT_EQ(list.DeleteString(kId, "missing"), -1);
    EXPECT_EQ(list.DeleteString(kId, "x"), 0);
    // The result is the index before removal: "twice" stood at 1 behind "y".
    EXPECT_EQ(list.DeleteString(kId, "twice"), 1);
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"y"}));
}

TEST(ComboBoxList, GetLBTextCopiesTheItemOrNothingPastTheEnd)
{
    CComboBoxList list;
    Fill(list, {"Default", "NoisePrint"});
    char buffer[16] = "junk";
    EXPECT_EQ(list.GetLBText(kId, 1, buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "NoisePrint");
    EXPECT_EQ(list.GetLBText(kId, 2, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // Four bytes leave room for three characters and the terminator; the returned length leaves
    // the terminator out.
    char small[4];
    EXPECT_EQ(list.GetLBText(kId, 0, small, sizeof small), 3);
    EXPECT_STREQ(small, "Def");
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(ComboBoxList, CopyFromCopiesStringsAndSelectionButNotOntoItself)
{
    CComboBoxList source, copy;
    Fill(source, {"one", "two"});
    source.SetCurSel(0, 1);
    Fill(copy, {"old"});
    copy.CopyFrom(source);
    EXPECT_EQ(Strings(copy), Strings(source));
    EXPECT_EQ(copy.GetCurSel(0), 1);
    source.RemoveAll();
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(Strings(copy), (std::vector<std::string>{"one", "two"})); // copies of its own
    copy.CopyFrom(copy);
    EXPECT_EQ(Strings(copy), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(copy.AddString(0, "three"), 2);
}

TEST(ComboBoxList, ThreadsAddingAndSearchingKeepTheListWhole)
{
    CComboBoxList list;
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
            list.InsertString(0, i % 3, ("name" + std::to_string(i)).c_str());
    });
    // "name499" is inserted last, so until then these searches run through the list without a
    // match while it grows.
    for (int i = 0; i < 500; ++i)
        list.FindStringExact(0, i % 7, "name499");
    // Joining first makes the count final.
    writer.join();
    EXPECT_EQ(list.GetCount(), 500);
    EXPECT_GE(list.FindStringExact(0, -1, "NAME499"), 0);
}

} // namespace
