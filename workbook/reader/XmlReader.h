#pragma once

#include "workbook/reader/WorkbookError.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

class ZipArchive;

// What an XML part's reader is told as expat streams through it. Names are local names, their
// prefix dropped: the parts of one format never use one local name for two things that the
// readers tell apart.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // attributes: name, value, name, value, ..., null.
    virtual void Start(std::string_view name, const char** attributes) = 0;
    virtual void End(std::string_view name) = 0;
    // A piece of character data, in UTF-8; one text may come in several pieces.
    virtual void Text(std::string_view text) = 0;
    // A limit was passed: the reader asks to stop with that error.
    virtual WorkbookError Stopped() const { return WorkbookError::None; }
};

// The value of attribute name (local name) in expat's attribute list, or null.
const char* XmlAttribute(const char** attributes, std::string_view name);

// The number that text begins with, as std::from_chars reads it (what follows the number is
// ignored); none when text does not begin with one of that type or the number is out of range.
template <typename Number> std::optional<Number> XmlNumber(std::string_view text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? std::optional<Number>(value) : std::nullopt;
}
// The same for an attribute's value, none when the attribute is missing (text is null).
template <typename Number> std::optional<Number> XmlNumber(const char* text) {
    return text != nullptr ? XmlNumber<Number>(std::string_view(text)) : std::nullopt;
}

// The most elements open at once in a part; a part nested deeper is refused as XmlTooDeep. No
// workbook part nests past a dozen.
inline constexpr int kMaxXmlDepth = 256;

// Streams entry name of archive through handler with expat, in pieces, never holding the part
// whole. A part with a document type declaration is refused as BadXml before any entity in it
// could be declared or expanded.
WorkbookError ReadXmlEntry(ZipArchive& archive, const std::string& name, XmlHandler& handler);
