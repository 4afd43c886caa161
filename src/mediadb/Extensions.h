// The list of known file extensions (T_Extension) with their flag words,
// which a caller may change and write back.
#pragma once

#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zqdba {

class IZQDBExtension : public IZQDBA {
public:
    virtual int32_t GetExtension(std::string& extension) = 0;
    // 0x80000000 when the extension has no id yet (the output unchanged).
    virtual int32_t GetExtensionID(int32_t& id) = 0;
    // 0 for flags never set.
    virtual int32_t GetExtensionFlags(int32_t& flags) = 0;
    virtual int32_t SetExtensionFlags(int32_t flags) = 0;
    virtual int32_t GetMediatypeFlags(int32_t& flags) = 0;
    virtual int32_t SetMediatypeFlags(int32_t flags) = 0;
    // Writes the flags, inserting the extension first when it has no id.
    virtual int32_t Commit() = 0;
};

class IZQDBExtensions : public IZQDBA {
public:
    // Reads the table anew.
    virtual int32_t Execute() = 0;
    // The next extension with one reference; 0x80000000 after the last.
    virtual int32_t Fetch(IZQDBExtension** out) = 0;
};

// A snapshot of one row.
class CExtension : public CRefCounted<IZQDBExtension> {
public:
    CExtension(std::string extension, std::optional<int32_t> id, std::optional<int32_t> flags, int32_t mediatypeFlags)
        : m_extension(std::move(extension)), m_id(id), m_flags(flags), m_mediatypeFlags(mediatypeFlags)
    {
    }
    int32_t GetExtension(std::string& extension) override;
    int32_t GetExtensionID(int32_t& id) override;
    int32_t GetExtensionFlags(int32_t& flags) override;
    int32_t SetExtensionFlags(int32_t flags) override;
    int32_t GetMediatypeFlags(int32_t& flags) override;
    int32_t SetMediatypeFlags(int32_t flags) override;
    int32_t Commit() override;

private:
    std::string m_extension;
    std::optional<int32_t> m_id;
    std::optional<int32_t> m_flags;
    int32_t m_mediatypeFlags;
};

class CExtensions : public CRefCounted<IZQDBExtensions> {
public:
    int32_t Execute() override;
    int32_t Fetch(IZQDBExtension** out) override;

private:
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
};

int32_t CreateExtensions(IZQDBExtensions** out);

} // namespace zqdba
