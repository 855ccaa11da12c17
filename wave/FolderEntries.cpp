#include "wave/FolderEntries.h"

#include <dirent.h>
#include <unistd.h>

void ForEachFolderEntry(int folder, const std::function<void(const char* name)>& visit) {
    const int copy = ::dup(folder);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) {
            ::close(copy);
        }
        return;
    }
    // A copy of a descriptor shares its offset: start at the first entry whatever read the
    // folder before.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        visit(entry->d_name);
    }
    ::closedir(dir);
}
