/*
 * Presents the media database as a browsable tree of file kinds, split further by year, folder,
 * artist, category and the like. The tree's nodes hold conditions and columns; the scanners made
 * over them walk child nodes, categories or distinct column values and end in rows of files.
 * GetFirst starts or restarts a walk, GetNext continues it, and a result's GetSubScanner leads one
 * step down. Conditions are gathered from a node up through its parents, so a filter on the root
 * applies to the queries below it. The scanners keep plain pointers to the nodes, so the tree must
 * outlive them.
 */
#include "explorer/library/DatabaseTree.h"

#include "core/StringTable.h"
#include "mediadb/CategoryList.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/DBException.h"
#include "mediadb/DBView.h"
#include "mediadb/Read.h"

#include <cmath>
#include <cstdio>
#include <new>

using namespace zqdba;

namespace {

// Shown for a value that is missing and also for one whose name is empty.
constexpr char kUnknownValue[] = "<unknown value>";

CReference<IZQDBCondition> Combined(IZQDBCondition* first, IZQDBCondition* second)
{
    return CombinedCondition(first, second, kAnd);
}

// GetCondition hands over a counted reference, which the holder takes on without adding another. A
// node with no condition on itself or above it gives an empty holder.
CReference<IZQDBCondition> ConditionOf(CDBTSElement& node)
{
    IZQDBCondition* condition = nullptr;
    if (node.GetCondition(&condition) != 0)
        return {};
    return Adopt(condition);
}

// A read or grouped view over the condition asking for the columns, executed.
CReference<IZQDBRead> ExecutedRead(bool grouped, IZQDBCondition* condition, const CZQDBCol& columns, bool distinct)
{
    IZQDBRead* made = nullptr;
    if ((grouped ? CreateGroupedView(condition, &made) : CreateRead(condition, &made)) != 0)
        return {};
    CReference<IZQDBRead> read = Adopt(made);
    // The columns are named before the read runs. If either step fails the read is dropped, and
    // the scanners treat the empty holder as a list without rows.
    if (read->AddColumnOfInterest(columns, distinct ? 1 : 0) != 0 || read->Execute(-1) != 0)
        return {};
    return read;
}

// The next row of the read, or null at the end.
CReference<IZQDBDataSet> NextRow(IZQDBRead& read)
{
    IZQDBDataSet* row = nullptr;
    if (read.Fetch(&row) != 0)
        return {};
    return Adopt(row);
}

// Wraps one fixed node of the tree. The sub-scanner comes from the node's own CreateScanner, so
// the node's class decides how browsing goes on below it.
class CDBTSElementResult : public IScannerResult {
public:
    explicit CDBTSElementResult(CDBTSElement* node) : m_node(node) {}
    IScanner* GetSubScanner() override { return m_node->CreateScanner(); }
    const char* GetName() override { return m_node->GetLabel(); }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }

private:
    CDBTSElement* m_node;
};

// Walks a node's children by index. Null ends the walk, and GetFirst may be called again to start
// over.
class CDBAbstractScanner : public IScanner {
public:
    explicit CDBAbstractScanner(CDBTSAbstractElement* node) : m_node(node) {}
    IScannerResult* GetFirst() override
    {
        m_position = 0;
        return Current();
    }
    IScannerResult* GetNext() override
    {
        // The position stops at the child count, so calls past the end keep returning null: with
        // two children it goes 0, 1, 2 and stays at 2.
        if (m_position < m_node->Children().size())
            ++m_position;
        return Current();
    }
    IScanner* GetParentScanner() override { return ScannerOver(m_node->AbstractParent()); }

    static IScanner* ScannerOver(CDBTSAbstractElement* node)
    {
        // A null node, as above the root, gives no scanner, which tells the caller that there is
        // no way further up.
        return node ? new (std::nothrow) CDBAbstractScanner(node) : nullptr;
    }

private:
    IScannerResult* Current()
    {
        const auto& children = m_node->Children();
        if (m_position >= children.size())
            return nullptr;
        return new (std::nothrow) CDBTSElementResult(children[m_position]);
    }

    CDBTSAbstractElement* m_node;
    size_t m_position = 0;
};

