// The explorer configuration of the main screen's pane: it adds the media
// database's tree as the root of "db::" paths.
#pragma once

#include "explorer/library/Config.h"
#include "explorer/library/DatabaseTree.h"

#include <memory>

class CZQExplorerDatabaseConfig : public CZQExplorerConfig {
public:
    // A new scanner over the one tree, made on the first request and kept.
    IScanner* CreateDatabaseRootScanner() override
    {
        if (!m_databaseTree)
            m_databaseTree = std::make_unique<CDBTSWholeTree>();
        return m_databaseTree->CreateScanner();
    }

private:
    std::unique_ptr<CDBTSWholeTree> m_databaseTree;
};
