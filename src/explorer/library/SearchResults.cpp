/*
 * Translates search settings into media database conditions and runs the resulting search. The
 * dialog calls RowCondition or QuickSearchCondition for the condition, the spin functions to
 * convert between positions and text, and the two list functions to fill its combos. The scanner
 * combines its condition with the one for visible files, executes the read in GetFirst and fetches
 * one row per GetNext, so GetFirst has to come first. Database calls report success as 0; a
 * condition that cannot be made becomes a null reference for the caller to test.
 */
#include "explorer/library/SearchResults.h"

#include "core/StringTable.h"
#include "explorer/library/DatabaseTree.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/Extensions.h"

#include <cstdio>
#include <cstdlib>
#include <new>

using namespace zqdba;

namespace {

constexpr int32_t kCaseBlind = 1;

// The type of the value selects the CreateColumnCondition overload: float for bitrate and tempo,
// int32_t for ids, flags and sizes, and a pointer to int64_t for the length. Callers must
// therefore cast to the type the column needs.
template <typename Value>
CReference<IZQDBCondition> ColumnCondition(const CZQDBCol& column, Value value, int32_t comparator)
{
    IZQDBCondition* made = nullptr;
    if (CreateColumnCondition(&made, column, value, comparator) != 0)
        return {};
    return Adopt(made);
}

CReference<IZQDBCondition> TextCondition(const CZQDBCol& column, const std::string& text, int32_t comparator)
{
    IZQDBCondition* made = nullptr;
    if (CreateColumnCondition(&made, column, text.c_str(), comparator, kCaseBlind) != 0)
        return {};
    return Adopt(made);
}

CReference<IZQDBCondition> TimeCondition(const CZQDBCol& column, const SYSTEMTIME& time, int32_t comparator,
                                         int32_t resolution)
{
    IZQDBCondition* made = nullptr;
    if (CreateColumnCondition(&made, column, &time, comparator, resolution) != 0)
        return {};
    return Adopt(made);
}

CReference<IZQDBCondition> MediatypeCondition(int32_t flags)
{
    IZQDBCondition* made = nullptr;
    if (CreateMediatypeCondition(&made, flags) != 0)
        return {};
    return Adopt(made);
}

// Joins the next condition on: the first one made stands alone.
void JoinOn(CReference<IZQDBCondition>& joined, const CReference<IZQDBCondition>& next, int32_t op)
{
    // A condition that could not be made is left out instead of spoiling the ones already joined.
    if (!next)
        return;
    joined = joined ? CombinedCondition(joined.get(), next.get(), op) : next;
}

// Null means the column is not searched by text, and RowCondition then goes on to its switch.
// Column 6323 belongs here although the dialog offers it the number comparisons: its value is
// compared as text.
const CZQDBCol* TextColumn(UINT columnId)
{
    static const std::pair<UINT, const CZQDBCol*> kTextColumns[] = {
        {6274, &zqdbcolArtist},   {6285, &zqdbcolTitle},   {6275, &zqdbcolAlbum},      {6279, &zqdbcolGenre},
        {6318, &zqdbcolFullPath}, {6319, &zqdbcolComment}, {6322, &zqdbcolVolumeName}, {6323, &zqdbcolVolumeSerial},
    };
    for (const auto& [id, column] : kTextColumns)
        if (id == columnId)
            return column;
    return nullptr;
}

// The location kind of C_Location for a drive kind of the medium combo.
int32_t LocationOfDriveKind(int32_t driveKind)
{
    // The medium combo offers kinds 2 to 5; 0 results for anything else, such as the item data 0
    // of a combo without a selection.
    switch (driveKind) {
    case 2: return 2;
    case 3: return 1;
    case 4: return 4;
    case 5: return 3;
    default: return 0;
    }
}

// Ratings are kept in steps of 51: a number of stars stands for its step.
CReference<IZQDBCondition> RatingCondition(int32_t rating, int32_t comparator)
{
    // A number of stars covers the 51 values from its step up to the next. For three stars, 153,
    // equal means 153 to 203, not equal means below 153 or from 204, less means below 153 and
    // greater means above 203.
    auto rated = [](int32_t value, int32_t compare) { return ColumnCondition(zqdbcolUserRating, value, compare); };
    switch (comparator) {
    case zqdbcmpEqual:
        // The temporary references live until the end of the whole expression, so the raw pointers
        // stay valid during the CombinedCondition call.
        return CombinedCondition(rated(rating + 51, zqdbcmpLess).get(), rated(rating, zqdbcmpGreaterEqual).get(), kAnd);
    case zqdbcmpNotEqual:
        return CombinedCondition(rated(rating + 51, zqdbcmpGreaterEqual).get(), rated(rating, zqdbcmpLess).get(), kOr);
    case zqdbcmpLess: return rated(rating, zqdbcmpLess);
    case zqdbcmpGreater: return rated(rating + 50, zqdbcmpGreater);
    default: return {};
    }
}

// Gives null for codes without a word of their own, which GetDescription replaces with an empty
// text.
const char* ComparisonWord(int32_t comparator)
{
    switch (comparator) {
    case zqdbcmpEqual: return FindStringTableText(6314);
    case zqdbcmpNotEqual: return FindStringTableText(6328);
    case zqdbcmpLess: return FindStringTableText(6312);
    case zqdbcmpGreater: return FindStringTableText(6311);
    case zqdbcmpContaining: return FindStringTableText(6313);
    default: return nullptr;
    }
}

} // namespace

