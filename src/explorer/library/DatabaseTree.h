// The media database as a browsable tree: fixed nodes by media kind, below
// them nodes that group the files by a column or by the user's categories,
// and below those the files. Every node makes a scanner of what lies
// directly below it.
#pragma once

#include "explorer/library/Scanner.h"
#include "mediadb/Category.h"
#include "mediadb/ColumnSet.h"
#include "mediadb/Conditions.h"
#include "mediadb/DataSet.h"
#include "mediadb/RefCounted.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDBTSAbstractElement;

// A new object of the layer comes with one reference: the holder takes it over.
template <typename Object>
zqdba::CReference<Object> Adopt(Object* object)
{
    zqdba::CReference<Object> held(object);
    if (object)
        object->Release();
    return held;
}

// The ways CombinedCondition joins two conditions.
constexpr int32_t kAnd = 0, kOr = 1;
// Both conditions joined with AND (op 0) or OR; null when that fails.
zqdba::CReference<zqdba::IZQDBCondition> CombinedCondition(zqdba::IZQDBCondition* first, zqdba::IZQDBCondition* second,
                                                           int32_t op);

// The columns a file listing asks for: its path, id, time, location and volume.
zqdba::CZQDBCol DefaultFileColumns();
// Files of no user or of the logged-in user, not hidden, in directories of
// type 0 on volumes of a known location; null when it cannot be made.
zqdba::CReference<zqdba::IZQDBCondition> VisibleFilesCondition();

class CDBTSElement {
public:
    CDBTSElement(UINT labelId, CDBTSElement* parent);
    virtual ~CDBTSElement() = default;
    CDBTSElement(const CDBTSElement&) = delete;
    CDBTSElement& operator=(const CDBTSElement&) = delete;

    virtual const char* GetLabel() const { return m_label.c_str(); }
    virtual CDBTSElement* GetParent() const { return m_parent; }
    // The condition selecting the files below this node, with one reference
    // for the caller; a negative status when no node up to the root has one.
    virtual int32_t GetCondition(zqdba::IZQDBCondition** condition);
    virtual IScanner* CreateScanner() = 0;

    // The columns every file listing of the tree asks for: those of the
    // topmost node.
    void GetColumns(zqdba::CZQDBCol& columns) const;
    // The parent as an abstract node, or null.
    CDBTSAbstractElement* AbstractParent() const;

protected:
    // Takes over the caller's reference.
    void SetOwnCondition(zqdba::IZQDBCondition* condition);

    std::string m_label;
    CDBTSElement* m_parent;
    zqdba::CReference<zqdba::IZQDBCondition> m_condition;
    zqdba::CZQDBCol m_columns;
};

class CDBTSAbstractElement : public CDBTSElement {
public:
    using CDBTSElement::CDBTSElement;
    IScanner* CreateScanner() override;

    void AppendChild(CDBTSElement* child) { m_children.push_back(child); }
    const std::vector<CDBTSElement*>& Children() const { return m_children; }

private:
    std::vector<CDBTSElement*> m_children;
};

class CDBTSFiletypeCondElement : public CDBTSAbstractElement {
public:
    CDBTSFiletypeCondElement(UINT labelId, CDBTSElement* parent, int32_t mediatypeFlags);
    CDBTSFiletypeCondElement(UINT labelId, CDBTSElement* parent, const char* extension);
};

class CDBTSCategoryElement : public CDBTSElement {
public:
    using CDBTSElement::CDBTSElement;
    IScanner* CreateScanner() override;

    // Reads the categories once in the node's life; false when that failed
    // (the next listing tries again).
    bool EnsureLoaded();
    // The categories whose parent is the given one, or null.
    const std::vector<zqdba::CReference<zqdba::IZQDBCategory>>* CategoriesBelow(int32_t parentId) const;

private:
    bool m_loaded = false;
    std::map<int32_t, std::vector<zqdba::CReference<zqdba::IZQDBCategory>>> m_categories;
};

constexpr int kDistinctLevels = 4;

class CDBTSDistinctElement : public CDBTSElement {
public:
    CDBTSDistinctElement(UINT labelId, CDBTSElement* parent, std::vector<zqdba::CZQDBCol> levels);
    IScanner* CreateScanner() override;

    // The column of a level; empty past the last one.
    const zqdba::CZQDBCol& LevelColumn(int level) const;

private:
    std::array<zqdba::CZQDBCol, kDistinctLevels> m_levels;
};

class CDBTSWholeTree : public CDBTSAbstractElement {
public:
    CDBTSWholeTree();

private:
    std::vector<std::unique_ptr<CDBTSElement>> m_nodes;
};

// A level's chosen values; a value not known selects by a null test.
struct DistinctChoice {
    std::array<int32_t, kDistinctLevels> values{};
    std::array<bool, kDistinctLevels> known{};
};

// A file of the database as an explorer item.
class CDBFileResult : public IScannerResult, public IFileResultBase {
public:
    explicit CDBFileResult(zqdba::IZQDBDataSet* dataSet);

    IScanner* GetSubScanner() override { return nullptr; }
    const char* GetName() override { return m_name.c_str(); }
    CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }
    // No reference added.
    virtual zqdba::IZQDBDataSet* GetDataSet() { return m_dataSet.get(); }
    // Drive, directory and name as stored, joined without a separator.
    virtual std::string GetFullPath();

    bool GetSize(uint64_t& size) override;
    // The path where the file's volume is attached now; empty when it is not.
    std::string GetPath() override;
    FILETIME* GetTime(FILETIME* time) override;
    bool IsCdDrive() override { return m_location == 3; }
    bool IsDirectory() override { return false; }
    bool IsFile() override { return true; }
    bool IsFixedDrive() override { return m_location == 1; }
    bool IsNetworkDrive() override { return m_location == 4; }
    bool IsRemovableDrive() override { return m_location == 2; }
    bool IsComputer() override { return false; }
    // Asks the volume manager once and keeps the answer.
    bool IsAvailable(bool fetch) override;
    bool GetVolumeName(std::string& name) override;
    bool GetNetworkPath(std::string& path) override;

private:
    zqdba::CReference<zqdba::IZQDBDataSet> m_dataSet;
    std::string m_name;
    int32_t m_location = 0;
    int64_t m_lastWrite = 0;
    std::string m_volumeName;
    std::string m_networkName;
    bool m_available = false;
    bool m_checked = false;
};

class CDBFileResultCategory : public CDBFileResult {
public:
    CDBFileResultCategory(zqdba::IZQDBDataSet* dataSet, CDBTSCategoryElement* node, int32_t categoryId)
        : CDBFileResult(dataSet), m_node(node), m_categoryId(categoryId)
    {
    }

private:
    CDBTSCategoryElement* m_node;
    int32_t m_categoryId;
};

class CDBFileResultDistinct : public CDBFileResult {
public:
    CDBFileResultDistinct(zqdba::IZQDBDataSet* dataSet, CDBTSDistinctElement* node, const DistinctChoice& choice)
        : CDBFileResult(dataSet), m_node(node), m_choice(choice)
    {
    }

private:
    CDBTSDistinctElement* m_node;
    DistinctChoice m_choice;
};
