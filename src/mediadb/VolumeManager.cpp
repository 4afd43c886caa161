/*
 * Finds the drive behind a path, a volume serial or a share name, and answers from facts cached
 * per drive. Each public question takes the lock, relists the drives if the mount table changed,
 * and only then looks a drive up. Drives are read lazily and by type: a question reads the unread
 * drives of one type and enters them in the map of their location kind. The maps hold plain
 * pointers into the drive list, so a relisting empties both together, and answers are copied out
 * before the lock is released.
 */
#include "mediadb/VolumeManager.h"

#include "mediadb/Conditions.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/SplitPath.h"

#include <sys/statfs.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace zqdba {

namespace {

uint32_t FoldedFileSystemId(const struct statfs& info)
{
    // The id is copied out as two words because its fields have no portable names. Words
    // 0x00000801 and 0x00010000, for example, fold to 0x00010801.
    int words[2];
    std::memcpy(words, &info.f_fsid, sizeof words);
    return static_cast<uint32_t>(words[0]) ^ static_cast<uint32_t>(words[1]);
}

// A share's name always ends with one separator, as the stored ones do.
std::string ShareKey(const std::string& name)
{
    // Cached names and asked names both pass through here, so a share given with or without its
    // last separator meets the same key.
    std::string key = CSplitPath(name).GetFullPath();
    AddTrailingSeparator(key);
    return key;
}

// The share of a network drive: the source of the mount at its root (the
// last one there), or for a folder declared remote the folder itself.
std::string ShareOfRoot(const std::string& nativeRoot)
{
    std::string share = nativeRoot;
    // The search runs on after a hit, since a later mount on the same point covers the earlier
    // ones.
    for (const MountEntry& mount : ListMounts())
        if (mount.mountPoint == nativeRoot)
            share = mount.source;
    return ShareKey(share);
}

// The second character is read only after the first proved to be a letter, so an empty text is
// never read past its end. The cast keeps bytes above 127 in the range isalpha accepts.
bool HasDriveLetter(const char* path) { return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'; }

} // namespace

// Types outside the four cases give 0, which has no map; a drive of such a type can be found by
// path but not by serial.
int32_t LocationOfDriveType(UINT type)
{
    switch (type) {
    case DRIVE_FIXED: return zqdbvlLocalFixedHD;
    case DRIVE_REMOVABLE: return zqdbvlLocalRemoveable;
    case DRIVE_CDROM: return zqdbvlLocalCDROM;
    case DRIVE_REMOTE: return zqdbvlNetworkDrive;
    default: return 0;
    }
}

// Letter 'C' gives the root "C:" and leaves the native root for Update() to fill; a mount uses its
// mount point for both.
CDrive::CDrive(char driveLetter, const std::string& mountPoint)
    : letter(driveLetter), root(driveLetter ? std::string(1, driveLetter) + ":" : mountPoint), nativeRoot(mountPoint)
{
}

// Kept apart from the full read so that RefreshDrivesOfType() can sort out drives by type without
// calling statfs on each of them.
UINT CDrive::CurrentDriveType()
{
    if (!typeKnown)
        driveType = GetDriveType(root.c_str());
    typeKnown = true;
    return driveType;
}

void CDrive::Update()
{
    if (read)
        return;
    if (letter)
        nativeRoot = GetDriveRoot(letter);
    // The drive stays unread here, so a letter that gets a root later is picked up by the next
    // question.
    if (nativeRoot.empty())
        return;
    CurrentDriveType();
    struct statfs info {};
    // A failed statfs still leaves the drive read, and it is not tried again until the drive is
    // marked unread. The flag then keeps the serial and names from being used.
    volumeInformationValid = statfs(nativeRoot.c_str(), &info) == 0;
    if (volumeInformationValid) {
        serialNumber = FoldedFileSystemId(info);
        maxComponentLength = static_cast<uint32_t>(info.f_namelen);
        fileSystemFlags = static_cast<uint32_t>(info.f_flags);
        volumeName = GetVolumeLabel(nativeRoot.c_str());
        fileSystemName = GetVolumeFileSystemName(nativeRoot.c_str());
    }
    location = LocationOfDriveType(driveType);
    uncName = location == zqdbvlNetworkDrive ? ShareOfRoot(nativeRoot) : std::string();
    read = true;
}

// A letter drive asks for its root afresh, so this works before the drive was read.
size_t CDrive::Holds(const std::string& nativePath) const
{
    const std::string current = letter ? GetDriveRoot(letter) : nativeRoot;
    if (current.empty() || nativePath.compare(0, current.size(), current) != 0)
        return 0;
    // A bare prefix is not enough: root "/mnt/a" matches the start of "/mnt/ab/x", but the next
    // character is 'b', so the result is 0. For "/mnt/a/x" it is 6. The root "/" ends in the
    // separator itself and gives 1.
    const bool below = current.back() == '/' || nativePath.size() == current.size() ||
                       nativePath[current.size()] == '/';
    return below ? current.size() : 0;
}

// Names that differ only in case are one key, so "//Server/Share/" finds "//server/share/".
bool CVolumeManager::NoCase::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

CVolumeManager::CVolumeManager() { ListDrives(); }

CVolumeManager& CVolumeManager::Get()
{
    static CVolumeManager manager;
    return manager;
}

void CVolumeManager::ListDrives()
{
    // The maps go first because they point into the drives destroyed below.
    m_networkMap.clear();
    m_fixedMap.clear();
    m_removableMap.clear();
    m_opticalMap.clear();
    m_drives.clear();
    std::vector<std::string> letterRoots;
    // A letter without a root gets its entry too: FindDrive() takes the position in the list from
    // the letter, so the first 26 places must stay A to Z.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        m_drives.push_back(std::make_unique<CDrive>(letter, std::string()));
        letterRoots.push_back(GetDriveRoot(letter));
    }
    const std::vector<MountEntry> mounts = ListMounts();
    for (size_t i = 0; i < mounts.size(); ++i) {
        const std::string& point = mounts[i].mountPoint;
        bool hidden = false; // by a later mount on the same point
        for (size_t later = i + 1; later < mounts.size(); ++later)
            hidden = hidden || mounts[later].mountPoint == point;
        // A mount that a letter already names would otherwise stand in the list twice.
        bool lettered = std::find(letterRoots.begin(), letterRoots.end(), point) != letterRoots.end();
        if (!hidden && !lettered)
            m_drives.push_back(std::make_unique<CDrive>('\0', point));
    }
}