// Lists one category in two phases: first the sub-categories from the node's loaded map, then the
// category's files from a read opened when the first file is asked for. Id 0 stands for the top
// level.
class CDBCategoryScanner : public IScanner {
public:
    CDBCategoryScanner(CDBTSCategoryElement* node, int32_t categoryId) : m_node(node), m_categoryId(categoryId) {}
    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override
    {
        if (m_categoryId == 0)
            return CDBAbstractScanner::ScannerOver(m_node->AbstractParent());
        return new (std::nothrow) CDBCategoryScanner(m_node, m_categoryId);
    }

private:
    IScannerResult* CategoryAt();
    IScannerResult* FileStep();

    CDBTSCategoryElement* m_node;
    int32_t m_categoryId;
    // Points into the node's category map; null when the level has no sub-categories or loading
    // failed.
    const std::vector<CReference<IZQDBCategory>>* m_level = nullptr;
    size_t m_position = 0;
    CReference<IZQDBRead> m_files;
    bool m_filesStarted = false;
};

// Copies what it needs out of the category and keeps no reference to it. A null name becomes an
// empty text, since std::string must not be built from null.
class CDBCategoryResult : public IScannerResult {
public:
    CDBCategoryResult(CDBTSCategoryElement* node, IZQDBCategory& category)
        : m_node(node), m_id(category.GetID()), m_parentId(category.GetParentID()),
          m_name(category.GetName() ? category.GetName() : "")
    {
    }
    IScanner* GetSubScanner() override { return new (std::nothrow) CDBCategoryScanner(m_node, m_id); }
    const char* GetName() override { return m_name.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }

private:
    CDBTSCategoryElement* m_node;
    int32_t m_id;
    int32_t m_parentId;
    std::string m_name;
};

IScannerResult* CDBCategoryScanner::GetFirst()
{
    // Drops a read left from an earlier walk; otherwise the files would go on from the middle
    // after the sub-categories.
    m_files = {};
    m_filesStarted = false;
    m_level = m_node->EnsureLoaded() ? m_node->CategoriesBelow(m_categoryId) : nullptr;
    m_position = 0;
    return CategoryAt();
}

IScannerResult* CDBCategoryScanner::GetNext()
{
    // With two sub-categories the walk returns positions 0 and 1. The next call moves the position
    // to 2, where CategoryAt turns to the files, and from then on the calls only fetch rows.
    if (m_level && m_position < m_level->size())
        ++m_position;
    return CategoryAt();
}

IScannerResult* CDBCategoryScanner::CategoryAt()
{
    if (m_level && m_position < m_level->size())
        return new (std::nothrow) CDBCategoryResult(m_node, *(*m_level)[m_position].get());
    return FileStep();
}

// A category's own files follow its sub-categories; the top level holds none.
IScannerResult* CDBCategoryScanner::FileStep()
{
    if (!m_filesStarted) {
        // Set before anything can fail, so a read that could not be opened is not tried again at
        // each call: the list stays ended until GetFirst resets the flag.
        m_filesStarted = true;
        if (m_categoryId == 0)
            return nullptr;
        IZQDBCondition* made = nullptr;
        if (CreateCategoryCondition(&made, m_categoryId, 0) != 0)
            return nullptr;
        CReference<IZQDBCondition> condition = Adopt(made);
        // Narrows the category to the kind of file it is shown under. Without this, a category
        // below the photos would list its music and videos too.
        if (CDBTSElement* parent = m_node->GetParent())
            if (CReference<IZQDBCondition> above = ConditionOf(*parent))
                condition = Combined(above.get(), condition.get());
        // A failed combination leaves an empty holder. Ending the list here avoids a read without
        // the category's limit.
        if (!condition)
            return nullptr;
        CZQDBCol columns;
        m_node->GetColumns(columns);
        m_files = ExecutedRead(false, condition.get(), columns, false);
    }
    if (!m_files)
        return nullptr;
    CReference<IZQDBDataSet> row = NextRow(*m_files.get());
    return row ? new (std::nothrow) CDBFileResultCategory(row.get(), m_node, m_categoryId) : nullptr;
}

