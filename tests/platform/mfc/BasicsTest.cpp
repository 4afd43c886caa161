// CString, the geometry classes, the collections and run-time classes.
#include "platform/mfc/Collections.h"
#include "platform/mfc/Geometry.h"
#include "platform/object/Object.h"
#include "platform/mfc/String.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins down the exact results of the string, geometry, collection and run-time class types, mostly
// at their edges: indices out of range, empty or reversed rectangles, missing keys, removed
// positions. The tests share no objects, but within a test the order matters, because later lines
// work on what earlier ones left behind. Lists and maps are walked with a POSITION that the call
// itself advances and that becomes null after the last element. Depending on the call, a bad index
// is clamped, answered with an empty result or -1, or refused with std::out_of_range.
TEST(CStringTest, PartsSearchAndChange)
{
    CString s("Hello, World");
    EXPECT_EQ(s.GetLength(), 12);
    EXPECT_EQ(s.Mid(7), "World");
    EXPECT_EQ(s.Mid(7, 3), "Wor");
    EXPECT_EQ(s.Mid(20), "");
    // A negative start counts as 0 and does not shorten the count: two characters are still taken.
    EXPECT_EQ(s.Mid(-3, 2), "He");
    EXPECT_EQ(s.Left(5), "Hello");
    EXPECT_EQ(s.Left(50), s);
    EXPECT_EQ(s.Right(5), "World");
    EXPECT_EQ(s.Right(-1), "");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 8);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("World"), 7);
    EXPECT_EQ(s.Find("o", 100), -1);
    EXPECT_EQ(s.ReverseFind('o'), 8);
    // The earliest match in the string wins, whichever character of the set it is: the comma at 5
    // comes before the W at 7.
    EXPECT_EQ(s.FindOneOf(",W"), 5);

    CString r("a.b.c");
    EXPECT_EQ(r.Replace('.', '/'), 2);
    EXPECT_EQ(r, "a/b/c");
    EXPECT_EQ(r.Replace("/", "::"), 2);
    EXPECT_EQ(r, "a::b::c");
    // An empty search text matches nothing; it must neither loop nor change the string.
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Remove(':'), 4);
    EXPECT_EQ(r, "abc");
    r.Insert(1, "XY");
    EXPECT_EQ(r, "aXYbc");
    r.Delete(1, 2);
    EXPECT_EQ(r, "abc");
    // The bytes of the non-ASCII letters must pass through unchanged.
    EXPECT_EQ(CString("MiXed ÄÖ").MakeUpper(), "MIXED ÄÖ");
    EXPECT_EQ(CString("MiXed").MakeLower(), "mixed");
    EXPECT_EQ(CString("  \tpad \n").Trim(), "pad");
    EXPECT_EQ(CString("xxpadxx").Trim('x'), "pad");
    // The argument is a set of characters, not a suffix: '-' goes, then '+', and the dashes on the
    // left stay.
    EXPECT_EQ(CString("--pad+-").TrimRight("+-"), "--pad");
    EXPECT_EQ(CString("  pad ").TrimLeft(), "pad ");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CStringTest, ComparisonFormatAndBuffers)
{
    EXPECT_EQ(CString("abc").Compare("abd") < 0, true);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_GT(CString("b").CompareNoCase("A"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("x") != "y");

    CString f;
    // %05.1f rounds to 3.1 and pads with zeros to five characters, 003.1.
    f.Format("%s=%d (%05.1f)", "n", 42, 3.14159);
    EXPECT_EQ(f, "n=42 (003.1)");
    f.AppendFormat("+%c", 'z');
    EXPECT_EQ(f, "n=42 (003.1)+z");
    CString longText;
    // A result of 600 characters, 599 zeros and the 7, must not be cut short.
    longText.Format("%0600d", 7);
    EXPECT_EQ(longText.GetLength(), 600);

    CString b("keep");
    // The buffer keeps the old text and has room for 64 characters; the 18 written below fit. The
    // string's length is right again only after ReleaseBuffer.
    char* p = b.GetBuffer(64);
    EXPECT_STREQ(p, "keep");
    std::strcpy(p, "a much longer text");
    b.ReleaseBuffer();
    EXPECT_EQ(b, "a much longer text");
    p = b.GetBuffer(0);
    // With a length the text is cut there; without one, as above, it ends at the first null
    // character.
    b.ReleaseBuffer(3);
    EXPECT_EQ(b, "a m");
    // The length becomes 2 at once, leaving "a " whose blank the next line overwrites.
    p = b.GetBufferSetLength(2);
    p[1] = 'b';
    b.ReleaseBuffer();
    EXPECT_EQ(b, "ab");

    CString tokens("  one, two;;three ");
    int pos = 0;
    std::vector<std::string> seen;
    // pos turns -1 only on the call that finds no further token, so it is tested after each call
    // and "three" is not lost. Runs of separators such as ";;" give no empty tokens.
    for (CString t = tokens.Tokenize(" ,;", pos); pos != -1; t = tokens.Tokenize(" ,;", pos))
        seen.push_back(t.str());
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_EQ(CString("abc;def").SpanExcluding(";"), "abc");
    EXPECT_EQ(CString(nullptr), "");
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_EQ("pre" + CString("fix") + '!', "prefix!");
    EXPECT_THROW(CString("a").GetAt(5), std::out_of_range);
}

TEST(GeometryTest, RectOperations)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    // The left and top edges belong to the rectangle, the right and bottom ones do not.
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
    r.OffsetRect(-10, -20);
    EXPECT_EQ(r, CRect(0, 0, 100, 50));
    // Left, top, right and bottom each move inwards by their own amount: 0+2, 0+3, 100-4, 50-5.
    r.DeflateRect(2, 3, 4, 5);
    EXPECT_EQ(r, CRect(2, 3, 96, 45));
    r.InflateRect(1, 1);
    EXPECT_EQ(r, CRect(1, 2, 97, 46));
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20), CRect(5, 5, 10, 10));
    // Rectangles that do not meet give all zeros, not a rectangle with reversed edges.
    EXPECT_EQ(CRect(0, 0, 10, 10) & CRect(50, 50, 60, 60), CRect());
    EXPECT_EQ(CRect(0, 0, 10, 10) | CRect(5, 5, 20, 20), CRect(0, 0, 20, 20));
    CRect m(5, 5, 15, 25);
    m.MoveToXY(0, 0);
    EXPECT_EQ(m, CRect(0, 0, 10, 20));
    // Right lies before left, which counts as empty until NormalizeRect swaps the edges.
    CRect n(10, 10, 0, 0);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    // The low word is x and the high word y, both read as signed: 0xFFFB becomes -5, not 65531.
    EXPECT_EQ(CPoint(MAKELONG(static_cast<WORD>(-5), 7)), CPoint(-5, 7));
    EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
}

