// Categories and category lists on the real server: a tree of categories
// made by another client, files of a temporary folder assigned to them,
// and what the list, the category objects and isql-fb see afterwards.
#include "MediaDbFolderTest.h"
#include "MediaDbMessages.h"
#include "mediadb/CategoryList.h"
#include "mediadb/ColumnCondition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using namespace zqdba;
using tev::test::WriteMediaFile;

// Bytes handed to SetIcon.
class TestBuffer : public CRefCounted<IZQDBBuffer> {
public:
    // Holds the bytes in a std::string with its length, so zero bytes inside an icon survive.
    explicit TestBuffer(std::string bytes) : m_bytes(std::move(bytes)) {}
    // The pointer is into the buffer's own storage and holds as long as the buffer does.
    const unsigned char* Data() const override { return reinterpret_cast<const unsigned char*>(m_bytes.data()); }
    size_t Size() const override { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// Top 9007 "Seven" with the child 9003 "Three" and its child 9012
// "Twelve", and the top 9020 "Other".
class MediaDbCategories : public tev::test::MediaDbFolderTest {
protected:
    void SetUp() override
    {
        MediaDbFolderTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be asked
        // for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Clears what an interrupted earlier run may have left under the same ids.
        DropCategories();
        MoveGeneratorsPastOtherSuites();
        Insert(9007, "Seven", 0);
        // The child has the lower id, so a list ordered by id meets Three before its parent Seven.
        // Linking parents therefore can't rely on the parent having been read first.
        Insert(9003, "Three", 9007);
        Insert(9012, "Twelve", 9003);
        Insert(9020, "Other", 0);
    }
    void TearDown() override
    {
        // A skipped test made no categories, so no statement is sent.
        if (!IsSkipped())
            DropCategories();
        MediaDbFolderTest::TearDown();
        if (!IsSkipped())
            Isql("DELETE FROM T_Extension WHERE C_Extension IN ('mkv','png');\n");
    }
    // The insert trigger draws the id from the generator.
    void Insert(int id, const std::string& name, int parent)
    {
        // The generator is set one below the wanted id, as the trigger's next draw adds one: for
        // 9007 it's set to 9006. A parent of 0 is written as NULL, which makes a top category.
        Isql("SET GENERATOR G_CategoryID TO " + std::to_string(id - 1) +
             ";\nINSERT INTO T_Category (C_Category,C_ParentID) VALUES (" + IBPP::SqlLiteral(name) + "," +
             (parent ? std::to_string(parent) : "NULL") + ");\n");
    }
    // Ids 9000 to 9999 belong to these tests; Walk filters by the same range, so other categories
    // in the database neither disturb the results nor get deleted.
    void DropCategories() { Isql("DELETE FROM T_Category WHERE C_CategoryID BETWEEN 9000 AND 9999;\n"); }

    // A registered file of the folder with its title.
    int32_t File(const std::string& name, const char* title)
    {
        // The file is written to disk first and then registered by writing its title. The id
        // returned is the one that the assignments and queries use.
        const std::string path = (m_folder.Path() / name).string();
        tev::test::WriteFileText(path, "clip");
        const tev::test::Written written = WriteMediaFile(path, [title](IZQDBWrite& w) { w.SetTitle(title); });
        EXPECT_EQ(written.result, 0) << path;
        return written.id;
    }

    // The list read anew, and the category of the id from it.
    CReference<IZQDBCategoryList> List(IZQDBCondition* condition = nullptr)
    {
        // CreateCategoryList hands out a reference and CReference takes one of its own. Releasing
        // the first leaves the returned holder as the sole owner.
        IZQDBCategoryList* list = nullptr;
        EXPECT_EQ(CreateCategoryList(condition, &list), 0);
        CReference<IZQDBCategoryList> held(list);
        list->Release();
        // The argument 1 forces a read from the database; with 0 a list that was already read
        // keeps its contents.
        EXPECT_EQ(held->Execute(1), 0);
        return held;
    }
    static CReference<IZQDBCategory> Get(IZQDBCategoryList& list, uint32_t id)
    {
        IZQDBCategory* category = nullptr;
        EXPECT_EQ(list.GetCategory(id, &category), 0) << id;
        CReference<IZQDBCategory> held(category);
        // On failure the pointer stays null, and the caller gets an empty reference after the
        // failed expectation.
        if (category)
            category->Release();
        return held;
    }
    // The list is a temporary that ends with this statement, so the category returned has to work
    // without it. Each call reads the database again, which lets the tests compare a fresh object
    // with an older one.
    CReference<IZQDBCategory> Get(uint32_t id) { return Get(*List().get(), id); }

    // The test's categories in the order GetNext gives them, with their states.
    static std::vector<std::string> Walk(IZQDBCategoryList& list)
    {
        std::vector<std::string> walked;
        IZQDBCategory* category = nullptr;
        // GetNext moves the list's own position and hands out a reference each time, released at
        // the end of the loop body. A second walk over the same list needs an Execute first.
        while (list.GetNext(&category) == 0) {
            if (category->GetID() >= 9000 && category->GetID() < 10000)
                walked.push_back(std::to_string(category->GetID()) + " " + category->GetName() + " state " +
                                 std::to_string(category->GetAssignState()));
            category->Release();
        }
        return walked;
    }

    std::vector<std::string> Stored(const std::string& columns, int id) const
    {
        // The columns go into the statement as they are, so callers can pass expressions such as
        // COALESCE or OCTET_LENGTH.
        return Rows("SELECT " + columns + " FROM T_Category WHERE C_CategoryID=" + std::to_string(id) + ";\n");
    }
    std::vector<std::string> Assigned(int32_t file) const
    {
        // One row for each assignment, as "9012 none" when it has no face description. Without
        // COALESCE the joined text would be NULL for those.
        return Rows(
            "SELECT C_RefCategoryID||' '||COALESCE(C_RefCatAssignDescID,'none') FROM T_CatAssign WHERE "
            "C_RefFileID=" +
            std::to_string(file) + " ORDER BY C_RefCategoryID;\n");
    }
};

TEST_F(MediaDbCategories, TheListOrdersByIdLinksParentsAndMarksWhatItKnowsOfTheFiles)
{
    const int32_t matching = File("match.mkv", "a match");
    const int32_t other = File("other.mkv", "plain");
    // Twelve gets the file whose title contains "match", Seven the one that doesn't, so the two
    // lists below must differ for Seven.
    Isql("INSERT INTO T_CatAssign (C_RefCategoryID,C_RefFileID) VALUES (9012," + std::to_string(matching) +
         ");\nINSERT INTO T_CatAssign (C_RefCategoryID,C_RefFileID) VALUES (9007," + std::to_string(other) + ");\n");
    // Three holds no file of its own, though its child does.
    CReference<IZQDBCategoryList> plain = List();
    EXPECT_EQ(Walk(*plain.get()), (std::vector<std::string>{"9003 Three state 0", "9007 Seven state 1",
                                                            "9012 Twelve state 1", "9020 Other state 0"}));
    // The matching file marks its category and every ancestor.
    IZQDBCondition* condition = nullptr;
    ASSERT_EQ(CreateColumnCondition(&condition, zqdbcolTitle, "match", zqdbcmpContaining, 1), 0);
    CReference<IZQDBCategoryList> matched = List(condition);
    condition->Release();
    // Seven's own file is "plain" and doesn't match; its 3 comes up from Twelve through Three.
    // Other has neither a file nor a descendant with one and stays at 0.
    EXPECT_EQ(Walk(*matched.get()), (std::vector<std::string>{"9003 Three state 3", "9007 Seven state 3",
                                                              "9012 Twelve state 3", "9020 Other state 0"}));
    // Parents come from the list itself.
    CReference<IZQDBCategory> twelve = Get(*plain.get(), 9012);
    EXPECT_EQ(twelve->GetParentID(), 9003);
    // Compares addresses: the parent is the very object the list holds, not a copy. The pointer
    // from GetParent is borrowed, so it isn't released here.
    EXPECT_EQ(twelve->GetParent(), Get(*plain.get(), 9003).get());
    EXPECT_EQ(twelve->GetParent()->GetParent(), Get(*plain.get(), 9007).get());
    EXPECT_EQ(Get(*plain.get(), 9007)->GetParent(), nullptr);
    // A category read alone reads its parent once.
    IZQDBCategory* alone = nullptr;
    {
        // The transaction and statement end with this block, so the parent asked for afterwards
        // can't come through them.
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction);
        statement->Execute(std::string("SELECT ") + kCategoryColumns + " FROM T_Category WHERE C_CategoryID=9012");
        ASSERT_TRUE(statement->Fetch());
        // The constructor takes its values from the fetched row, which is why the query selects
        // kCategoryColumns. The AddRef that follows is matched by the Release after the checks.
        alone = new CCategory(*statement);
        alone->AddRef();
    }
    ASSERT_NE(alone->GetParent(), nullptr);
    EXPECT_STREQ(alone->GetParent()->GetName(), "Three");
    // Two calls give one address, so the parent is kept after the first read.
    EXPECT_EQ(alone->GetParent(), alone->GetParent());
    alone->Release();
    // Gone in the database: kept until the list reads again.
    Isql("DELETE FROM T_Category WHERE C_CategoryID=9020;\n");
    // Starts the pass again without reading, so the deleted category is still among the four; the
    // later Execute(1) brings the count to three.
    EXPECT_EQ(plain->Execute(0), 0);
    EXPECT_EQ(Walk(*plain.get()).size(), 4u);
    EXPECT_STREQ(Get(*plain.get(), 9020)->GetName(), "Other");
    EXPECT_EQ(plain->Execute(1), 0);
    EXPECT_EQ(Walk(*plain.get()).size(), 3u);
    IZQDBCategory* none = nullptr;
    // The failed lookup leaves the caller's pointer null, so there's nothing to release.
    EXPECT_EQ(plain->GetCategory(9020, &none), kResultFailed);
    EXPECT_EQ(none, nullptr);
}

TEST_F(MediaDbCategories, RenamingKeepsWholeCharactersQuotesAndRefusesASiblingsName)
{
    // A second child of Three, so its name is taken as far as Twelve is concerned.
    Insert(9013, "Sibling", 9003);
    // One character of two bytes in UTF-8, used to tell a limit in bytes from one in characters.
    const std::string e = "\xc3\xa9";
    // The limit is 179 bytes. 180 letters are cut to 179. 178 letters and the two-byte character
    // make 180 bytes; a cut at 179 would keep half of it, so 178 remain. 177 letters and the
    // character make 179 and fit. The order of the rows matters: the last two are refused, so they
    // expect the name stored by the row before them.
    const struct {
        std::string name;
        int32_t result;
        std::string stored;
    } cases[] = {
        {std::string(179, 'a'), 0, std::string(179, 'a')},
        {std::string(180, 'b'), kResultNameCut, std::string(179, 'b')},
        // The cut never splits a character.
        {std::string(178, 'c') + e, kResultNameCut, std::string(178, 'c')},
        {std::string(177, 'd') + e, 0, std::string(177, 'd') + e},
        {"it's \"new\" 100%\n" + e, 0, "it's \"new\" 100%\n" + e},
        {"Sibling", kResultNameTaken, "it's \"new\" 100%\n" + e},
        {"", kResultBadArgument, "it's \"new\" 100%\n" + e},
    };
    CReference<IZQDBCategory> twelve = Get(9012);
    for (const auto& c : cases) {
        // kResultNameCut comes with a stored name, while kResultNameTaken and kResultBadArgument
        // leave the old one in place.
        EXPECT_EQ(twelve->Rename(c.name.c_str()), c.result) << c.name;
        // A concurrency transaction sees what was committed before it began, so each round needs a
        // new one. It also shows that Rename commits its change. The value is fetched as a column,
        // so the line break in one of the names is compared too.
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction);
        statement->Execute("SELECT C_Category FROM T_Category WHERE C_CategoryID=9012");
        std::string stored;
        ASSERT_TRUE(statement->Fetch());
        statement->Get(1, stored);
        EXPECT_EQ(stored, c.stored) << c.name;
    }
    EXPECT_EQ(twelve->Rename(nullptr), kResultBadArgument);
    // The object keeps the name it was read with; another parent's child may take it.
    EXPECT_STREQ(twelve->GetName(), "Twelve");
    // Other is a top category, so the "Sibling" under Three is no sibling of it: names have to
    // differ just among children of one parent.
    EXPECT_EQ(Get(9020)->Rename("Sibling"), 0);
    EXPECT_EQ(Stored("C_Category", 9020), std::vector<std::string>{"Sibling"});
}

