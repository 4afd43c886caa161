/*
 * Parses markup and walks its tree depth first, appending an entity for each word, blank and
 * mapped element to a single root container. The language mapper decides which elements become
 * entities and which only change the style. Styles pass down the recursion by value, while m_style
 * belongs to the builder and carries over from one generateEntities call to the next.
 */
#include "gui/render/EntityBuilder.h"

#include "gui/render/DefaultException.h"
#include "gui/render/SimpleFormatter.h"
#include "gui/render/SimpleString.h"

using common::general::io::XMLNode;
using common::general::io::XMLReader;

EntityBuilder::EntityBuilder(LanguageMapperPtr mapper, unsigned char charSet) : m_mapper(std::move(mapper))
{
    if (!m_mapper)
        throw DefaultException("EntityBuilder::EntityBuilder(): ILanguageMapper not instantiated.\n");
    m_style.charSet = charSet;
}

std::shared_ptr<FormattingEntity> EntityBuilder::generateEntities(const std::string& markup)
{
    if (!m_reader)
        m_reader = std::make_unique<XMLReader>();
    // The limit applies to the text as passed in, before each ampersand grows to five bytes.
    if (markup.size() > kMaxMarkupBytes)
        throw DefaultException("EntityBuilder::generateEntities()\nThe markup is too long.\n");
    try {
        m_reader->LoadFromString(ReplacedAll(markup, "&", "&amp;"));
    } catch (const DefaultException& e) {
        throw DefaultException("EntityBuilder::generateEntities()\n" + e.GetMessage());
    }
    // The root exists before the first node is looked up, so a document without one gives an empty
    // container and not null.
    auto root = std::make_shared<FormattingEntity>(std::make_shared<SimpleFormatter>(0, 0));
    auto node = std::make_shared<XMLNode>();
    if (!m_reader->GetFirstChild(nullptr, node))
        return root;
    // Writes into the member, not a copy, so the root element's style also becomes the starting
    // style of the next markup this builder handles.
    m_mapper->ApplyStyle(node, m_style);
    int horizontal = 0, vertical = 0;
    m_mapper->GetAlignment(node, horizontal, vertical);
    root->GetFormatter()->SetHorizontalAlignment(horizontal);
    root->GetFormatter()->SetVerticalAlignment(vertical);
    BuildChildren(node, root, m_style);
    return root;
}

// Every entity goes to the root: the result is one flat list in reading order.
void EntityBuilder::BuildChildren(const XMLNodePtr& node, const EntityPtr& root, const TextStyle& style)
{
    if (!node->HasChildNodes())
        return;
    // Each level has its own node object, which GetNextSibling overwrites in place. Sharing one
    // across levels would lose the parent's position during the recursion.
    auto child = std::make_shared<XMLNode>();
    for (bool more = m_reader->GetFirstChild(node, child); more; more = m_reader->GetNextSibling(child, child)) {
        TextStyle own = style; // a child's changes never reach its following siblings
        if (child->GetName() == "#text") {
            AddText(child->GetValue(), root, own);
        } else if (EntityPtr entity = m_mapper->CreateEntity(child)) {
            // The attributes change the copied style as well, so text nested in this element
            // inherits them. The entity is added before its children are visited, which keeps the
            // reading order.
            m_mapper->ApplyAttributes(entity, child, own);
            root->AddChild(entity);
        } else {
            m_mapper->ApplyStyle(child, own);
        }
        BuildChildren(child, root, own);
    }
}

void EntityBuilder::AddText(const std::string& text, const EntityPtr& root, const TextStyle& style)
{
    if (text.find(' ') == std::string::npos) {
        // One unbreakable entity; its line feeds read as blanks.
        auto word = std::make_shared<SimpleString>(text);
        word->SetStyle(style);
        word->ReplaceAll("\n", " ");
        word->RemoveTabs();
        word->RemoveLineFeeds();
        root->AddChild(word);
        return;
    }
    size_t start = 0;
    // Each blank ends a word, even an empty one: "a  b" gives "a", space, an empty word, space,
    // "b". After a trailing blank, start equals the size and no further word is added.
    for (size_t blank; (blank = text.find(' ', start)) != std::string::npos; start = blank + 1) {
        root->AddChild(MakeTextEntity(text, start, blank - start, style));
        auto space = std::make_shared<SpecialCharacter>(SpecialCharacter::kSpace);
        space->SetStyle(style);
        root->AddChild(space);
    }
    if (start < text.size())
        root->AddChild(MakeTextEntity(text, start, text.size() - start, style));
}

// Makes the entity for one piece between blanks. Unlike the path for text without blanks, it does
// not turn line feeds into blanks first.
EntityPtr EntityBuilder::MakeTextEntity(const std::string& text, size_t start, size_t length, const TextStyle& style)
{
    auto word = std::make_shared<SimpleString>(text.substr(start, length));
    word->SetStyle(style);
    word->RemoveLineFeeds();
    word->RemoveTabs();
    return word;
}
