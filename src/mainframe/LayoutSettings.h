// The settings form of layouts: the list of layout names, one header
// section per layout and one section per window of a layout, in the
// shipped defaults (surface.ini, read only) and in the program ini. Flag
// words are name lists joined by "|" and matched without regard to case;
// pieces that name nothing are ignored, and bits that no name covers are
// not written. The settings are outside input: numbers are clamped to 32
// bits and values that do not parse leave their field alone.
#pragma once

#include "mainframe/LayoutTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

// Store codes of the settings access: the skin defaults and the program ini.
constexpr DWORD kLayoutDefaultsStore = 0xd0009;
constexpr DWORD kLayoutUserStore = 0xc0006;

// Section name modes: no name part, the "GLOBAL" part, the layout's name.
constexpr DWORD LAYOUT_SECTION_OR_FLAGS = 0x1; // window flags are or-ed into those held
constexpr DWORD LAYOUT_SECTION_GLOBAL = 0x2;
constexpr DWORD LAYOUT_SECTION_NAMED = 0x4;

// One value of a section; nullopt when the key is absent.
using LayoutValueReader = std::function<std::optional<std::string>(const std::string& section, const char* key)>;
LayoutValueReader StoreReader(DWORD store);
// A null key deletes the section; writes into a read-only store do nothing.
void WriteLayoutValue(DWORD store, const std::string& section, const char* key, const char* value);

using LayoutInfoMap = std::map<_tLayoutWndID, _tLayoutWindowInfo>;

std::string LayoutHeaderSection(const char* layoutName, DWORD mode);
std::string LayoutWindowSection(const char* layoutName, DWORD mode, _tLayoutWndID id);

// Value forms.
int64_t ParseLayoutNames(const std::string& text, std::span<const LayoutName> table, bool orMode, int64_t defaultValue);
std::string FormatLayoutNames(int64_t value, std::span<const LayoutName> table, bool orMode);
bool ParseLayoutRect(const std::string& text, RECT* rect);
// "w:h" or a decimal number with "." or ","; 0 (no aspect ratio) for
// anything else, a ratio that is not positive included.
double ParseAspectRatio(const std::string& text);
bool ParseLayoutRule(const std::string& text, _tLayoutAlign* rule);
std::string FormatLayoutRule(const _tLayoutAlign& rule);

// Reads one window section into the map; false when the window has no
// name or neither the map nor the section holds the window.
bool ReadLayoutWindowInfo(const LayoutValueReader& read, const char* layoutName, _tLayoutWndID id,
                          LayoutInfoMap& target, DWORD mode);
// Writes what the program keeps of one window (position, flags, states)
// unless the program setting SaveLayout is 0.
bool SaveLayoutWindowInfo(DWORD store, const char* layoutName, const _tLayoutWindowInfo& info,
                          const _tLayoutWindowInfo& defaults);
// False when the number names no layout number, which refuses the layout.
bool ReadLayoutHeader(const LayoutValueReader& read, _tLayoutPresetData& data, DWORD mode);
void WriteLayoutHeader(DWORD store, const _tLayoutPresetData& data);
bool IsLayoutSavingOn();
