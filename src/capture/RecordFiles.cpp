#include "capture/RecordFiles.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"

#include <filesystem>
#include <sys/stat.h>

namespace {
// clang-format off
constexpr GUID kRecordSubtypeAvi = {0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr GUID kRecordSubtypeMpeg2 = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr GUID kRecordSubtypeZqv = {0xAFA28FD6, 0x006B, 0x49B9, {0xB6, 0x75, 0xE7, 0xE4, 0xAB, 0x39, 0xCB, 0xF9}};
// clang-format on
} // namespace

const char* RecordFileExtension(const GUID& subtype)
{
    if (subtype == kRecordSubtypeAvi)
        return ".AVI";
    if (subtype == kRecordSubtypeMpeg2)
        return ".MPG";
    if (subtype == kRecordSubtypeZqv)
        return ".ZQV";
    return "";
}

bool RecordFolderSnapshot::IdentityOf(const std::string& path, Identity* identity)
{
    struct stat st {};
    if (stat(ForwardSlashes(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *identity = {uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
                 int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    return true;
}

void RecordFolderSnapshot::Take(const std::string& recordPath)
{
    m_files.clear();
    const std::filesystem::path path(ForwardSlashes(recordPath));
    const std::string title = path.stem().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        Identity identity{};
        if (name.compare(0, title.size(), title) == 0 && IdentityOf(entry.path().string(), &identity))
            m_files[entry.path().lexically_normal().string()] = identity;
    }
}

bool RecordFolderSnapshot::WrittenSince(const std::string& path) const
{
    Identity now{};
    if (!IdentityOf(path, &now))
        return false;
    const auto before = m_files.find(std::filesystem::path(ForwardSlashes(path)).lexically_normal().string());
    return before == m_files.end() || !(before->second == now);
}

RecordPartsOutcome SortRecordParts(const std::vector<std::string>& names, const RecordFolderSnapshot& before)
{
    RecordPartsOutcome outcome;
    for (const std::string& name : names) {
        for (int n = -1; n < kLetteredRecordParts; ++n) {
            char part[MAX_PATH];
            StrCopySafe(part, name.c_str(), sizeof part);
            if (n >= 0 && !AppendIndexLetters(part, sizeof part, n))
                break;
            if (!before.WrittenSince(part))
                continue;
            const LONGLONG size = GetFileSize64(part);
            if (size >= kSmallestRecordPart)
                outcome.attach.push_back(part);
            else if (size >= 0)
                outcome.remove.push_back(part);
        }
    }
    return outcome;
}
