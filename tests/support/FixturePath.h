#pragma once

#include <string>

// The path of a workbook fixture in tests/fixtures/.
inline std::string FixturePath(const std::string& name) {
    return std::string(SONIMER_SOURCE_DIR) + "/tests/fixtures/" + name;
}
