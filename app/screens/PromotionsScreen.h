#pragma once

#include "services/models/PromotionModel.h"

#include <QWidget>

#include <vector>

class Header;
class ItemPromotionScreen;
class PromotionsModel;
class QListView;

// A grid of promotions, five to a row: a tile copies its code or leads to
// the promoted product's sheet (the home screen when it names no product).
// Opened by its named route from the list it stored last.
class PromotionsScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString title;
        std::vector<PromotionModel> promotions;
    };
    static constexpr int kColumns = 5;

    explicit PromotionsScreen(Args args, QWidget *parent = nullptr);
    // The screen the route builds: the list stored last.
    static PromotionsScreen *fromRoute();

    void onTapItem(int row);
    void onTapItemPromotion(qint64 id);
    void copyCode(const QString &code);

    const std::vector<PromotionModel> &promotions() const { return m_state.promotions; }
    Header *header() const { return m_header; }
    QListView *grid() const { return m_grid; }
    PromotionsModel *model() const { return m_model; }
    ItemPromotionScreen *tileView() const { return m_delegate; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State {
        std::vector<PromotionModel> promotions;
    };

    void applySizes();

    Args m_args;
    State m_state;
    Header *m_header = nullptr;
    QListView *m_grid = nullptr;
    PromotionsModel *m_model = nullptr;
    ItemPromotionScreen *m_delegate = nullptr;
};
