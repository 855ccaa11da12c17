#pragma once

#include "workbook/reader/NumberFormat.h"

// Gives the C library the user's locale (LC_ALL and the like from the environment) for the
// character set, numbers and error texts, once, at start-up before any other thread runs, and
// returns how the prompt lists write real numbers in it: with its decimal separator. What turns
// cells into text is handed this, so no text of a cell depends on the locale the process has
// later.
NumberFormat UseUserLocale();
