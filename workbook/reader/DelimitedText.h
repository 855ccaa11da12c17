#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Splits text into records and fields as RFC 4180 describes: a field in double quotes may hold
// the separator, line breaks and doubled quotes; records end at CR LF, LF or CR. It is lenient
// where files are: a quote inside an unquoted field is kept as it stands, and text after a
// closing quote joins the field.
class DelimitedText {
public:
    // separator u'\0' splits no fields: each record is one field.
    DelimitedText(std::u16string_view text, char16_t separator)
        : m_text(text), m_separator(separator) {}

    // The next field, valid until the next call (a quoted one is unquoted into a buffer of
    // this object's). endsRecord tells whether it is the last field of its record. False at
    // the end of the text.
    bool Next(std::u16string_view& field, bool& endsRecord);

private:
    void ReadQuoted();
    bool AtRecordEnd();

    std::u16string_view m_text;
    char16_t m_separator;
    std::size_t m_at = 0;
    bool m_pendingField = false; // a separator ended the last field, so one more follows
    std::u16string m_unquoted;   // the last quoted field, its quoting undone
};
