#pragma once

#include <QIcon>
#include <QString>

// The string resources of the program.
enum : unsigned {
    IDS_ABOUTBOX = 101,    // the About item of the window menu
    IDS_APP_TITLE = 57344, // the application title, caption of every message box
};

// The text of a string resource; empty when there is none of that id.
QString LoadString(unsigned id);
// The short name shown in the About box.
QString ProgramShortName();
// The application icon in every size it comes in.
QIcon LoadIcon();
