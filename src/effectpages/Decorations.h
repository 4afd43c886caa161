// Decorations of an object of the arrangement (its host): a ".CFX" file
// whose member objects carry the host's link key while the host carries the
// master mark and the file's name, or a ".TFX" title decoration, a group of
// linked objects around a title object inside the host's time. Free
// functions over the model; all answer the quiet value without host or
// arrangement.
#pragma once

#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

bool IsCfxFile(const std::string& path);
bool IsTfxFile(const std::string& path);

// Every object of every track, in track and object order, whose link key is
// `key` (none for key 0).
std::vector<PlayListEntry*> FindObjectsWithLinkKey(ProjektInfo* arrangement, int32_t key);
// The object's decoration file name, empty without one.
std::string GetObjectDecorationFile(const PlayListEntry* object);
// Forgets the object's decoration file; a master also loses its members.
void RemoveObjectDecoration(ProjektInfo* arrangement, PlayListEntry* host);
// Adds the decoration file's objects between start and end, linked to the
// host; a title file (".tfx") makes a title over the range with the file's
// objects around it, linked to each other. Refused (false, nothing changes)
// unless start < end lies inside the host and the file exists and brings at
// least one object.
bool InsertDecorationFile(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file, int32_t start,
                          int32_t end, bool redraw);

bool HasDecoration(const PlayListEntry* object, const ProjektInfo* arrangement);
std::string GetDecorationFile(const PlayListEntry* object, const ProjektInfo* arrangement);
bool RemoveDecoration(PlayListEntry* object, ProjektInfo* arrangement, bool withUndo);
// Relative positions in the host (0..1); a negative one takes the host's
// visible edge. Always true.
bool InsertDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                      double relativeEnd, bool redraw);
PlayListEntry* FindDecorationPositionMember(PlayListEntry* host, ProjektInfo* arrangement);
int32_t GetDecorationPositionMiddle(PlayListEntry* host, ProjektInfo* arrangement);
double GetDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement);
double GetDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement);
// Moves the decoration to a new part of its host, keeping the effects the
// user gave its members. A move the insertion refuses leaves the decoration
// as it was; false then.
bool MoveDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd);

// The title decoration's members: the objects of the lowest link key that
// holds a title object, among those inside the host (ending up to half a
// second after it).
std::vector<PlayListEntry*> FindTitleDecorationMembers(PlayListEntry* host, ProjektInfo* arrangement);
bool HasTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement);
// A ".tfx" title decoration over the relative range of the host (negative:
// its visible edge); the play cursor goes to its position member. Always true.
bool InsertTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                           double relativeEnd, bool redraw);
bool RemoveTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement);
PlayListEntry* FindTitlePositionMember(PlayListEntry* host, ProjektInfo* arrangement);
int32_t GetTitlePositionMiddle(PlayListEntry* host, ProjektInfo* arrangement);
std::string GetTitleDecorationFile(PlayListEntry* host, ProjektInfo* arrangement);
double GetTitleDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement);
double GetTitleDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement);
// Moves the edges of every title member to the new range (a negative
// relative value leaves that edge).
bool MoveTitleDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd);
