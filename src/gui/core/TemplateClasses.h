// The control classes a template file builds records for: each class's
// name as written in `controlClass`, how its record is made with the class
// defaults, and its reader.
#pragma once

#include "gui/core/ControlTemplate.h"

#include <memory>

struct TemplateClass {
    const char* name;
    std::unique_ptr<tagsZQTemplateRecord> (*make)();
    bool (*read)(CZQIniFileReader* reader, const char* section, tagsZQTemplateRecord* record,
                 CZQControlTemplateCacheEntry* entry);
};

// The class of that name (without regard to case), null for "unknown" and
// any class without a reader.
const TemplateClass* FindTemplateClass(const char* name);

// The row of one class: its record made with the defaults and read through
// the class reader.
template <class Record, bool (*Read)(CZQIniFileReader*, const char*, Record*, CZQControlTemplateCacheEntry*)>
constexpr TemplateClass TemplateClassRow(const char* name)
{
    return {name, [] { return std::unique_ptr<tagsZQTemplateRecord>(std::make_unique<Record>()); },
            [](CZQIniFileReader* reader, const char* section, tagsZQTemplateRecord* record,
               CZQControlTemplateCacheEntry* entry) {
                auto* typed = dynamic_cast<Record*>(record);
                return typed && Read(reader, section, typed, entry);
            }};
}
