#include "mediadb/Extensions.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Read.h"

#include <new>

namespace zqdba {

int32_t CExtension::GetExtension(std::string& extension)
{
    extension = m_extension;
    return 0;
}

int32_t CExtension::GetExtensionID(int32_t& id)
{
    if (!m_id)
        return kResultFailed;
    id = *m_id;
    return 0;
}

int32_t CExtension::GetExtensionFlags(int32_t& flags)
{
    flags = m_flags.value_or(0);
    return 0;
}

int32_t CExtension::SetExtensionFlags(int32_t flags)
{
    m_flags = flags;
    return 0;
}

int32_t CExtension::GetMediatypeFlags(int32_t& flags)
{
    flags = m_mediatypeFlags;
    return 0;
}

int32_t CExtension::SetMediatypeFlags(int32_t flags)
{
    m_mediatypeFlags = flags;
    return 0;
}

int32_t CExtension::Commit()
{
    if (m_extension.empty())
        return kResultBadArgument;
    return WithRetries([this] {
        IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
        IBPP::Transaction transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        if (!m_id) {
            statement->Prepare("EXECUTE PROCEDURE SP_GET_EXTENSIONID(?)");
            statement->Set(1, m_extension);
            statement->Execute();
            int32_t id = 0;
            if (statement->Fetch() && !statement->Get(1, id))
                m_id = id;
        }
        // An id the server did not give changes no row.
        if (!m_id)
            return kResultFailed;
        if (m_flags) {
            statement->Prepare("UPDATE T_Extension SET C_ExtensionFlags=?, C_MediatypeFlags=? WHERE C_ExtensionID=?");
            statement->Set(1, static_cast<int64_t>(*m_flags));
            statement->Set(2, static_cast<int64_t>(m_mediatypeFlags));
            statement->Set(3, static_cast<int64_t>(*m_id));
        } else {
            statement->Prepare("UPDATE T_Extension SET C_MediatypeFlags=? WHERE C_ExtensionID=?");
            statement->Set(1, static_cast<int64_t>(m_mediatypeFlags));
            statement->Set(2, static_cast<int64_t>(*m_id));
        }
        statement->Execute();
        statement.reset();
        transaction->Commit();
        return 0;
    });
}

int32_t CExtensions::Execute()
{
    return WithRetries([this] {
        RestartReadStatement(m_transaction, m_statement);
        m_statement->Execute("SELECT C_Extension,C_ExtensionID,C_extensionFlags,C_MediatypeFlags FROM T_Extension");
        return 0;
    });
}

int32_t CExtensions::Fetch(IZQDBExtension** out)
{
    if (!m_statement)
        return kResultFailed;
    try {
        if (!m_statement->Fetch())
            return kResultFailed;
        auto optional = [this](int column) {
            int32_t value = 0;
            return m_statement->Get(column, value) ? std::nullopt : std::optional<int32_t>(value);
        };
        std::string extension;
        m_statement->Get(1, extension);
        auto* made = new (std::nothrow) CExtension(extension, optional(2), optional(3), optional(4).value_or(0));
        *out = made;
        if (!made)
            return kResultFailed;
        made->AddRef();
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("CRead::Fetch") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return kResultFailed;
    }
}

int32_t CreateExtensions(IZQDBExtensions** out)
{
    auto* extensions = new (std::nothrow) CExtensions;
    *out = extensions;
    if (!extensions)
        return kResultOutOfMemory;
    extensions->AddRef();
    return 0;
}

} // namespace zqdba
