#include "workbook/reader/XmlReader.h"

#include "workbook/reader/ZipArchive.h"

#include <expat.h>

#include <cstring>
#include <memory>

namespace {

// The name after its prefix: "table:table-cell" is "table-cell". The parser runs without
// namespace processing, which would copy each namespace's URI into every name it reports and
// more than double the parse time of a large sheet.
std::string_view LocalName(const char* name) {
    const char* local = name;
    const char* at = name;
    for (; *at != '\0'; ++at) {
        if (*at == ':') {
            local = at + 1;
        }
    }
    return {local, static_cast<std::size_t>(at - local)};
}

// Namespace declarations come as attributes; none of them is an attribute a reader asks for.
bool IsNamespaceDeclaration(const char* name) {
    return std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

struct Context {
    XML_Parser parser;
    XmlHandler& handler;
    bool hasDoctype = false;
    int depth = 0;
    bool tooDeep = false;
};

void OnStart(void* data, const char* name, const char** attributes) {
    auto* context = static_cast<Context*>(data);
    // expat keeps every open element; a part that only opens them would hold them all.
    if (++context->depth > kMaxXmlDepth) {
        context->tooDeep = true;
        XML_StopParser(context->parser, XML_FALSE);
        return;
    }
    context->handler.Start(LocalName(name), attributes);
    if (context->handler.Stopped() != WorkbookError::None) {
        XML_StopParser(context->parser, XML_FALSE);
    }
}

void OnEnd(void* data, const char* name) {
    auto* context = static_cast<Context*>(data);
    --context->depth;
    context->handler.End(LocalName(name));
}

void OnText(void* data, const char* text, int length) {
    static_cast<Context*>(data)->handler.Text({text, static_cast<std::size_t>(length)});
}

void OnDoctype(void* data, const char*, const char*, const char*, int) {
    auto* context = static_cast<Context*>(data);
    context->hasDoctype = true;
    XML_StopParser(context->parser, XML_FALSE);
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

const char* XmlAttribute(const char** attributes, std::string_view name) {
    for (; attributes[0] != nullptr; attributes += 2) {
        if (LocalName(attributes[0]) == name && !IsNamespaceDeclaration(attributes[0])) {
            return attributes[1];
        }
    }
    return nullptr;
}

WorkbookError ReadXmlEntry(ZipArchive& archive, const std::string& name, XmlHandler& handler) {
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return WorkbookError::OutOfMemory;
    }
    Context context{parser.get(), handler};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    bool wellFormed = true;
    const WorkbookError error = archive.Read(name, [&](std::string_view piece) {
        wellFormed = XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()),
                               XML_FALSE) == XML_STATUS_OK;
        return wellFormed;
    });
    if (error != WorkbookError::None) {
        return error;
    }
    if (handler.Stopped() != WorkbookError::None) {
        return handler.Stopped();
    }
    if (context.tooDeep) {
        return WorkbookError::XmlTooDeep;
    }
    if (context.hasDoctype || !wellFormed ||
        XML_Parse(parser.get(), nullptr, 0, XML_TRUE) != XML_STATUS_OK) {
        return WorkbookError::BadXml;
    }
    return WorkbookError::None;
}
