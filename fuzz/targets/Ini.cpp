// Ini files through the in-memory reader (with its include lines) and the
// profile functions: every section and key read back, one value written and
// the file saved. Beside the input lies an ini it may include, in the same
// folder and in a subfolder, and a FIFO that nobody writes.
#include "FuzzInput.h"

#include "core/IniFileReader.h"
#include "platform/profile/Profile.h"

#include <filesystem>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directories(tev::fuzz::Scratch() / "sub");
    tev::fuzz::WriteScratchFile("included.ini", "[Included]\r\nKey=Value\r\n$include<sub/deeper.ini>\r\n");
    tev::fuzz::WriteScratchFile("sub/deeper.ini", "[Deeper]\nA=1\n");
    mkfifo((tev::fuzz::Scratch() / "pipe.ini").c_str(), 0600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("input.ini", data, size);
    static std::vector<char> buffer(65536);
    {
        CZQIniFileReader reader;
        if (reader.Open(path.c_str())) {
            reader.GetSectionNames(buffer.data(), int(buffer.size()));
            for (const std::string& section : tev::fuzz::SplitNulList(buffer.data(), buffer.size())) {
                char key[256], value[256];
                for (bool more = reader.FindFirstKey(section.c_str(), key, value, sizeof key); more;
                     more = reader.FindNextKey(section.c_str(), key, value, sizeof key))
                    (void)reader.GetInt(section.c_str(), key, 0);
            }
            reader.WriteString("Fuzz", "Written", "1");
            reader.Save();
        }
    }
    tev::fuzz::WriteScratchFile("input.ini", data, size);
    // Small buffers too, so that lists are cut at every fill level.
    for (DWORD room = 1; room <= 64; ++room)
        GetPrivateProfileSectionNames(buffer.data(), room, path.c_str());
    GetPrivateProfileSectionNames(buffer.data(), DWORD(buffer.size()), path.c_str());
    for (const std::string& section : tev::fuzz::SplitNulList(buffer.data(), buffer.size())) {
        std::vector<char> keys(4096);
        GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), DWORD(keys.size()), path.c_str());
        for (const std::string& key : tev::fuzz::SplitNulList(keys.data(), keys.size()))
            (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 0, path.c_str());
        GetPrivateProfileSection(section.c_str(), buffer.data(), DWORD(buffer.size()), path.c_str());
    }
    WritePrivateProfileString("Fuzz", "Written", "1", path.c_str());
    return 0;
}