// Lists the distinct values of one level's column among the files matching the choices made above.
// Where the level has no column it lists the files themselves: with genre, artist and album as
// levels, level 1 shows the artists of the chosen genre and level 3 the files.
class CDBDistinctScanner : public IScanner {
public:
    CDBDistinctScanner(CDBTSDistinctElement* node, int level, const DistinctChoice& choice)
        : m_node(node), m_level(level), m_choice(choice)
    {
    }
    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override
    {
        // The choices are passed on whole. Filter looks only at levels above a scanner's own, so
        // the value picked at the parent's level does not narrow the parent's list.
        if (m_level > 0 && m_node->LevelColumn(m_level - 1).any())
            return new (std::nothrow) CDBDistinctScanner(m_node, m_level - 1, m_choice);
        return CDBAbstractScanner::ScannerOver(m_node->AbstractParent());
    }

    // The label of a folder, counted so that equal last names differ.
    std::string FolderLabel(IZQDBDataSet& row);

private:
    CReference<IZQDBCondition> Filter();

    CDBTSDistinctElement* m_node;
    int m_level;
    DistinctChoice m_choice;
    CReference<IZQDBRead> m_read;
    // How often each folder name has come up in the current walk; GetFirst clears it so that the
    // numbering starts again.
    std::map<std::string, int> m_folderNames;
};

// One value of a level. It copies the scanner's choices and adds its own, so its sub-scanner
// filters by the whole path down to here.
class CDBDistinctResult : public IScannerResult {
public:
    CDBDistinctResult(CDBDistinctScanner& scanner, CDBTSDistinctElement* node, int level, const DistinctChoice& choice,
                      IZQDBDataSet& row);
    IScanner* GetSubScanner() override { return new (std::nothrow) CDBDistinctScanner(m_node, m_level + 1, m_choice); }
    const char* GetName() override { return m_label.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }

private:
    bool ReadLevel(CDBDistinctScanner& scanner, IZQDBDataSet& row, int32_t& value);

    CDBTSDistinctElement* m_node;
    int m_level;
    DistinctChoice m_choice;
    std::string m_label;
};

CReference<IZQDBCondition> CDBDistinctScanner::Filter()
{
    // Starts with the conditions of the node and its parents, then adds one equality for each
    // level already chosen. At level 2 of genre, artist and album, that is the artist first, then
    // the genre.
    CReference<IZQDBCondition> filter = ConditionOf(*m_node);
    for (int level = m_level - 1; level >= 0; --level) {
        const CZQDBCol& column = m_node->LevelColumn(level);
        if (column.none())
            break;
        IZQDBCondition* made = nullptr;
        // A value that could not be read is stored as 0 but passed as null, so that it is not
        // mistaken for a real 0.
        const int32_t* value = m_choice.known[level] ? &m_choice.values[level] : nullptr;
        if (CreateColumnCondition(&made, column, value, zqdbcmpEqual) != 0)
            continue;
        CReference<IZQDBCondition> chosen = Adopt(made);
        filter = filter ? Combined(filter.get(), chosen.get()) : chosen;
    }
    return filter;
}

IScannerResult* CDBDistinctScanner::GetFirst()
{
    m_folderNames.clear();
    m_read = {};
    CReference<IZQDBCondition> filter = Filter();
    const CZQDBCol& column = m_node->LevelColumn(m_level);
    if (column == zqdbcolTempoInt) {
        m_read = ExecutedRead(false, filter.get(), column, true);
    } else if (column == zqdbcolRefDirectoryID) {
        // The volume's serial finds the drive a root folder is labelled with.
        m_read = ExecutedRead(true, filter.get(), column | zqdbcolVolumeSerial, false);
    } else if (column.any()) {
        m_read = ExecutedRead(true, filter.get(), column, false);
    } else {
        // With no column left to choose by, the rows become file results, so the read asks for the
        // full file columns instead of a single one.
        CZQDBCol columns;
        m_node->GetColumns(columns);
        m_read = ExecutedRead(false, filter.get(), columns, false);
    }
    return GetNext();
}

