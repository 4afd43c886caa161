#include "projectfiles/ProjectWriter.h"

#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "model/ObjectNumbers.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_tempCounter{0};

// A name beside `path` that no other save of this process uses.
std::string TemporaryPathBeside(const std::string& path)
{
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".saving-%ld-%u", static_cast<long>(getpid()), g_tempCounter++);
    return path + suffix;
}

bool IsPreviewPath(const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    return dot && strcasecmp(dot, ".PRV") == 0;
}

std::string WithForwardSlashes(const char* path)
{
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

} // namespace

MMRESULT WriteFileReplacing(const char* path, MMRESULT (*write)(HMMIO file, void* context), void* context)
{
    if (!path || !*path || !write)
        return MMIOERR_CANNOTOPEN;
    const std::string target = WithForwardSlashes(path);
    const std::string temp = TemporaryPathBeside(target);
    MMIOINFO info{};
    HMMIO file = mmioOpen(temp.c_str(), &info, MMIO_CREATE | MMIO_READWRITE);
    if (!file)
        return info.wErrorRet ? info.wErrorRet : MMIOERR_CANNOTOPEN;
    MMRESULT rc = write(file, context);
    const MMRESULT closed = mmioClose(file, 0);
    if (!rc)
        rc = closed;
    if (!rc && std::rename(temp.c_str(), target.c_str()) != 0)
        rc = MMIOERR_CANNOTWRITE;
    if (rc) {
        std::remove(temp.c_str());
        LogPrintf(2, "%s(%ld) SaveProjectFile - ERROR %s, %s kept as it was\n", __FILE__, static_cast<long>(__LINE__),
                  MmioErrorText(rc), target.c_str());
    }
    return rc;
}

bool SaveProjectFile(ProjektInfo* project, const char* path, bool force, uint32_t flags,
                     const MovieFrameWriters* writers)
{
    if (!project || !path)
        return false;
    if (IsPreviewPath(path))
        return true;
    if ((project->pi_MediaFlags & MF_NO_OWN_FILE) && !IsCdromPath(path))
        force = true;
    else if (!force && (project->pi_MediaFlags & MF_FILE) && (project->pi_Flags & 0x10))
        return true;
    if (IsCdromPath(path)) {
        constexpr UINT kCdromNotWritable = 1645;
        ShowProjectFileMessage(kCdromNotWritable, path);
        return false;
    }
    if (project->pi_Kind != PROJEKT_KIND_VIP)
        return false; // sample, range and MIDI projects are written by their own savers

    const MMRESULT rc = SaveMovieFrameToFile(path, project, flags, writers);
    if (rc)
        return false;
    SetProjectNamed(project, 1);
    return true;
}
