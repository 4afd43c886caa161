// A user category of media files: a snapshot of its T_Category row, whose
// operations change the database directly (delete, rename, move, icon,
// assignments of files with their face regions). Categories are only ever
// read, by the category lists; none is created here.
#pragma once

#include "mediadb/BlobBuffer.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zqdba {

constexpr int32_t kResultNameTaken = static_cast<int32_t>(0x8000000F);
constexpr int32_t kResultNoFaceRegion = static_cast<int32_t>(0x80000021);
// Rename's success when the name had to be cut.
constexpr int32_t kResultNameCut = 4;
// Bytes of a category name kept; C_Category holds 180 characters.
constexpr size_t kMaxCategoryNameBytes = 179;

// What a category list found out about the files of a category.
enum CategoryAssignState : int32_t {
    zqdbasEmpty = 0,    // no file is assigned to it
    zqdbasUnknown = 1,  // as read: nothing more is known
    zqdbasMatching = 3, // it or a descendant holds a file of the list's condition
};

// Where the person of a category is shown in a picture; the callers own
// the units.
struct ZQDBROI {
    float X1 = 0;
    float Y1 = 0;
    float X2 = 0;
    float Y2 = 0;
    float Angle = 0;
    int32_t AssignFlags = 0;
};

// The face region of one file's assignment, as a category holds it.
struct CROIAssing : ZQDBROI {
    // Six columns from firstColumn on: the five floats, then the flags.
    CROIAssing(const IBPP::IStatement& row, int32_t fileId, int firstColumn);

    int32_t FileID = 0;
    // Bit i set: column firstColumn + i was NULL.
    int32_t ValidationFlags = 0;
    bool Valid = false;
};

class IZQDBCategory : public IZQDBA {
public:
    virtual const char* GetName() const = 0;
    virtual int32_t GetID() const = 0;
    // 0 at the top level.
    virtual int32_t GetParentID() const = 0;
    // No reference is added: the child keeps its parent while it lives.
    virtual IZQDBCategory* GetParent() = 0;
    // One reference for the caller; 0x80000000 when there is no icon.
    virtual int32_t GetIcon(IZQDBBuffer** icon) const = 0;
    virtual int32_t GetFlags() const = 0;
    virtual int32_t GetAssignState() const = 0;
    virtual int32_t Delete() = 0;
    virtual int32_t Rename(const char* name) = 0;
    // Under the new parent, or to the top level for none.
    virtual int32_t Relocate(IZQDBCategory* newParent) = 0;
    virtual int32_t SetIcon(IZQDBBuffer* icon) = 0;
    // The path form registers a file the database does not hold yet.
    virtual int32_t AssignFile(const char* path, const ZQDBROI* region) = 0;
    virtual int32_t UnassignFile(const char* path, int32_t withChildren) = 0;
    virtual int32_t AssignFile(int32_t fileId, const ZQDBROI* region) = 0;
    // With children: also from the category's direct children.
    virtual int32_t UnassignFile(int32_t fileId, int32_t withChildren) = 0;
    // 0x80000021 when the assignment has no complete region, 0x80000000
    // when the file is not assigned.
    virtual int32_t GetAssignROI(int32_t fileId, ZQDBROI* region) = 0;
    virtual int32_t GetAssignROI(const char* path, ZQDBROI* region) = 0;
};

class CCategory : public CRefCounted<IZQDBCategory> {
public:
    // Columns 1 to 5: id, name, parent, flags, icon; for a file, its face
    // region from column 6 on. Throws CIBPPExtensionException for a row
    // without id or name.
    explicit CCategory(const IBPP::IStatement& row, std::optional<int32_t> fileId = std::nullopt);
    ~CCategory() override;

    const char* GetName() const override { return m_name.c_str(); }
    int32_t GetID() const override { return m_id; }
    int32_t GetParentID() const override { return m_parentId; }
    IZQDBCategory* GetParent() override;
    int32_t GetIcon(IZQDBBuffer** icon) const override;
    int32_t GetFlags() const override { return m_flags; }
    int32_t GetAssignState() const override { return m_assignState; }
    int32_t Delete() override;
    int32_t Rename(const char* name) override;
    int32_t Relocate(IZQDBCategory* newParent) override;
    int32_t SetIcon(IZQDBBuffer* icon) override;
    int32_t AssignFile(const char* path, const ZQDBROI* region) override;
    int32_t UnassignFile(const char* path, int32_t withChildren) override;
    int32_t AssignFile(int32_t fileId, const ZQDBROI* region) override;
    int32_t UnassignFile(int32_t fileId, int32_t withChildren) override;
    int32_t GetAssignROI(int32_t fileId, ZQDBROI* region) override;
    int32_t GetAssignROI(const char* path, ZQDBROI* region) override;

    // Set by the category list that read the category.
    void SetAssignState(int32_t state) { m_assignState = state; }
    void SetParent(IZQDBCategory* parent);

private:
    void AssignFile_intern(IBPP::IStatement& statement, int32_t fileId, const ZQDBROI* region);
    void Unassign_intern(int32_t fileId, bool withChildren);
    void GetAssignROI_intern(int32_t fileId, ZQDBROI& region);

    int32_t m_id = 0;
    int32_t m_parentId = 0;
    std::string m_name;
    int32_t m_flags = 0;
    int32_t m_assignState = zqdbasUnknown;
    CReference<IZQDBBuffer> m_icon;
    IZQDBCategory* m_parent = nullptr; // one reference held
    std::unique_ptr<CROIAssing> m_region;
};

// The columns a category is read from, in the order CCategory reads them.
inline constexpr const char* kCategoryColumns = "C_CategoryID,C_Category,C_ParentID,C_CategoryFlags,C_CategoryIcon";

} // namespace zqdba