// Relisting destroys the drives, so this must run before a lookup; a drive pointer obtained
// earlier is dead afterwards.
void CVolumeManager::FollowMountTable()
{
    if (m_mountTable.Changed())
        ListDrives();
}

CVolumeManager::SerialMap* CVolumeManager::MapOfLocation(int32_t location)
{
    switch (location) {
    case zqdbvlLocalFixedHD: return &m_fixedMap;
    case zqdbvlLocalRemoveable: return &m_removableMap;
    case zqdbvlLocalCDROM: return &m_opticalMap;
    default: return nullptr;
    }
}

// Entering a drive that is already there changes nothing, which InvalidateDrive() relies on when
// it offers all drives of a kind again.
void CVolumeManager::InsertDriveIntoMaps(CDrive& drive)
{
    if (!drive.read || !drive.volumeInformationValid)
        return;
    if (SerialMap* map = MapOfLocation(drive.location))
        map->emplace(drive.serialNumber, &drive); // the first drive of a serial stays
    else if (drive.location == zqdbvlNetworkDrive)
        m_networkMap.emplace(drive.uncName, &drive);
    else
        DBTrace(2, "CVolumeManager::InsertDriveIntoMaps wrong Location: " + std::to_string(drive.location));
}

// Reading every unread drive of the type, not just the wanted one, is what makes a later miss in
// the map mean that no such volume is present.
void CVolumeManager::RefreshDrivesOfType(UINT driveType)
{
    for (const auto& drive : m_drives) {
        if (drive->read || drive->CurrentDriveType() != driveType)
            continue;
        drive->Update();
        InsertDriveIntoMaps(*drive);
    }
}

CDrive* CVolumeManager::GetVolumeBySerial(uint32_t serial, int32_t location)
{
    static const UINT kDriveTypes[] = {DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM};
    SerialMap* map = MapOfLocation(location);
    if (!map) {
        DBTrace(2, "CVolumeManager::GetVolumeBySerial! called with wrong location: " + std::to_string(location));
        return nullptr;
    }
    // The index needs the three local kinds to be consecutive and in the order of the table. The
    // null map check above has already turned away other kinds.
    RefreshDrivesOfType(kDriveTypes[location - zqdbvlLocalFixedHD]);
    auto found = map->find(serial);
    return found == map->end() ? nullptr : found->second;
}

CDrive* CVolumeManager::FindNetworkDrive(const std::string& uncRoot)
{
    RefreshDrivesOfType(DRIVE_REMOTE);
    auto found = m_networkMap.find(uncRoot);
    return found == m_networkMap.end() ? nullptr : found->second;
}

