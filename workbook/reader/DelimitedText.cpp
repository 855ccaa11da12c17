/*
 * Walks the text once from front to back, handing out one field per call of Next. m_at is the
 * single position: Next and its helpers ReadQuoted and AtRecordEnd move it forward as they consume
 * characters, never back. m_pendingField carries one fact from a call to the next, that a
 * separator was just consumed.
 */
#include "workbook/reader/DelimitedText.h"

#include <string>

bool DelimitedText::AtRecordEnd() {
    if (m_at >= m_text.size()) {
        return true;
    }
    if (m_text[m_at] == u'\r') {
        ++m_at;
        // CR LF is taken as one break; otherwise the LF would end a second, empty record.
        if (m_at < m_text.size() && m_text[m_at] == u'\n') {
            ++m_at;
        }
        return true;
    }
    if (m_text[m_at] == u'\n') {
        ++m_at;
        return true;
    }
    return false;
}

void DelimitedText::ReadQuoted() {
    // m_at is just past the opening quote; reads up to the closing one, or to the end of the
    // text when the quote is never closed.
    m_unquoted.clear();
    while (m_at < m_text.size()) {
        const char16_t c = m_text[m_at++];
        if (c != u'"') {
            m_unquoted.push_back(c);
        } else if (m_at < m_text.size() && m_text[m_at] == u'"') {
            m_unquoted.push_back(u'"');
            ++m_at;
        } else {
            return;
        }
    }
}

bool DelimitedText::Next(std::u16string_view& field, bool& endsRecord) {
    // The text a, gives a and then an empty field: the separator leaves m_at at the end, and only
    // m_pendingField keeps that second field from being lost.
    if (m_at >= m_text.size() && !m_pendingField) {
        return false;
    }
    m_pendingField = false;
    const bool quoted = m_at < m_text.size() && m_text[m_at] == u'"';
    std::size_t start = m_at;
    if (quoted) {
        ++m_at;
        ReadQuoted();
        start = m_at;
    }
    while (m_at < m_text.size() && m_text[m_at] != m_separator && m_text[m_at] != u'\r' &&
           m_text[m_at] != u'\n') {
        ++m_at;
    }
    const std::u16string_view rest = m_text.substr(start, m_at - start);
    if (quoted) {
        m_unquoted.append(rest);
        field = m_unquoted;
    } else {
        field = rest;
    }
    if (m_at < m_text.size() && m_separator != u'\0' && m_text[m_at] == m_separator) {
        ++m_at;
        m_pendingField = true;
        endsRecord = false;
    } else {
        endsRecord = AtRecordEnd();
    }
    return true;
}
