// Tests on the real server that work in one transaction, which TearDown
// rolls back, so their rows never outlive them.
#pragma once

#include "MediaDbInstance.h"

#include <string>

namespace tev::test {

class MediaDbRolledBackTest : public MediaDbConnectedTest {
protected:
    void SetUp() override
    {
        MediaDbConnectedTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_transaction = zqdba::StartTransaction(m_database, IBPP::amWrite, IBPP::ilConcurrency);
        // The procedures draw a new id once more when the first is taken, not
        // twice: the generators move past the rows other suites insert by id.
        for (const char* generator : {"G_PrimFileID", "G_FilenameID", "G_DirectoryID", "G_VolumeID", "G_ExtensionID",
                                      "G_ArtistID", "G_CategoryID"})
            Run(std::string("SELECT GEN_ID(") + generator + ",IIF(GEN_ID(" + generator +
                ",0)<1000,1000,0)) FROM "
                "RDB$DATABASE");
    }
    void TearDown() override
    {
        if (m_transaction)
            m_transaction->Rollback();
        MediaDbConnectedTest::TearDown();
    }

    // Column 1 of the statement's first row as text ("NULL" for a NULL,
    // "" when there is no row).
    std::string Run(const std::string& sql)
    {
        IBPP::Statement statement = IBPP::StatementFactory(m_database, m_transaction);
        statement->Execute(sql);
        if (statement->Columns() == 0 || !statement->Fetch())
            return "";
        if (statement->IsNull(1))
            return "NULL";
        std::string text = statement->ColumnAsText(1);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }

    // The server's message when the statement fails, "" when it runs.
    std::string Failure(const std::string& sql)
    {
        try {
            Run(sql);
        } catch (const IBPP::Exception& exception) {
            return exception.ErrorMessage();
        }
        return "";
    }

    // A fixed volume with a folder /media/ (id 9001) of the given flags.
    void MakeFolder(int flags)
    {
        Run("INSERT INTO T_Volume (C_VolumeID,C_VolumeName,C_VolumeSerial,C_Location,C_FilesystemName,C_Drive) "
            "VALUES (9001,'Disk',9001,1,'EXT4','/')");
        Run("INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType,C_DirectoryFlags) "
            "VALUES (9001,'/media/',9001,0," +
            std::to_string(flags) + ")");
    }

    // A file of the name in the folder; its id.
    std::string AddFile(const char* name, int fileFlags, int directory = 9001)
    {
        std::string nameId = Run("SELECT result FROM SP_GET_FILENAMEID2(" + IBPP::SqlLiteral(name) + ")");
        std::string id = Run("SELECT GEN_ID(G_PrimFileID,1) FROM RDB$DATABASE");
        Run("INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FileFlags,C_FACFlags) "
            "VALUES (" +
            id + "," + nameId + "," + std::to_string(directory) + ",1," + std::to_string(fileFlags) + ",0)");
        return id;
    }

    IBPP::Transaction m_transaction;
};

} // namespace tev::test
