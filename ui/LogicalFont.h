#pragma once

#include <QFont>
#include <QString>

constexpr int kFontWeightDefault = 0;
constexpr int kFontWeightBold = 700;

// A font described as its height, weight and face. The height is the character cell
// height in pixels (ascent plus descent), not the em size.
struct LogicalFont {
    int height;
    int weight;
    QString faceName;
};

// The font whose cell height is the record's height: its pixel (em) size is the height
// scaled by the em size over ascent plus descent of the face that the name resolves to.
QFont CreateFontIndirect(const LogicalFont& record);
