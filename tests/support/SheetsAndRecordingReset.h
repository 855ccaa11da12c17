#pragma once

// The sheet table and the recording state are globals the main dialog and the import share;
// tests that drive them put every one back to its start-up value before and after each test,
// so no test sees the sheets, take folder or recorder another one left.
void ResetSheetsAndRecording();
