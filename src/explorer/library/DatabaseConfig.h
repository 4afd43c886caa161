// The explorer configuration of the main screen's pane: it adds the media
// database's tree as the root of "db::" paths and the online album as the
// root of "oa::" paths.
#pragma once

#include "explorer/library/Config.h"
#include "explorer/library/DatabaseTree.h"
#include "explorer/library/OnlineAlbum.h"

#include <memory>
#include <string>

class CZQExplorerDatabaseConfig : public CZQExplorerConfig {
public:
    // A new scanner over the one tree, made on the first request and kept.
    IScanner* CreateDatabaseRootScanner() override
    {
        if (!m_databaseTree)
            m_databaseTree = std::make_unique<CDBTSWholeTree>();
        return m_databaseTree->CreateScanner();
    }
    // The album's top level over the one access object, which logs in with
    // the album service's address at the first request.
    IScanner* CreateOnlineAlbumRootScanner() override
    {
        if (!m_album) {
            m_album = std::make_unique<COAScanner>(zqkeb::CreateAlbumComponent());
            if (!m_albumAddress.empty())
                m_album->Login(m_albumAddress);
        }
        return m_album->CreateBaseScanner();
    }
    void SetAlbumAddress(std::string address) { m_albumAddress = std::move(address); }

private:
    std::unique_ptr<CDBTSWholeTree> m_databaseTree;
    std::unique_ptr<COAScanner> m_album;
    std::string m_albumAddress;
};