CDrive* CVolumeManager::FindDrive(const char* path)
{
    if (!path)
        return nullptr;
    // Shares are tested first, since their leading slashes would otherwise let them pass as plain
    // paths.
    if (IsUncPath(path))
        return FindNetworkDrive(ShareKey(CSplitPath(path).GetDrive()));
    if (HasDriveLetter(path))
        return m_drives[static_cast<size_t>(std::toupper(static_cast<unsigned char>(path[0])) - 'A')].get();
    const std::string native = ToNativePath(path);
    CDrive* best = nullptr;
    // The longest root wins: for "/mnt/usb/a.wav" the mount "/mnt/usb" (8) beats "/" (1). On equal
    // lengths the earlier drive stays, and letters come before mounts.
    size_t bestLength = 0;
    for (const auto& drive : m_drives)
        if (size_t length = drive->Holds(native); length > bestLength) {
            best = drive.get();
            bestLength = length;
        }
    return best;
}

CDrive* CVolumeManager::DriveOfPath(const char* path)
{
    CDrive* drive = FindDrive(path);
    if (drive && !drive->read)
        RefreshDrivesOfType(drive->CurrentDriveType());
    // A letter without a root was found but could not be read, and counts as no drive.
    return drive && drive->read ? drive : nullptr;
}

int32_t CVolumeManager::GetVolumeInfo(const char* path, std::string& volumeName, uint32_t* serial,
                                      uint32_t* maxComponentLength, uint32_t* fileSystemFlags,
                                      std::string& fileSystemName)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = DriveOfPath(path);
    // A drive whose statfs failed still has a location and a root, but no volume facts to give;
    // the outputs stay unchanged.
    if (!drive || !drive->volumeInformationValid)
        return 0;
    volumeName = drive->volumeName;
    fileSystemName = drive->fileSystemName;
    if (serial)
        *serial = drive->serialNumber;
    if (maxComponentLength)
        *maxComponentLength = drive->maxComponentLength;
    if (fileSystemFlags)
        *fileSystemFlags = drive->fileSystemFlags;
    return 1;
}

int32_t CVolumeManager::GetLocation(const char* path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = DriveOfPath(path);
    return drive ? drive->location : 0;
}

int32_t CVolumeManager::GetUNCName(const char* path, std::string& uncName)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = DriveOfPath(path);
    if (!drive || drive->location != zqdbvlNetworkDrive)
        return 0;
    uncName = drive->uncName;
    return 1;
}

int32_t CVolumeManager::GetRootOfPath(const char* path, std::string& root, std::string& nativeRoot)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = DriveOfPath(path);
    if (!drive)
        return 0;
    root = drive->root;
    nativeRoot = drive->nativeRoot;
    return 1;
}

int32_t CVolumeManager::GetRootBySerial(uint32_t serial, int32_t location, std::string& root)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = GetVolumeBySerial(serial, location);
    if (!drive)
        return kResultNoDrive;
    root = drive->root;
    return 0;
}

int32_t CVolumeManager::GetRootByUNCName(const std::string& uncName, std::string& root)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    CDrive* drive = FindNetworkDrive(ShareKey(uncName));
    if (!drive)
        return kResultNoDrive;
    root = drive->root;
    return 0;
}

int32_t CVolumeManager::InvalidateDrive(const char* path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    FollowMountTable();
    // Looked up without reading it, as a drive about to be forgotten needs no fresh facts. Only a
    // share has to read the network drives to be found.
    CDrive* drive = FindDrive(path);
    if (!drive) {
        DBTrace(2, std::string("CVolumeManager::InvalidateDrive! could not get drive nr for ") + (path ? path : ""));
        ListDrives();
        return 0;
    }
    // Only the drive's own key goes, and another read drive of that volume
    // takes it over. A network drive's share goes too, so that a share
    // mapped anew is not found at its old drive.
    auto forget = [this, drive](auto& map, const auto& key) {
        auto found = map.find(key);
        // With two drives of one serial the entry may belong to the other one, which then keeps
        // it.
        if (found == map.end() || found->second != drive)
            return;
        map.erase(found);
        // Marked before the loop, so that InsertDriveIntoMaps() passes over this drive and the key
        // goes to another.
        drive->MarkUnread();
        for (const auto& other : m_drives)
            if (other->location == drive->location)
                InsertDriveIntoMaps(*other);
    };
    if (drive->read) {
        if (SerialMap* map = MapOfLocation(drive->location))
            forget(*map, drive->serialNumber);
        else if (drive->location == zqdbvlNetworkDrive)
            forget(m_networkMap, drive->uncName);
    }
    // Also covers a drive that had no map entry of its own, where the helper above returned early
    // or was not called.
    drive->MarkUnread();
    return 0;
}

int32_t InvalidateDrive(const char* path) { return CVolumeManager::Get().InvalidateDrive(path); }

} // namespace zqdba