TEST(CollectionsTest, ArrayListAndMap)
{
    CStringArray a;
    a.Add("one");
    a.Add("three");
    a.InsertAt(1, "two");
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[1], "two");
    a.RemoveAt(0);
    EXPECT_EQ(a.GetAt(0), "two");
    // The array holds two elements here, so it grows to five, with empty strings at 2 and 3.
    a.SetAtGrow(4, "five");
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[3], "");
    EXPECT_THROW(a[5], std::out_of_range);
    // Index 4 exists, but two elements from there would run past the end at 5.
    EXPECT_THROW(a.RemoveAt(4, 2), std::out_of_range);

    CList<int, int> list;
    POSITION two = list.AddTail(2);
    list.AddHead(1);
    list.InsertAfter(two, 3);
    std::vector<int> seen;
    // GetNext returns the element at p and then moves p on, so p is null after the last one.
    for (POSITION p = list.GetHeadPosition(); p;)
        seen.push_back(list.GetNext(p));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    list.RemoveAt(two);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_NE(list.Find(3), nullptr);
    EXPECT_THROW(list.GetAt(two), std::out_of_range); // a removed position is refused
    EXPECT_EQ(list.RemoveHead(), 1);
    EXPECT_EQ(list.GetHead(), 3);

    CMapStringToPtr map;
    int x = 0, y = 0;
    map.SetAt("b", &y);
    map["a"] = &x;
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup("a", found));
    EXPECT_EQ(found, &x);
    EXPECT_FALSE(map.Lookup("c", found));
    std::vector<std::string> keys;
    for (POSITION p = map.GetStartPosition(); p;) {
        CString key;
        void* value;
        map.GetNextAssoc(p, key, value);
        keys.push_back(key.str());
    }
    // The map is walked in key order, although "b" was put in first.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_FALSE(map.RemoveKey("a"));
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CollectionsTest, TypedPointerListsAndMapsHandBackTheirType)
{
    int one = 1, two = 2;
    CTypedPtrList<CPtrList, int*> list;
    list.AddTail(&one);
    list.AddTail(&two);
    POSITION p = list.GetHeadPosition();
    int* first = list.GetNext(p);
    EXPECT_EQ(first, &one);
    EXPECT_EQ(*list.GetAt(p), 2);
    EXPECT_EQ(list.RemoveTail(), &two);
    EXPECT_EQ(list.GetHead(), &one);

    CTypedPtrMap<CMapStringToPtr, CString, int*> map;
    map.SetAt("two", &two);
    map["one"] = &one;
    int* found = nullptr;
    ASSERT_TRUE(map.Lookup("two", found));
    EXPECT_EQ(*found, 2);
    EXPECT_FALSE(map.Lookup("three", found));
    POSITION q = map.GetStartPosition();
    CString key;
    map.GetNextAssoc(q, key, found);
    // "one" was added last but sorts before "two".
    EXPECT_EQ(key, "one");
    EXPECT_EQ(found, &one);
}

namespace {
// Has a run-time class for type checks but cannot be created through it.
class CShape : public CObject {
    DECLARE_DYNAMIC(CShape)
};
// Can also be created through its run-time class, which needs a default constructor.
class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)
} // namespace

TEST(ObjectTest, RuntimeClassesAndDowncasts)
{
    CObject* object = RUNTIME_CLASS(CCircle)->CreateObject();
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, "CCircle");
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_NE(DYNAMIC_DOWNCAST(CShape, object), nullptr);
    CShape shape;
    // A downcast goes by the object's actual class: a plain CShape is no CCircle and gives null.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, &shape), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
    // CreateObject hands ownership to the caller; the delete goes through the base class pointer.
    delete object;
}