TEST_F(MediaDbCategories, RelocatingMovesAndNeverMakesACycle)
{
    // All four objects come from one read and keep the parents of that moment, while the moves
    // below change the database.
    CReference<IZQDBCategoryList> list = List();
    CReference<IZQDBCategory> seven = Get(*list.get(), 9007);
    CReference<IZQDBCategory> three = Get(*list.get(), 9003);
    CReference<IZQDBCategory> twelve = Get(*list.get(), 9012);
    CReference<IZQDBCategory> other = Get(*list.get(), 9020);
    // Under itself, its child or its grandchild the tree would go round.
    EXPECT_EQ(seven->Relocate(seven.get()), kResultBadArgument);
    EXPECT_EQ(seven->Relocate(three.get()), kResultBadArgument);
    EXPECT_EQ(seven->Relocate(twelve.get()), kResultBadArgument);
    // The three refused moves must have written nothing: Seven is still at the top.
    EXPECT_EQ(Stored("COALESCE(C_ParentID,'none')", 9007), std::vector<std::string>{"none"});
    // Twelve isn't touched itself but moves along as Three's child, so the chain is now Other,
    // Three, Twelve.
    EXPECT_EQ(three->Relocate(other.get()), 0);
    EXPECT_EQ(Stored("C_ParentID", 9003), std::vector<std::string>{"9020"});
    // The object keeps its old parent; the database's is the new one.
    EXPECT_EQ(three->GetParentID(), 9007);
    // By the objects' parents this move would pass, as they still place Three under Seven. In the
    // database Twelve now lies below Other, so the check for a cycle has to follow the stored
    // parents.
    EXPECT_EQ(other->Relocate(twelve.get()), kResultBadArgument);
    // A null target makes the category a top one.
    EXPECT_EQ(twelve->Relocate(nullptr), 0);
    EXPECT_EQ(Stored("COALESCE(C_ParentID,'none')", 9012), std::vector<std::string>{"none"});
    // A new read is needed to see the move; a top category reports 0 as its parent id and null as
    // its parent.
    EXPECT_EQ(Get(9012)->GetParentID(), 0);
    EXPECT_EQ(Get(9012)->GetParent(), nullptr);
    // Now apart from Three, Seven may go under Twelve.
    EXPECT_EQ(seven->Relocate(twelve.get()), 0);
    EXPECT_EQ(Stored("C_ParentID", 9007), std::vector<std::string>{"9012"});
}

