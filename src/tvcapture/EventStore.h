// Where the event store keeps its files. The store's operations are members
// of the service-information table (ServiceInformation.h).
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TZQEvent;

// The per-user "EPG" folder: the catalogue and the files it looks up by service.
constexpr DWORD kEpgUserDataFolder = 0x10000A;
// The shared programme-guide folder (the guide's channel table).
constexpr DWORD kEpgSharedFolder = 0x200009;

// The programme-guide folder setting, else the per-user folder.
std::string GuideEventFileFolder();
// Where the event worker saves a service's events.
std::string GuideEventFilePath(int serviceId);
// True for a name "EPGtemp<number>.ini" (either separator), with the number.
bool EventFileServiceId(const std::string& path, int* serviceId);
// ...and lying straight inside one of the guide folders, no link.
bool IsGuideEventFile(const std::string& path, int* serviceId);

enum class EventFileRead { Missing, Read, Damaged };
// Reads a whole event file: its events (when asked for) and its reference
// time; the archive's cause of a damaged file in *cause.
[[nodiscard]] EventFileRead ReadEventFile(const std::string& path, std::vector<std::unique_ptr<TZQEvent>>* events,
                                          int64_t* reference, int* cause = nullptr);