// Makes the condition of one row, reading the text, date or item data of the value as the column
// requires. A null result, as for kNoSearchColumn or an unknown id, makes BuildSearch pass the row
// over.
CReference<IZQDBCondition> RowCondition(const SearchRow& row, const SearchRowValue& value)
{
    const int32_t comparator = row.comparator;
    if (row.columnId == kNoSearchColumn)
        return {};
    if (const CZQDBCol* column = TextColumn(row.columnId))
        return TextCondition(*column, value.text, comparator);
    switch (row.columnId) {
    case 6268: {
        SYSTEMTIME year{};
        year.wYear = static_cast<WORD>(std::atoi(value.text.substr(0, 31).c_str()));
        // A SYSTEMTIME with month or day 0 is no valid date, so the year stands as its 1 January;
        // the year resolution is passed along with it.
        year.wMonth = 1;
        year.wDay = 1;
        return TimeCondition(zqdbcolYear, year, comparator, zqdbtrYear);
    }
    case 6321: return TimeCondition(zqdbcolLastWriteTime, value.date, comparator, zqdbtrDay);
    case 6327: return TimeCondition(zqdbcolMediaCreationTm, value.date, comparator, zqdbtrDay);
    case 6335: return TimeCondition(zqdbcolCreationTime, value.date, comparator, zqdbtrDay);
    case 6283:
        // The user enters thousands: 128 is searched as 128000.
        return ColumnCondition(zqdbcolBitrate, static_cast<float>(std::atof(value.text.c_str()) * 1000), comparator);
    case 6324: return ColumnCondition(zqdbcolTempo, static_cast<float>(std::atof(value.text.c_str())), comparator);
    case 6316: {
        int hours = 0, minutes = 0, seconds = 0;
        if (std::sscanf(value.text.c_str(), "%i:%i:%i", &hours, &minutes, &seconds) < 1)
            return {};
        // The length counts 10,000,000 units to the second, so one hour is 36,000,000,000 and
        // exceeds 32 bits. Widening the hours first makes the whole sum 64-bit.
        const int64_t length = (int64_t{hours} * 3600 + minutes * 60 + seconds) * 10'000'000;
        return ColumnCondition(zqdbcolStreamlen, &length, comparator);
    }
    case 6284: return ColumnCondition(zqdbcolRefExtensionID, value.itemData, comparator);
    case 6310: return MediatypeCondition(value.itemData);
    case 6325: return ColumnCondition(zqdbcolLocation, LocationOfDriveKind(value.itemData), comparator);
    case 6333: return ColumnCondition(zqdbcolFileFlags, value.itemData, comparator);
    case 6326: {
        const int32_t size = std::atoi(value.text.c_str());
        // Either dimension is enough: with greater than 800, a picture of 1024 by 600 is found
        // through its width.
        return CombinedCondition(ColumnCondition(zqdbcolVRes, size, comparator).get(),
                                 ColumnCondition(zqdbcolHRes, size, comparator).get(), kOr);
    }
    case 6336: return RatingCondition(value.itemData, comparator);
    default: return {};
    }
}

