// The title templates the editor offers: one group per folder below the
// title directory holding title files (".tfx", ".cfx"), each template named
// by the folder's "translation.ini", else by its file's subject
// ("group: name"), else by its file name.
#pragma once

#include <string>
#include <vector>

struct TitleTemplate {
    std::string name;
    std::string path;
};

struct TitleTemplateGroup {
    std::string name; // "..." when nothing names it
    std::vector<TitleTemplate> templates;
};

// Groups and their templates sorted by name (case-insensitive); folders
// starting with "." and links are not entered, nor deeper than the title
// tree's depth.
std::vector<TitleTemplateGroup> ScanTitleTemplates(const std::string& root);
// The subject (ISBJ) of a title or effect file; empty without one.
std::string ReadTitleFileSubject(const char* path);
