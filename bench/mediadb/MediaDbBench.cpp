// Fetching 100,000 file rows through reads and data sets (a location and an
// extension condition; name, folder and size of each file), next to the
// same SELECT run by isql-fb into /dev/null in the same run. Registering
// 20,000 files in 200 folders through the write object, next to the same
// procedure calls, inserts and updates as one isql-fb script. Moving a
// folder of 10,000 registered files (100 sub-folders of 100) through the
// database layer, next to the same statements as one isql-fb script.
#include "MediaDbMachine.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBDirectory.h"
#include "mediadb/DataSet.h"
#include "mediadb/Filesys.h"
#include "mediadb/Read.h"
#include "mediadb/VolumeManager.h"
#include "mediadb/Write.h"
#include "platform/mmio/FileSystem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zqdba;

// Compares the media database layer with isql-fb scripts in three pairs: fetching rows,
// registering files and moving a folder tree. The cases share one database server, which Ready
// starts and fills on first use, so each calls it before anything else. ScriptVolume writes the
// SQL for the script side and also sets up and counts the trees of both move cases. Register runs
// keep apart by volume serial, move runs by the name of their top folder, so that their counts do
// not mix.
constexpr int kRows = 100000;

// Picks out the rows Ready puts in: they lie on a volume with location 1 and have the extension
// avi. It ends in a semicolon because it is run as a script statement.
const char* const kSelect =
    "SELECT C_Filename,C_Directory,C_Filesize FROM T_Files LEFT JOIN T_Filename ON "
    "T_Filename.C_FilenameID=C_RefFilenameID LEFT JOIN T_Directory ON T_Directory.C_DirectoryID=C_RefDirectoryID "
    "WHERE C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE C_RefVolumeID IN (SELECT C_VolumeID "
    "FROM T_Volume WHERE C_Location=1)) AND C_RefExtensionID=(SELECT C_ExtensionID FROM T_Extension WHERE "
    "C_Extension='avi');\n";

tev::test::MediaDbMachine& Machine()
{
    // Built on the first call and then shared by all cases, so the server and its data are set up
    // once per run.
    static tev::test::MediaDbMachine machine;
    return machine;
}

