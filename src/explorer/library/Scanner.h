// The interfaces through which every level of the explorer is listed: a
// scanner hands out the items of one level, an item can open the level
// below it, and an item that stands for a file-system thing tells its facts.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

class CZQ_AlphaDIB;

enum ExplorerItemKind : int32_t {
    File = 1,
    Folder = 2,
    FixedDrive = 3,
    NetworkDrive = 4,
    RemovableDrive = 5,
    Computer = 6,
    CdDrive = 7,
};

class IScanner;

class IScannerResult {
public:
    virtual ~IScannerResult() = default;
    // A new scanner of the level below, owned by the caller; null for none.
    virtual IScanner* GetSubScanner() = 0;
    // The display name, valid while the item lives.
    virtual const char* GetName() = 0;
    // A new picture the caller deletes, or null.
    virtual CZQ_AlphaDIB* GetThumbnail() = 0;
};

// Every item returned is a new object owned by the caller.
class IScanner {
public:
    virtual ~IScanner() = default;
    // Starts over; the first item or null.
    virtual IScannerResult* GetFirst() = 0;
    virtual IScannerResult* GetNext() = 0;
    // A new scanner of the level above, owned by the caller, or null.
    virtual IScanner* GetParentScanner() = 0;
};

// Deleted through its IScannerResult side.
class IFileResultBase {
public:
    virtual bool GetSize(uint64_t& size) = 0;
    virtual std::string GetPath() = 0;
    virtual FILETIME* GetTime(FILETIME* time) = 0;
    virtual bool IsCdDrive() = 0;
    virtual bool IsDirectory() = 0;
    virtual bool IsFile() = 0;
    virtual bool IsFixedDrive() = 0;
    virtual bool IsNetworkDrive() = 0;
    virtual bool IsRemovableDrive() = 0;
    virtual bool IsComputer() = 0;
    // With `fetch` an item may first make its file available.
    virtual bool IsAvailable(bool fetch) = 0;
    virtual bool GetVolumeName(std::string& name) = 0;
    virtual bool GetNetworkPath(std::string& path) = 0;

protected:
    ~IFileResultBase() = default;
};
