// The hive file format and where each root's hive lives.
//
// A hive is UTF-8 text, one item per line (LF; CR LF is read too):
//
//   ; tev4 registry hive 1
//   []                              values of the hive's root key
//   [Software\Maker\Program]        a key, by its path from the root
//   @="default value"               the key's unnamed value (REG_SZ)
//   "Name"="text"                   REG_SZ
//   "Path"=expand:"%HOME%/x"        REG_EXPAND_SZ
//   "List"=multi:"one","two"        REG_MULTI_SZ (multi: alone = empty list)
//   "Level"=dword:00000003          REG_DWORD, 8 hex digits
//   "Size"=qword:0000000000000010   REG_QWORD, 16 hex digits
//   "Blob"=hex:01,02,ff             REG_BINARY
//   "Other"=hex(5):00,00,00,01      any other type (hex number) as raw bytes
//
// Every key has a header line, parents before children. In quoted texts
// \\ \" \n \r \t and \xHH escape bytes; strings hold their data without the
// terminating NUL (data that is not a well-formed string is kept as hex(N)).
// Lines starting with ';' or '#' are comments; lines that cannot be read
// are skipped.
#pragma once

#include "platform/win32/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tev::platform {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::string data; // raw bytes as RegQueryValueEx returns them
};

struct RegistryNode {
    std::string name;
    std::string foldedName;                             // the key the sorted lookups compare, folded once
    std::vector<RegistryValue> values;                  // in creation order
    std::vector<std::unique_ptr<RegistryNode>> subkeys; // sorted, case-insensitive

    RegistryNode* FindSubkey(std::string_view child) const;
    RegistryNode* AddSubkey(std::string_view child); // keeps the order
    bool RemoveSubkey(std::string_view child);
    RegistryValue* FindValue(std::string_view valueName);
    bool RemoveValue(std::string_view valueName);
};

// Keys nest at most this deep below a root, as in Windows; a deeper header
// line of a hive file is one that cannot be read. The bound keeps the tree's
// recursive writing and freeing within the stack.
constexpr size_t kMaxKeyDepth = 512;

void ParseHive(std::string_view text, RegistryNode& root);
std::string SerializeHive(const RegistryNode& root);

// Hive file of HKEY_CURRENT_USER / HKEY_LOCAL_MACHINE, from the environment
// at the time of the call (empty for roots without a file).
std::string UserHivePath();
std::string MachineHivePath();

} // namespace tev::platform
