// The harmony tables and instrument lists of loop collections: BPM.inf in a
// style (or substyle) folder, and the user's store tarnisks.dat, which keeps
// a copy of every table read from a content disc under "label\style" so that
// it stays known with the disc out of the drive.
#pragma once

#include <string>
#include <vector>

constexpr int kHarmonySteps = 7;
constexpr size_t kHarmonyNameLength = 15;

// The last table read: the sample names of the seven steps and the scale.
struct HarmonyTable {
    std::string samples[kHarmonySteps];
    std::string scale;
};
HarmonyTable& GetHarmonyTable();

// tarnisks.dat in the user's configuration folder.
std::string GetTarniskIniPath();
// "BPM.inf" in the folder of the path (or the folder above it with up); a
// path ending in the separator is a folder itself. Empty when there is none.
std::string GetBpmInfPath(const std::string& path, bool up);
// The store's section of the style folder above the path's folder for a
// volume label; false for no label, "Audio CD" or no such folder.
bool GetHarmonySection(const std::string& path, const std::string& label, std::string* section);
// Reads "Sample1" … "Sample7" and "Scale" of the section into the table;
// true when the scale (or else any sample) was there.
bool ReadHarmonyTableFrom(const std::string& file, const std::string& section);
// Writes the table into the store's section for the path's style.
bool WriteHarmonyTable(const std::string& path, const std::string& label);
// The store's section, else the style's BPM.inf (copied into the store when
// the file lies on a disc), else the substyle's BPM.inf.
bool ReadHarmonyTableOfFile(const std::string& path, const std::string& label, bool onDisc);
// The key's patterns from the store's section, else the style's BPM.inf
// (copied into the store), else the store's "AllTarnisks"; false and empty
// when none holds any.
bool ReadInstrumentList(const std::string& path, const std::string& label, std::vector<std::string>* patterns,
                        const char* key);
// The substyle name patterns that always have pitch variants, and those
// that never have them.
bool ReadInstrumentsWithHarmonies(const std::string& path, const std::string& label,
                                  std::vector<std::string>* patterns);
bool ReadInstrumentsWithoutHarmonies(const std::string& path, const std::string& label,
                                     std::vector<std::string>* patterns);
