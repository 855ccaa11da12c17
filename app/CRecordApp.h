#pragma once

// The application object: start-up, the main dialog run modally, the end of the run.
class CRecordApp {
public:
    static int Run(int argc, char** argv);
};