// Finds files with the text in at least one of nine columns and of a ticked media kind. The
// columns are joined with kOr before the kinds are added with kAnd; in another order the kinds
// would not limit each column.
CReference<IZQDBCondition> QuickSearchCondition(const std::string& text, bool audio, bool picture, bool video)
{
    CReference<IZQDBCondition> any;
    for (const CZQDBCol* column : {&zqdbcolArtist, &zqdbcolTitle, &zqdbcolAlbum, &zqdbcolGenre, &zqdbcolDirectory,
                                   &zqdbcolFilename, &zqdbcolComment, &zqdbcolExtension, &zqdbcolVolumeName})
        JoinOn(any, TextCondition(*column, text, zqdbcmpContaining), kOr);
    // One bit for each kind: audio and picture together give 5.
    const int32_t flags = (audio ? 1 : 0) | (video ? 2 : 0) | (picture ? 4 : 0);
    JoinOn(any, MediatypeCondition(flags), kAnd);
    return any;
}

// Formats a position the way the edit field shows it: 210 becomes 00:03:30 for column 6316 and
// stays 210 for 6324. Columns without arrows give no text, and OnSpin then leaves the field alone.
std::optional<std::string> SpinText(UINT columnId, int position)
{
    switch (columnId) {
    case 6268:
    case 6283:
    case 6324:
    case 6326: return std::to_string(position);
    case 6316: {
        char text[48];
        std::snprintf(text, sizeof text, "%02i:%02i:%02i", position / 3600, position / 60 % 60, position % 60);
        return std::string(text);
    }
    default: return std::nullopt;
    }
}

std::optional<int> SpinPositionOfText(UINT columnId, const std::string& text)
{
    if (columnId == 6268) {
        // atoi gives 0 for text that is not a number, which falls outside the range and yields
        // 2001, the same year the dialog starts with.
        const int year = std::atoi(text.c_str());
        return year >= 1 && year <= 2999 ? year : 2001;
    }
    if (columnId == 6316) {
        int hours = 0, minutes = 0, seconds = 0;
        std::sscanf(text.c_str(), "%i:%i:%i", &hours, &minutes, &seconds);
        // Computed in 64 bits because typed hours are not limited: 600000 hours are 2,160,000,000
        // seconds, more than an int holds. The range test comes before the cast back to int.
        const long long total = hours * 3600LL + minutes * 60LL + seconds;
        return total >= 1 && total <= 31999 ? static_cast<int>(total) : 61;
    }
    return std::nullopt;
}

// A failure before the first fetch gives an empty list, so the genre combo has no entries but can
// still be typed into.
std::vector<std::string> DatabaseGenres()
{
    std::vector<std::string> genres;
    IZQDBCondition* visible = nullptr;
    if (CreateVisibilityCondition(&visible, 1, 1, 0) != 0)
        return genres;
    CReference<IZQDBCondition> condition = Adopt(visible);
    IZQDBRead* made = nullptr;
    if (CreateRead(condition.get(), &made) != 0)
        return genres;
    CReference<IZQDBRead> read = Adopt(made);
    if (read->AddColumnOfInterest(zqdbcolGenre, 1) != 0 || read->Execute(-1) != 0)
        return genres;
    // The loop ends at the first fetch that does not return 0. Each row is adopted at once, so the
    // reference lets go of it before the next is fetched.
    for (IZQDBDataSet* row = nullptr; read->Fetch(&row) == 0;) {
        CReference<IZQDBDataSet> held = Adopt(row);
        std::string genre;
        if (held->GetGenre(genre) == 0)
            genres.push_back(genre);
    }
    return genres;
}

