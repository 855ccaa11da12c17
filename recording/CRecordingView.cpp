/*
 * Defines the global view pointer, which starts out null.
 */
#include "recording/CRecordingView.h"

CRecordingView* g_pRecordingView = nullptr;
