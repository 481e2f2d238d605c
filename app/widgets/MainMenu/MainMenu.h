#pragma once

#include "services/models/CategoryModel.h"

#include <QAbstractListModel>
#include <QFont>
#include <QCoro/QCoroTask>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <vector>

class QListView;

// The tabs of the main menu: the catalogue's top level, which tab is
// selected and whether a tab's content is loading.
class MainMenuModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconAssetRole = Qt::UserRole + 1, SelectedRole, BusyRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setCategories(std::vector<CategoryModel> categories);
    const std::vector<CategoryModel> &categories() const { return m_categories; }
    void setSelected(int row);
    int selected() const { return m_selected; }
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

private:
    std::vector<CategoryModel> m_categories;
    int m_selected = 0;
    bool m_busy = false;
};

// One tab: the category's icon in a white circle over its name; the selected
// tab is white and joins the page below.
class MainMenuTabDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTabWidth = 85;
    static constexpr int kTabHeight = 104;
    using QStyledItemDelegate::QStyledItemDelegate;
    // Where a tab's name is written and in which font: 12 points, smaller
    // for a name whose longest word would not fit the tab's width.
    struct Label {
        QRectF box;
        QFont font;
    };
    static Label label(const QRect &itemRect, const QString &name, bool selected);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The orange category bar of the home screen. It loads the catalogue's top
// level once per run, opens the first tab, and hands the home screen the
// sub-categories of a tab (or sends it back to the projects); a category
// without sub-categories opens its products.
class MainMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 190;
    static inline const QString offlineTitle = QStringLiteral("Connessione Internet Assente");
    static inline const QString offlineText =
        QStringLiteral("In assenza di connessione internet il catalogo ed i prodotti non verranno aggiornati.");

    explicit MainMenu(QWidget *parent = nullptr);

    // The start of the bar (begun by the constructor, not awaited).
    QCoro::Task<> initMainMenu();
    // The catalogue's top level asked of the lab and kept for the run (and in
    // its store); every bar and menu that was left without it hears of it
    // (KvChanges::Catalogue). The one road to the top level, so that a start
    // that failed to load it can load it later.
    static QCoro::Task<std::vector<CategoryModel>> fetchTopLevel();
    // Loads what a category leads to.
    QCoro::Task<> setCategory(CategoryModel category);
    // A tab was tapped (ignored while a tab is loading).
    void onTapItemMenu(int index);

    // The asset a category's image text names ("~" then an optional "/"),
    // none when it names none.
    static std::optional<QString> iconAsset(const QString &imageText);

    MainMenuModel *model() const { return m_model; }
    QListView *tabs() const { return m_tabs; }
    // The start of the bar has ended (started() was sent).
    bool hasStarted() const { return m_started; }

Q_SIGNALS:
    // The chosen category's sub-categories, for the store grid.
    void categoriesChosen(const std::vector<CategoryModel> &categories);
    // The home tab: back to the recent projects.
    void goHomeChosen();
    // The start of the bar ended (whatever its outcome).
    void started();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshTabs();
    // The top level arrived after this bar's start failed to load it: the
    // bar fills and opens its first tab, as its start would have.
    void catalogueArrived();

    MainMenuModel *m_model = nullptr;
    QWidget *m_search = nullptr;
    QListView *m_tabs = nullptr;
    bool m_started = false;
};
