#pragma once

#include <functional>

// Calls visit with the name of every entry of the open folder, "." and ".." included, from
// the first entry whatever read the descriptor before; nothing when the folder cannot be read.
void ForEachFolderEntry(int folder, const std::function<void(const char* name)>& visit);
