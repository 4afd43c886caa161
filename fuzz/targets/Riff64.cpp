// Files of 64-bit RIFF chunks walked as the ZQV reader walks them: the root,
// every list and chunk below it, the short chunks of a "ZQLIST32"; then the
// frame table read in both versions, rebuilt by scanning and appended.
#include "FuzzInput.h"

#include "import/Riff64.h"
#include "import/ZQVFrameTable.h"
#include "platform/mmio/Files.h"

namespace {

void Walk(HANDLE file, const R64ListDesc& parent, int depth)
{
    R64ListDesc child{};
    for (int n = 0; n < 4096 && R64Descend(file, &child, &parent); ++n) {
        if (std::string_view(child.id, 8) == "ZQLIST32") {
            R32ChunkDesc entry{};
            while (R32Descend(file, &entry, &child) && R32Ascend(file, &entry)) {}
        } else if (R64IsListId(child.id) && depth < 8) {
            Walk(file, child, depth + 1);
        }
        if (!R64Ascend(file, &child))
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("file.zqv", data, size);
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    if (R64ListDesc* root = R64FindRiff(file, "ZQJVID64")) {
        Walk(file, *root, 0);
        delete R64FindChunk(file, root, "ZQJVH264");
        delete R64FindList64(file, root, "ZQJVFL64");
        delete root;
    }
    // Small counts from the input's length keep the tables small.
    delete CZQVFrameTable::Read(file, 3, size % 7, size % 3);
    delete CZQVFrameTable::ReadVersion0(file, 1 + size % 5);
    if (CZQVFrameTable* built = CZQVFrameTable::Build(file, nullptr)) {
        built->AppendFrameTableToFile(file, 0);
        delete built;
    }
    CloseHandle(file);
    return 0;
}
