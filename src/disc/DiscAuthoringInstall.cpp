#include "disc/DiscAuthoringInstall.h"

#include "disc/DiscImport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscProject.h"

#include "core/PathNames.h"
#include "listeners/DiscServices.h"
#include "model/ObjectNumbers.h"

namespace {

void SetUpDiscMaker(ProjektInfo* firstProject) { (void)InitDiscMaker(firstProject); }

void CloseDiscMaker()
{
    ExitDiscMaker();
    UnloadDiscMakerModule();
    ReleaseDiscProjectRecord();
}

int ReadDiscMakerChunk(const char* fileName, HMMIO file, const MMCKINFO&)
{
    return LoadDiscFromProjectChunk(fileName, file);
}

int WriteDiscMakerChunk(HMMIO file, ProjektInfo* disc, int option)
{
    const std::string path = JoinPathString(disc->pi_DirName, disc->pi_FileName);
    return SaveDiscToProjectChunk(path.c_str(), file, static_cast<uint32_t>(option));
}

} // namespace

void InstallDiscAuthoring()
{
    InstallDiscImport();
    InstallDiscProject();
    DiscServices& disc = GetDiscServices();
    disc.InitDiscMaker = &SetUpDiscMaker;
    disc.CloseDiscMakerModule = &CloseDiscMaker;
    disc.IsDiscMakerBusy = &IsDiscMakerBusy;
    disc.ReadDiscMakerDataChunk = &ReadDiscMakerChunk;
    disc.SaveVideoDiscToChunk = &WriteDiscMakerChunk;
}

void RemoveDiscAuthoring()
{
    DiscServices& disc = GetDiscServices();
    disc.InitDiscMaker = nullptr;
    disc.CloseDiscMakerModule = nullptr;
    disc.IsDiscMakerBusy = nullptr;
    disc.ReadDiscMakerDataChunk = nullptr;
    disc.SaveVideoDiscToChunk = nullptr;
    RemoveDiscProject();
    RemoveDiscImport();
}
