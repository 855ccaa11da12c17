#include "app/HeadlessTake.h"

#include <cstdio>

int RunHeadlessTake(int, char**) {
    std::fputs("sonimer: --record is not available yet\n", stderr);
    return 1;
}
