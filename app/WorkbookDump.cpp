#include "app/WorkbookDump.h"

#include <cstdio>

int RunWorkbookDump(int, char**) {
    std::fputs("sonimer: --dump is not available yet\n", stderr);
    return 1;
}
