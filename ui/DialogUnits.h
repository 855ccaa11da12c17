#pragma once

#include <QRect>

// The dialog layouts are given in dialog units. With the base units of the dialog font
// (6 × 13 pixels) a horizontal unit is 6 / 4 pixels and a vertical unit 13 / 8 pixels;
// every coordinate converts on its own and rounds to the nearest pixel.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 13;

// number × numerator / denominator, rounded to the nearest integer with halves away from
// zero, without overflow in the intermediate product.
int MulDiv(int number, int numerator, int denominator);

// The pixel rectangle of a control placed at (x, y) with size (width, height) in dialog units.
QRect DialogUnitsToPixels(int x, int y, int width, int height);

class QFont;

// The font of the dialogs' own texts (labels, buttons): the font whose base units the
// conversion above assumes, 8 points at 96 dots per inch.
QFont DialogFont();
