// The decoration pages' catalogue and a decoration put on an object: the
// input is a decoration file (laid as a ".CFX" and a ".TFX"), then after "--translation--\n" the
// "translation.ini" of its tab's folder and after "--list--\n" the
// "decoration.ini" of a further folder that lists the file into the tabs.
// A sound tab lies beside the fuzzed one and must stay as it is; every
// entry's lengths are within their ranges, and each file the catalogue
// offers is put on a picture of a movie as the page puts it, then taken
// off again.
#include "FuzzInput.h"
#include "ProgramSetting.h"

#include "effectpages/DecorationCatalogue.h"
#include "effectpages/Decorations.h"
#include "tests/support/ArrangementBuilder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRate = 48000;

const fs::path& Content()
{
    static const fs::path folder = tev::fuzz::Scratch() / "decorations";
    return folder;
}

bool WithinRanges(const DecorationContentItem& item)
{
    return (item.minimumObjectLength == -1 ||
            (item.minimumObjectLength >= 1 && item.minimumObjectLength <= kMaximumDecorationObjectSeconds)) &&
           item.minimumDecorationLength >= 1 && item.minimumDecorationLength <= kMaximumDecorationMilliseconds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    for (const char* folder : {"Sound", "Fuzzed", "Listed"})
        fs::create_directories(Content() / folder);
    tev::fuzz::WriteFileBytes(Content() / "Sound" / "plain.CFX", "");
    tev::fuzz::WriteFileBytes(Content() / "Sound" / "translation.ini", "[plain]\nname=Plain\nmin_length_dec=2000\n");
    tev::fuzz::WriteFileBytes(Content() / "easyfx.ini",
                              "[easyfx]\nfun_content_dir_1=" + (Content() / "Sound").string() +
                                  "\nfun_content_dir_2=" + (Content() / "Fuzzed").string() +
                                  "\nfun_content_add=" + (Content() / "Listed").string() + "\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [file, settings] = tev::fuzz::SplitInput(data, size, "--translation--\n");
    const auto [translation, list] = tev::fuzz::SplitInput(reinterpret_cast<const uint8_t*>(settings.data()),
                                                           settings.size(), "--list--\n");
    // Both kinds: an object decoration and a title one.
    tev::fuzz::WriteFileBytes(Content() / "Fuzzed" / "fuzzed.CFX", file);
    tev::fuzz::WriteFileBytes(Content() / "Fuzzed" / "fuzzed.TFX", file);
    tev::fuzz::WriteFileBytes(Content() / "Fuzzed" / "translation.ini", translation);
    tev::fuzz::WriteFileBytes(Content() / "Listed" / "fuzzed.CFX", file);
    tev::fuzz::WriteFileBytes(Content() / "Listed" / "decoration.ini", list);

    DecorationCatalogue catalogue((Content() / "easyfx.ini").string());
    std::vector<std::string> captions;
    catalogue.LoadContentLists(captions, "More");
    const auto& tabs = catalogue.Tabs();
    if (tabs.empty() || tabs[0].empty() || tabs[0][0].name != "Plain" || tabs[0][0].minimumDecorationLength != 2000)
        std::abort(); // the fuzzed folder changed the sound tab

    // The movie goes first: its undo copies still hold the files' objects.
    {
        ArrangementBuilder movie(6);
        movie.vip->pi_Periods = kRate;
        PlayListEntry* picture = movie.Add(2, 0, 10 * kRate, MF_PICTURE);
        for (size_t tab = 0; tab < tabs.size(); ++tab)
            for (const DecorationContentItem& item : tabs[tab]) {
                if (item.path == DECORATION_LINK_PATH)
                    continue;
                if (!WithinRanges(item))
                    std::abort(); // a length no conversion to samples may take
                (void)catalogue.GetContentIconPath(item, int(tab));
                if (IsTfxFile(item.path)) {
                    (void)InsertTitleDecoration(picture, movie.vip, item.path, -1, -1, false);
                    (void)RemoveTitleDecoration(picture, movie.vip);
                } else {
                    (void)InsertDecoration(picture, movie.vip, item.path, -1, -1, false);
                    (void)RemoveDecoration(picture, movie.vip, false);
                }
            }
    }
    tev::fuzz::CloseRoad();
    return 0;
}
