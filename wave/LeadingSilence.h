#pragma once

#include "platform/RiffTypes.h"

// How many bytes of silence every WAV file written from now on begins its samples with: bytes
// never written, a hole in the file, so that a test reaches the 4 GiB limit of a WAV file
// without writing 4 GiB. The program's answer (LeadingSilence.cpp) is a weak definition that
// is always 0; a test program that links tests/support/LeadingSilence.cpp gets the one it
// sets instead.
DWORD LeadingSilenceBytes();
