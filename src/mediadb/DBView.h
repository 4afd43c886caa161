// Reads over a view the layer creates on the server for them: the first
// Execute creates it under a free "DYN_VIEW_nnnn" name, Fetch and GetCount
// read from it, WatchEvent adds triggers on T_Files that post events named
// after it, and the last Release drops triggers and view. The grouped view
// counts the files of a condition per value of its label columns (folder,
// extension, genre, artist, album, year, loop instrument and style).
#pragma once

#include "mediadb/Read.h"

#include <ostream>
#include <string>

namespace zqdba {

class CDBView : public CRead {
public:
    explicit CDBView(IZQDBCondition* condition);
    ~CDBView() override;

    int32_t Execute(int32_t unused) override;
    int32_t GetCount(int32_t* count) override;
    int32_t WatchEvent(int32_t kinds, HWND window, UINT message) override;

    // Empty while the view does not exist in the database.
    const std::string& Name() const { return m_name; }

protected:
    virtual void AppendCreateStatement(std::ostream& out, const std::string& name);
    virtual void GetSelectStatement(std::ostream& out);
    void Execute_intern();
    void GetCount_intern(int32_t& count);

private:
    void Drop();

    std::string m_name;
    int32_t m_number;
};

class CEnhancedGroupedView : public CDBView {
public:
    using CDBView::CDBView;
    // Takes, with each label or reference column of the set, its pair (and
    // with the folder its volume's columns); never DISTINCT.
    int32_t AddColumnOfInterest(const CZQDBCol& columns, int32_t distinct) override;

protected:
    void AppendCreateStatement(std::ostream& out, const std::string& name) override;
    void GetSelectStatement(std::ostream& out) override;
    void AppendGroupColumns(std::ostream& out) const;
    void AppendFromClause(std::ostream& out) const;
    void AppendJoins(std::ostream& out) const;
};

// A grouped view over the condition (none allowed), with one reference
// for the caller; 0x80000006 when there is no memory for it.
int32_t CreateGroupedView(IZQDBCondition* condition, IZQDBRead** out);

} // namespace zqdba