IScannerResult* CDBDistinctScanner::GetNext()
{
    // Covers a call before GetFirst as well as a read that could not be opened or has ended.
    if (!m_read)
        return nullptr;
    CReference<IZQDBDataSet> row = NextRow(*m_read.get());
    if (!row) {
        // Letting the read go at its end makes later calls return null without fetching again.
        m_read = {};
        return nullptr;
    }
    // GetFirst chose the read by the same column, so one list holds either values or files, not a
    // mixture.
    if (m_node->LevelColumn(m_level).any())
        return new (std::nothrow) CDBDistinctResult(*this, m_node, m_level, m_choice, *row.get());
    return new (std::nothrow) CDBFileResultDistinct(row.get(), m_node, m_choice);
}

std::string CDBDistinctScanner::FolderLabel(IZQDBDataSet& row)
{
    std::string directory;
    row.GetDirectory(directory);
    // "/music/rock/" loses its last slash and gives "rock". A text without any slash is taken
    // whole, because npos + 1 is 0.
    while (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    std::string name = directory.substr(directory.find_last_of('/') + 1);
    if (!name.empty()) {
        // Counting changes the scanner's state, so a row should be labelled only once. The first
        // "rock" stays plain, the second becomes "rock (2)".
        const int seen = ++m_folderNames[name];
        return seen == 1 ? name : name + " (" + std::to_string(seen) + ")";
    }
    // No name is left for a root folder, which is told apart by its volume instead.
    int32_t location = 0;
    std::string volume;
    if (row.GetLocation(location) != 0 || row.GetVolumeName(volume) != 0)
        return {};
    std::string drive;
    // A volume without a drive still gets a label, with a dash in the brackets.
    if (row.GetDrive(drive) == kResultNoDrive)
        drive = "-";
    return "root directory on  " + volume + " (" + drive + ")";
}

CDBDistinctResult::CDBDistinctResult(CDBDistinctScanner& scanner, CDBTSDistinctElement* node, int level,
                                     const DistinctChoice& choice, IZQDBDataSet& row)
    : m_node(node), m_level(level), m_choice(choice)
{
    int32_t value = 0;
    const bool read = ReadLevel(scanner, row, value);
    // A value can be read while its name is empty. The entry then shows the unknown text but stays
    // known, so browsing into it still filters by its id.
    if (m_label.empty() || !read)
        m_label = kUnknownValue;
    // The level is within range here: GetNext makes this result only where LevelColumn gives a
    // column, and it gives none outside the range.
    m_choice.values[level] = read ? value : 0;
    m_choice.known[level] = read;
}

// The level's value and label from the row; false when the value is missing.
bool CDBDistinctResult::ReadLevel(CDBDistinctScanner& scanner, IZQDBDataSet& row, int32_t& value)
{
    const CZQDBCol& column = m_node->LevelColumn(m_level);
    struct NamedReference {
        const CZQDBCol& column;
        int32_t (IZQDBDataSet::*id)(int32_t&);
        int32_t (IZQDBDataSet::*name)(std::string&);
    };
    // Pairs each reference column with the getters of its id and name. The id becomes the value
    // that Filter compares, while the name serves as the label.
    const NamedReference references[] = {
        {zqdbcolRefArtistID, &IZQDBDataSet::GetArtistID, &IZQDBDataSet::GetArtist},
        {zqdbcolRefAlbumID, &IZQDBDataSet::GetAlbumID, &IZQDBDataSet::GetAlbum},
        {zqdbcolRefGenreID, &IZQDBDataSet::GetGenreID, &IZQDBDataSet::GetGenre},
        {zqdbcolRefSPStyleID, &IZQDBDataSet::GetSPStyleID, &IZQDBDataSet::GetSPStyle},
        {zqdbcolRefSPStyleGroupID, &IZQDBDataSet::GetSPStyleGroupID, &IZQDBDataSet::GetSPStyleGroup},
        {zqdbcolRefSPInstrID, &IZQDBDataSet::GetSPInstrID, &IZQDBDataSet::GetSPInstr},
        {zqdbcolRefSPInstrGroupID, &IZQDBDataSet::GetSPInstrGroupID, &IZQDBDataSet::GetSPInstrGroup},
    };
    for (const NamedReference& reference : references) {
        if (column != reference.column)
            continue;
        if ((row.*reference.id)(value) != 0)
            return false;
        (row.*reference.name)(m_label);
        return true;
    }
    if (column == zqdbcolYear) {
        if (row.GetYear(value) != 0)
            return false;
        m_label = std::to_string(value);
        return true;
    }
    if (column == zqdbcolTempoInt) {
        float tempo = 0;
        if (row.GetTempo(tempo) != 0)
            return false;
        // Cut to a whole number so that the label and the value compared with the column agree:
        // 128.7 gives the value 128 and the label "128 BPM".
        value = static_cast<int32_t>(std::trunc(tempo));
        m_label = std::to_string(value) + " BPM";
        return true;
    }
    if (column == zqdbcolRefDirectoryID) {
        if (row.GetDirectoryID(value) != 0)
            return false;
        // Only the scanner knows which folder names it has already given out, so the label is made
        // there.
        m_label = scanner.FolderLabel(row);
        return true;
    }
    // A column without a case above counts as unread, and its entries show the unknown text.
    return false;
}

} // namespace

