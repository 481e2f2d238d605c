#pragma once

#include <QSize>
#include <QString>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QListView;
class QWidget;

// What the customer's history screens (saved projects, orders, promotions)
// share: their grids of cards and the way they report a failure.
struct KvHistoryGrid {
    // The grids of the order list and of the active promotions: how many
    // columns a window of this width gets (0.8 of it, counted in steps of
    // 305, rounded up; at least one).
    static int columnCount(double windowWidth);
    // Tiles of width : height = 5 : 3 sharing `areaWidth` after the spacing.
    static QSize tileSize(int areaWidth, int columns, int spacing = 10);
    // Sizes `grid` to `area` and its cells to such tiles (the scroll bar's
    // room kept whether it shows or not); gives the tile.
    static QSize fitTiles(QListView *grid, QSize area, int columns);

    // A grid of cards painted by `delegate`: fixed cells, left to right,
    // scrolling by pixels, no selection, the pointer tracked for the cards'
    // buttons.
    static QListView *cardGrid(QAbstractItemModel *model, QAbstractItemDelegate *delegate, const QString &objectName,
                               QWidget *parent);

    // Shows a failure through StaticClass::kvFailureDialog and sends its
    // diagnostic record: `operation` + " - Error: ",
    // the text and " - stk: ".
    static void reportFailure(QWidget *context, const QString &title, const QString &text, const QString &logFile,
                              const QString &logOperation);
};
