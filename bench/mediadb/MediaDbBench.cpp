// Fetching 100,000 file rows through reads and data sets (a location and an
// extension condition; name, folder and size of each file), next to the
// same SELECT run by isql-fb into /dev/null in the same run.
#include "MediaDbMachine.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DataSet.h"
#include "mediadb/Read.h"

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
                           "END END^\nSET TERM ;^\nCOMMIT;\n");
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

} // namespace