// Returns an empty holder when the two cannot be joined, so callers have to test the result before
// using it.
CReference<IZQDBCondition> CombinedCondition(IZQDBCondition* first, IZQDBCondition* second, int32_t op)
{
    IZQDBCondition* both = nullptr;
    if (CombineConditions(&both, first, second, op) != 0)
        return {};
    return Adopt(both);
}

CZQDBCol DefaultFileColumns()
{
    return zqdbcolFullPath | zqdbcolFileID | zqdbcolLastWriteTime | zqdbcolLocation | zqdbcolVolumeName;
}

CDBTSElement::CDBTSElement(UINT labelId, CDBTSElement* parent)
    : m_label(StringTableText(labelId)), m_parent(parent), m_columns(DefaultFileColumns())
{
    // The node enters itself in its parent's list, so the order of construction is the order of
    // browsing. A null parent, or one that is no CDBTSAbstractElement, gets no entry.
    if (auto* abstract = AbstractParent())
        abstract->AppendChild(this);
}

CDBTSAbstractElement* CDBTSElement::AbstractParent() const { return dynamic_cast<CDBTSAbstractElement*>(m_parent); }

// Takes over the caller's reference, which the caller must not release afterwards.
void CDBTSElement::SetOwnCondition(IZQDBCondition* condition) { m_condition = Adopt(condition); }

// Gives the caller a reference to release. The node's own condition is joined with what the
// parents yield; a node without one passes on its parent's, and the call fails when there is none
// up to the root.
int32_t CDBTSElement::GetCondition(IZQDBCondition** condition)
{
    *condition = nullptr;
    if (!m_condition)
        return m_parent ? m_parent->GetCondition(condition) : kResultFailed;
    CReference<IZQDBCondition> above = m_parent ? ConditionOf(*m_parent) : CReference<IZQDBCondition>();
    if (!above) {
        // The node keeps its own reference, so the caller needs one more. Without it, the caller's
        // release would free a condition the node still uses.
        m_condition->AddRef();
        *condition = m_condition.get();
        return 0;
    }
    return CombineConditions(condition, m_condition.get(), above.get(), kAnd);
}

void CDBTSElement::GetColumns(CZQDBCol& columns) const
{
    // The root's columns are used for the whole tree; those set on an inner node are not looked at
    // here.
    const CDBTSElement* top = this;
    while (top->m_parent)
        top = top->m_parent;
    columns = top->m_columns;
}

IScanner* CDBTSAbstractElement::CreateScanner() { return new (std::nothrow) CDBAbstractScanner(this); }

CDBTSFiletypeCondElement::CDBTSFiletypeCondElement(UINT labelId, CDBTSElement* parent, int32_t mediatypeFlags)
    : CDBTSAbstractElement(labelId, parent)
{
    IZQDBCondition* condition = nullptr;
    if (CreateMediatypeCondition(&condition, mediatypeFlags) == 0)
        SetOwnCondition(condition);
}

CDBTSFiletypeCondElement::CDBTSFiletypeCondElement(UINT labelId, CDBTSElement* parent, const char* extension)
    : CDBTSAbstractElement(labelId, parent)
{
    IZQDBCondition* condition = nullptr;
    if (CreateExtensionCondition(&condition, extension) == 0)
        SetOwnCondition(condition);
}

IScanner* CDBTSCategoryElement::CreateScanner() { return new (std::nothrow) CDBCategoryScanner(this, 0); }

