// Title templates and title files: the input is a title file, then after
// "--translation--\n" its folder's "translation.ini" and after
// "--presetinfo--\n" its "presetinfo.ini". The title editor lists the
// template tree, where the fuzzed folder lies beside a sound one that must
// stay listed, and picks the fuzzed template for a title (its minimum
// length asked first); the same bytes are then dropped into the movie as a
// title preset (".tpt") and as a rich-text title (".rtf"), and each title
// is loaded from its file as the preview does it.
#include "FuzzInput.h"
#include "ProgramSetting.h"

#include "editing/AddFile.h"
#include "editing/EffectFileCommands.h"
#include "editing/WaveProjektObjects.h"
#include "titles/TitleFiles.h"
#include "titles/TitleSettings.h"
#include "titles/TitleTemplates.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundGroup = "Sound";
constexpr const char* kSoundTranslation = "[category]\nname=Sound\n[plain]\nname=Plain\n";

const fs::path& TemplateRoot()
{
    static const fs::path root = tev::fuzz::Scratch() / "titles";
    return root;
}

// The title a file dropped at the movie's start makes, loaded from its file.
PlayListEntry* DropTitleFile(ProjektInfo* movie, const fs::path& file)
{
    PlayListEntry* title = AddFileToArrangement(file.c_str(), nullptr, 1, 0, movie, INSERT_OPTION_UPDATE_END, 1, 0, 0,
                                                -1);
    if (title)
        (void)LoadTitleFromFile(title);
    return title;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    fs::create_directories(TemplateRoot() / "sound");
    fs::create_directories(TemplateRoot() / "fuzzed");
    tev::fuzz::WriteFileBytes(TemplateRoot() / "sound" / "plain.tfx", "");
    tev::fuzz::WriteFileBytes(TemplateRoot() / "sound" / "translation.ini", kSoundTranslation);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [file, settings] = tev::fuzz::SplitInput(data, size, "--translation--\n");
    const auto [translation, presetInfo] = tev::fuzz::SplitInput(reinterpret_cast<const uint8_t*>(settings.data()),
                                                                 settings.size(), "--presetinfo--\n");
    const fs::path folder = TemplateRoot() / "fuzzed";
    const fs::path templateFile = folder / "fuzzed.tfx";
    tev::fuzz::WriteFileBytes(templateFile, file);
    tev::fuzz::WriteFileBytes(folder / "translation.ini", translation);
    tev::fuzz::WriteFileBytes(folder / "presetinfo.ini", presetInfo);

    int sound = 0;
    for (const TitleTemplateGroup& group : ScanTitleTemplates(TemplateRoot().string()))
        for (const TitleTemplate& entry : group.templates)
            sound += fs::path(entry.path).parent_path().filename() == "sound" && group.name == kSoundGroup;
    if (sound != 1)
        std::abort(); // the fuzzed folder took the sound one with it

    ProjektInfo* movie = tev::fuzz::NewArrangement();
    (void)GetPresetMinLength(templateFile.c_str());
    if (PlayListEntry* title = DropTitleFile(movie, templateFile))
        LoadTitleOrColorEffectFile(title, templateFile.c_str(), true, true, 0);
    for (const char* name : {"fuzzed.tpt", "fuzzed.rtf"}) {
        const fs::path titleFile = tev::fuzz::Scratch() / name;
        tev::fuzz::WriteFileBytes(titleFile, file);
        (void)DropTitleFile(movie, titleFile);
    }
    tev::fuzz::CloseRoad();
    return 0;
}