TEST_F(MediaDbCategories, AnIconIsStoredAndReadBackWhole)
{
    CReference<IZQDBCategory> seven = Get(9007);
    IZQDBBuffer* icon = nullptr;
    // A category without an icon answers with a failure and a null buffer, not with an empty one.
    EXPECT_EQ(seven->GetIcon(&icon), kResultFailed);
    EXPECT_EQ(icon, nullptr);
    EXPECT_EQ(seven->SetIcon(nullptr), kResultBadArgument);
    // 70000 bytes are more than the 65535 a single blob segment can hold, so writing and reading
    // must take several pieces. As 7 is odd, i * 7 runs through all 256 byte values, zero among
    // them.
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    CReference<IZQDBBuffer> buffer(new TestBuffer(bytes));
    ASSERT_EQ(seven->SetIcon(buffer.get()), 0);
    ASSERT_EQ(seven->GetIcon(&icon), 0);
    // The object answers with the buffer it was given, the same address, and adds a reference that
    // has to be released.
    EXPECT_EQ(icon, buffer.get());
    icon->Release();
    EXPECT_EQ(Stored("OCTET_LENGTH(C_CategoryIcon)", 9007), std::vector<std::string>{"70000"});
    // This object never saw the buffer, so its bytes come from the database.
    CReference<IZQDBCategory> read = Get(9007);
    ASSERT_EQ(read->GetIcon(&icon), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon->Data()), icon->Size()), bytes);
    icon->Release();
    // An icon above the bound is never taken into memory; the category reads without it.
    CReference<IZQDBBuffer> largest(new TestBuffer(std::string(kMaxBlobBufferBytes, 'l')));
    ASSERT_EQ(Get(9003)->SetIcon(largest.get()), 0);
    CReference<IZQDBBuffer> huge(new TestBuffer(std::string(kMaxBlobBufferBytes + 1, 'h')));
    ASSERT_EQ(Get(9020)->SetIcon(huge.get()), 0);
    CReference<IZQDBCategoryList> list = List();
    // The oversized icon costs this category its icon alone: the list was read, and the other two
    // icons below are there.
    EXPECT_EQ(Get(*list.get(), 9020)->GetIcon(&icon), kResultFailed);
    ASSERT_EQ(Get(*list.get(), 9003)->GetIcon(&icon), 0);
    EXPECT_EQ(icon->Size(), static_cast<size_t>(kMaxBlobBufferBytes));
    icon->Release();
    ASSERT_EQ(Get(*list.get(), 9007)->GetIcon(&icon), 0);
    icon->Release();
}

