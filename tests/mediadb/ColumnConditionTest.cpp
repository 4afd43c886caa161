// Column conditions: their texts, their refusals, and what they select on
// the real server.
#include "MediaDbRolledBack.h"
#include "mediadb/ColumnCondition.h"
#include "mediadb/DBException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>

namespace {

using namespace zqdba;

using Factory = std::function<int32_t(IZQDBCondition**)>;

// The bare text of the condition a factory makes, or its result code.
std::string Text(const Factory& factory, int32_t* result = nullptr)
{
    // Stays null when the factory refuses, and the empty text then stands for the refusal.
    IZQDBCondition* condition = nullptr;
    int32_t made = factory(&condition);
    // Handed out before the null check, so that the code of a refusal reaches the caller too.
    if (result)
        *result = made;
    if (!condition)
        return "";
    std::string text;
    condition->GetText(text);
    // The caller holds the reference it was given and drops it once the text is copied.
    condition->Release();
    return text;
}

Factory Int(const CZQDBCol& column, const int32_t* value, int32_t comparator)
{
    // The capture copies the pointer and not the number behind it, so the number must outlive the
    // factory. The constants below have namespace scope and do.
    return [=](IZQDBCondition** out) { return CreateColumnCondition(out, column, value, comparator); };
}

Factory Int64(const CZQDBCol& column, int64_t value, int32_t comparator)
{
    // Here the number itself is copied into the lambda, and the address passed on is that of the
    // copy, which is valid for the length of the call.
    return [=](IZQDBCondition** out) { return CreateColumnCondition(out, column, &value, comparator); };
}

Factory String(const CZQDBCol& column, const char* value, int32_t comparator, int32_t caseFlag)
{
    // Only the pointer is kept. The callers pass literals, which last as long as the program, or
    // null for the tests of null values.
    return [=](IZQDBCondition** out) { return CreateColumnCondition(out, column, value, comparator, caseFlag); };
}

Factory Time(const CZQDBCol& column, const SYSTEMTIME* value, int32_t comparator, int32_t resolution)
{
    // As with Int, only the pointer is kept; a local SYSTEMTIME must live until the factory has
    // been called.
    return [=](IZQDBCondition** out) { return CreateColumnCondition(out, column, value, comparator, resolution); };
}

const int32_t kMillion = 1000000;
const int32_t kThree = 3;
const int32_t kTempo = 120;
// The third field is the day of the week, so this is Thursday, 3 May 2007, 14:20.
const SYSTEMTIME kMay3rd{2007, 5, 4, 3, 14, 20, 0, 0};
// The blanks at both ends belong to the clause and show up in the expected texts.
const std::string kNoCase = " COLLATE UCS_BASIC ";

// The texts are compared exactly, blanks and brackets included, so even a change of spacing in a
// template shows here. No database is asked.
TEST(MediaDbColumnCondition, EachValueTypeWritesItsColumnsTemplate)
{
    struct Case {
        Factory factory;
        std::string text;
    };
    // Tempo 120 as a whole number takes in 119.5 up to but not including 120.5. A flag mask of 3
    // is contained when both bits are set and not contained when neither is, so a value of 1 meets
    // neither condition. Years are compared as the year times 10 to the 14th: 2007 is the range
    // from 200700000000000000 up to but not including 200800000000000000, and "greater than 3"
    // starts from 4. A full path is cut after its last slash, which stays with the folder:
    // "/media/" and "b.avi".
    const Case cases[] = {
        {Int(zqdbcolFilesize, &kMillion, zqdbcmpGreaterEqual), "(C_Filesize>=1000000)"},
        {Int(zqdbcolTrackNr, nullptr, zqdbcmpNotEqual), "(C_TrackNr IS NOT null)"},
        {Int(zqdbcolFileFlags, &kThree, zqdbcmpContaining), "(bin_and(C_FileFlags,3)=3)"},
        {Int(zqdbcolFACFlags, &kThree, zqdbcmpNotContaining), "(bin_and(C_FACFlags,3)=0)"},
        {Int(zqdbcolTempoInt, &kTempo, zqdbcmpEqual),
         "(C_FileID IN (SELECT C_RefFileID FROM T_StreamInfo WHERE (C_Tempo>=119.500000 AND C_Tempo<120.500000)))"},
        {Int(zqdbcolRefSPStyleGroupID, &kThree, zqdbcmpLess),
         "(C_RefSPStyleID IN (SELECT C_SPStyleID FROM T_SPStyle WHERE C_RefSPStyleGroupID<3))"},
        {Int64(zqdbcolTrackNr, 5, zqdbcmpEqual), "(C_TrackNr=5)"},
        {Int64(zqdbcolFilesize, 5000000000, zqdbcmpGreater), "(C_Filesize>5000000000)"},
        {[](IZQDBCondition** out) { return CreateColumnCondition(out, zqdbcolTempo, 99.5f, zqdbcmpLess); },
         "(C_FileID IN (SELECT C_RefFileID FROM T_StreamInfo WHERE C_Tempo<'99.500000'))"},
        {String(zqdbcolTitle, "it's", zqdbcmpContaining, 1), "((C_Title) CONTAINING 'it''s')"},
        {String(zqdbcolArtist, "x", zqdbcmpEqual, 1),
         "(C_RefArtistID = (SELECT C_ArtistID FROM T_Artist WHERE (C_Artist)='x'))"},
        {String(zqdbcolArtist, "x", zqdbcmpEqual, 0),
         "(C_RefArtistID IN (SELECT C_ArtistID FROM T_Artist WHERE UPPER(C_Artist " + kNoCase + ")=UPPER('x' " +
             kNoCase + ")))"},
        {String(zqdbcolAlbum, nullptr, zqdbcmpEqual, 1), "(C_RefAlbumID  IS  null)"},
        {String(zqdbcolYear, "2007", zqdbcmpEqual, 0),
         "(C_MediaCreationTm>='200700000000000000' AND C_MediaCreationTm<'200800000000000000')"},
        {String(zqdbcolYear, "2007", zqdbcmpNotEqual, 0),
         "(C_MediaCreationTm<'200700000000000000' OR C_MediaCreationTm>='200800000000000000')"},
        {Int(zqdbcolYear, &kThree, zqdbcmpGreater), "(C_MediaCreationTm>'400000000000000')"},
        {String(zqdbcolYear, "2007", zqdbcmpLess, 0), "(C_MediaCreationTm<'200700000000000000')"},
        {String(zqdbcolYear, "2007", zqdbcmpLessEqual, 0), "(C_MediaCreationTm<='200800000000000000')"},
        {String(zqdbcolFileID, "7", zqdbcmpEqual, 1), "(C_FileID='7')"},
        {String(zqdbcolRefDirectoryID, "3", zqdbcmpNotEqual, 1), "(C_RefDirectoryID!='3')"},
        {String(zqdbcolVolumeSerial, "1234", zqdbcmpEqual, 1),
         "(C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_RefVolumeID IN ( SELECT C_VolumeID "
         "FROM T_Volume WHERE C_VolumeSerial=1234)))"},
        {String(zqdbcolFullPath, "/media/it's.avi", zqdbcmpEqual, 1),
         "(C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory='/media/') AND "
         "C_RefFilenameID IN (SELECT C_FilenameID FROM T_Filename WHERE C_Filename='it''s.avi'))"},
        // The folder sorts before, or it is the folder and the name sorts before.
        {String(zqdbcolFullPath, "/media/b.avi", zqdbcmpLess, 1),
         "(C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory<'/media/') OR ( "
         "C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory='/media/') AND "
         "C_RefFilenameID IN (SELECT C_FilenameID FROM T_Filename WHERE C_Filename<'b.avi')))"},
        {String(zqdbcolFullPath, "/media/b.avi", zqdbcmpNotStarting, 1),
         "(C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE UPPER(C_Directory) NOT STARTING WITH "
         "UPPER('/media/'" +
             kNoCase +
             ")) OR C_RefFilenameID IN (SELECT C_FilenameID FROM T_Filename WHERE UPPER(C_Filename) NOT STARTING "
             "WITH UPPER('b.avi'" +
             kNoCase + ")))"},
        {String(zqdbcolFullPath, "dia/b", zqdbcmpNotContaining, 1),
         "(C_RefDirectoryID NOT IN (SELECT C_DirectoryID FROM T_Directory WHERE C_Directory CONTAINING 'dia/b') AND "
         "C_RefFilenameID NOT IN (SELECT C_FilenameID FROM T_Filename WHERE C_Filename CONTAINING 'dia/b'))"},
        {String(zqdbcolSPInstrGroup, "Strings", zqdbcmpEqual, 1),
         "(C_RefSPInstrID IN (SELECT C_SPInstrID FROM T_SPInstr WHERE C_RefSPInstrGroupID = (SELECT "
         "C_SPInstrGroupID FROM T_SPInstrGroup WHERE (C_SPInstrGroup)='Strings')))"},
        {Time(zqdbcolMediaCreationTm, &kMay3rd, zqdbcmpEqual, zqdbtrDay),
         "( (C_MediaCreationTm >= '200705030000000000' AND C_MediaCreationTm <= '200705032359599990') )"},
        {Time(zqdbcolYear, &kMay3rd, zqdbcmpLessEqual, zqdbtrExact), "( C_MediaCreationTm <= '200712312359599990')"},
        {Time(zqdbcolLastWriteTime, nullptr, zqdbcmpNotEqual, zqdbtrExact), "((C_LastWriteTime IS NOT null))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.factory), c.text);
}

// A group column brings its own FROM part, whose join of the group table
// the read's columns do not write again.
TEST(MediaDbColumnCondition, AGroupColumnWritesItsOwnFromWithTheReadsColumns)
{
    IZQDBCondition* condition = nullptr;
    // An assertion and not an expectation, because the condition is dereferenced below and would
    // be null after a refusal.
    ASSERT_EQ(CreateColumnCondition(&condition, zqdbcolSPStyleGroup, "Jazz", zqdbcmpEqual, 1), 0);
    // The album is there to show that a column's join is still added when the condition has not
    // brought it; the group's join must appear once only.
    const CColCollection columns(zqdbcolFileID | zqdbcolSPStyleGroup | zqdbcolAlbum);
    std::ostringstream out;
    // The static_cast checks nothing; it relies on CreateColumnCondition making objects that
    // derive from CBaseCondition.
    static_cast<CBaseCondition*>(condition)->WriteSQL(out, &columns);
    condition->Release();
    EXPECT_EQ(out.str(),
              "T_SPStyleGroup JOIN T_SPStyle ON (C_RefSPStyleGroupID=C_SPStyleGroupID) JOIN T_Files ON "
              "C_RefSPStyleID=C_SPStyleID LEFT JOIN T_Album ON T_Album.C_AlbumID=C_RefAlbumID  WHERE "
              "(C_SPStyleGroup)='Jazz'");
}

TEST(MediaDbColumnCondition, FileTimesCompareAsUtcTicks)
{
    const char* zone = std::getenv("TZ");
    // Copied at once, since the setenv below may make the pointer from getenv invalid.
    std::string saved = zone ? zone : "";
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the changed TZ. With local time equal to UTC, the expected ticks
    // do not depend on the machine's zone.
    tzset();
    // Ticks are 100 ns counted from 1601: 14:20 UTC on that day is 12822675600 seconds, times ten
    // million.
    EXPECT_EQ(Text(Time(zqdbcolLastWriteTime, &kMay3rd, zqdbcmpLess, zqdbtrExact)),
              "(C_LastWriteTime<128226756000000000)");
    // The day's lower bound is midnight, 12822624000 seconds. The upper one is 10000 ticks, one
    // millisecond, short of the next midnight.
    EXPECT_EQ(Text(Time(zqdbcolCreationTime, &kMay3rd, zqdbcmpEqual, zqdbtrDay)),
              "((C_CreationTime>'128226240000000000' AND C_CreationTime<'128227103999990000'))");
    // An unset TZ is not the same as an empty one, which the C library reads as UTC, so the
    // variable is removed when it was not there before.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(MediaDbColumnCondition, RefusalsGiveTheirCodeAndNoCondition)
{
    struct Case {
        Factory factory;
        int32_t result;
    };
    // Each field is in its range but the date does not exist. It has to live until the loop below
    // has run, as the factory keeps only its address.
    const SYSTEMTIME february31{2007, 2, 0, 31, 0, 0, 0, 0};
    // Several rows are near neighbours of accepted ones. 5000000000 does not fit 32 bits and is
    // refused for the track number, though it is taken for the file size. A null text is refused
    // for the title but means "is null" for the album. A null number or time goes with "not equal"
    // but not with "less" or, for the creation time, "equal". A file time takes the resolution of
    // a day but not that of a month.
    const Case cases[] = {
        {Int(zqdbcolFilesize, nullptr, zqdbcmpLess), kResultBadArgument},
        {Int(zqdbcolFileFlags, &kThree, zqdbcmpGreater), kResultBadArgument},
        {Int(zqdbcolTitle, &kThree, zqdbcmpEqual), kResultNotSupported},
        {Int64(zqdbcolTrackNr, 5000000000, zqdbcmpEqual), kResultNotSupported},
        {[](IZQDBCondition** out) { return CreateColumnCondition(out, zqdbcolTitle, 1.0f, zqdbcmpLess); },
         kResultNotSupported},
        {String(zqdbcolFilesize, "1", zqdbcmpEqual, 1), kResultNotSupported},
        {String(zqdbcolTitle, nullptr, zqdbcmpEqual, 1), kResultNotSupported},
        {String(zqdbcolBitrate, "fast", zqdbcmpEqual, 1), kResultBadArgument},
        // A serial that is no number never reaches the SQL.
        {String(zqdbcolVolumeSerial, "1 OR 1=1", zqdbcmpEqual, 1), kResultBadArgument},
        {String(zqdbcolYear, "2007'--", zqdbcmpEqual, 1), kResultBadArgument},
        {String(zqdbcolFullPath, "/a/b", 10, 1), kResultNotSupported},
        {Time(zqdbcolMediaCreationTm, &kMay3rd, zqdbcmpEqual, 4), kResultBadArgument},
        {Time(zqdbcolCreationTime, &kMay3rd, zqdbcmpEqual, zqdbtrMonth), kResultBadArgument},
        {Time(zqdbcolCreationTime, &february31, zqdbcmpEqual, zqdbtrExact), kResultBadArgument},
        {Time(zqdbcolCreationTime, nullptr, zqdbcmpEqual, zqdbtrExact), kResultBadArgument},
        {Time(zqdbcolTitle, &kMay3rd, zqdbcmpEqual, zqdbtrExact), kResultNotSupported},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        int32_t result = 0;
        // This call also fills the result that the next line compares, so the two must stay in
        // this order. The index is printed because the expected text is empty in every row.
        EXPECT_EQ(Text(cases[i].factory, &result), "") << i;
        EXPECT_EQ(result, cases[i].result) << i;
    }
}

class MediaDbColumnConditionRows : public tev::test::MediaDbRolledBackTest {
protected:
    // The titles of the files the condition selects, in id order.
    std::string Titles(const Factory& factory)
    {
        std::string text = Text(factory);
        // An expectation, since the asserting macros cannot be used in a function that returns a
        // value.
        EXPECT_FALSE(text.empty());
        IBPP::Statement statement = IBPP::StatementFactory(m_database, m_transaction);
        // The text follows AND directly, so it must bring its own brackets. Without them the OR in
        // the "not equal" of a year would let in files with ids below m_first.
        statement->Execute("SELECT C_Title FROM T_Files WHERE C_FileID>=" + m_first + " AND " + text +
                           " ORDER BY C_FileID");
        std::string titles;
        while (statement->Fetch())
            titles += (titles.empty() ? "" : ",") + statement->ColumnAsText(1);
        return titles;
    }

    // The id of the first file the test adds, as text; it keeps files that were there before out
    // of the result. It must be set before Titles is called, or the SQL is incomplete.
    std::string m_first;
};

TEST_F(MediaDbColumnConditionRows, ConditionsSelectTheirRowsWhateverTheValueHolds)
{
    // The folder comes first because the files added below are put into it.
    MakeFolder(0);
    // An apostrophe, a percent sign, a line feed and bytes beyond ASCII. The last name is written
    // in two literals because a hex escape takes every hex digit that follows: "\xa7ade" would be
    // read as a single escape.
    const char* names[] = {"a'b.avi", "100%.mpg", "line\nbreak.avi",
                           "fa\xc3\xa7"
                           "ade.jpg"};
    const char* titles[] = {"It's", "Percent", "Break", "Facade"};
    for (int i = 0; i < 4; ++i) {
        std::string id = AddFile(names[i], 0);
        if (i == 0)
            m_first = id;
        IBPP::Statement statement = IBPP::StatementFactory(m_database, m_transaction);
        // The values go in as parameters, so the data does not depend on the quoting that is being
        // tested.
        statement->Prepare("UPDATE T_Files SET C_Title=?, C_Filesize=?, C_MediaCreationTm=? WHERE C_FileID=?");
        statement->Set(1, std::string(titles[i]));
        // Sizes run from 1000 to 4000, so "greater than 2000" leaves the last two files.
        statement->Set(2, static_cast<int64_t>(1000 * (i + 1)));
        // The files get the years 2005 to 2008 with zeros for all the rest. Each value is thus
        // exactly the lower bound of its year, and a range that left out its bound would miss it.
        statement->Set(3, static_cast<int64_t>((2005 + i) * 100000000000000LL));
        statement->Set(4, static_cast<int64_t>(std::stoll(id)));
        statement->Execute();
    }
    // The case flag of 0 lets the small i match the capital one.
    EXPECT_EQ(Titles(String(zqdbcolTitle, "it's", zqdbcmpEqual, 0)), "It's");
    EXPECT_EQ(Titles(String(zqdbcolFilename, "100%.mpg", zqdbcmpEqual, 1)), "Percent");
    EXPECT_EQ(Titles(String(zqdbcolFullPath, "/media/line\nbreak.avi", zqdbcmpEqual, 1)), "Break");
    EXPECT_EQ(Titles(String(zqdbcolFullPath,
                            "/media/fa\xc3\xa7"
                            "ade.jpg",
                            zqdbcmpEqual, 1)),
              "Facade");
    // The folder is "/media/", yet it is found in capitals with the case flag set: "starting with"
    // ignores case on a path either way.
    EXPECT_EQ(Titles(String(zqdbcolFullPath, "/MEDIA/", zqdbcmpStarting, 1)), "It's,Percent,Break,Facade");
    EXPECT_EQ(Titles(String(zqdbcolYear, "2006", zqdbcmpEqual, 0)), "Percent");
    EXPECT_EQ(Titles(String(zqdbcolYear, "2006", zqdbcmpNotEqual, 0)), "It's,Break,Facade");
    EXPECT_EQ(Titles(Int64(zqdbcolFilesize, 2000, zqdbcmpGreater)), "Break,Facade");
    EXPECT_EQ(Titles(String(zqdbcolExtension, "avi", zqdbcmpEqual, 1)), "It's,Break");
    // Month and day play no part at the resolution of a year: the file's own time has zeros there
    // and is still found.
    const SYSTEMTIME in2007{2007, 6, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(Titles(Time(zqdbcolMediaCreationTm, &in2007, zqdbcmpEqual, zqdbtrYear)), "Break");
}

} // namespace
