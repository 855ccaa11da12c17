#pragma once

#include <string>
#include <string_view>

class ByteSource;
class TextArena;

// Decodes the UTF-8 sequence that begins at at (a lead byte of 0x80 or more) into one or two
// UTF-16 units at out: the number of its bytes, 0 when it is not valid UTF-8 (an overlong
// form, a surrogate, a stray continuation byte), -1 when end cuts it.
int DecodeUtf8Sequence(const char* at, const char* end, char16_t* out);
// Appends UTF-8 text as UTF-16; false, with out holding what came before the fault, when the
// bytes are not valid UTF-8 (an overlong form, a surrogate, a cut sequence).
bool AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
// UTF-8 text as UTF-16 copied into texts, up to its first fault when it is not valid UTF-8.
std::u16string_view CopyUtf8AsWide(TextArena& texts, std::string_view utf8);

enum class TextFileDecoding { Decoded, NotText, Unreadable };

// Decodes a text file's bytes: UTF-8 or UTF-16 (little- or big-endian) when a byte order mark
// says so, else UTF-8 when the bytes are valid UTF-8, else GB18030. The mark is dropped.
// NotText when the bytes fit none of these, Unreadable (errno tells why) when the source
// cannot give them. The bytes are read a block at a time, so that only the decoded text is
// ever held whole.
TextFileDecoding DecodeTextFile(const ByteSource& source, std::u16string& out);
