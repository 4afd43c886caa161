// A search of the media database: the condition made of a quick text or of
// up to three rows of column, comparison and value, and the scanner that
// lists the matching files, at most a maximum of them.
#pragma once

#include "explorer/library/Scanner.h"
#include "mediadb/Conditions.h"
#include "mediadb/Read.h"
#include "mediadb/RefCounted.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr UINT kNoSearchColumn = 6280;

// One row of the advanced search as it is kept with its results.
struct SearchRow {
    UINT columnId = kNoSearchColumn;
    int32_t comparator = 0;
    std::string value;

    // The rows of a search are not kept anywhere yet: the target and key
    // are taken and nothing is stored.
    void Store(const char* key, void* target) const;
};

// What a row's value control holds: the text of its edit or combo and,
// for a combo, the chosen entry's item data.
struct SearchRowValue {
    std::string text;
    int32_t itemData = 0;
    SYSTEMTIME date{};
};

// The condition of one row, or null when the row does not count (no
// column, a value that cannot be read, a factory that fails).
zqdba::CReference<zqdba::IZQDBCondition> RowCondition(const SearchRow& row, const SearchRowValue& value);
// The quick text contained in any of the nine text columns, limited to the
// checked media kinds (none checked finds nothing).
zqdba::CReference<zqdba::IZQDBCondition> QuickSearchCondition(const std::string& text, bool audio, bool picture,
                                                              bool video);

// The value edit's text for a numeric column's spin position ("%i", or
// hours:minutes:seconds for the duration); nullopt for other columns.
std::optional<std::string> SpinText(UINT columnId, int position);
// The spin position a typed value puts the spin at: the year (2001 unless
// 1 to 2999) and the duration in seconds (61 unless 1 to 31999); nullopt
// for the columns whose spin the text does not move.
std::optional<int> SpinPositionOfText(UINT columnId, const std::string& text);

// Every genre of the visible files, once each, for the genre combo.
std::vector<std::string> DatabaseGenres();

// The extensions that at least one file uses, with their ids, for the
// type combo.
std::vector<std::pair<std::string, int32_t>> UsedExtensions();

class CDBSearchResultScanner : public IScanner {
public:
    explicit CDBSearchResultScanner(zqdba::IZQDBCondition* condition) : m_condition(condition) {}

    IScannerResult* GetFirst() override;
    IScannerResult* GetNext() override;
    IScanner* GetParentScanner() override { return nullptr; }
    // "Cerca: ..." with the quick text or the rows; made once and kept.
    const char* GetDescription();
    // Hands each row its key, "Eline0" to "Eline2", to store itself in the
    // target.
    void StoreRows(void* target) const;

    int32_t m_combination = 1;
    bool m_audio = true, m_picture = true, m_video = true;
    std::string m_quickText;
    int32_t m_maximum = 100;
    std::array<SearchRow, 3> m_rows;

private:
    zqdba::CReference<zqdba::IZQDBCondition> m_condition;
    zqdba::CReference<zqdba::IZQDBRead> m_read;
    int32_t m_delivered = 0;
    std::string m_description;
};
