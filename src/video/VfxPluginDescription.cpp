/*
 * Turns a plug-in's description file into a VfxPluginDescription and recognises entry-point
 * libraries by their bytes. ReadVfxPluginDescription loads the text and hands it to
 * ParseVfxPluginDescription, which tries the ini section first and then falls back on the fixed
 * modules of the 3D transition kinds. IsEntryPointPluginLibrary likewise loads a file for
 * IsEntryPointPluginImage, which walks the ELF section table to the dynamic symbols. The byte
 * reads of that walk go through bounds checks, so a cut-off file gives false.
 */
#include "video/VfxPluginDescription.h"

#include "core/IniFileReader.h"
#include "video/VfxPluginInterfaces.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <vector>

namespace {

constexpr int kTextSize = 1024;
// Big enough for any plug-in library we would accept; larger files are not read.
constexpr std::streamsize kLargestLibrary = 64 << 20;

bool HasExtension(const char* path, const char* extension)
{
    const size_t n = std::strlen(path), e = std::strlen(extension);
    return n >= e && strcasecmp(path + n - e, extension) == 0;
}

// Cuts the text to fit and always terminates it. `size` must be at least 1, because `size - 1`
// would wrap at 0.
void CopyText(char* target, size_t size, const char* text)
{
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(target, text, n);
    target[n] = 0;
}

// Reads on after a bad key and only collects the verdict in `valid`, so a refused description can
// still come back partly filled.
bool FillFromIni(CZQIniFileReader& ini, VfxPluginDescription* d)
{
    char text[kTextSize];
    d->version = ini.GetInt(kVfxDescriptionSection, "Version", 0);
    d->compatibleVersion = ini.GetInt(kVfxDescriptionSection, "CompatibleVersion", 0);
    ini.GetString(kVfxDescriptionSection, "DisplayName", "", text, kTextSize);
    CopyText(d->displayName, sizeof d->displayName, text);
    ini.GetString(kVfxDescriptionSection, "PluginType", "", text, kTextSize);
    // An unknown word gives 0, which the check of `valid` below refuses; case does not matter.
    d->type = !strcasecmp(text, "Transition") ? VFX_TYPE_TRANSITION
              : !strcasecmp(text, "SingleFx") ? VFX_TYPE_SINGLE
                                              : 0;
    ini.GetString(kVfxDescriptionSection, "Creation", "", text, kTextSize);
    d->creation = !strcasecmp(text, "CoCreate") ? VFX_CREATION_COCREATE
                  : !strcasecmp(text, "ComDll") ? VFX_CREATION_MODULE
                                                : 0;
    bool valid = d->type != 0 && d->creation != 0;
    if (d->creation == VFX_CREATION_MODULE) {
        ini.GetString(kVfxDescriptionSection, "ComDll", "", text, kTextSize);
        // A shortened path would name another module, so one that does not fit is refused: with
        // 261 bytes, 260 characters are the most. A display name that is too long is merely cut.
        if (std::strlen(text) >= sizeof d->modulePath)
            valid = false;
        CopyText(d->modulePath, sizeof d->modulePath, text);
        valid = valid && d->modulePath[0] != 0;
    } else if (d->creation == VFX_CREATION_COCREATE) {
        ini.GetString(kVfxDescriptionSection, "RegKey", "", text, kTextSize);
        valid = valid && GuidFromString(text, &d->classId);
    }
    ini.GetString(kVfxDescriptionSection, "Interface", "", text, kTextSize);
    if (!strcasecmp(text, "IZQVFXPlugin"))
        d->interfaceId = IID_IZQVFXPlugin;
    else
        valid = false;
    return valid;
}

// The 3D transition files name their module by their kind.
bool FillThreeDDefault(const char* path, VfxPluginDescription* d)
{
    const bool morph = HasExtension(path, ".M3D");
    if (!morph && !HasExtension(path, ".T3D"))
        return false;
    // Only these four fields are set. Versions and display name keep what the ini section gave, or
    // zero when nothing was read.
    d->type = VFX_TYPE_TRANSITION;
    d->creation = VFX_CREATION_MODULE;
    CopyText(d->modulePath, sizeof d->modulePath, morph ? "morph.dll" : "tiles.dll");
    d->interfaceId = IID_IZQVFXPlugin;
    return true;
}

template <class T>
bool ReadAt(const uint8_t* data, size_t size, uint64_t offset, T* out)
{
    // Subtracting after the first test cannot wrap, whereas `offset + sizeof(T)` could for a huge
    // offset taken from the file. The copy also spares the data any need for alignment.
    if (offset > size || size - offset < sizeof(T))
        return false;
    std::memcpy(out, data + offset, sizeof(T));
    return true;
}

} // namespace

