// The concrete loop collection: the list of every collection the program
// reaches (a content disc in each optical drive of the drive map, the
// installed content folder and the user's own collection folder) with one of them current, its root found by searching
// for the first folder of loop files, and folders read through the platform's listings.
#pragma once

#include "music/TarniskInfo.h"

#include <string>

// Where collections are looked for; empty: none there.
struct CollectionPlaces {
    std::string contentFolder;
    std::string ownFolder;
};

class CGlobalCDTarniskInfo : public CTarniskInfo {
public:
    explicit CGlobalCDTarniskInfo(CollectionPlaces places);

    int QueryReserved() override { return 0; }
    int GetCollectionCount(bool rescan) override;
    std::string GetCollectionLabel(int entry) override;
    std::string GetCollectionName(int entry) override;
    int GetCurrentCollection() override;
    bool SelectCollection(int entry) override;
    bool IsCollectionOnDisc(int entry) override;
    bool IsCurrentCollectionOnDisc() override;
    std::string ScanCollections(bool force) override;
    std::string FindCollectionRoot(const std::string& folder, const char* volumeName, bool force) override;
    bool IsCurrentRootValid() override;
    std::string GetCollectionRoot(int entry) override;
    HANDLE FindFirstEntry(const char* pattern, WIN32_FIND_DATA* data) override;
    bool FindNextEntry(HANDLE find, WIN32_FIND_DATA* data) override;
    bool CloseFind(HANDLE find) override;

    static constexpr const char* kOwnCollectionLabel = "My tarnisk";
    static constexpr const char* kContentLabel = "Content";

protected:
    HANDLE FindFirstName(const char* pattern, WIN32_FIND_DATA* data) override;

private:
    CollectionPlaces m_places;
    std::string m_opticalDrives; // a letter each, of the last scan
};
