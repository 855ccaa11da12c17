// The expat functions the .xlsx and .ods readers call, loaded the first time such a workbook's
// XML is parsed, like libzip beside it (LibzipOnDemand.cpp).
#include "app/ondemand/OnDemandLibrary.h"

#include <expat.h>

namespace {
// The name carries the library's ABI number, so the loader finds the runtime library without the
// development link libexpat.so, and it has to match the <expat.h> these definitions are compiled
// against.
constexpr char kExpat[] = "libexpat.so.1";
} // namespace

// The readers' ordinary calls bind to these definitions, and each looks its function up
// separately. Since dlopen gives a loaded library again, a parser created here is used and freed
// by the same copy of expat.
SONIMER_CALL_ON_DEMAND(kExpat, XML_ParserCreate, XML_Parser, (const XML_Char* encoding), (encoding))
SONIMER_CALL_ON_DEMAND(kExpat, XML_ParserFree, void, (XML_Parser parser), (parser))
SONIMER_CALL_ON_DEMAND(kExpat, XML_SetUserData, void, (XML_Parser parser, void* userData),
                       (parser, userData))
SONIMER_CALL_ON_DEMAND(kExpat, XML_SetElementHandler, void,
                       (XML_Parser parser, XML_StartElementHandler start,
                        XML_EndElementHandler end),
                       (parser, start, end))
SONIMER_CALL_ON_DEMAND(kExpat, XML_SetCharacterDataHandler, void,
                       (XML_Parser parser, XML_CharacterDataHandler handler), (parser, handler))
SONIMER_CALL_ON_DEMAND(kExpat, XML_SetStartDoctypeDeclHandler, void,
                       (XML_Parser parser, XML_StartDoctypeDeclHandler start), (parser, start))
SONIMER_CALL_ON_DEMAND(kExpat, XML_Parse, enum XML_Status,
                       (XML_Parser parser, const char* text, int length, int isFinal),
                       (parser, text, length, isFinal))
SONIMER_CALL_ON_DEMAND(kExpat, XML_StopParser, enum XML_Status,
                       (XML_Parser parser, XML_Bool resumable), (parser, resumable))