TEST_F(MediaDbCategories, FilesAreAssignedWithTheirFaceRegionsAndUnassignedWithDirectChildren)
{
    const int32_t first = File("first.png", "first");
    // 7 is 4 + 2 + 1. The first assignment must clear the bits 1 and 2 and leave 4, which shows
    // that other flags are kept.
    Isql("UPDATE T_Files SET C_FileFlags=7 WHERE C_FileID=" + std::to_string(first) + ";\n");
    CReference<IZQDBCategoryList> list = List();
    CReference<IZQDBCategory> seven = Get(*list.get(), 9007);
    CReference<IZQDBCategory> three = Get(*list.get(), 9003);
    CReference<IZQDBCategory> twelve = Get(*list.get(), 9012);
    // The coordinates and the angle are exact in binary, so they can be compared for equality
    // after the trip through the database.
    const ZQDBROI face{0.125f, 0.25f, 0.5f, 0.75f, 12.5f, 9};
    ASSERT_EQ(seven->AssignFile(first, &face), 0);
    ASSERT_EQ(three->AssignFile(first, nullptr), 0);
    ASSERT_EQ(twelve->AssignFile(first, nullptr), 0);
    // The file is no longer new: its two lowest flags went.
    EXPECT_EQ(Rows("SELECT C_FileFlags FROM T_Files WHERE C_FileID=" + std::to_string(first) + ";\n"),
              std::vector<std::string>{"4"});
    EXPECT_EQ(Rows("SELECT C_FID_Desc_X1||' '||C_FID_Desc_Y1||' '||C_FID_Desc_X2||' '||C_FID_Desc_Y2||' '||"
                   "C_FID_Desc_Angle||' '||C_FID_AssignFlags FROM T_CatAssign JOIN T_CatAssignDesc ON "
                   "C_CatAssignDescID=C_RefCatAssignDescID WHERE C_RefCategoryID=9007;\n"),
              std::vector<std::string>{"0.12500000 0.25000000 0.50000000 0.75000000 12.500000 9"});
    // Twice is refused by the unique key, and nothing is added.
    EXPECT_LT(three->AssignFile(first, nullptr), 0);
    EXPECT_EQ(Assigned(first).size(), 3u);

    // Read from the database: complete, incomplete and missing regions.
    ZQDBROI region;
    // Three answers have to be told apart: 0 with a region for Seven, kResultNoFaceRegion for
    // Three, which has the file but no face, and kResultFailed for Other, which doesn't have the
    // file.
    ASSERT_EQ(seven->GetAssignROI(first, &region), 0);
    EXPECT_EQ(std::vector<float>({region.X1, region.Y1, region.X2, region.Y2, region.Angle}),
              std::vector<float>({0.125f, 0.25f, 0.5f, 0.75f, 12.5f}));
    EXPECT_EQ(region.AssignFlags, 9);
    EXPECT_EQ(three->GetAssignROI(first, &region), kResultNoFaceRegion);
    EXPECT_EQ(Get(*list.get(), 9020)->GetAssignROI(first, &region), kResultFailed);
    // The list of the file holds the regions: no query is needed, even with the rows gone.
    CReference<CCategoryListForFile> ofFile(new CCategoryListForFile(first));
    ASSERT_EQ(ofFile->Execute(0), 0);
    std::map<int32_t, CReference<IZQDBCategory>> categories;
    IZQDBCategory* category = nullptr;
    while (ofFile->GetNext(&category) == 0) {
        // The map takes its own reference before the one from GetNext is released, so the
        // categories stay usable after the pass.
        categories[category->GetID()] = CReference<IZQDBCategory>(category);
        category->Release();
    }
    EXPECT_EQ(ofFile->GetNext(&category), kResultFailed);
    ASSERT_EQ(categories.size(), 3u);
    // With the assignments gone, a right answer below can only come from what the objects already
    // hold.
    Isql("DELETE FROM T_CatAssign WHERE C_RefFileID=" + std::to_string(first) + ";\n");
    // Cleared so that values left from the earlier calls can't pass for an answer.
    region = {};
    EXPECT_EQ(categories[9007]->GetAssignROI(first, &region), 0);
    EXPECT_EQ(region.Angle, 12.5f);
    EXPECT_EQ(categories[9003]->GetAssignROI(first, &region), kResultNoFaceRegion);
    // Asked for another file, the category reads and drops the region it held.
    EXPECT_EQ(categories[9007]->GetAssignROI(first + 1, &region), kResultFailed);
    EXPECT_EQ(categories[9007]->GetAssignROI(first, &region), kResultFailed);
    // The face description went with its last assignment.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_CatAssignDesc WHERE C_FID_Desc_Angle=12.5;\n"),
              std::vector<std::string>{"0"});
    // A new pass starts again at the first row.
    ASSERT_EQ(ofFile->Execute(0), 0);
    EXPECT_EQ(ofFile->GetNext(&category), kResultFailed);

    // With children: this category and its direct children, never grandchildren.
    for (IZQDBCategory* to : {seven.get(), three.get(), twelve.get()})
        ASSERT_EQ(to->AssignFile(first, nullptr), 0);
    // The 1 includes direct children: Seven and Three lose the file, while Twelve, a grandchild,
    // keeps it.
    EXPECT_EQ(seven->UnassignFile(first, 1), 0);
    EXPECT_EQ(Assigned(first), std::vector<std::string>{"9012 none"});
    EXPECT_EQ(twelve->UnassignFile(first, 0), 0);
    EXPECT_TRUE(Assigned(first).empty());
    // Taking away an assignment that doesn't exist counts as success.
    EXPECT_EQ(twelve->UnassignFile(first, 0), 0);
}

