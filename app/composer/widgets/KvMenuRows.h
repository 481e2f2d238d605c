#pragma once

#include <QRect>

class QMenu;

// A menu drawn as tall rows: at the left a 24 x 24 icon, a gap of 5, then the
// text; every row 48 high. The menu keeps its own keyboard and pointer
// handling; only its rows are measured and painted here.
namespace kvmenurows {

inline constexpr int kRowHeight = 48;
inline constexpr int kIconSize = 24;
inline constexpr int kGap = 5;
// Room left of the icon and right of the text.
inline constexpr int kPadding = 12;

struct RowParts {
    QRect icon;
    QRect text;
};

// Where the icon and the text of a row lie, left to right.
RowParts partsOf(const QRect &row);

// Gives `menu` the row look, left to right whatever the direction of the
// widget it opens from.
void apply(QMenu *menu);

} // namespace kvmenurows
