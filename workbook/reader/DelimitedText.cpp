#include "workbook/reader/DelimitedText.h"

#include <string>

bool DelimitedText::AtRecordEnd() {
    if (m_at >= m_text.size()) {
        return true;
    }
    if (m_text[m_at] == u'\r') {
        ++m_at;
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

bool DelimitedText::ReadQuoted(std::u16string& scratch) {
    // m_at is just past the opening quote; reads up to the closing one.
    scratch.clear();
    while (m_at < m_text.size()) {
        const char16_t c = m_text[m_at++];
        if (c != u'"') {
            scratch.push_back(c);
        } else if (m_at < m_text.size() && m_text[m_at] == u'"') {
            scratch.push_back(u'"');
            ++m_at;
        } else {
            return true;
        }
    }
    return true; // an unclosed quote runs to the end of the text
}

bool DelimitedText::Next(std::u16string_view& field, bool& endsRecord, std::u16string& scratch) {
    if (m_at >= m_text.size() && !m_pendingField) {
        return false;
    }
    m_pendingField = false;
    const bool quoted = m_at < m_text.size() && m_text[m_at] == u'"';
    std::size_t start = m_at;
    if (quoted) {
        ++m_at;
        ReadQuoted(scratch);
        start = m_at;
    }
    while (m_at < m_text.size() && m_text[m_at] != m_separator && m_text[m_at] != u'\r' &&
           m_text[m_at] != u'\n') {
        ++m_at;
    }
    const std::u16string_view rest = m_text.substr(start, m_at - start);
    if (quoted) {
        scratch.append(rest);
        field = scratch;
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
