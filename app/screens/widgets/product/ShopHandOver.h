#pragma once

#include "screens/IntakeHandOver.h"
#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "widgets/Header/HeaderMode.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

// Everything the photo source screen is opened with.
using ChooseSourceRequest = PhotoIntakeArgs;

// Where the shop hands over to the screens after it: the photo source and
// the cart, and the bar every shop screen puts at its top. Each is reached
// through here only, so the screens stay the same when the next step moves.
class ShopHandOver {
public:
    ShopHandOver() = delete;

    enum class Target { None, ChooseSource, Cart };

    static void openChooseSource(QWidget *from, ChooseSourceRequest request);
    static void openCart(QWidget *from, ModelItemPreOrderPtr line);

    // Paints a screen's ground (white unless told).
    static void paintGround(QWidget *screen, const QColor &ground = Qt::white);
    // A shop screen's frame: its ground, and a column that starts with the
    // top bar (mode as the header takes it).
    static class QVBoxLayout *screenColumn(QWidget *screen, HeaderMode headerMode, const QColor &ground = Qt::white);
    // The bar at the top of a shop screen (mode as the header takes it).
    static QWidget *header(QWidget *parent, HeaderMode mode);

    // The title of a failed wait on the backend.
    static const QString failureTitle;

    // The last hand-over of the run (diagnostics and tests read it).
    static inline Target lastTarget = Target::None;
    static inline std::optional<ChooseSourceRequest> lastChooseSource;
    static inline ModelItemPreOrderPtr lastCartLine;

    static void resetForTests();
};
