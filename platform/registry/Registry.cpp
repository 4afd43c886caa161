#include "platform/registry/Registry.h"

#include "platform/registry/CaseFold.h"
#include "platform/registry/FileStore.h"
#include "platform/registry/HiveFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <new>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace tev::platform;

namespace {

// A change made in memory and not yet written: replayed on the tree
// whenever the file is read again, so that changes other processes wrote
// meanwhile are kept beside ours.
using ChangeFunction = std::function<LSTATUS(RegistryNode& root, bool& dirty)>;
struct PendingChange {
    ChangeFunction apply;
    bool forThisRun = false; // made under a RegistryChangesForThisRun
};

// Set while a RegistryChangesForThisRun lives on this thread.
thread_local int t_changesForThisRun = 0;

// One hive file, the tree last read from it and the changes made since.
struct Hive {
    std::string path;
    RegistryNode root;
    FileStamp stamp;
    bool loaded = false;
    std::vector<PendingChange> pending;
    bool lastingUnwritten = false; // a change not for this run only waits to be written
};

// What an HKEY we hand out points to: a hive and a key path inside it.
struct KeyHandle {
    Hive* hive = nullptr;
    std::vector<std::string> path; // components from the hive root
    REGSAM access = 0;
};

// Shared state, built on first use so that calls made while other static
// objects are being constructed still work.
struct State {
    std::mutex mutex; // guards everything here and the hive trees
    std::map<std::string, Hive> hives;
    std::set<KeyHandle*> handles;
    std::condition_variable changed; // wakes the flusher
    std::chrono::steady_clock::time_point lastChange;
    bool flusherRunning = false;
};

// Changes reach the file once no change has come for this long.
constexpr auto kQuietTime = std::chrono::milliseconds(1000);

State& Shared()
{
    static State* state = new State; // never destroyed: handles may outlive exit
    return *state;
}

constexpr ULONG_PTR kRootBase = 0x80000000u;

bool IsPredefined(HKEY key)
{
    auto v = reinterpret_cast<ULONG_PTR>(key);
    return v >= kRootBase && v <= kRootBase + 0x0F;
}

Hive* HiveAt(const std::string& path)
{
    Hive& hive = Shared().hives[path];
    hive.path = path;
    return &hive;
}

// Brings the tree up to date with the file on disk. Returns 0, or the errno
// when the file exists but cannot be read (the tree is then empty and must
// not be written back).
int Refresh(Hive& hive)
{
    FileStamp now = StampOf(hive.path);
    if (hive.loaded && now == hive.stamp)
        return 0;
    std::string text;
    int err = 0;
    if (now.exists && !ReadWholeFile(hive.path, text, &err))
        text.clear();
    ParseHive(text, hive.root);
    for (const PendingChange& change : hive.pending) {
        bool dirty = false;
        change.apply(hive.root, dirty); // a change the other writer made moot stays moot
    }
    hive.stamp = now;
    hive.loaded = err == 0;
    return err;
}

std::vector<std::string> SplitPath(LPCSTR subKey)
{
    std::vector<std::string> parts;
    if (!subKey)
        return parts;
    std::string_view text(subKey);
    size_t start = 0;
    while (start <= text.size()) {
        size_t sep = text.find('\\', start);
        if (sep == std::string_view::npos)
            sep = text.size();
        if (sep > start)
            parts.emplace_back(text.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

bool ValidKeyName(const std::string& name)
{
    if (name.size() > 255)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Resolves an HKEY (a root or one of ours) into a handle-like view. A
// predefined root gets full access.
LSTATUS Resolve(HKEY key, KeyHandle& out)
{
    if (IsPredefined(key)) {
        out.access = KEY_ALL_ACCESS;
        out.path.clear();
        if (key == HKEY_CURRENT_USER) {
            out.hive = HiveAt(UserHivePath());
        } else if (key == HKEY_LOCAL_MACHINE) {
            out.hive = HiveAt(MachineHivePath());
        } else if (key == HKEY_CLASSES_ROOT) {
            out.hive = HiveAt(MachineHivePath());
            out.path = {"Software", "Classes"};
        } else {
            return ERROR_INVALID_HANDLE;
        }
        return ERROR_SUCCESS;
    }
    auto* handle = reinterpret_cast<KeyHandle*>(key);
    if (!key || !Shared().handles.count(handle))
        return ERROR_INVALID_HANDLE;
    out = *handle;
    return ERROR_SUCCESS;
}

RegistryNode* FindNode(RegistryNode& root, const std::vector<std::string>& path)
{
    RegistryNode* node = &root;
    for (const auto& part : path) {
        node = node->FindSubkey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Looks up the key of a handle for reading: ERROR_KEY_DELETED when the key
// went away after it was opened (roots always exist).
LSTATUS ReadNode(HKEY key, REGSAM need, RegistryNode*& node, KeyHandle* resolved = nullptr)
{
    KeyHandle h;
    if (LSTATUS rc = Resolve(key, h); rc != ERROR_SUCCESS)
        return rc;
    if ((h.access & need) != need)
        return ERROR_ACCESS_DENIED;
    Refresh(*h.hive);
    node = FindNode(h.hive->root, h.path);
    if (!node) {
        if (!IsPredefined(key))
            return ERROR_KEY_DELETED;
        static RegistryNode empty;
        empty = RegistryNode();
        node = &empty;
    }
    if (resolved)
        *resolved = h;
    return ERROR_SUCCESS;
}

LSTATUS ErrnoStatus(int err)
{
    LSTATUS rc = static_cast<LSTATUS>(Win32ErrorFromErrno(err));
    return rc == ERROR_SUCCESS ? static_cast<LSTATUS>(ERROR_CANTWRITE) : rc;
}

// Which changes a flush writes: all of them (asked for, or at exit), or
// those not made for this run only (after the quiet time).
enum class Flush { All, Lasting };

// The file's text with only the lasting changes made on it: changes for
// this run stay in memory, and pending, until a flush of all.
std::string LastingText(const Hive& hive, const std::string& held)
{
    RegistryNode tree;
    ParseHive(held, tree);
    for (const PendingChange& change : hive.pending) {
        bool dirty = false;
        if (!change.forThisRun)
            change.apply(tree, dirty); // one that needs a change for this run waits for the end
    }
    return SerializeHive(tree);
}

// Writes the hive's pending changes under its inter-process lock: reloads
// the file (replaying ours on what others wrote) and replaces it atomically.
LSTATUS FlushHive(Hive& hive, Flush which = Flush::All)
{
    if (hive.pending.empty())
        return ERROR_SUCCESS;
    FileLock lock(hive.path + ".lock");
    if (!lock.Locked())
        return ErrnoStatus(lock.Error());
    if (int err = Refresh(hive); err != 0)
        return ErrnoStatus(err);
    RemoveStaleTemporaries(hive.path);
    const bool all = which == Flush::All || std::none_of(hive.pending.begin(), hive.pending.end(),
                                                         [](const PendingChange& c) { return c.forThisRun; });
    const auto written = [&] {
        hive.lastingUnwritten = false;
        if (all)
            hive.pending.clear();
    };
    std::string held;
    const bool exists = ReadWholeFile(hive.path, held);
    const std::string text = all ? SerializeHive(hive.root) : LastingText(hive, held);
    // Changes that undid each other (a key made at start and deleted at the
    // end) leave the file as it is: no rewrite and no sync for its own bytes.
    if (exists && held == text) {
        written();
        return ERROR_SUCCESS;
    }
    if (int err = WriteFileAtomically(hive.path, text); err != 0) {
        hive.loaded = false; // read again, with the changes replayed, before the next try
        return ErrnoStatus(err);
    }
    // The tree in memory is the file's with the changes still pending.
    hive.stamp = StampOf(hive.path);
    written();
    return ERROR_SUCCESS;
}

void FlushAllHives(Flush which)
{
    for (auto& [path, hive] : Shared().hives)
        FlushHive(hive, which);
}

void FlushAtExit()
{
    std::lock_guard guard(Shared().mutex);
    FlushAllHives(Flush::All);
}

// Writes the hives' lasting changes once changes have been quiet for
// kQuietTime.
void FlusherLoop()
{
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    for (;;) {
        const bool pending = [&] {
            for (const auto& [path, hive] : state.hives)
                if (hive.lastingUnwritten)
                    return true;
            return false;
        }();
        if (!pending) {
            state.changed.wait(lock);
            continue;
        }
        const auto due = state.lastChange + kQuietTime;
        if (std::chrono::steady_clock::now() < due)
            state.changed.wait_until(lock, due);
        else
            FlushAllHives(Flush::Lasting);
    }
}

// A forked child has no flusher thread and must not inherit a held mutex.
void LockBeforeFork() { Shared().mutex.lock(); }
void UnlockInParent() { Shared().mutex.unlock(); }
void UnlockInChild()
{
    Shared().flusherRunning = false;
    // The parent's flusher was waiting on it: the waiter it counts is not
    // in this process, and the child's first notify would wait for it.
    new (&Shared().changed) std::condition_variable;
    Shared().mutex.unlock();
}

// Called with the mutex held after a change went into memory.
void ScheduleFlush()
{
    State& state = Shared();
    state.lastChange = std::chrono::steady_clock::now();
    if (!state.flusherRunning) {
        static const bool registered = [] {
            std::atexit(&FlushAtExit);
            pthread_atfork(&LockBeforeFork, &UnlockInParent, &UnlockInChild);
            return true;
        }();
        (void)registered;
        state.flusherRunning = true;
        std::thread(&FlusherLoop).detach();
    }
    state.changed.notify_all();
}

// A change of one hive under its inter-process lock: reloads the file, lets
// `change` edit the tree and, when it reports success and sets `dirty`,
// keeps it to be written at the next flush. The lock also tells at once
// when the hive's folder refuses writes.
LSTATUS ModifyHive(Hive& hive, ChangeFunction change, bool* changed = nullptr)
{
    {
        FileLock lock(hive.path + ".lock");
        if (!lock.Locked())
            return ErrnoStatus(lock.Error());
        // Other processes may have written since our last look.
        if (int err = Refresh(hive); err != 0)
            return ErrnoStatus(err);
    }
    bool dirty = false;
    LSTATUS rc = change(hive.root, dirty);
    if (changed)
        *changed = dirty;
    if (rc != ERROR_SUCCESS || !dirty)
        return rc;
    const bool forThisRun = t_changesForThisRun > 0;
    hive.pending.push_back({std::move(change), forThisRun});
    hive.lastingUnwritten |= !forThisRun;
    ScheduleFlush();
    return ERROR_SUCCESS;
}

HKEY NewHandle(Hive* hive, std::vector<std::string> path, REGSAM access)
{
    auto* handle = new KeyHandle{hive, std::move(path), access};
    Shared().handles.insert(handle);
    return reinterpret_cast<HKEY>(handle);
}

// Copies a name into a caller buffer counted in characters (with its NUL).
LSTATUS CopyName(const std::string& name, LPSTR buffer, LPDWORD cch)
{
    if (!cch)
        return ERROR_INVALID_PARAMETER;
    if (!buffer || name.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The data part of RegQueryValueEx and RegEnumValue.
LSTATUS CopyData(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData)
{
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!cbData)
        return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(value.data.size());
    if (data && size > *cbData) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, value.data.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

void FillTime(const Hive& hive, PFILETIME time)
{
    if (!time)
        return;
    // 100-ns units since 1601 from the hive file's modification time.
    const unsigned long long epochDiff = 116444736000000000ULL;
    unsigned long long t = epochDiff + static_cast<unsigned long long>(hive.stamp.mtimeNs / 100);
    time->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    time->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

} // namespace

LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard guard(Shared().mutex);
    RegistryNode* node = nullptr;
    KeyHandle h;
    if (LSTATUS rc = ReadNode(hKey, 0, node, &h); rc != ERROR_SUCCESS)
        return rc;
    for (const auto& part : SplitPath(lpSubKey)) {
        node = node->FindSubkey(part);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
        h.path.push_back(node->name);
    }
    *phkResult = NewHandle(h.hive, std::move(h.path), samDesired);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                       PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard guard(Shared().mutex);
    KeyHandle h;
    if (LSTATUS rc = Resolve(hKey, h); rc != ERROR_SUCCESS)
        return rc;
    const auto parts = SplitPath(lpSubKey);
    for (const auto& part : parts)
        if (!ValidKeyName(part))
            return ERROR_INVALID_PARAMETER;
    if (h.path.size() + parts.size() > kMaxKeyDepth)
        return ERROR_INVALID_PARAMETER;

    // Opening an existing key needs no write to the hive.
    Refresh(*h.hive);
    RegistryNode* node = FindNode(h.hive->root, h.path);
    if (!node && !IsPredefined(hKey))
        return ERROR_KEY_DELETED;
    std::vector<std::string> path = h.path;
    for (const auto& part : parts) {
        node = node ? node->FindSubkey(part) : nullptr;
        if (!node)
            break;
        path.push_back(node->name);
    }
    if (node) {
        if (lpdwDisposition)
            *lpdwDisposition = REG_OPENED_EXISTING_KEY;
        *phkResult = NewHandle(h.hive, std::move(path), samDesired);
        return ERROR_SUCCESS;
    }
    if (!(h.access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;

    bool created = false;
    LSTATUS rc = ModifyHive(
        *h.hive,
        [base = h.path, parts, predefined = IsPredefined(hKey)](RegistryNode& root, bool& dirty) -> LSTATUS {
            RegistryNode* at = FindNode(root, base);
            if (!at) {
                if (!predefined)
                    return ERROR_KEY_DELETED;
                at = &root;
                for (const auto& part : base) // the Classes view's own path
                    at = at->AddSubkey(part);
                dirty = true;
            }
            for (const auto& part : parts) {
                RegistryNode* child = at->FindSubkey(part);
                if (!child) {
                    child = at->AddSubkey(part);
                    dirty = true;
                }
                at = child;
            }
            return ERROR_SUCCESS;
        },
        &created);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The handle keeps the names as stored, which may differ in case.
    path = h.path;
    for (RegistryNode* at = FindNode(h.hive->root, h.path); at && path.size() < h.path.size() + parts.size();) {
        at = at->FindSubkey(parts[path.size() - h.path.size()]);
        if (at)
            path.push_back(at->name);
    }
    if (lpdwDisposition)
        *lpdwDisposition = created && !parts.empty() ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(h.hive, std::move(path), samDesired);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey)
{
    std::lock_guard guard(Shared().mutex);
    if (IsPredefined(hKey)) {
        // Closing a changed root writes its hive.
        KeyHandle h;
        return Resolve(hKey, h) == ERROR_SUCCESS ? FlushHive(*h.hive) : ERROR_SUCCESS;
    }
    auto* handle = reinterpret_cast<KeyHandle*>(hKey);
    if (!Shared().handles.erase(handle))
        return ERROR_INVALID_HANDLE;
    delete handle;
    return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY hKey)
{
    std::lock_guard guard(Shared().mutex);
    KeyHandle h;
    if (LSTATUS rc = Resolve(hKey, h); rc != ERROR_SUCCESS)
        return rc;
    return FlushHive(*h.hive);
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(Shared().mutex);
    RegistryNode* node = nullptr;
    if (LSTATUS rc = ReadNode(hKey, KEY_QUERY_VALUE, node); rc != ERROR_SUCCESS)
        return rc;
    const RegistryValue* value = node->FindValue(lpValueName ? lpValueName : "");
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::string name = lpValueName ? lpValueName : "";
    if (name.size() > 16383)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(Shared().mutex);
    KeyHandle h;
    if (LSTATUS rc = Resolve(hKey, h); rc != ERROR_SUCCESS)
        return rc;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return ModifyHive(*h.hive,
                      [path = h.path, predefined = IsPredefined(hKey), name, dwType, data](RegistryNode& root,
                                                                                           bool& dirty) -> LSTATUS {
                          RegistryNode* node = FindNode(root, path);
                          if (!node) {
                              if (!predefined)
                                  return ERROR_KEY_DELETED;
                              node = &root;
                              for (const auto& part : path)
                                  node = node->AddSubkey(part);
                          }
                          if (RegistryValue* existing = node->FindValue(name)) {
                              existing->type = dwType;
                              existing->data = data;
                          } else {
                              node->values.push_back(RegistryValue{name, dwType, data});
                          }
                          dirty = true;
                          return ERROR_SUCCESS;
                      });
}

LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    std::lock_guard guard(Shared().mutex);
    KeyHandle h;
    if (LSTATUS rc = Resolve(hKey, h); rc != ERROR_SUCCESS)
        return rc;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return ModifyHive(*h.hive,
                      [path = h.path, predefined = IsPredefined(hKey),
                       name = std::string(lpValueName ? lpValueName : "")](RegistryNode& root, bool& dirty) -> LSTATUS {
                          RegistryNode* node = FindNode(root, path);
                          if (!node)
                              return predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
                          if (!node->RemoveValue(name))
                              return ERROR_FILE_NOT_FOUND;
                          dirty = true;
                          return ERROR_SUCCESS;
                      });
}

namespace {

// withSubkeys: the whole tree goes; otherwise a key with subkeys stays.
LSTATUS DeleteKey(HKEY hKey, LPCSTR lpSubKey, bool withSubkeys)
{
    const auto parts = SplitPath(lpSubKey);
    if (parts.empty())
        return ERROR_INVALID_PARAMETER; // a key is deleted from its parent
    std::lock_guard guard(Shared().mutex);
    KeyHandle h;
    if (LSTATUS rc = Resolve(hKey, h); rc != ERROR_SUCCESS)
        return rc;
    return ModifyHive(*h.hive,
                      [path = h.path, predefined = IsPredefined(hKey), parts, withSubkeys](RegistryNode& root,
                                                                                           bool& dirty) -> LSTATUS {
                          RegistryNode* parent = FindNode(root, path);
                          if (!parent)
                              return predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
                          for (size_t i = 0; i + 1 < parts.size(); ++i) {
                              parent = parent->FindSubkey(parts[i]);
                              if (!parent)
                                  return ERROR_FILE_NOT_FOUND;
                          }
                          RegistryNode* victim = parent->FindSubkey(parts.back());
                          if (!victim)
                              return ERROR_FILE_NOT_FOUND;
                          if (!withSubkeys && !victim->subkeys.empty())
                              return ERROR_ACCESS_DENIED;
                          parent->RemoveSubkey(parts.back());
                          dirty = true;
                          return ERROR_SUCCESS;
                      });
}

} // namespace

LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, false); }

LSTATUS SHDeleteKey(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey, true); }

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                     LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpcchName)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(Shared().mutex);
    RegistryNode* node = nullptr;
    KeyHandle h;
    if (LSTATUS rc = ReadNode(hKey, KEY_ENUMERATE_SUB_KEYS, node, &h); rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= node->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    if (LSTATUS rc = CopyName(node->subkeys[dwIndex]->name, lpName, lpcchName); rc != ERROR_SUCCESS)
        return rc;
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    FillTime(*h.hive, lpftLastWriteTime);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard guard(Shared().mutex);
    RegistryNode* node = nullptr;
    if (LSTATUS rc = ReadNode(hKey, KEY_QUERY_VALUE, node); rc != ERROR_SUCCESS)
        return rc;
    if (dwIndex >= node->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = node->values[dwIndex];
    if (LSTATUS rc = CopyName(value.name, lpValueName, lpcchValueName); rc != ERROR_SUCCESS)
        return rc;
    return CopyData(value, lpType, lpData, lpcbData);
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        PFILETIME lpftLastWriteTime)
{
    std::lock_guard guard(Shared().mutex);
    RegistryNode* node = nullptr;
    KeyHandle h;
    if (LSTATUS rc = ReadNode(hKey, KEY_QUERY_VALUE, node, &h); rc != ERROR_SUCCESS)
        return rc;
    DWORD maxSubKey = 0, maxValueName = 0, maxValue = 0;
    for (const auto& child : node->subkeys)
        maxSubKey = std::max(maxSubKey, static_cast<DWORD>(child->name.size()));
    for (const auto& v : node->values) {
        maxValueName = std::max(maxValueName, static_cast<DWORD>(v.name.size()));
        maxValue = std::max(maxValue, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(node->subkeys.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = maxSubKey;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(node->values.size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = maxValueName;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = maxValue;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    FillTime(*h.hive, lpftLastWriteTime);
    return ERROR_SUCCESS;
}

RegistryChangesForThisRun::RegistryChangesForThisRun(bool active) : m_active(active)
{
    t_changesForThisRun += m_active;
}

RegistryChangesForThisRun::~RegistryChangesForThisRun() { t_changesForThisRun -= m_active; }
