#pragma once

#include "services/models/CategoryModel.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class IconTextButton;
class QMenu;
class QToolButton;

// "Prodotti" in the header: a two-level menu over the catalogue's top level
// (categories that have sub-categories, then those sub-categories). Choosing a
// sub-category asks the backend for its content and opens the products list.
class HeaderProductsMenu : public QWidget {
    Q_OBJECT
public:
    explicit HeaderProductsMenu(QWidget *parent = nullptr);

    // First level: the top-level categories with sub-categories, by text.
    static QStringList firstLevel(const std::vector<CategoryModel> &categories);
    // Second level: the sub-categories of the first category with this text.
    static QStringList secondLevel(const std::vector<CategoryModel> &categories, const QString &categoryText);
    // The identifier a choice leads to; none when the choice no longer
    // names anything or its identifier is not above 0.
    static std::optional<qint64> chosenId(const std::vector<CategoryModel> &categories, const QString &categoryText,
                                          const QString &subText);

    // The action of a sub-category (the menus close first).
    QCoro::Task<> onTapSubMenu(QString categoryText, QString subText);

    QToolButton *menuButton() const { return m_button; }
    QMenu *menu() const { return m_menu; }
    // Fills the menu from the catalogue held now (done each time it opens).
    // Without one (a start that could not load it) the menu says it is
    // loading and asks the lab for it again.
    void rebuildMenu();
    static inline const QString loadingText = QStringLiteral("Caricamento in corso...");

private:
    QCoro::Task<> loadCatalogue();

    bool m_loading = false;
    IconTextButton *m_label = nullptr;
    QToolButton *m_button = nullptr;
    QMenu *m_menu = nullptr;
};
