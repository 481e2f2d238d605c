#pragma once

#include "composer/models/KvPhoto.h"
#include "composer/models/modelsDesign/ThemeModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class KvTileGrid;
class QStackedWidget;

// The theme choice of a composed product: reads the product design once,
// sets the variant's least number of photos from its pages and offers its
// themes; a variant that skips the choice goes on with the first theme.
class ThemesProductScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        KvPhotoListPtr photos = std::make_shared<KvPhotoList>();
        ProductDetailsModel product;
        ProductVariationsModel variant;
    };

    static const QString title;
    static const QString unexpectedTitle;
    static const QString unexpectedText;

    explicit ThemesProductScreen(Args args, QWidget *parent = nullptr);

    // Started once, at set-up.
    QCoro::Task<> getProductDesign();

    bool isLoading() const { return m_state.loading; }
    // The design was read, or its reading ended.
    bool isDone() const { return m_state.done; }
    const ProductVariationsModel &variant() const { return m_args.variant; }
    const std::optional<std::vector<ThemeModel>> &themes() const { return m_state.themes; }
    KvTileGrid *grid() const { return m_grid; }
    void tapTheme(int index);

private:
    void refresh();

    struct State {
        bool loading = true;
        bool done = false;
        std::optional<std::vector<ThemeModel>> themes;
    };

    Args m_args;
    State m_state;
    QStackedWidget *m_body = nullptr;
    KvTileGrid *m_grid = nullptr;
};
