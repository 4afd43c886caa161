/*
 * Builds the SQL text of a condition on one column from a value, a comparator and, for texts and
 * times, a case flag or resolution. The factory functions at the end make a condition and run the
 * Set overload for the value's type; that overload stores the column and leaves a WHERE expression
 * in m_text. Plain columns go through the Comparisons table, while years, tempos, flags, paths,
 * names and times have code of their own. Conditions on a style or instrument group also fill
 * m_from and m_where, from which WriteSQL can start the query at the group's table.
 */
#include "mediadb/ColumnCondition.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/SplitPath.h"
#include "mediadb/PredefinedTabs.h"
#include "platform/win32/Time.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace zqdba {

namespace {

// The value types, as a mask of the setters that take a column.
enum ValueType : int { kInt = 1, kInt64 = 2, kFloat = 4 };

// A column compared as text before + operator + value + after.
struct Comparison {
    // A reference, so a row must name a column object that lives as long as the static table.
    const CZQDBCol& column;
    int types;
    // Parentheses opened here are closed by after: kVolumes opens two and its rows end in two,
    // while kStream, kVisual and kDirectories open one.
    std::string before;
    std::string after = "";
};

// These openings reach other tables through a subselect, so the finished condition needs no join
// beyond T_Files.
const std::string kStream = "C_FileID IN (SELECT C_RefFileID FROM T_StreamInfo WHERE ";
const std::string kVisual = "C_FileID IN (SELECT C_RefFileID FROM T_VisualInfo WHERE ";
const std::string kDirectories = "C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE ";
// Has to stay below kDirectories, as constants of one source file are initialised in the order
// they are written.
const std::string kVolumes = kDirectories + "C_RefVolumeID IN ( SELECT C_VolumeID FROM T_Volume WHERE ";

const std::vector<Comparison>& Comparisons()
{
    static const std::vector<Comparison> comparisons{
        {zqdbcolVolumeSerial, kInt, kVolumes + "C_VolumeSerial", "))"},
        {zqdbcolFilesize, kInt | kInt64, "C_Filesize"},
        {zqdbcolTempo, kFloat, kStream + "C_Tempo", ")"},
        {zqdbcolStreamlen, kInt | kInt64, kStream + "C_Streamlen", ")"},
        {zqdbcolBitrate, kInt | kFloat, kStream + "C_Bitrate", ")"},
        {zqdbcolStreamStart, kInt | kInt64, kStream + "C_StreamStart", ")"},
        {zqdbcolStreamEnd, kInt | kInt64, kStream + "C_StreamEnd", ")"},
        {zqdbcolAutoLoudness, kInt | kFloat, kStream + "C_AutoLoudness", ")"},
        {zqdbcolTrackNr, kInt, "C_TrackNr"},
        {zqdbcolUsageCounter, kInt, "C_UsageCounter"},
        {zqdbcolHRes, kInt, kVisual + "C_HRes", ")"},
        {zqdbcolVRes, kInt, kVisual + "C_VRes", ")"},
        {zqdbcolLocation, kInt, kVolumes + "C_Location", "))"},
        {zqdbcolFileID, kInt, "C_FileID"},
        {zqdbcolRefDirectoryID, kInt, "C_RefDirectoryID"},
        {zqdbcolDirectoryType, kInt, kDirectories + "C_DirectoryType", ")"},
        {zqdbcolRefVolumeID, kInt, kDirectories + "C_RefVolumeID", ")"},
        {zqdbcolRefExtensionID, kInt, "C_RefExtensionID"},
        {zqdbcolUserRating, kInt, "C_UserRating"},
        {zqdbcolRefArtistID, kInt, "C_RefArtistID"},
        {zqdbcolRefAlbumID, kInt, "C_RefAlbumID"},
        {zqdbcolRefGenreID, kInt, "C_RefGenreID"},
        {zqdbcolRefSPStyleID, kInt, "C_RefSPStyleID"},
        {zqdbcolRefSPStyleGroupID, kInt,
         "C_RefSPStyleID IN (SELECT C_SPStyleID FROM T_SPStyle WHERE C_RefSPStyleGroupID", ")"},
        {zqdbcolRefSPInstrID, kInt, "C_RefSPInstrID"},
        {zqdbcolRefSPInstrGroupID, kInt,
         "C_RefSPInstrID IN (SELECT C_SPInstrID FROM T_SPInstr WHERE C_RefSPInstrGroupID", ")"},
        {zqdbcolLocAudioID, kInt64, "C_LocAudioID"},
    };
    return comparisons;
}

// Gives null both for a column without a row and for one whose row lacks the type: zqdbcolTempo is
// found for kFloat but not for kInt.
const Comparison* Find(const CZQDBCol& column, int type)
{
    for (const Comparison& comparison : Comparisons())
        if (comparison.column == column && (comparison.types & type))
            return &comparison;
    return nullptr;
}

std::string Compared(const Comparison& comparison, const std::string& op, const std::string& value)
{
    // For zqdbcolBitrate, ">=" and "128" this gives C_FileID IN (SELECT C_RefFileID FROM
    // T_StreamInfo WHERE C_Bitrate>=128).
    return comparison.before + op + value + comparison.after;
}

// Being noreturn, it lets callers use a checked value right after the test, such as the pointer
// from Find, without an else branch.
[[noreturn]] void Fail(int32_t result, const std::string& message)
{
    throw CIBPPExtensionException(result, message, "CColumnCnd::Set");
}

// The column's 68 bits, the highest first.
[[noreturn]] void Unsupported(const CZQDBCol& column, const char* type)
{
    Fail(kResultNotSupported, "Unsupported column: " + column.to_string() + " for type " + type);
}

const char* OperatorText(int32_t comparator)
{
    // Indexed by the comparator itself, so the order must follow the values of the zqdbcmp
    // constants. A number outside the range is treated as equality.
    static constexpr const char* kTexts[] = {
        "=", "!=", "<", ">", "<=", ">=", " CONTAINING ", " NOT CONTAINING ", " STARTING ", " NOT STARTING "};
    return comparator >= 0 && comparator <= zqdbcmpNotStarting ? kTexts[comparator] : "=";
}

// The operator for a value, or for SQL NULL (only equality and inequality).
std::string Operator(int32_t comparator, bool isNull)
{
    if (!isNull)
        return OperatorText(comparator);
    if (comparator != zqdbcmpEqual && comparator != zqdbcmpNotEqual)
        Fail(kResultBadArgument, "Invalid comparator on NULL!");
    // The blanks belong to the operator, because callers append "null" directly: C_TrackNr becomes
    // C_TrackNr IS null.
    return comparator == zqdbcmpEqual ? " IS " : " IS NOT ";
}

std::string Formatted(const char* format, double value)
{
    // Large enough for the values passed here: the greatest float takes 46 characters with "%f",
    // plus a sign. A longer text would be cut, not overrun.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A whole decimal number of the text, else the value is refused.
long long Integer(const char* text, const CZQDBCol& column, const char* type)
{
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE left standing would make a good number
    // look out of range.
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    // Refuses a text without digits, one with anything after the number, such as "12a", and one
    // beyond 64 bits. Leading white space is accepted.
    if (end == text || *end != '\0' || errno == ERANGE)
        Fail(kResultBadArgument,
             std::string("Couldn't convert ") + text + " to " + type + " for column" + column.to_string());
    return value;
}

std::string Collation() { return GetDBAccessMap().GetCollation_intern(1); }

// The decimal packing of a media creation time.
std::string PackedTime(const SYSTEMTIME& time)
{
    char text[64];
    // Each field has a fixed width, which makes numeric order the order in time. 4 March 2021,
    // 05:06:07.008 becomes 202103040506070080, always 18 digits for a four-digit year. The fields
    // are not checked, so day 0 can be packed as well.
    std::snprintf(text, sizeof text, "%04i%02i%02i%02i%02i%02i%03i0", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

// Local time as a file time in UTC.
long long FileTime(const SYSTEMTIME& time)
{
    FILETIME local{};
    FILETIME utc{};
    if (!SystemTimeToFileTime(&time, &local) || !LocalFileTimeToFileTime(&local, &utc))
        Fail(kResultBadArgument, "Time conversion failed!");
    // The high half is widened before the shift, since shifting a 32-bit value by 32 bits is
    // undefined. The number counts steps of 100 nanoseconds.
    return static_cast<long long>(static_cast<ULONGLONG>(utc.dwHighDateTime) << 32 | utc.dwLowDateTime);
}

} // namespace

// Writes either the bare condition, through the base class, or everything that follows the word
// FROM. The second form needs columns to join for and a column whose setter filled m_from and
// m_where, which the string setter does for the two group columns.
void CColumnCnd::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (m_from.empty() || m_where.empty() || !columns) {
        CBaseCondition::WriteSQL(out, columns);
        return;
    }
    out << m_from;
    const CPredefinedTabs& tables = CPredefinedTabs::Get();
    WrittenJoins joins;
    // Joins that m_from already contains are entered as written, so that GetJoinString does not
    // join the same table twice. The lookup relies on m_column, which the setters store before
    // anything else.
    joins.insert(tables.GetColumn(m_column)->Join());
    // The group's FROM part holds the table of its members too.
    if (m_column == zqdbcolSPStyleGroup)
        joins.insert(tables.GetColumn(zqdbcolSPStyle)->Join());
    else if (m_column == zqdbcolSPInstrGroup)
        joins.insert(tables.GetColumn(zqdbcolSPInstr)->Join());
    columns->GetJoinString(out, &joins);
    out << " WHERE " << m_where;
}

// A null pointer stands for SQL NULL, here and in the other setters that take a pointer.
void CColumnCnd::Set(const CZQDBCol& column, const int32_t* value, int32_t comparator)
{
    m_column = column;
    // Years are handled in one place, SetYear, which takes a text; the case flag passed along has
    // no effect there.
    if (column == zqdbcolYear) {
        std::string year = value ? std::to_string(*value) : "";
        Set(column, value ? year.c_str() : nullptr, comparator, 0);
        return;
    }
    std::string op = Operator(comparator, !value);
    std::string number = value ? std::to_string(*value) : "null";
    // Must be settled before the table is searched, since the table offers zqdbcolTempo to the
    // float setter only and has no row for zqdbcolTempoInt.
    if (column == zqdbcolTempo || column == zqdbcolTempoInt) {
        // Equal tempos lie within half a beat per minute.
        std::string low = value ? Formatted("%f", *value - 0.5) : "";
        std::string high = value ? Formatted("%f", *value + 0.5) : "";
        // The range is half open, so each tempo equals just one whole number: 120 covers 119.5 up
        // to but not including 120.5, which counts as 121.
        if (value && comparator == zqdbcmpEqual)
            m_text = kStream + "(C_Tempo>=" + low + " AND C_Tempo<" + high + "))";
        else if (value && comparator == zqdbcmpNotEqual)
            m_text = kStream + "(C_Tempo<=" + low + " OR C_Tempo>=" + high + "))";
        else
            m_text = kStream + "C_Tempo" + op + number + ")";
        return;
    }
    if (column == zqdbcolFileFlags || column == zqdbcolFACFlags) {
        std::string name = column == zqdbcolFileFlags ? "C_FileFlags" : "C_FACFlags";
        // Containing asks for all bits of the value and not containing for none of them, so the
        // two are not opposites. With the value 6, flags 7 contain it (7 and 6 give 6), flags 1 do
        // not contain it (0), and flags 5 meet neither test (4).
        if (comparator == zqdbcmpEqual || comparator == zqdbcmpNotEqual)
            m_text = name + op + number;
        else if (comparator == zqdbcmpContaining)
            m_text = "bin_and(" + name + "," + number + ")=" + number;
        else if (comparator == zqdbcmpNotContaining)
            m_text = "bin_and(" + name + "," + number + ")=0";
        else
            Fail(kResultBadArgument, "Invalid comparator on flags!");
        return;
    }
    const Comparison* comparison = Find(column, kInt);
    if (!comparison)
        Unsupported(column, "int");
    m_text = Compared(*comparison, op, number);
}

void CColumnCnd::Set(const CZQDBCol& column, const int64_t* value, int32_t comparator)
{
    m_column = column;
    // Columns of 64 bits are served here; any other column is passed to the int setter below if
    // the value fits.
    if (const Comparison* comparison = Find(column, kInt64)) {
        m_text = Compared(*comparison, Operator(comparator, !value), value ? std::to_string(*value) : "null");
        return;
    }
    // Checked before the cast, which would change a larger value: for zqdbcolTrackNr 5 goes on to
    // the int setter and 3000000000 is refused. A NULL is refused here as well, as there is no
    // number to narrow.
    if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
        Unsupported(column, "int64");
    int32_t narrow = static_cast<int32_t>(*value);
    Set(column, &narrow, comparator);
}

void CColumnCnd::Set(const CZQDBCol& column, const float* value, int32_t comparator)
{
    m_column = column;
    const Comparison* comparison = Find(column, kFloat);
    if (!comparison)
        Unsupported(column, "float");
    // The number goes in as a quoted text with six decimals, 0.5 as '0.500000', and the server
    // converts it.
    m_text = Compared(*comparison, Operator(comparator, !value), value ? "'" + Formatted("%f", *value) + "'" : "null");
}

// Has no year column to compare with, so it turns the year into a range of packed media creation
// times.
void CColumnCnd::SetYear(const char* value, int32_t comparator)
{
    std::string op = Operator(comparator, !value);
    if (!value) {
        m_text = "C_MediaCreationTm" + op + "null";
        return;
    }
    // Media creation times are decimal numbers YYYYMMDDhhmmssmmm0.
    constexpr long long kYearScale = 100000000000000LL;
    long long year = Integer(value, zqdbcolYear, "int");
    // For 2005 the bounds are 200500000000000000 and 200600000000000000. A packed time within 2005
    // starts with those four digits and has month 01 to 12, so it lies between them.
    std::string low = "'" + std::to_string(year * kYearScale) + "'";
    std::string high = "'" + std::to_string((year + 1) * kYearScale) + "'";
    if (comparator == zqdbcmpEqual)
        m_text = "C_MediaCreationTm>=" + low + " AND C_MediaCreationTm<" + high;
    else if (comparator == zqdbcmpNotEqual)
        m_text = "C_MediaCreationTm<" + low + " OR C_MediaCreationTm>=" + high;
    else
        m_text = "C_MediaCreationTm" + op +
                 (comparator == zqdbcmpGreater || comparator == zqdbcmpLessEqual ? high : low);
}

// Folder and file name are stored in separate tables, so the path is split and each comparator is
// spelled out for the two parts. m_column has been set by the calling setter.
void CColumnCnd::SetPath(const std::string& value, int32_t comparator)
{
    CSplitPath parts(value);
    const std::string directory = IBPP::SqlLiteral(parts.GetDirectory());
    const std::string name = IBPP::SqlLiteral(parts.GetFileName());
    const std::string whole = IBPP::SqlLiteral(value);
    const std::string directories = "C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE ";
    const std::string names = "C_RefFilenameID IN (SELECT C_FilenameID FROM T_Filename WHERE ";
    const std::string op = OperatorText(comparator);
    switch (comparator) {
    // Both parts have to agree for equality, whereas one differing part is enough for inequality.
    case zqdbcmpEqual:
        m_text = directories + "C_Directory=" + directory + ") AND " + names + "C_Filename=" + name + ")";
        break;
    case zqdbcmpNotEqual:
        m_text = directories + "C_Directory!=" + directory + ") OR " + names + "C_Filename!=" + name + ")";
        break;
    case zqdbcmpLess:
    case zqdbcmpGreater:
    case zqdbcmpLessEqual:
    case zqdbcmpGreaterEqual:
        // The folder compares so, or it is the same folder and the name compares so.
        m_text = directories + "C_Directory" + op + directory + ") OR ( " + directories + "C_Directory=" + directory +
                 ") AND " + names + "C_Filename" + op + name + "))";
        break;
    // The whole text is sought in the folder and in the name separately, so it has to lie within
    // one of them to match.
    case zqdbcmpContaining:
        m_text = directories + "C_Directory CONTAINING " + whole + ") OR " + names + "C_Filename CONTAINING " + whole +
                 ")";
        break;
    // The negation of the case above: neither part may contain the text, hence NOT IN on both
    // sides, joined by AND.
    case zqdbcmpNotContaining:
        m_text = "C_RefDirectoryID NOT IN (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory CONTAINING " +
                 whole +
                 ") AND C_RefFilenameID NOT IN (SELECT C_FilenameID FROM T_Filename WHERE C_Filename "
                 "CONTAINING " +
                 whole + ")";
        break;
    case zqdbcmpStarting:
        m_text = directories + "UPPER(C_Directory) STARTING WITH UPPER(" + directory + Collation() + "))";
        break;
    case zqdbcmpNotStarting:
        m_text = directories + "UPPER(C_Directory) NOT STARTING WITH UPPER(" + directory + Collation() + ")) OR " +
                 names + "UPPER(C_Filename) NOT STARTING WITH UPPER(" + name + Collation() + "))";
        break;
    // OperatorText would have turned an unknown comparator into equality; here it is refused
    // instead.
    default:
        Fail(kResultNotSupported, "Virtual composite table \"Path\" comparison operator " + op + " not implemented");
    }
}

void CColumnCnd::Set(const CZQDBCol& column, const char* value, int32_t comparator, int32_t caseFlag)
{
    m_column = column;
    // Goes first because SetYear works out its own operator and also accepts a null value.
    if (column == zqdbcolYear) {
        SetYear(value, comparator);
        return;
    }
    std::string op = Operator(comparator, !value);
    // A file without an artist, album or genre has a null reference, so the reference column is
    // tested and not the name. Other columns cannot be asked for NULL by this setter.
    if (!value) {
        if (column == zqdbcolArtist)
            m_text = "C_RefArtistID " + op + " null";
        else if (column == zqdbcolAlbum)
            m_text = "C_RefAlbumID " + op + " null";
        else if (column == zqdbcolGenre)
            m_text = "C_RefGenreID " + op + " null";
        else
            Unsupported(column, "string");
        return;
    }
    // The literal brings its own quotes and is inserted into the SQL as it is; value must not
    // reach the text by another way unless it was parsed as a number.
    const std::string literal = IBPP::SqlLiteral(value);
    const bool noCase = caseFlag == 0;
    // Compared without case, both sides go upper case in the collation of paths.
    const std::string prefix = noCase ? "UPPER" : "";
    // Starts by closing a parenthesis, so whatever precedes it must be prefix, "(" and the column
    // name. With case, the title Abc gives (C_Title)='Abc'; without case, both sides are wrapped
    // in UPPER and carry the collation.
    const std::string tail = noCase ? " " + Collation() + ")" + op + "UPPER(" + literal + " " + Collation() + ")"
                                    : ")" + op + literal;
    // "=" requires a subselect of at most one row. A search without case can find several
    // spellings, such as Abba and ABBA, and so can the other comparators, hence IN.
    const std::string relation = comparator == zqdbcmpEqual && !noCase ? "=" : "IN";
    // A name kept in a table of its own: its id is among the ids of the matching names.
    auto named = [&](const char* reference, const char* id, const char* table, const char* name) {
        // Artist Abba, equal and with case: C_RefArtistID = (SELECT C_ArtistID FROM T_Artist WHERE
        // (C_Artist)='Abba').
        return std::string(reference) + " " + relation + " (SELECT " + id + " FROM " + table + " WHERE " + prefix +
               "(" + name + tail + ")";
    };
    // Prepares both forms that WriteSQL can choose from: m_from and m_where start at the group
    // table, while m_text is a condition on T_Files that reaches the group through two nested
    // subselects.
    auto group = [&](const char* from, const char* name, const std::string& condition) {
        m_from = from;
        m_where = prefix + "(" + name + tail;
        m_text = condition;
    };
    // Folder, file name, extension and volume name are compared as they stand, without UPPER,
    // whatever the case flag says. The branches that dereference Find rely on those columns
    // keeping kInt in the Comparisons table; dropping it there would give a null pointer here.
    if (column == zqdbcolArtist)
        m_text = named("C_RefArtistID", "C_ArtistID", "T_Artist", "C_Artist");
    else if (column == zqdbcolAlbum)
        m_text = named("C_RefAlbumID", "C_AlbumID", "T_Album", "C_Album");
    else if (column == zqdbcolGenre)
        m_text = named("C_RefGenreID", "C_GenreID", "T_Genre", "C_Genre");
    else if (column == zqdbcolTitle)
        m_text = prefix + "(C_Title" + tail;
    else if (column == zqdbcolDirectory)
        m_text = "C_RefDirectoryID " + relation + " (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory" + op +
                 literal + ")";
    else if (column == zqdbcolFilename)
        m_text = "C_RefFilenameID " + relation + " (SELECT C_FilenameID FROM T_Filename WHERE C_Filename" + op +
                 literal + ")";
    else if (column == zqdbcolComment)
        m_text = prefix + "(C_Comment" + tail;
    else if (column == zqdbcolExtension)
        m_text = "C_RefExtensionID IN (SELECT C_ExtensionID FROM T_Extension WHERE C_Extension" + op + literal + ")";
    else if (column == zqdbcolVolumeName)
        m_text = kVolumes + "C_Volumename" + op + literal + "))";
    else if (column == zqdbcolCategoryName)
        m_text =
            "C_FileID IN (SELECT C_RefFileID FROM T_CatAssign WHERE C_RefCategoryID IN ( SELECT C_CategoryID "
            "FROM T_Category WHERE " +
            prefix + "(C_Category" + tail + "))";
    else if (column == zqdbcolFullPath)
        SetPath(value, comparator);
    else if (column == zqdbcolHRes || column == zqdbcolVRes || column == zqdbcolVolumeSerial)
        m_text = Compared(*Find(column, kInt), op, std::to_string(Integer(value, column, "int")));
    else if (column == zqdbcolFileID || column == zqdbcolRefDirectoryID)
        m_text = Compared(*Find(column, kInt), op, literal);
    else if (column == zqdbcolBitrate || column == zqdbcolTempo || column == zqdbcolAutoLoudness) {
        char* end = nullptr;
        float number = std::strtof(value, &end);
        // strtof leaves end at the start of the text when it reads no number.
        if (end == value)
            Fail(kResultBadArgument,
                 std::string("Couldn't convert ") + value + " to float for column" + column.to_string());
        // Calls the float setter, which works out the operator again and writes m_text.
        Set(column, &number, comparator);
    } else if (column == zqdbcolSPInstr)
        m_text = named("C_RefSPInstrID", "C_SPInstrID", "T_SPInstr", "C_SPInstr");
    else if (column == zqdbcolSPStyle)
        m_text = named("C_RefSPStyleID", "C_SPStyleID", "T_SPStyle", "C_SPStyle");
    else if (column == zqdbcolSPInstrGroup)
        group(
            "T_SPInstrGroup JOIN T_SPInstr ON (C_RefSPInstrGroupID=C_SPInstrGroupID) JOIN T_Files ON "
            "C_RefSPInstrID=C_SPInstrID",
            "C_SPInstrGroup",
            "C_RefSPInstrID IN (SELECT C_SPInstrID FROM T_SPInstr WHERE " +
                named("C_RefSPInstrGroupID", "C_SPInstrGroupID", "T_SPInstrGroup", "C_SPInstrGroup") + ")");
    else if (column == zqdbcolSPStyleGroup)
        group(
            "T_SPStyleGroup JOIN T_SPStyle ON (C_RefSPStyleGroupID=C_SPStyleGroupID) JOIN T_Files ON "
            "C_RefSPStyleID=C_SPStyleID",
            "C_SPStyleGroup",
            "C_RefSPStyleID IN (SELECT C_SPStyleID FROM T_SPStyle WHERE " +
                named("C_RefSPStyleGroupID", "C_SPStyleGroupID", "T_SPStyleGroup", "C_SPStyleGroup") + ")");
    else
        Unsupported(column, "string");
}

// Widens the time to the period given by the resolution and compares with the period's first or
// last moment. Media creation times are compared in packed decimal form, file times as UTC file
// times.
void CColumnCnd::Set(const CZQDBCol& column, const SYSTEMTIME* value, int32_t comparator, int32_t resolution)
{
    m_column = column;
    const bool mediaTime = column == zqdbcolMediaCreationTm || column == zqdbcolYear;
    const bool fileTime = column == zqdbcolCreationTime || column == zqdbcolLastWriteTime ||
                          column == zqdbcolJpxLastWrite;
    if (!mediaTime && !fileTime)
        Unsupported(column, "SYSTEMTIME");
    // zqdbcolJpxLastWrite shares C_LastWriteTime with zqdbcolLastWriteTime, and zqdbcolYear reads
    // the media creation time.
    const std::string name = !fileTime                       ? "C_MediaCreationTm"
                             : column == zqdbcolCreationTime ? "C_CreationTime"
                                                             : "C_LastWriteTime";
    if (!value) {
        // A file time is always set, so only its presence can be asked for.
        if (fileTime && comparator == zqdbcmpEqual)
            Fail(kResultBadArgument, "Invalid comparator on NULL!");
        m_text = "(" + name + Operator(comparator, true) + "null)";
        return;
    }
    // The year column ignores the resolution passed in, even an invalid one, because it is
    // replaced before the check.
    if (column == zqdbcolYear)
        resolution = zqdbtrYear;
    if (resolution < zqdbtrExact || resolution > zqdbtrYear)
        Fail(kResultBadArgument, "Unsupported time res");
    // The bounds are compared as decimal numbers, so day 0 and day 31 stand
    // for the ends of any month.
    SYSTEMTIME from = *value;
    SYSTEMTIME to = *value;
    // The steps build on each other, so the resolutions have to rise from exact over day and month
    // to year. A media time in March 2020 with zqdbtrMonth gets the bounds 202003000000000000 and
    // 202003312359599990. Below zqdbtrDay both bounds stay equal to the value.
    if (resolution >= zqdbtrDay) {
        from.wHour = from.wMinute = from.wSecond = from.wMilliseconds = 0;
        to.wHour = 23;
        to.wMinute = to.wSecond = 59;
        to.wMilliseconds = 999;
    }
    if (resolution >= zqdbtrMonth) {
        from.wDay = 0;
        to.wDay = 31;
    }
    if (resolution == zqdbtrYear) {
        from.wMonth = 0;
        to.wMonth = 12;
    }
    // Later than a period means after its last moment, and up to a period includes that moment;
    // the other two orderings use its first moment.
    const bool upper = comparator == zqdbcmpGreater || comparator == zqdbcmpLessEqual;
    const std::string op = OperatorText(comparator);
    if (mediaTime) {
        const std::string low = "'" + PackedTime(from) + "'";
        const std::string high = "'" + PackedTime(to) + "'";
        // Both ends are included, as the upper bound is itself the last millisecond of the period.
        if (comparator == zqdbcmpEqual)
            m_text = " (C_MediaCreationTm >= " + low + " AND C_MediaCreationTm <= " + high + ") ";
        else if (comparator == zqdbcmpNotEqual)
            m_text = " (C_MediaCreationTm < " + low + " OR C_MediaCreationTm > " + high + ") ";
        else
            m_text = " C_MediaCreationTm " + op + " " + (upper ? high : low);
        return;
    }
    // Only file times are shifted from local time to UTC; the media times above are compared as
    // given.
    const std::string low = std::to_string(FileTime(from));
    const std::string high = std::to_string(FileTime(to));
    if (comparator == zqdbcmpEqual)
        m_text = "(" + name + ">'" + low + "' AND " + name + "<'" + high + "')";
    else if (comparator == zqdbcmpNotEqual)
        m_text = "(" + name + "<'" + low + "' OR " + name + ">'" + high + "')";
    else
        m_text = name + op + (upper ? high : low);
}

namespace {

// Makes the condition and runs the setter; a failure that the handling
// repairs keeps the condition as the setter left it.
template <typename Setter>
int32_t MakeColumnCondition(IZQDBCondition** out, Setter set)
{
    // Runs on behalf of all the factories, so that they share one rule: the caller gets either a
    // condition with one reference or null and a failing result.
    auto* condition = new (std::nothrow) CColumnCnd;
    *out = condition;
    if (!condition)
        return kResultOutOfMemory;
    // Taken before the setter runs, so that the single Release on failure destroys the object.
    condition->AddRef();
    // Declared outside the try block because its result is still read after HandleDBException has
    // returned.
    CHandleExceptionState state;
    try {
        set(*condition);
    } catch (const IBPP::Exception& exception) {
        // A return of 1 means the failure was dealt with, and the condition goes to the caller as
        // a success.
        if (HandleDBException(exception, state) == 1)
            return 0;
        condition->Release();
        *out = nullptr;
        // Without a connection of the thread nothing handled the failure.
        if (state.result < 0)
            return state.result;
        // The setters' own exceptions carry a precise result, such as kResultBadArgument from
        // Fail. Any other database exception gives the cast a null pointer and is reported as
        // kResultFailed.
        auto* own = dynamic_cast<const CIBPPExtensionException*>(&exception);
        return own ? own->Result() : kResultFailed;
    }
    return 0;
}

} // namespace

// A null value asks for SQL NULL, which the setter accepts for artist, album, genre and year. A
// case flag of 0 compares without case.
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const char* value, int32_t comparator,
                              int32_t caseFlag)
{
    return MakeColumnCondition(out, [&](CColumnCnd& c) { c.Set(column, value, comparator, caseFlag); });
}

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const int32_t* value, int32_t comparator)
{
    return MakeColumnCondition(out, [&](CColumnCnd& c) { c.Set(column, value, comparator); });
}

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, int32_t value, int32_t comparator)
{
    // The parameter's address is valid throughout the call, and the setter turns the number into
    // text before it returns. Passing by value leaves no way to ask for NULL; the pointer overload
    // does that.
    return CreateColumnCondition(out, column, &value, comparator);
}

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const int64_t* value, int32_t comparator)
{
    // The pointer's type selects the 64-bit setter, which itself falls back to the int setter for
    // narrower columns.
    return MakeColumnCondition(out, [&](CColumnCnd& c) { c.Set(column, value, comparator); });
}

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, float value, int32_t comparator)
{
    // Takes the value itself, so a float condition made here is never one on NULL.
    return MakeColumnCondition(out, [&](CColumnCnd& c) { c.Set(column, &value, comparator); });
}

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const SYSTEMTIME* value, int32_t comparator,
                              int32_t resolution)
{
    // The resolution is checked by the setter, and one out of range comes back as
    // kResultBadArgument unless the exception handling supplies a result of its own.
    return MakeColumnCondition(out, [&](CColumnCnd& c) { c.Set(column, value, comparator, resolution); });
}

} // namespace zqdba
