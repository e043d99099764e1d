#pragma once
// Builds templates from JSON documents (format in docs/templates.md).

#include <memory>
#include <string>

#include "engine/core/Template.h"

namespace engine {

class TemplateLoader {
public:
    // Reads assets/<path>.json. nullptr, with one error line naming the file, entity path and
    // field, when the document cannot be built.
    static std::shared_ptr<Template> LoadFile(const std::string& resourcePath);
    // Builds from a document already in memory; `origin` names it in error lines.
    static std::shared_ptr<Template> FromJson(const std::string& text, const std::string& origin);
};

}  // namespace engine
