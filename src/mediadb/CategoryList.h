// The categories assigned to one file, each with the face region of its
// assignment.
#pragma once

#include "mediadb/BlobBuffer.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"

#include <string>

namespace zqdba {

class IZQDBCategory : public IZQDBA {
public:
    virtual int32_t GetID() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual int32_t GetParentID() const = 0;
    virtual int32_t GetFlags() const = 0;
    // The category's icon with one reference for the caller; 0x80000000 when it has none.
    virtual int32_t GetIcon(IZQDBBuffer** icon) const = 0;
    // The face region of the assignment: corners, angle and flags.
    virtual void GetFaceRegion(float& x1, float& y1, float& x2, float& y2, float& angle, int32_t& flags) const = 0;
};

class IZQDBCategoryList : public IZQDBA {
public:
    virtual int32_t Execute(int32_t unused) = 0;
    virtual int32_t Fetch(IZQDBCategory** out) = 0;
    virtual int32_t GetCategory(int32_t id, IZQDBCategory** out) = 0;
    virtual int32_t WatchEvent(int32_t events, void* window, uint32_t message) = 0;
};

class CCategoryListForFile : public CRefCounted<IZQDBCategoryList> {
public:
    explicit CCategoryListForFile(int32_t fileId) : m_fileId(fileId) {}
    int32_t Execute(int32_t unused) override;
    int32_t Fetch(IZQDBCategory** out) override;
    // Neither is offered by the list of one file.
    int32_t GetCategory(int32_t, IZQDBCategory**) override { return kNotSupported; }
    int32_t WatchEvent(int32_t, void*, uint32_t) override { return kNotSupported; }

private:
    static constexpr int32_t kNotSupported = static_cast<int32_t>(0x80000004);
    // Declared in this order, so that the statement goes before its transaction.
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
    int32_t m_fileId;
};

} // namespace zqdba
