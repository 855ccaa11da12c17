/*
 * Holds one program-wide atomic pointer to a monitor, null at start-up.
 */
#include "audio/CMonitorTarget.h"

std::atomic<CMonitorTarget*> g_pRecordDlg{nullptr};