bool Ready()
{
    // The lambda runs once and its answer is kept: after a failed login, later calls return false
    // again without another try. The exit handler is registered after the machine has been
    // constructed, and handlers run in reverse order, so the server stops before the machine is
    // destroyed.
    static const bool ready = [] {
        Machine().Prepare();
        // Runs before the machine's folder goes.
        std::atexit([] { Machine().StopServer(); });
        if (Login(0, nullptr, 0) != 0)
            return false;
        // One volume, one directory and one extension carry all 100,000 files, numbered 0 to 99999
        // with a size of 1000 times the number. The block has semicolons inside, so the terminator
        // is switched to ^ around it.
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
        // Each reference is given back as soon as the next object has been built from it; the read
        // is the last one held.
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
        // A result other than 0 ends the loop, be it the end of the rows or an error. The row
        // count checked below tells the two apart.
        while (read->Fetch(&row) == 0) {
            row->GetFilename(name);
            row->GetDirectory(directory);
            row->GetFilesize(size);
            // Each fetch hands out a data set that has to be released before the pointer is
            // overwritten by the next one.
            row->Release();
            ++rows;
        }
        read->Release();
        if (rows != kRows)
            state.SkipWithError("not every row came back");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Real time, because database work done in other processes would be missing from this process's
// CPU time.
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

// The statements of isql-fb scripts that register folders and files as the
// write object does: a directory through its procedure below its parent,
// a file inserted with its name's procedure, then its columns updated.
struct ScriptVolume {
    // All fields are text for pasting into SQL. Serial and location are put in without quotes, so
    // they have to be numerals.
    std::string serial, volumeName, fileSystemName, location, drive;

    // Yields a subquery, not a number: the volume is looked up by location and serial when the
    // statement runs. Until the volume's row exists it gives NULL, and comparisons with it match
    // nothing.
    std::string Id() const
    {
        return "(SELECT C_VolumeID FROM T_Volume WHERE C_Location=" + location + " AND C_VolumeSerial=" + serial + ")";
    }
    std::string DirectoryId(const std::string& directory) const
    {
        return "(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory='" + directory +
               "' AND C_RefVolumeID=" + Id() + ")";
    }
    // The directory and, for any but the root, the parent it is made below.
    std::string MakeDirectory(const std::string& directory, const std::string& parent = {}) const
    {
        // The parent is looked up by its path on the same volume, so it has to be made by an
        // earlier statement. An empty parent passes NULL, as for the root.
        return "EXECUTE PROCEDURE SP_GET_DIRID('" + directory + "',0,'" + volumeName + "'," + serial + ",'" +
               fileSystemName + "'," + location + ",'" + drive + "'," +
               (parent.empty() ? "NULL" : DirectoryId(parent)) + ");\n";
    }
    // How many files the volume holds at or below the directory.
    int FilesBelow(const std::string& directory) const
    {
        // The word "files " marks the count within isql-fb's output, which also holds column
        // headings. Directories end in a slash, so "/a/" does not count what lies in "/ab/", while
        // "/" counts the whole volume.
        const std::string output = Machine().Isql(
            GetDBAccessMap().DatabaseFile(),
            "SELECT 'files '||COUNT(*) FROM T_Files JOIN T_Directory ON C_DirectoryID=C_RefDirectoryID "
            "WHERE C_RefVolumeID=" +
                Id() + " AND C_Directory STARTING WITH '" + directory + "';\n");
        const size_t at = output.find("files ");
        // From "files 10000" the number starts 6 characters on. Without the marker the result is
        // -1, which equals no expected count, so a failed query cannot pass for an empty folder.
        return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 6);
    }
    std::string InsertFile(const std::string& directory, const std::string& name) const
    {
        // GEN_ID with a step of 1 draws a new file number; RDB$DATABASE serves as a table of
        // exactly one row. The directory has to exist already, as it is found by its path.
        return "INSERT INTO T_Files(C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FACFlags,"
               "C_FileFlags) VALUES((SELECT GEN_ID(G_PrimFileID,1) FROM RDB$DATABASE),(SELECT result FROM "
               "SP_GET_FILENAMEID2('" +
               name + "'))," + DirectoryId(directory) + ",1,0,0);\n";
    }
};

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;

// Each run registers its files on a volume of its own.
int32_t NextSerial()
{
    // Shared by both register cases, so the first run gets 9001 and the next 9002. A serial used
    // twice would add a second run's files to the first one's count.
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
        // The same write time of 1 that InsertFile puts into its rows.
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
        // One commit after all 20,000 files, as the script has a single COMMIT at its end.
        write->Commit();
        write->Release();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
// Fixed at one iteration, which already registers 20,000 files; the library would otherwise choose
// the number of passes itself.
BENCHMARK(BM_WriteObjectRegisters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_IsqlRegisters(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    for (auto _ : state) {
        const ScriptVolume volume{std::to_string(NextSerial()), "Bench", "EXT4", "1", "C:"};
        // The root comes first because the folders below name it as their parent. Its row also
        // belongs to the new serial's volume, which the later lookups rely on.
        std::string script = "OUTPUT /dev/null;\n" + volume.MakeDirectory("/");
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string directory = "/bench" + std::to_string(folder) + "/";
            script += volume.MakeDirectory(directory, "/");
            // GEN_ID with a step of 0 reads the number without advancing it, so the UPDATE hits
            // the file inserted just before. The two statements have to stay next to each other,
            // with no other draw from that generator between them.
            for (int file = 0; file < kFilesPerFolder; ++file)
                script += volume.InsertFile(directory, "clip" + std::to_string(file) + ".avi") +
                          "UPDATE T_Files SET C_Filesize=" + std::to_string(file) +
                          ",C_FACFlags=32768 WHERE C_FileID=GEN_ID(G_PrimFileID,0);\n";
        }
        Machine().Isql(GetDBAccessMap().DatabaseFile(), script + "COMMIT;\n");
        // Counting the files is a query of its own and is kept out of the measured time.
        state.PauseTiming();
        if (volume.FilesBelow("/") != kFolders * kFilesPerFolder)
            state.SkipWithError("the script did not register every file");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_IsqlRegisters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

constexpr int kMovedFolders = 100;
constexpr int kMovedFilesPerFolder = 100;

// The fixed drive M: on a folder of the machine, as the database layer sees it.
const ScriptVolume& MoveVolume()
{
    // Done once, on the first call. The drive is mapped and its old state dropped before the key
    // is read, so that the key describes the new folder.
    static const ScriptVolume volume = [] {
        const std::filesystem::path root = Machine().Root() / "movebench";
        std::filesystem::create_directories(root);
        SetDriveRoot('M', root.c_str(), DRIVE_FIXED);
        InvalidateDrive("M:");
        DirectoryKey key;
        DirectoryKeyOfPath("M:/", key);
        // Serial, names and location are taken from the key the database layer itself derives for
        // M:, so that rows written by script lie on the volume it looks in. The serial goes in as
        // a signed number: 0x80000001 is written as -2147483647.
        return ScriptVolume{std::to_string(static_cast<int32_t>(key.serial)), key.volumeName, key.fileSystemName,
                            std::to_string(key.location), key.drive};
    }();
    return volume;
}

// "/<top>/" with the sub-folders "/<top>/sNN/" of the moved tree below it.
std::vector<std::string> MovedTree(const std::string& top)
{
    // Index 0 is the top folder and 1 to 100 are "s0" to "s99", without padding. Two trees built
    // here match index by index, which the scripted move uses to pair source and target.
    std::vector<std::string> tree{"/" + top + "/"};
    for (int folder = 0; folder < kMovedFolders; ++folder)
        tree.push_back(tree.front() + "s" + std::to_string(folder) + "/");
    return tree;
}

// Writes database rows only, no files on the drive. The top folder stays empty and its 100
// sub-folders take 100 files each, so the tree counts as complete at exactly 10,000.
bool RegisterMovedTree(const std::string& top)
{
    const ScriptVolume& volume = MoveVolume();
    const std::vector<std::string> tree = MovedTree(top);
    std::string script = "OUTPUT /dev/null;\n" + volume.MakeDirectory("/") + volume.MakeDirectory(tree.front(), "/");
    for (size_t folder = 1; folder < tree.size(); ++folder) {
        script += volume.MakeDirectory(tree[folder], tree.front());
        for (int file = 0; file < kMovedFilesPerFolder; ++file)
            script += volume.InsertFile(tree[folder], "clip" + std::to_string(file) + ".avi");
    }
    Machine().Isql(GetDBAccessMap().DatabaseFile(), script + "COMMIT;\n");
    return volume.FilesBelow(tree.front()) == kMovedFolders * kMovedFilesPerFolder;
}

void BM_MoveFolderThroughDatabase(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    if (!RegisterMovedTree("objectsource"))
        return state.SkipWithError("the tree to move was not registered");
    // The call takes paths with the drive letter, while the rows and FilesBelow use paths without
    // it.
    for (auto _ : state)
        if (RenameOrMoveFileEntry("M:/objectsource/", "M:/objectmoved/", 1) != 0)
            state.SkipWithError("the move failed");
    // Counted at the target after the loop, outside the measured time; a call that reported
    // success but moved only part of the tree is caught here.
    if (MoveVolume().FilesBelow("/objectmoved/") != kMovedFolders * kMovedFilesPerFolder)
        state.SkipWithError("not every file was moved");
    state.SetItemsProcessed(state.iterations() * kMovedFolders * kMovedFilesPerFolder);
}
// A single iteration is needed, since after the first move there is nothing left at the source
// path.
BENCHMARK(BM_MoveFolderThroughDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The statements the move runs: its new folder made, its rows listed, then
// for each row the target's twins dropped, its other files taken over, its
// row dropped and the moved row renamed below its new parent.
void BM_IsqlMovesFolder(benchmark::State& state)
{
    if (!Ready())
        return state.SkipWithError("the media database did not start");
    if (!RegisterMovedTree("sqlsource"))
        return state.SkipWithError("the tree to move was not registered");
    // Uses the same volume as the other move case, but top folders of its own, so neither finds
    // the other's rows.
    const ScriptVolume& volume = MoveVolume();
    const std::vector<std::string> from = MovedTree("sqlsource"), to = MovedTree("sqlmoved");
    for (auto _ : state) {
        std::string script = "OUTPUT /dev/null;\n" + volume.MakeDirectory(to.front(), "/") +
                             "SELECT C_DirectoryID,C_Directory,C_Location,C_DirectoryType,C_FolderCreationTm FROM "
                             "T_Volume JOIN T_Directory ON C_RefVolumeID=C_VolumeID WHERE C_VolumeID=" +
                             volume.Id() + " AND C_Directory STARTING WITH '" + from.front() +
                             "' ORDER BY C_Directory;\n";
        // The top folder has to be moved first: the sub-folders look up their new parent as
        // "/sqlmoved/", and from row 1 on that path belongs to the renamed source row.
        for (size_t row = 0; row < from.size(); ++row) {
            const std::string parent = row == 0 ? "/" : to.front();
            // The target's files are deleted or handed over before its directory row goes, or they
            // would refer to a row that no longer exists. Dropping the target row then frees the
            // path for the renamed one. The moved row keeps its id, so its 100 files follow
            // without being touched. Only row 0 meets an existing target, the one made above; for
            // the 100 sub-folders the target lookup gives NULL and the first three statements
            // change nothing.
            script += "DELETE FROM T_Files WHERE C_RefDirectoryID=" + volume.DirectoryId(to[row]) +
                      " AND C_RefFilenameID IN (SELECT C_RefFilenameID FROM T_Files WHERE C_RefDirectoryID=" +
                      volume.DirectoryId(from[row]) +
                      ");\nUPDATE T_Files SET C_RefDirectoryID=" + volume.DirectoryId(from[row]) +
                      " WHERE C_RefDirectoryID=" + volume.DirectoryId(to[row]) +
                      ";\nDELETE FROM T_Directory WHERE C_Directory='" + to[row] +
                      "' AND C_RefVolumeID=" + volume.Id() + ";\nUPDATE T_Directory SET C_Directory='" + to[row] +
                      "', C_RefParentDirID=" + volume.DirectoryId(parent) + ", C_RefVolumeID=" + volume.Id() +
                      " WHERE C_Directory='" + from[row] + "' AND C_RefVolumeID=" + volume.Id() + ";\n";
        }
        // All 101 folders go through in one script with one commit at its end.
        Machine().Isql(GetDBAccessMap().DatabaseFile(), script + "COMMIT;\n");
    }
    // isql-fb's output is not looked at above, so this count is what shows whether the statements
    // worked.
    if (MoveVolume().FilesBelow("/sqlmoved/") != kMovedFolders * kMovedFilesPerFolder)
        state.SkipWithError("not every file was moved");
    state.SetItemsProcessed(state.iterations() * kMovedFolders * kMovedFilesPerFolder);
}
BENCHMARK(BM_IsqlMovesFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
