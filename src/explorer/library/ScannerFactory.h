// Turns explorer paths into the scanners that list their levels, and keeps
// every scanner it made by path, so that a level is listed by one object.
#pragma once

#include "explorer/library/Scanner.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the factory asks of its owner, the explorer configuration: the roots
// of the database and the album, disc and camera folders, and "vi::" levels.
// Each answer is a new scanner, or null.
class IScannerSource {
public:
    virtual IScanner* CreateDatabaseRootScanner() { return nullptr; }
    virtual IScanner* CreateOnlineAlbumRootScanner() { return nullptr; }
    virtual IScanner* CreateVideoDiscScanner(const std::string& /*folder*/) { return nullptr; }
    virtual IScanner* CreateViScanner() { return nullptr; }

protected:
    ~IScannerSource() = default;
};

class CZQExplorerScannerFactory {
public:
    explicit CZQExplorerScannerFactory(IScannerSource* owner) : m_owner(owner) {}
    virtual ~CZQExplorerScannerFactory();
    CZQExplorerScannerFactory(const CZQExplorerScannerFactory&) = delete;
    CZQExplorerScannerFactory& operator=(const CZQExplorerScannerFactory&) = delete;

    // The factory's scanner of the level, or null.
    IScanner* GetScanner(const std::string& path);

private:
    IScanner* WalkDown(const std::string& path, const std::string& prefix, char separator);
    IScanner* Root(const std::string& rootPath, int kind);
    // Caches the scanner under the path; one it displaces is kept until the
    // factory ends, as its user may still be listing it.
    IScanner* Replace(const std::string& path, IScanner* scanner);

    std::map<std::string, IScanner*> m_cache;
    std::vector<std::unique_ptr<IScanner>> m_displaced;
    IScannerSource* m_owner;
};
