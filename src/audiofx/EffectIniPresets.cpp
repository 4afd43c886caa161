/*
 * Saves an effect's settings to a section of an INI file and loads them back. A parameter takes
 * one P key with value, tag and name; a buffer takes a B key with size and state, followed by
 * numbered data keys. The state says how the data lines are read: 0 for plain hex, 1 for text, 2
 * for zlib-packed hex. Both directions walk the effect through ForEachSetting, so a change to what
 * one side writes needs the same change in the other.
 */
#include "audiofx/EffectIniPresets.h"

#include "audiofx/AudioEffect.h"
#include "platform/profile/Profile.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNotSaved = 0x1;
constexpr uint32_t kTextBuffer = 0x8;
constexpr int kLineBytes = 32;

// "P0012", "B0003": a parameter's or a buffer's key.
std::string Key(char kind, int32_t id)
{
    // Four digits are a minimum, not a limit: id 12345 gives P12345.
    char key[32];
    std::snprintf(key, sizeof key, "%c%04d", kind, id);
    return key;
}

// The key of a data line: "<header>_<n>", or "<header>_2_<n>" for compressed data.
std::string LineKey(const std::string& header, bool compressed, size_t line)
{
    // The different infix keeps packed and plain lines of one buffer apart: B0003_2_1 against
    // B0003_1. The header's state decides which series is read.
    return header + (compressed ? "_2_" : "_") + std::to_string(line);
}

std::string ReadValue(const char* file, const char* section, const std::string& key, int size)
{
    std::vector<char> value(static_cast<size_t>(size) + 1, '\0');
    GetPrivateProfileString(section, key.c_str(), "", value.data(), static_cast<DWORD>(value.size()), file);
    return value.data();
}

bool HasKey(const char* file, const char* section, const std::string& key)
{
    // A default nobody writes tells a missing key from an empty one.
    static const char* kMissing = "\x01missing";
    // Sixteen bytes are enough: the marker has 8 characters, and a longer value is cut but still
    // differs from it.
    char value[16];
    GetPrivateProfileString(section, key.c_str(), kMissing, value, sizeof value, file);
    return std::string(value) != kMissing;
}

// The lines of a buffer's data, until a key is missing; false when they
// would hold more than a buffer may.
bool ReadHexLines(const char* file, const char* section, const std::string& header, bool compressed,
                  std::vector<uint8_t>& bytes)
{
    for (size_t line = 1;; ++line) {
        const std::string key = LineKey(header, compressed, line);
        if (!HasKey(file, section, key))
            return true;
        const std::string hex = ReadValue(file, section, key, 260);
        // Takes two digits at a time and ignores an odd last one. A pair that is not hex, such as
        // "1g", ends this line only; reading goes on with the next key.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            uint8_t byte = 0;
            const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
            if (error != std::errc() || end != hex.data() + i + 2)
                break;
            bytes.push_back(byte);
        }
        // Checked after each line, so a file with endless lines can exceed the limit by one line
        // at most before it is refused.
        if (bytes.size() > static_cast<size_t>(kMaxIniBufferBytes))
            return false;
    }
}

// A parameter's id and default when it is one that is kept; the answer for
// the others: true for those not saved, false for a missing one.
std::optional<bool> KeptParameter(CAudioEffect* effect, int index, int32_t& id, float& defaultValue)
{
    // An empty result tells the caller to go on; a filled one is the caller's own return value.
    // The id is set in both cases, the default only when the range was found.
    id = effect->GetParameterId(index);
    if (effect->HasParameterFlagsById(id, kNotSaved))
        return true;
    float minimum = 0, maximum = 0;
    if (!effect->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return false;
    return std::nullopt;
}

} // namespace

bool SaveParameterToIni(CAudioEffect* effect, const char* file, const char* section, int index)
{
    int32_t id = 0;
    float defaultValue = 0;
    if (const std::optional<bool> other = KeptParameter(effect, index, id, defaultValue))
        return *other;
    const char* name = effect->GetParameterNameById(id);
    char value[128];
    // Value 0.5, tag 2 and name Gain give "0.500000,2,Gain". Loading reads the two numbers and
    // ignores the name.
    std::snprintf(value, sizeof value, "%lf,%d,%.19s", static_cast<double>(effect->GetParameterValueById(id)),
                  effect->GetParameterTag(id), name ? name : "");
    return WritePrivateProfileString(section, Key('P', id).c_str(), value, file) != FALSE;
}

// Returns true without writing for buffers that are not saved or are empty. Text goes into one
// line as it is; other data is packed and split into hex lines, with the header written first.
bool SaveParameterBufferToIni(const char* file, const char* section, CAudioParameterBuffer* buffer)
{
    if (!file || !*file || !section || !*section || !buffer)
        return false;
    if (buffer->Flags() & kNotSaved)
        return true;
    const int32_t n = buffer->SizeBytes();
    if (n <= 0)
        return true;
    const uint8_t* data = buffer->GetData(0);
    int state = 0;
    std::vector<uint8_t> packed;
    if (buffer->Flags() & kTextBuffer) {
        state = 1;
    } else {
        // Leaves zlib more room than the data itself, 1112 bytes for 1000. If packing fails all
        // the same, the state stays 0 and the raw bytes are written.
        uLongf length = static_cast<uLongf>(n * 1.1 + 12);
        packed.resize(length);
        if (compress(packed.data(), &length, data, static_cast<uLong>(n)) == Z_OK && length > 0 &&
            length <= packed.size()) {
            packed.resize(length);
            state = 2;
        }
    }
    const std::string header = Key('B', buffer->Id());
    char value[160];
    std::snprintf(value, sizeof value, "%d, %d, %.99s", n, state, buffer->Name().c_str());
    if (!WritePrivateProfileString(section, header.c_str(), value, file))
        return false;
    if (state == 1) {
        // The text may fill the buffer without a terminator, so the search for its end stops at n.
        const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), n));
        return WritePrivateProfileString(section, (header + "_1_1").c_str(), text.c_str(), file) != FALSE;
    }
    const uint8_t* bytes = state == 2 ? packed.data() : data;
    const size_t total = state == 2 ? packed.size() : static_cast<size_t>(n);
    bool written = true;
    // 70 bytes give lines of 32, 32 and 6 bytes, numbered 1 to 3. The numbers must have no gap,
    // since reading stops at the first missing key.
    for (size_t at = 0, line = 1; written && at < total; at += kLineBytes, ++line) {
        std::string hex;
        for (size_t i = at; i < total && i < at + kLineBytes; ++i) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
            hex += pair;
        }
        written = WritePrivateProfileString(section, LineKey(header, state == 2, line).c_str(), hex.c_str(), file) !=
                  FALSE;
    }
    return written;
}

