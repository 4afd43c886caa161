// Fetching 100,000 file rows through reads and data sets (a location and an
// extension condition; name, folder and size of each file), next to the
// same SELECT run by isql-fb into /dev/null in the same run. Registering
// 20,000 files in 200 folders through the write object, next to the same
// procedure calls, inserts and updates as one isql-fb script.
#include "MediaDbMachine.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DataSet.h"
#include "mediadb/Read.h"
#include "mediadb/Write.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zqdba;

constexpr int kRows = 100000;

const char* const kSelect =
    "SELECT C_Filename,C_Directory,C_Filesize FROM T_Files LEFT JOIN T_Filename ON "
    "T_Filename.C_FilenameID=C_RefFilenameID LEFT JOIN T_Directory ON T_Directory.C_DirectoryID=C_RefDirectoryID "
    "WHERE C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_RefVolumeID IN (SELECT C_VolumeID "
    "FROM T_Volume WHERE C_Location=1)) AND C_RefExtensionID=(SELECT C_ExtensionID FROM T_Extension WHERE "
    "C_Extension='avi');\n";

tev::test::MediaDbMachine& Machine()
{
    static tev::test::MediaDbMachine machine;
    return machine;
}

bool Ready()
{
    static const bool ready = [] {
        Machine().Prepare();
        // Runs before the machine's folder goes.
        std::atexit([] { Machine().StopServer(); });
        if (Login(0, nullptr, 0) != 0)
            return false;
        Machine().Isql(GetDBAccessMap().DatabaseFile(),
                       "INSERT INTO T_Volume VALUES (1,'Disk',111,'EXT4',1,'C:','FIX:111');\n"
                       "INSERT INTO T_Directory (C_DirectoryID,C_Directory,C_RefVolumeID,C_DirectoryType) VALUES "
                       "(1,'\\media\\',1,0);\n"
                       "INSERT INTO T_Extension VALUES (1,'avi',0,1);\n"
                       "SET TERM ^;\nEXECUTE BLOCK AS DECLARE i INT = 0; BEGIN WHILE (i < " +
                           std::to_string(kRows) +
                           ") DO BEGIN INSERT INTO T_Filename VALUES (:i, 'clip' || :i || '.avi'); "
                           "INSERT INTO T_Files (C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,"
                           "C_RefExtensionID,C_FileFlags,C_Filesize) VALUES (:i,:i,1,0,1,0,:i * 1000); i = i + 1; "
                           "END END^\nSET TERM ;^\n"
                           // The rows above took their ids by hand: the generators move past them.
                           "ALTER SEQUENCE G_PrimFileID RESTART WITH 1000000;\n"
                           "ALTER SEQUENCE G_FilenameID RESTART WITH 1000000;\n"
                           "ALTER SEQUENCE G_DirectoryID RESTART WITH 1000;\nCOMMIT;\n");
        return true;
    }();
    return ready;
}

void BM_DataSets(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    for (auto _ : state) {
        IZQDBCondition* location = nullptr;
        IZQDBCondition* extension = nullptr;
        IZQDBCondition* both = nullptr;
        CreateLocationCondition(&location, 0, zqdbvlLocalFixedHD);
        CreateExtensionCondition(&extension, "avi");
        CombineConditions(&both, location, extension, 0);
        location->Release();
        extension->Release();
        IZQDBRead* read = nullptr;
        CreateRead(both, &read);
        both->Release();
        read->AddColumnOfInterest(zqdbcolFilename | zqdbcolDirectory | zqdbcolFilesize, 0);
        read->Execute(-1);
        IZQDBDataSet* row = nullptr;
        int rows = 0;
        std::string name, directory;
        int64_t size = 0;
        while (read->Fetch(&row) == 0) {
            row->GetFilename(name);
            row->GetDirectory(directory);
            row->GetFilesize(size);
            row->Release();
            ++rows;
        }
        read->Release();
        if (rows != kRows)
            state.SkipWithError("not every row came back");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataSets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IsqlReference(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    for (auto _ : state)
        Machine().Isql(GetDBAccessMap().DatabaseFile(), std::string("OUTPUT /dev/null;\n") + kSelect);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_IsqlReference)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;

// Each run registers its files on a volume of its own.
int32_t NextSerial()
{
    static int32_t serial = 9000;
    return ++serial;
}

void BM_WriteObjectRegisters(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    for (auto _ : state) {
        const int32_t serial = NextSerial();
        IZQDBWrite* write = nullptr;
        CreateWrite(&write);
        const FILETIME written{1, 0};
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string directory = "/bench" + std::to_string(folder) + "/";
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string name = "clip" + std::to_string(file) + ".avi";
                write->SetDrive("C:");
                write->SetDirectory(directory.c_str());
                write->SetFilename(name.c_str());
                write->SetVolumeName("Bench");
                write->SetFileSystemName("EXT4");
                write->SetLocation(zqdbvlLocalFixedHD);
                write->SetVolumeSerial(serial);
                write->SetDirectoryType(0);
                write->SetLastWriteTime(&written);
                write->SetFilesize(file);
                if (write->Execute() != 0)
                    state.SkipWithError("a write failed");
            }
        }
        write->Commit();
        write->Release();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_WriteObjectRegisters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_IsqlRegisters(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    for (auto _ : state) {
        const std::string serial = std::to_string(NextSerial());
        std::string script;
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string directory = "'/bench" + std::to_string(folder) + "/'";
            for (int file = 0; file < kFilesPerFolder; ++file)
                script +=
                    "INSERT INTO T_Files(C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FACFlags,"
                    "C_FileFlags) VALUES((SELECT GEN_ID(G_PrimFileID,1) FROM RDB$DATABASE),(SELECT result FROM "
                    "SP_GET_FILENAMEID2('clip" +
                    std::to_string(file) + ".avi')),(SELECT result FROM SP_GET_DIRID(" + directory + ",0,'Bench'," +
                    serial + ",'EXT4',1,'C:',NULL)),1,0,0);\nUPDATE T_Files SET C_Filesize=" + std::to_string(file) +
                    ",C_FACFlags=32768 WHERE C_FileID=GEN_ID(G_PrimFileID,0);\n";
        }
        Machine().Isql(GetDBAccessMap().DatabaseFile(), script + "COMMIT;\n");
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_IsqlRegisters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
