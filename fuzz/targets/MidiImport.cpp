// A MIDI file imported into a movie as the import command does it, then
// exported at the movie's tempo and the export imported again: the input is
// the file. The movie and what it imported are closed afterwards.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "model/Projekt.h"
#include "music/MidiFileImport.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("song.mid", data, size);
    const std::string exported = (tev::fuzz::Scratch() / "exported.mid").string();
    ProjektInfo* movie = tev::fuzz::NewArrangement();
    ProjektInfo* created = nullptr;
    uint32_t flags = 0;
    if (ProjektInfo* song = ImportMidiFile(path.c_str(), movie, nullptr, &created, &flags);
        song && ExportMidi(exported.c_str(), song, movie->pi_BPM, false) == 1) {
        created = nullptr;
        flags = 0;
        (void)ImportMidiFile(exported.c_str(), movie, nullptr, &created, &flags);
    }
    tev::fuzz::CloseAllProjects();
    std::remove(exported.c_str());
    return 0;
}