// Reads the categories once, under the parent's condition, and groups them by parent id. Success
// is noted only at the end, so a failed load is tried again at the next GetFirst.
bool CDBTSCategoryElement::EnsureLoaded()
{
    if (m_loaded)
        return true;
    CReference<IZQDBCondition> condition = m_parent ? ConditionOf(*m_parent) : CReference<IZQDBCondition>();
    IZQDBCategoryList* made = nullptr;
    if (CreateCategoryList(condition.get(), &made) != 0)
        return false;
    CReference<IZQDBCategoryList> list = Adopt(made);
    if (list->Execute(1) != 0)
        return false;
    m_categories.clear();
    constexpr int32_t kHoldsMatchingFiles = 3;
    for (IZQDBCategory* category = nullptr; list->GetNext(&category) == 0;) {
        CReference<IZQDBCategory> held = Adopt(category);
        // A category in any other state is left out, and what lies below it can then not be
        // reached by browsing, since no entry leads to its id.
        if (held->GetAssignState() == kHoldsMatchingFiles)
            m_categories[held->GetParentID()].push_back(held);
    }
    m_loaded = true;
    return true;
}

// The pointer stays good for scanners because the map is not refilled once m_loaded is set. Null
// means that nothing lies below the id.
const std::vector<CReference<IZQDBCategory>>* CDBTSCategoryElement::CategoriesBelow(int32_t parentId) const
{
    auto found = m_categories.find(parentId);
    return found == m_categories.end() ? nullptr : &found->second;
}

CDBTSDistinctElement::CDBTSDistinctElement(UINT labelId, CDBTSElement* parent, std::vector<CZQDBCol> levels)
    : CDBTSElement(labelId, parent)
{
    // Levels beyond the size of the array are dropped.
    for (size_t level = 0; level < levels.size() && level < m_levels.size(); ++level)
        m_levels[level] = levels[level];
}

const CZQDBCol& CDBTSDistinctElement::LevelColumn(int level) const
{
    // Answering none outside the range spares callers a check: one step past the last level, the
    // scanner finds no column and turns to files.
    return level >= 0 && level < kDistinctLevels ? m_levels[static_cast<size_t>(level)] : zqdbcolNone;
}

IScanner* CDBTSDistinctElement::CreateScanner() { return new (std::nothrow) CDBDistinctScanner(this, 0, {}); }

// Builds the fixed nodes. The label numbers are string table ids, and the order of the calls below
// is the order in which the entries are listed.
CDBTSWholeTree::CDBTSWholeTree() : CDBTSAbstractElement(6267, nullptr)
{
    auto kind = [this](UINT label, auto content) {
        // The type of the content picks the constructor: a number selects by media type flags, a
        // text by file extension. The node has its own allocation, so the returned pointer stays
        // good while m_nodes grows.
        m_nodes.push_back(std::make_unique<CDBTSFiletypeCondElement>(label, this, content));
        return m_nodes.back().get();
    };
    auto distinct = [this](CDBTSElement* parent, UINT label, std::vector<CZQDBCol> levels) {
        m_nodes.push_back(std::make_unique<CDBTSDistinctElement>(label, parent, std::move(levels)));
    };
    auto categories = [this](CDBTSElement* parent) {
        m_nodes.push_back(std::make_unique<CDBTSCategoryElement>(6271, parent));
    };
    constexpr UINT kYear = 6268, kGenres = 6279, kArtist = 6274;

    CDBTSElement* photos = kind(6277, 4);
    distinct(photos, kYear, {zqdbcolYear});
    distinct(photos, 7206, {zqdbcolRefDirectoryID});
    categories(photos);
    CDBTSElement* albums = kind(6272, "alb");
    distinct(albums, kYear, {zqdbcolYear});
    distinct(albums, 7207, {zqdbcolRefDirectoryID});
    categories(albums);
    CDBTSElement* videos = kind(6278, 2);
    distinct(videos, kYear, {zqdbcolYear});
    distinct(videos, 7208, {zqdbcolRefDirectoryID});
    distinct(videos, kGenres, {zqdbcolRefGenreID});
    categories(videos);
    CDBTSElement* music = kind(6273, 1);
    distinct(music, kGenres, {zqdbcolRefGenreID, zqdbcolRefArtistID, zqdbcolRefAlbumID});
    distinct(music, kArtist, {zqdbcolRefArtistID, zqdbcolRefAlbumID});
    distinct(music, 6275, {zqdbcolRefAlbumID});
    distinct(music, 7209, {zqdbcolRefDirectoryID});
    categories(music);
    CDBTSElement* playlists = kind(6276, "zav");
    distinct(playlists, 7210, {zqdbcolRefDirectoryID});
    distinct(playlists, kArtist, {zqdbcolRefArtistID});
    distinct(playlists, kYear, {zqdbcolYear});
    distinct(playlists, kGenres, {});
    categories(playlists);

    // File lists throughout the tree take these columns through GetColumns. The file size is added
    // to the default because CDBFileResult::GetSize reads it from the row.
    m_columns = DefaultFileColumns() | zqdbcolFilesize;
    // The children ask their parent for the condition when they are browsed, so it can be set
    // after they are built.
    m_condition = VisibleFilesCondition();
}

