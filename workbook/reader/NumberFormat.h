#pragma once

#include <string>

// How the text of a cell's real number is written: "%.6f" with this decimal separator. The
// program takes the user's once at start-up and hands it to whatever turns cells into text,
// so that no cell's text depends on the process's C locale; the default is the full stop.
struct NumberFormat {
    std::u16string decimalPoint = u".";
};
