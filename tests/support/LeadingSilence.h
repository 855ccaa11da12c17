#pragma once

#include "wave/LeadingSilence.h"

// Every WAV file written from now on begins its samples with this many bytes of silence that
// are never written (see wave/LeadingSilence.h). 0, the default, begins them empty.
void SetLeadingSilence(DWORD bytes);