TEST_F(MediaDbCategories, APathIsRegisteredWhenAssignedAndAnUnknownOneChangesNothing)
{
    // The apostrophe, quotes and percent sign are there to upset a statement in which the name
    // isn't quoted properly.
    const std::string path = (m_folder.Path() / "it's \"new\" 100%.png").string();
    tev::test::WriteFileText(path, "picture");
    CReference<IZQDBCategory> seven = Get(9007);
    // The values stand for X1, Y1, X2, Y2, Angle and AssignFlags in turn, so X2 is 3 and the flags
    // are 6 when read back.
    const ZQDBROI face{1, 2, 3, 4, 5, 6};
    // The file is on disk but was never registered, so the assignment by path has to do that
    // first.
    ASSERT_EQ(seven->AssignFile(path.c_str(), &face), 0);
    const std::vector<std::string> ids = Rows(
        "SELECT C_FileID FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE C_Filename='it''s "
        "\"new\" 100%.png';\n");
    // Exactly one row: the assignment registered the file once, and the query's doubled apostrophe
    // stands for the single one in the name.
    ASSERT_EQ(ids.size(), 1u);
    const int32_t id = std::stoi(ids[0]);
    EXPECT_EQ(Assigned(id).size(), 1u);
    ZQDBROI region;
    ASSERT_EQ(seven->GetAssignROI(path.c_str(), &region), 0);
    EXPECT_EQ(region.AssignFlags, 6);
    EXPECT_EQ(region.X2, 3);

    // Names are told apart byte for byte, as the file system does.
    const std::string otherCase = (m_folder.Path() / "It's \"new\" 100%.png").string();
    EXPECT_EQ(seven->GetAssignROI(otherCase.c_str(), &region), kResultFailed);
    const std::string unknown = (m_folder.Path() / "unknown.png").string();
    // The file exists on disk, so "unknown" means unknown to the database. Asking for its region
    // or unassigning it must not register it, which the count of 0 below confirms; the assignment
    // of the first file stays too.
    tev::test::WriteFileText(unknown, "picture");
    EXPECT_EQ(seven->GetAssignROI(unknown.c_str(), &region), kResultFailed);
    // Unassigning an unregistered file succeeds, as there's nothing to take away.
    EXPECT_EQ(seven->UnassignFile(unknown.c_str(), 1), 0);
    EXPECT_EQ(Assigned(id).size(), 1u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Files JOIN T_Filename ON C_FilenameID=C_RefFilenameID WHERE "
                   "C_Filename='unknown.png';\n"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(seven->UnassignFile(path.c_str(), 0), 0);
    EXPECT_TRUE(Assigned(id).empty());
}

TEST_F(MediaDbCategories, DeletingTakesChildrenAssignmentsAndFaceDescriptions)
{
    const int32_t file = File("deleted.png", "deleted");
    CReference<IZQDBCategoryList> list = List();
    // The angle 77 marks this description, so it can be looked for after the assignment that led
    // to it is gone.
    const ZQDBROI face{1, 1, 2, 2, 77, 0};
    ASSERT_EQ(Get(*list.get(), 9012)->AssignFile(file, &face), 0);
    ASSERT_EQ(Get(*list.get(), 9020)->AssignFile(file, nullptr), 0);
    CReference<IZQDBCategory> three = Get(*list.get(), 9003);
    // Deleting Three also takes its child Twelve, and with Twelve the file's assignment and its
    // face description. The parent Seven and the file's assignment to Other must remain.
    EXPECT_EQ(three->Delete(), 0);
    EXPECT_EQ(Rows("SELECT C_CategoryID FROM T_Category WHERE C_CategoryID BETWEEN 9000 AND 9999 ORDER BY 1;\n"),
              (std::vector<std::string>{"9007", "9020"}));
    EXPECT_EQ(Assigned(file), std::vector<std::string>{"9020 none"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_CatAssignDesc WHERE C_FID_Desc_Angle=77;\n"), std::vector<std::string>{"0"});
    // The deleted category's object still answers.
    EXPECT_STREQ(three->GetName(), "Three");
}

TEST_F(MediaDbCategories, AWatchedListHearsOnlyTheKindsItWatches)
{
    tev::test::MediaDbMessageWindows messages;
    CReference<IZQDBCategoryList> list = List();
    // Updates are left out of the mask, so the change of flags below must stay unheard.
    ASSERT_EQ(list->WatchEvent(zqdbevInsert | zqdbevDelete, messages.windows[0], messages.kChanged), 0);
    // A second call for a watched kind registers nothing again.
    ASSERT_EQ(list->WatchEvent(zqdbevInsert, messages.windows[0], messages.kChanged), 0);
    Isql("UPDATE T_Category SET C_CategoryFlags=1 WHERE C_CategoryID=9020;\n");
    EXPECT_TRUE(messages.Heard(messages.windows[0], 0).empty());
    Insert(9030, "New", 0);
    std::vector<LPARAM> lists;
    // One insert gives one message despite the two calls that asked for inserts. It carries the
    // kind of event as WPARAM and the address of the watching list as LPARAM, so a window can tell
    // several lists apart.
    EXPECT_EQ(messages.Heard(messages.windows[0], 1, &lists), std::vector<WPARAM>{zqdbevInsert});
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], reinterpret_cast<LPARAM>(list.get()));
    // A category deleted with its assignment tells of both.
    const int32_t file = File("watched.png", "watched");
    ASSERT_EQ(Get(*list.get(), 9020)->AssignFile(file, nullptr), 0);
    // An assignment counts as an insert as well. Its message is taken here, so the next check sees
    // nothing but the deletions.
    EXPECT_EQ(messages.Heard(messages.windows[0], 1), std::vector<WPARAM>{zqdbevInsert});
    Isql("DELETE FROM T_Category WHERE C_CategoryID=9020;\n");
    // Two messages for one statement: the category's row, and the assignment that goes with it.
    EXPECT_EQ(messages.Heard(messages.windows[0], 2), (std::vector<WPARAM>{zqdbevDelete, zqdbevDelete}));
    // Gone with the list, the registrations tell nothing more.
    list = CReference<IZQDBCategoryList>();
    Insert(9031, "Later", 0);
    EXPECT_TRUE(messages.Heard(messages.windows[0], 0).empty());
}

} // namespace
