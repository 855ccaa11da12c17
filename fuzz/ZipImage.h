#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A zip file image holding the given entries (name, bytes), stored uncompressed, so that the
// fuzzer's changes to an XML part reach the XML readers rather than breaking a deflate stream.
std::string ZipImage(const std::vector<std::pair<std::string, std::string_view>>& entries);
