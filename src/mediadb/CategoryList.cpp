#include "mediadb/CategoryList.h"

#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Read.h"

#include <new>

namespace zqdba {

namespace {

class CCategory : public CRefCounted<IZQDBCategory> {
public:
    // Reads the row of the list's statement, in the list's column order.
    explicit CCategory(const IBPP::IStatement& row)
    {
        row.Get(1, m_id);
        row.Get(2, m_name);
        row.Get(3, m_parent);
        row.Get(4, m_flags);
        IBPP::Blob icon = IBPP::BlobFactory(row.DatabasePtr(), row.TransactionPtr());
        if (!row.Get(5, *icon))
            m_icon = CReference<IZQDBBuffer>(new CBlobBuffer(*icon));
        for (int i = 0; i < 5; ++i)
            row.Get(6 + i, m_region[i]);
        row.Get(11, m_assignFlags);
    }
    int32_t GetID() const override { return m_id; }
    const std::string& GetName() const override { return m_name; }
    int32_t GetParentID() const override { return m_parent; }
    int32_t GetFlags() const override { return m_flags; }
    int32_t GetIcon(IZQDBBuffer** icon) const override
    {
        if (!m_icon)
            return kResultFailed;
        m_icon->AddRef();
        *icon = m_icon.get();
        return 0;
    }
    void GetFaceRegion(float& x1, float& y1, float& x2, float& y2, float& angle, int32_t& flags) const override
    {
        x1 = m_region[0];
        y1 = m_region[1];
        x2 = m_region[2];
        y2 = m_region[3];
        angle = m_region[4];
        flags = m_assignFlags;
    }

private:
    int32_t m_id = 0;
    std::string m_name;
    int32_t m_parent = 0;
    int32_t m_flags = 0;
    CReference<IZQDBBuffer> m_icon;
    float m_region[5] = {};
    int32_t m_assignFlags = 0;
};

} // namespace

int32_t CCategoryListForFile::Execute(int32_t)
{
    return WithRetries([this] {
        RestartReadStatement(m_transaction, m_statement);
        const std::string select =
            "SELECT C_CategoryID,C_Category,C_ParentID,C_CategoryFlags,C_CategoryIcon,C_FID_Desc_X1,C_FID_Desc_Y1,"
            "C_FID_Desc_X2,C_FID_Desc_Y2,C_FID_Desc_Angle,C_FID_AssignFlags FROM T_CatAssign LEFT JOIN "
            "T_CatAssignDesc ON C_CatAssignDescID=C_RefCatAssignDescID LEFT JOIN T_Category ON "
            "C_CategoryID=C_RefCategoryID WHERE C_RefFileID=" +
            std::to_string(m_fileId);
        DBTrace(3, "CCategoryListForFile::Execute_intern: " + select);
        m_statement->Execute(select);
        return 0;
    });
}

int32_t CCategoryListForFile::Fetch(IZQDBCategory** out)
{
    if (!m_statement)
        return kResultFailed;
    if (!FetchNextRow(*m_statement))
        return kResultFailed;
    CCategory* category = nullptr;
    try {
        category = new (std::nothrow) CCategory(*m_statement);
    } catch (const CIBPPExtensionException& exception) {
        return exception.Result();
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("CRead::Fetch") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return kResultFailed;
    }
    if (!category)
        return kResultOutOfMemory;
    category->AddRef();
    *out = category;
    return 0;
}

} // namespace zqdba
