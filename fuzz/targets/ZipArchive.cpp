// Zip archives unpacked into a scratch folder: every entry is checked
// before anything is written.
#include "FuzzInput.h"

#include "import/InfoZip.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = tev::fuzz::WriteScratchFile("archive.zip", data, size);
    const std::filesystem::path out = tev::fuzz::Scratch() / "unpacked";
    CInfoZip zip;
    zip.Unzip(archive.c_str(), out.c_str());
    zip.UnzipFile(archive.c_str(), "a.txt", out.c_str());
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    return 0;
}