// Lists the extensions that at least one file uses. Each known extension costs a read of its own
// to count its files, and one whose queries fail is skipped without ending the list.
std::vector<std::pair<std::string, int32_t>> UsedExtensions()
{
    std::vector<std::pair<std::string, int32_t>> used;
    IZQDBExtensions* made = nullptr;
    if (CreateExtensions(&made) != 0)
        return used;
    CReference<IZQDBExtensions> extensions = Adopt(made);
    if (extensions->Execute() != 0)
        return used;
    for (IZQDBExtension* next = nullptr; extensions->Fetch(&next) == 0;) {
        CReference<IZQDBExtension> extension = Adopt(next);
        std::string name;
        int32_t id = 0, count = 0;
        if (extension->GetExtension(name) != 0 || extension->GetExtensionID(id) != 0)
            continue;
        CReference<IZQDBCondition> uses = ColumnCondition(zqdbcolRefExtensionID, id, zqdbcmpEqual);
        IZQDBRead* read = nullptr;
        if (!uses || CreateRead(uses.get(), &read) != 0)
            continue;
        CReference<IZQDBRead> counted = Adopt(read);
        if (counted->AddColumnOfInterest(zqdbcolFileID, 0) == 0 && counted->Execute(-1) == 0 &&
            counted->GetCount(&count) == 0 && count > 0)
            used.emplace_back(name, id);
    }
    return used;
}

// Starts the search afresh: the old read and the delivered count are dropped first, so the scanner
// can be listed repeatedly.
IScannerResult* CDBSearchResultScanner::GetFirst()
{
    m_read = {};
    m_delivered = 0;
    CReference<IZQDBCondition> visible = VisibleFilesCondition();
    if (!visible || !m_condition)
        return nullptr;
    CReference<IZQDBCondition> condition = CombinedCondition(visible.get(), m_condition.get(), kAnd);
    if (!condition)
        return nullptr;
    IZQDBRead* made = nullptr;
    if (CreateRead(condition.get(), &made) != 0)
        return nullptr;
    CReference<IZQDBRead> read = Adopt(made);
    if (read->AddColumnOfInterest(DefaultFileColumns(), 0) != 0 || read->Execute(-1) != 0)
        return nullptr;
    // Set after each step has succeeded; after a failure m_read stays empty and GetNext returns
    // null.
    m_read = read;
    return GetNext();
}

IScannerResult* CDBSearchResultScanner::GetNext()
{
    // Counts before comparing, so a maximum of 100 delivers 100 results and the next call returns
    // null.
    if (!m_read || ++m_delivered > m_maximum)
        return nullptr;
    IZQDBDataSet* row = nullptr;
    if (m_read->Fetch(&row) != 0) {
        // Dropping the read at its end makes later calls return null without another fetch.
        m_read = {};
        return nullptr;
    }
    CReference<IZQDBDataSet> held = Adopt(row);
    // The scanner keeps no pointer to the result it hands out. Null can also mean that memory ran
    // out.
    return new (std::nothrow) CDBFileResult(held.get());
}

// Built on the first call and then kept, so settings must be complete before it; later changes do
// not show. The returned pointer refers to m_description and is valid no longer than the scanner.
const char* CDBSearchResultScanner::GetDescription()
{
    if (!m_description.empty())
        return m_description.c_str();
    std::string text;
    if ((m_audio || m_picture || m_video) && !m_quickText.empty()) {
        text = "\"" + m_quickText + "\"";
    } else {
        const std::string combination = StringTableText(m_combination == kAnd ? 5206 : 6315);
        for (const SearchRow& row : m_rows) {
            if (row.columnId == kNoSearchColumn)
                continue;
            // The joining word goes between two described rows, so unused rows leave no stray word
            // behind.
            if (!text.empty())
                text += " " + combination + " ";
            const char* word = ComparisonWord(row.comparator);
            text += StringTableText(row.columnId) + " " + (word ? word : "") + " \"" + row.value + "\"";
        }
    }
    m_description = StringTableText(6329);
    // The text is inserted by replacement rather than as a printf argument, and just the first %s
    // is replaced. Without a placeholder the description is the table text alone.
    if (size_t at = m_description.find("%s"); at != std::string::npos)
        m_description.replace(at, 2, text);
    return m_description.c_str();
}

void SearchRow::Store(const char*, void*) const {}

// Gives each row a key of its own, numbered from 0: Eline0, Eline1 and so on.
void CDBSearchResultScanner::StoreRows(void* target) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Eline%zu", i);
        m_rows[i].Store(key, target);
    }
}
