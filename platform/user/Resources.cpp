#include "platform/user/Resources.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/CompiledResources.h"
#include "platform/win32/Errors.h"

#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

std::mutex& FolderLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string& FolderOverride()
{
    static auto* s = new std::string;
    return *s;
}

} // namespace

HBITMAP CreateBitmapFromBmpBytes(const std::vector<uint8_t>& file)
{
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    if (file.size() < sizeof fh + sizeof ih)
        return nullptr;
    std::memcpy(&fh, file.data(), sizeof fh);
    std::memcpy(&ih, file.data() + sizeof fh, sizeof ih);
    if (fh.bfType != 0x4D42 || ih.biSize < sizeof ih || ih.biSize > file.size() - sizeof fh || ih.biWidth <= 0 ||
        ih.biHeight == 0 || ih.biPlanes != 1 || (ih.biCompression != BI_RGB && ih.biCompression != BI_BITFIELDS))
        return nullptr;
    const uint64_t colours = ih.biBitCount <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount))
                                                : (ih.biCompression == BI_BITFIELDS ? 3 : 0);
    const uint64_t infoSize = ih.biSize + colours * 4;
    const uint64_t stride = ((uint64_t(ih.biWidth) * ih.biBitCount + 31) / 32) * 4;
    const uint64_t height = ih.biHeight < 0 ? uint64_t(-int64_t(ih.biHeight)) : uint64_t(ih.biHeight);
    if (colours > 256 || sizeof fh + infoSize > file.size() || fh.bfOffBits > file.size() ||
        stride * height > file.size() - fh.bfOffBits)
        return nullptr;
    std::vector<uint8_t> info(file.begin() + sizeof fh, file.begin() + ptrdiff_t(sizeof fh + infoSize));
    reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof ih;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    if (bitmap && bits)
        std::memcpy(bits, file.data() + fh.bfOffBits, stride * height);
    return bitmap;
}

namespace {

HBITMAP LoadBmpFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return CreateBitmapFromBmpBytes(bytes);
}

// A resource name as the file name it is kept under; names are single
// file names, never paths.
bool ResourceFileName(LPCSTR name, std::string& out)
{
    if (!name)
        return false;
    if (IS_INTRESOURCE(name)) {
        out = std::to_string(reinterpret_cast<uintptr_t>(name));
        return true;
    }
    out = name;
    return !out.empty() && out.find_first_of("/\\") == std::string::npos && out != "." && out != "..";
}

} // namespace

void SetResourceFolder(const char* folder)
{
    std::lock_guard lock(FolderLock());
    FolderOverride() = folder ? folder : "";
}

std::string GetResourceFolder()
{
    {
        std::lock_guard lock(FolderLock());
        if (!FolderOverride().empty())
            return FolderOverride();
    }
    if (const char* env = std::getenv("TEV4_RESOURCES"); env && *env)
        return env;
    return TEV_RESOURCE_DIR;
}

namespace {

HBITMAP LoadModuleBitmap(HMODULE module, LPCSTR name)
{
    auto entry = reinterpret_cast<ResourceModuleEntry>(dlsym(module, kResourceModuleEntry));
    size_t size = 0;
    const unsigned char* bytes = entry && IS_INTRESOURCE(name)
                                     ? entry(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)), &size)
                                     : nullptr;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return CreateBitmapFromBmpBytes(std::vector<uint8_t>(bytes, bytes + size));
}

} // namespace

HMODULE LoadLibraryEx(LPCSTR path, HANDLE, DWORD)
{
    if (!path || path[0] != '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    if (instance)
        return LoadModuleBitmap(instance, name);
    std::string file;
    if (!ResourceFileName(name, file)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadBmpFile(GetResourceFolder() + "/bitmaps/" + file + ".bmp");
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_BITMAP || cx != 0 || cy != 0 || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP bitmap = (flags & LR_LOADFROMFILE) && !IS_INTRESOURCE(name) ? LoadBmpFile(name)
                                                                        : LoadBitmap(instance, name);
    return static_cast<HANDLE>(bitmap);
}
