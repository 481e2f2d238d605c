/*
 * Works out column counts and tile sizes for card grids, builds the list views that show them, and
 * reports failures. The functions keep no state: cardGrid makes a view, and fitTiles then sizes it
 * through tileSize for a given number of columns.
 */
#include "screens/widgets/common/KvHistoryGrid.h"

#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QListView>
#include <QScrollBar>

#include <cmath>

int KvHistoryGrid::columnCount(double windowWidth)
{
    const double a = 0.8 * windowWidth;
    // std::round takes halves away from zero.
    const double n = std::round(a / 305.0);
    // Rounds up in effect. A window of 1000 gives a = 800, n = 3 and 3 columns; 1250 gives a =
    // 1000, n = 3, and since 1000 is more than 915, 4 columns.
    const int columns = a > n * 305.0 ? int(n) + 1 : int(n);
    // A window too narrow to hold any column still shows one.
    return qMax(1, columns);
}

QSize KvHistoryGrid::tileSize(int areaWidth, int columns, int spacing)
{
    const int c = qMax(1, columns);
    // With an area of 1000, 3 columns and spacing 10 this is 980 / 3 = 326, the remainder dropped,
    // and the height becomes 196.
    const int width = qMax(1, (areaWidth - (c - 1) * spacing) / c);
    return {width, qMax(1, qRound(width * 3.0 / 5.0))};
}

QSize KvHistoryGrid::fitTiles(QListView *grid, QSize area, int columns)
{
    grid->setFixedSize(qMax(1, area.width()), qMax(1, area.height()));
    const int usable = grid->width() - grid->verticalScrollBar()->sizeHint().width() - 2;
    const QSize tile = tileSize(usable, columns);
    // This 10 matches tileSize's default spacing; change the two together.
    grid->setGridSize(QSize(tile.width() + 10, tile.height() + 10));
    return tile;
}

QListView *KvHistoryGrid::cardGrid(QAbstractItemModel *model, QAbstractItemDelegate *delegate,
                                   const QString &objectName, QWidget *parent)
{
    auto *grid = new QListView(parent);
    grid->setObjectName(objectName);
    // The view takes ownership of neither the model nor the delegate, so the caller must keep both
    // alive while the grid uses them.
    grid->setModel(model);
    grid->setItemDelegate(delegate);
    grid->setViewMode(QListView::IconMode);
    grid->setMovement(QListView::Static);
    grid->setFlow(QListView::LeftToRight);
    grid->setWrapping(true);
    grid->setResizeMode(QListView::Adjust);
    grid->setUniformItemSizes(true);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setMouseTracking(true);
    grid->viewport()->setAttribute(Qt::WA_Hover);
    return grid;
}

void KvHistoryGrid::reportFailure(QWidget *context, const QString &title, const QString &text, const QString &logFile,
                                  const QString &logOperation)
{
    StaticClass::kvFailureDialog(context, title, text);
    KvDataLog::start(KvDataLog::CodeLogError_Database,
                     logOperation + QStringLiteral(" - Error: ") + text + QStringLiteral(" - stk: "), logFile,
                     logOperation);
}
