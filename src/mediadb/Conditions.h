// Conditions tell a read which file rows it wants. Each one holds a piece
// of SQL and writes itself either as a bare boolean expression or, given the
// read's columns, as a whole FROM ... WHERE clause over T_Files. Every text
// from outside (extensions, paths, names) reaches the SQL through
// IBPP::SqlLiteral; numbers come from typed values only.
#pragma once

#include "mediadb/ColCollection.h"
#include "mediadb/RefCounted.h"

#include <string>

namespace zqdba {

class CDBEvent;

class IZQDBCondition : public IZQDBA {
public:
    virtual int32_t GetText(std::string& text) = 0;
};

// The location classes of volumes.
enum VolumeLocation : int32_t {
    zqdbvlLocalFixedHD = 1,
    zqdbvlLocalRemoveable = 2,
    zqdbvlLocalCDROM = 3,
    zqdbvlNetworkDrive = 4,
};

class CBaseCondition : public CRefCounted<IZQDBCondition> {
public:
    explicit CBaseCondition(std::string text = {}) : m_text(std::move(text)) {}
    int32_t GetText(std::string& text) override;
    // With the read's columns: " T_Files " + joins + " WHERE (text)"; without: "(text)".
    virtual void WriteSQL(std::ostream& out, const CColCollection* columns);
    virtual void Prepare() {}
    virtual CZQDBCol GetColumns() const { return zqdbcolNone; }
    // Defines on the sink the events of the tables the condition reads
    // besides T_Files, whose own changes the read's triggers tell.
    virtual void AddEvents(CDBEvent&) {}
    const std::string& Text() const { return m_text; }

protected:
    std::string m_text;
};

class CLocationCnd : public CBaseCondition {
public:
    CLocationCnd(int32_t directoryTypeMask, int32_t location) : m_location(location), m_mask(directoryTypeMask) {}
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    CZQDBCol GetColumns() const override { return zqdbcolRefDirectoryID; }

private:
    int32_t m_location;
    int32_t m_mask;
};

// Extensions combined with other extension conditions go into one view,
// which lives as long as the condition.
class CExtensionCnd : public CBaseCondition {
public:
    explicit CExtensionCnd(const std::string& extension);
    ~CExtensionCnd() override;
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    void Prepare() override;
    CZQDBCol GetColumns() const override { return zqdbcolRefExtensionID; }
    void Absorb(const CExtensionCnd& other);
    const std::string& ViewName() const { return m_viewName; }

private:
    void MakePermanent();
    int32_t m_count = 1;
    std::string m_viewName;
    std::string m_extensions;
};

class CMediatypeCondition : public CBaseCondition {
public:
    explicit CMediatypeCondition(int32_t flags);
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    CZQDBCol GetColumns() const override { return zqdbcolMediatypeFlags; }
};

class CCombinedCondition : public CBaseCondition {
public:
    CCombinedCondition(CBaseCondition* first, CBaseCondition* second, int32_t op)
        : m_first(first), m_second(second), m_or(op != 0)
    {
    }
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    CZQDBCol GetColumns() const override;
    void AddEvents(CDBEvent& sink) override;

private:
    CReference<CBaseCondition> m_first;
    CReference<CBaseCondition> m_second;
    bool m_or;
};

class CCategoryCnd : public CBaseCondition {
public:
    CCategoryCnd(int32_t category, int32_t recursive) : m_recursive(recursive != 0), m_category(category) {}
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    void AddEvents(CDBEvent& sink) override;

private:
    bool m_recursive;
    int32_t m_category;
};

class CVisibilityCnd : public CBaseCondition {
public:
    CVisibilityCnd(int32_t hideA, int32_t hideB, int32_t allUsers);
};

// One file by path on a local volume (location 1 to 3, by serial) or a
// network volume (location 4, by its share).
class CFileCnd : public CBaseCondition {
public:
    CFileCnd(const std::string& path, int32_t serial, int32_t location);
    CFileCnd(const std::string& path, const std::string& drive, int32_t location);
    CZQDBCol GetColumns() const override { return zqdbcolRefFilenameID | zqdbcolRefDirectoryID | zqdbcolFileID; }
};

// One file by path; the volume and the directory text below the drive's
// root are looked up as the directory rows key them.
class CLocalFileCnd : public CBaseCondition {
public:
    explicit CLocalFileCnd(const std::string& path);
    CZQDBCol GetColumns() const override { return zqdbcolRefFilenameID | zqdbcolRefDirectoryID | zqdbcolFileID; }
};

// The condition of the layer's family, prepared; none for another.
CReference<CBaseCondition> PreparedCondition(IZQDBCondition* condition, const char* traceLabel);

int32_t CreateLocationCondition(IZQDBCondition** out, int32_t directoryTypeMask, int32_t location);
int32_t CreateExtensionCondition(IZQDBCondition** out, const char* extension);
int32_t CreateMediatypeCondition(IZQDBCondition** out, int32_t flags);
int32_t CombineConditions(IZQDBCondition** out, IZQDBCondition* first, IZQDBCondition* second, int32_t op);
int32_t CreateCategoryCondition(IZQDBCondition** out, int32_t category, int32_t recursive);
int32_t CreateVisibilityCondition(IZQDBCondition** out, int32_t hideA, int32_t hideB, int32_t allUsers);

} // namespace zqdba