bool ParseVfxPluginDescription(const char* text, int length, const char* path, VfxPluginDescription* description)
{
    if (!description)
        return false;
    *description = VfxPluginDescription{};
    CZQIniFileReader ini;
    const bool read = text && length > 0 && ini.ParseText(text, length - 1);
    if (read && FillFromIni(ini, description))
        return true;
    return path && FillThreeDDefault(path, description);
}

// A file that cannot be opened is treated as empty text, so the extension alone then decides: a
// ".T3D" or ".M3D" path still gets its module, any other path gives false.
bool ReadVfxPluginDescription(const char* path, VfxPluginDescription* description)
{
    if (!path || !description)
        return false;
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file)
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return ParseVfxPluginDescription(text.data(), static_cast<int>(text.size()), path, description);
}

bool IsAcceptableVfxPlugin(const VfxPluginDescription& description)
{
    return description.compatibleVersion <= 1 && description.type == VFX_TYPE_TRANSITION;
}

bool IsEntryPointPluginImage(const uint8_t* data, size_t size)
{
    Elf64_Ehdr header;
    // Accepts only 64-bit little-endian shared objects. The section entry size must match exactly,
    // because the loop below steps through the table by sizeof(Elf64_Shdr).
    if (!ReadAt(data, size, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_type != ET_DYN ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    for (uint32_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols;
        if (!ReadAt(data, size, header.e_shoff + uint64_t{i} * sizeof(Elf64_Shdr), &symbols))
            return false;
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym))
            continue;
        Elf64_Shdr names;
        // `sh_link` names the string table of these symbols. The whole table must lie inside the
        // image, since the name comparison below checks its bounds only against `sh_size`.
        if (symbols.sh_link >= header.e_shnum ||
            !ReadAt(data, size, header.e_shoff + uint64_t{symbols.sh_link} * sizeof(Elf64_Shdr), &names) ||
            names.sh_offset > size || names.sh_size > size - names.sh_offset)
            return false;
        const uint64_t count = symbols.sh_size / sizeof(Elf64_Sym);
        for (uint64_t s = 0; s < count; ++s) {
            Elf64_Sym symbol;
            if (!ReadAt(data, size, symbols.sh_offset + s * sizeof(Elf64_Sym), &symbol))
                return false;
            // The array includes the closing zero, so 8 bytes are compared and a longer name such
            // as "xEffectOld" does not match.
            constexpr char kEntry[] = "xEffect";
            // Undefined symbols are ones the library imports, not ones it offers. The last test
            // makes sure that 8 bytes are left in the string table before they are compared.
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC ||
                symbol.st_name >= names.sh_size || names.sh_size - symbol.st_name < sizeof kEntry)
                continue;
            if (std::memcmp(data + names.sh_offset + symbol.st_name, kEntry, sizeof kEntry) == 0)
                return true;
        }
    }
    return false;
}

bool IsEntryPointPluginLibrary(const char* path)
{
    if (!path)
        return false;
    // Opening at the end makes tellg give the file size. A failed tellg gives -1, which the size
    // check refuses together with empty files; the read then has to start from 0 again.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamsize size = file.tellg();
    if (size <= 0 || size > kLargestLibrary)
        return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), size))
        return false;
    return IsEntryPointPluginImage(data.data(), data.size());
}
