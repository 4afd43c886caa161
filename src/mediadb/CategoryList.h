// Where callers get categories from: the whole tree, with its parents
// linked in memory and what it knows about the files of each category,
// or the categories of one file with the face regions of its assignments.
#pragma once

#include "mediadb/Category.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBException.h"
#include "mediadb/Events.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"
#include "platform/user/UserTypes.h"

#include <cstdint>
#include <map>

namespace zqdba {

class IZQDBCategoryList : public IZQDBA {
public:
    // A filled list of the whole tree only rewinds unless refresh is set.
    virtual int32_t Execute(int32_t refresh) = 0;
    // One reference for the caller; 0x80000000 when none is left.
    virtual int32_t GetNext(IZQDBCategory** category) = 0;
    virtual int32_t GetCategory(uint32_t id, IZQDBCategory** category) = 0;
    // Posts the message to the window for changes of categories and
    // assignments (kinds: WatchedChange bits, also the wParam).
    virtual int32_t WatchEvent(int32_t kinds, HWND window, UINT message) = 0;
};

// Every category, in ascending order of their unsigned ids.
class CCategoryList : public CRefCounted<IZQDBCategoryList> {
public:
    // A condition outside the layer's family counts as none.
    explicit CCategoryList(IZQDBCondition* condition);
    ~CCategoryList() override;

    int32_t Execute(int32_t refresh) override;
    int32_t GetNext(IZQDBCategory** category) override;
    int32_t GetCategory(uint32_t id, IZQDBCategory** category) override;
    int32_t WatchEvent(int32_t kinds, HWND window, UINT message) override;

private:
    using Categories = std::map<uint32_t, CReference<CCategory>>;

    void Execute_intern();
    void LinkParents();
    CCategory& Listed(IBPP::IStatement& row);
    void MarkWithAncestors(CCategory& category);

    CWindowEvent m_sink;
    int32_t m_watchedKinds = 0;
    CReference<CBaseCondition> m_condition;
    // Declared in this order, so that the statement goes before its transaction.
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
    Categories m_categories;
    Categories::const_iterator m_position = m_categories.end();
};

// The categories of one file, each read with the face region of the
// file's assignment, fetched as GetNext walks them.
class CCategoryListForFile : public CRefCounted<IZQDBCategoryList> {
public:
    explicit CCategoryListForFile(int32_t fileId) : m_fileId(fileId) {}
    int32_t Execute(int32_t unused) override;
    int32_t GetNext(IZQDBCategory** category) override;
    // Neither is offered by the list of one file.
    int32_t GetCategory(uint32_t, IZQDBCategory**) override { return kResultNotSupported; }
    int32_t WatchEvent(int32_t, HWND, UINT) override { return kResultNotSupported; }

private:
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
    int32_t m_fileId;
};

// A list for the file condition (none allowed), with one reference for
// the caller; 0x80000006 when there is no memory for it.
int32_t CreateCategoryList(IZQDBCondition* condition, IZQDBCategoryList** out);

} // namespace zqdba