CReference<IZQDBCondition> VisibleFilesCondition()
{
    IZQDBCondition* visible = nullptr;
    IZQDBCondition* located = nullptr;
    CReference<IZQDBCondition> both;
    // The second condition is made only when the first succeeded, so either pointer may still be
    // null below.
    if (CreateVisibilityCondition(&visible, 1, 1, 0) == 0 && CreateLocationCondition(&located, 0, 3) == 0)
        both = Combined(located, visible);
    // These plain pointers hold references of their own, which are given back whether or not the
    // combination succeeded.
    if (visible)
        visible->Release();
    if (located)
        located->Release();
    return both;
}

CDBFileResult::CDBFileResult(IZQDBDataSet* dataSet) : m_dataSet(dataSet)
{
    dataSet->GetFilename(m_name);
    dataSet->GetLocation(m_location);
    dataSet->GetLastWriteTime(m_lastWrite);
    dataSet->GetVolumeName(m_volumeName);
    // An empty name is how GetNetworkPath recognises a file without a share, so a failed lookup
    // must not leave text behind.
    if (dataSet->GetNetworkShare(m_networkName) != 0)
        m_networkName.clear();
}

std::string CDBFileResult::GetFullPath()
{
    std::string drive, directory, name;
    // Joins the parts without adding separators, so the directory has to bring its own slashes.
    // The results of the calls are not looked at; GetPath is the one that tells whether the file
    // can be reached.
    m_dataSet->GetDrive(drive);
    m_dataSet->GetDirectory(directory);
    m_dataSet->GetFilename(name);
    return drive + directory + name;
}

bool CDBFileResult::GetSize(uint64_t& size)
{
    // On failure the caller's size is left untouched, so it may be used only after a true result.
    int64_t stored = 0;
    if (m_dataSet->GetFilesize(stored) != 0)
        return false;
    size = static_cast<uint64_t>(stored);
    return true;
}

std::string CDBFileResult::GetPath()
{
    std::string path;
    // Each call asks the row again and renews the answer that IsAvailable keeps. An empty path
    // stands for a file that is not available.
    m_available = m_dataSet->GetFullPath(path) == 0;
    m_checked = true;
    if (!m_available)
        path.clear();
    return path;
}

FILETIME* CDBFileResult::GetTime(FILETIME* time)
{
    // Splits the 64-bit time into the two halves of a FILETIME: 0x100000002 gives low 2 and high
    // 1. The caller's structure must not be null, and it is also the return value.
    time->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(m_lastWrite) & 0xFFFFFFFFu);
    time->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(m_lastWrite) >> 32);
    return time;
}

bool CDBFileResult::IsAvailable(bool)
{
    // The path is looked up only if GetPath has not run yet; after that the last answer is
    // repeated, whatever the argument says.
    if (!m_checked)
        GetPath();
    return m_available;
}

bool CDBFileResult::GetVolumeName(std::string& name)
{
    // Reports success even when the name is empty.
    name = m_volumeName;
    return true;
}

bool CDBFileResult::GetNetworkPath(std::string& path)
{
    // The path is written in either case; false means it is empty.
    path = m_networkName;
    return !path.empty();
}
