#pragma once

class QLabel;

// Has label show its text as a static control does: as it stands, without markup, from the
// top left, long lines wrapped.
void MakeStaticText(QLabel& label);