namespace {

// Every parameter while they succeed, then every buffer (locked while it is
// handled); the result is whether all succeeded.
template <class Parameter, class Buffer>
bool ForEachSetting(CAudioEffect* effect, Parameter parameter, Buffer buffer)
{
    // A failed parameter stops the remaining parameters but not the buffers: they arrive locked,
    // and the loop must reach each one to unlock it.
    bool ok = true;
    for (int i = 0; ok && i < effect->GetParameterCount(); ++i)
        ok = parameter(i);
    for (CAudioParameterBuffer* b : effect->LockParameterBuffers()) {
        // The call stands before ok so that it still runs after an earlier failure.
        ok = buffer(b) && ok;
        b->Unlock();
    }
    return ok;
}

} // namespace

bool SavePresetToIni(CAudioEffect* effect, const char* file, const char* section)
{
    // If the hook refuses, nothing is written.
    return effect->PresetHook(1) &&
           ForEachSetting(
               effect, [&](int i) { return SaveParameterToIni(effect, file, section, i); },
               [&](CAudioParameterBuffer* b) { return SaveParameterBufferToIni(file, section, b); });
}

bool LoadParameterFromIni(CAudioEffect* effect, const char* file, const char* section, int index)
{
    int32_t id = 0;
    float defaultValue = 0;
    if (const std::optional<bool> other = KeptParameter(effect, index, id, defaultValue))
        return *other;
    const std::string text = ReadValue(file, section, Key('P', id), 200);
    float value = defaultValue;
    int tag = 0;
    // Text that doesn't begin with a number falls back to the default. If only the tag is
    // unreadable, the value is kept and the tag is 0.
    if (!text.empty() && std::sscanf(text.c_str(), "%f,%d", &value, &tag) < 1)
        value = defaultValue;
    // A file's value is held to the parameter's range.
    effect->SetParameterValueById(id, value, true, true);
    effect->SetParameterTag(id, tag);
    return true;
}

// A missing header is no error and resets the buffer; a damaged header, an unknown state or too
// much data returns false and leaves the buffer as it was.
bool LoadParameterBufferFromIni(const char* file, const char* section, CAudioParameterBuffer* buffer)
{
    if (!file || !*file || !section || !*section || !buffer)
        return false;
    if (buffer->Flags() & kNotSaved)
        return true;
    const std::string header = Key('B', buffer->Id());
    if (!HasKey(file, section, header)) {
        buffer->ResetToDefault();
        return true;
    }
    int size = 0, state = -1;
    if (std::sscanf(ReadValue(file, section, header, 255).c_str(), "%d, %d", &size, &state) < 2)
        return false;
    if (state == 1) {
        const std::string key = header + "_1_1";
        if (HasKey(file, section, key)) {
            const std::string text = ReadValue(file, section, key, 260);
            // One more byte than the text, so the terminator is stored too: "abc" takes 4 bytes. A
            // buffer that is already larger keeps its size.
            if (buffer->SizeBytes() < static_cast<int32_t>(text.size()) + 1)
                buffer->Resize(static_cast<int32_t>(text.size()) + 1);
            buffer->SetBufferData(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
        }
        return true;
    }
    if (state != 0 && state != 2)
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadHexLines(file, section, header, state == 2, bytes))
        return false;
    // The size comes from the file, so it is checked against the limit before memory is taken for
    // it.
    if (state == 2 && size > 0 && size <= kMaxIniBufferBytes) {
        // Unpacked into the size the header gives; damaged data keep the bytes as read.
        std::vector<uint8_t> unpacked(static_cast<size_t>(size));
        uLongf length = static_cast<uLongf>(unpacked.size());
        if (uncompress(unpacked.data(), &length, bytes.data(), static_cast<uLong>(bytes.size())) == Z_OK &&
            length > 0) {
            unpacked.resize(length);
            bytes = std::move(unpacked);
        }
    }
    // Unpacked data sets the buffer's size exactly, up or down. Plain data can only enlarge it: 40
    // bytes read for a buffer of 64 leave it at 64.
    if (buffer->SizeBytes() < static_cast<int32_t>(bytes.size()) || state == 2)
        buffer->Resize(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        buffer->SetBufferData(bytes.data(), static_cast<int32_t>(bytes.size()), 0);
    return true;
}

bool LoadPresetFromIni(CAudioEffect* effect, const char* file, const char* section)
{
    // The hook runs last, and only if everything loaded. After a failure, settings already loaded
    // stay in the effect; nothing is rolled back.
    return ForEachSetting(
               effect, [&](int i) { return LoadParameterFromIni(effect, file, section, i); },
               [&](CAudioParameterBuffer* b) { return LoadParameterBufferFromIni(file, section, b); }) &&
           effect->PresetHook();
}
