#pragma once

#include "composer/optionScreens/ShopChoices.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QWidget>

class KvTileGrid;
class ShopPillButton;

// The backgrounds of the chosen theme that the product may use: the first
// five are chosen at start; a theme with one background goes on by itself.
class SubThemesProductScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        ProductVariationsModel variant;
        ProductDetailsModel product;
        ThemeModel theme;
    };

    explicit SubThemesProductScreen(Args args, QWidget *parent = nullptr);

    void selectAllSubThems(qint64 count);
    void prosegui();
    // A tap on background tile `index`.
    void tapBackground(int index);
    void pressSelectAll();

    const SubThemeSelection &selection() const { return m_selection; }
    KvTileGrid *grid() const { return m_grid; }
    ShopPillButton *proseguiButton() const { return m_prosegui; }
    ShopPillButton *selectAllButton() const { return m_selectAll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Args m_args;
    SubThemeSelection m_selection;
    bool m_firstShown = false;
    KvTileGrid *m_grid = nullptr;
    ShopPillButton *m_prosegui = nullptr;
    ShopPillButton *m_selectAll = nullptr;
};
