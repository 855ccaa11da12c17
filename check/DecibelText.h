#pragma once

#include <QString>

// A level in dB of full scale as the program prints it: one decimal ("-6.0", "-0.0" just
// below full scale), "-inf" for digital silence.
QString DecibelText(double db);
