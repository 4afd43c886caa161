/*
 * Keeps one ProjectFileBlock per project in a map that a mutex guards. Blocks are made on demand
 * by the lookup and dropped by a release hook placed in front of the model's own service.
 */
#include "projectfiles/ProjectFileBlock.h"

#include "model/ModelServices.h"

#include <map>
#include <memory>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<const ProjektInfo*, std::unique_ptr<ProjectFileBlock>>& Blocks()
{
    static std::map<const ProjektInfo*, std::unique_ptr<ProjectFileBlock>> blocks;
    return blocks;
}
} // namespace

ProjectFileBlock* GetProjectFileBlock(ProjektInfo* project, bool create)
{
    if (!project)
        return nullptr;
    // The lock covers the map, not the later use of the returned block. The block is held by
    // unique_ptr, so its address stays the same while other projects come and go.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& blocks = Blocks();
    auto it = blocks.find(project);
    if (it != blocks.end())
        return it->second.get();
    if (!create)
        return nullptr;
    return (blocks[project] = std::make_unique<ProjectFileBlock>()).get();
}

void ReleaseProjectFileBlock(ProjektInfo* project)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Blocks().erase(project);
}

namespace {
void (*g_previousRelease)(ProjektInfo*) = nullptr;

void ReleaseWithBlock(ProjektInfo* project)
{
    ReleaseProjectFileBlock(project);
    if (g_previousRelease)
        g_previousRelease(project);
}
} // namespace

void InstallProjectFileModelServices()
{
    ModelServices& s = GetModelServices();
    // A second call must change nothing: g_previousRelease would then point to ReleaseWithBlock
    // itself, which would call itself without end.
    if (s.ReleaseProjektResources == &ReleaseWithBlock)
        return;
    g_previousRelease = s.ReleaseProjektResources;
    s.ReleaseProjektResources = &ReleaseWithBlock;
}
