#include "app/CRecordApp.h"

#include <cstdio>

int CRecordApp::Run(int, char**) {
    std::fputs("sonimer: the main window is not available yet\n", stderr);
    return 1;
}
