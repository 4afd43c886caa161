// Turns a markup text into graphical entities: parses it with the XML
// reader and walks the element tree, splitting text into words and spaces.
// The result is one root FormattingEntity whose children are every entity
// of the text in reading order, its formatter set to the root element's
// alignment; the line formatter then breaks them into lines.
#pragma once

#include "gui/render/FormattingEntity.h"
#include "gui/render/LanguageMapper.h"
#include "gui/render/XMLReader.h"

#include <memory>

class EntityBuilder {
public:
    // Throws DefaultException when the mapper is null.
    EntityBuilder(LanguageMapperPtr mapper, unsigned char charSet);
    virtual ~EntityBuilder() = default;

    // Throws DefaultException for markup that is not well-formed or too long.
    // An ampersand always stands for itself: references cannot be written.
    std::shared_ptr<FormattingEntity> generateEntities(const std::string& markup);

    // Longer markup is refused: every blank makes two entities.
    static constexpr size_t kMaxMarkupBytes = 256u << 10;

private:
    void BuildChildren(const XMLNodePtr& node, const EntityPtr& root, const TextStyle& style);
    void AddText(const std::string& text, const EntityPtr& root, const TextStyle& style);
    static EntityPtr MakeTextEntity(const std::string& text, size_t start, size_t length, const TextStyle& style);

    // The style a root element leaves is where the next text starts from.
    TextStyle m_style;
    std::unique_ptr<common::general::io::XMLReader> m_reader;
    LanguageMapperPtr m_mapper;
};
