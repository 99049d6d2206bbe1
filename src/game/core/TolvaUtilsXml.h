#pragma once
// TolvaUtils' XML file templates (included at the end of TolvaUtils.h).

#include <sstream>

#include "engine/core/Log.h"
#include "game/core/XmlObject.h"

namespace crumble {

template <class T>
bool TolvaUtils::SaveToXml(const std::string& filePath, const T* sourceObj) {
    std::filesystem::path file = PersistentFile(filePath, ".xml");
    eng::Log::Info("TolvaUtils: XML file {}", file.string());
    if (!sourceObj || file.empty()) return false;
    pugi::xml_document doc;
    xml::ToDocument(*sourceObj, doc);
    if (!doc.save_file(file.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        eng::Log::Error("TolvaUtils: cannot write {}", file.string());
        return false;
    }
    return true;
}

template <class T>
std::optional<T> TolvaUtils::LoadFromXml(const std::string& filePath) {
    std::filesystem::path file = PersistentFile(filePath, ".xml");
    std::error_code ec;
    // A refused name and a missing file both give nullopt without an error logged here, as on a
    // first run.
    if (file.empty() || !std::filesystem::exists(file, ec)) return std::nullopt;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    if (!parsed) {
        eng::Log::Error("TolvaUtils: {} is not XML ({} at byte {})", file.string(),
                        parsed.description(), parsed.offset);
        return std::nullopt;
    }
    // Starts from defaults, so fields that the file lacks keep them. A bad value discards the
    // whole object, never returning it half filled.
    T obj{};
    std::string error;
    if (!xml::FromDocument(doc, obj, error)) {
        eng::Log::Error("TolvaUtils: {}: {}", file.string(), error);
        return std::nullopt;
    }
    return obj;
}

// Uses the same mapping and indentation as SaveToXml but returns the text, so no file is involved.
template <class T>
std::string TolvaUtils::Serializer(const T& obj) {
    pugi::xml_document doc;
    xml::ToDocument(obj, doc);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace crumble
