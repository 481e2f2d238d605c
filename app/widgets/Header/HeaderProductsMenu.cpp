/*
 * Builds the "Prodotti" label and its drop-down button, and fills the menu from the process-wide
 * KvStaticCatalogs::KvCategories. Opening the menu rebuilds it from that list, or starts a load
 * when the list is empty. A choice travels as two texts, which are resolved to an identifier only
 * when it is tapped; the backend's answer then goes to the products screen. Both coroutines can
 * outlive the widget, so after awaiting they check a QPointer before touching any member.
 */
#include "widgets/Header/HeaderProductsMenu.h"

#include "catalogs/KvStaticCatalogs.h"
#include "composer/widgets/IconTextButton.h"
#include "screens/KvOpen.h"
#include "services/EndpointCall.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/MainMenu/MainMenu.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// Matches the exact text, and the first of several equal descriptions wins. The result points into
// the given vector, so it must not be kept across a change to that vector or a co_await.
const CategoryModel *firstWithText(const std::vector<CategoryModel> &categories, const QString &text)
{
    for (const CategoryModel &c : categories)
        if (c.description == text)
            return &c;
    return nullptr;
}

QString menuStyle()
{
    return QStringLiteral("QMenu { background: white; border: 1px solid %1; padding: 4px 0; }"
                          "QMenu::item { color: black; padding: 14px 28px 14px 12px; min-width: 160px; }"
                          "QMenu::item:selected { background: %2; color: %3; }"
                          "QMenu::separator { height: 1px; background: %1; }")
        .arg(AppColors::css(AppColors::color(AppColors::waitingOutline)), AppColors::css(AppColors::accentTint),
             AppColors::css(AppColors::color(AppColors::accent)));
}

} // namespace

HeaderProductsMenu::HeaderProductsMenu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("headerProductsMenu"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    IconTextButtonOptions label;
    label.inVertical = false;
    label.fontColor = Qt::black;
    label.text = QStringLiteral("Prodotti");
    label.fontSize = 16;
    label.asset = QStringLiteral("assets/icons/header/prodotti_ico_header.png");
    label.icoWidth = 30;
    label.spaceIconText = 8;
    m_label = new IconTextButton(label, this);
    row->addWidget(m_label);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("productsMenuButton"));
    m_button->setToolTip(QStringLiteral("Mostra menù"));
    m_button->setIcon(KvGlyphs::icon(KvGlyphs::Glyph::ChevronDown, 20, Qt::black));
    m_button->setIconSize(QSize(20, 20));
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::PointingHandCursor);
    // A plain press opens the menu at once; the default mode would need the button held down.
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 4px; } QToolButton::menu-indicator { image: none; }"));
    m_menu = new QMenu(m_button);
    m_menu->setStyleSheet(menuStyle());
    m_menu->setFont(KvFonts::font(KvFonts::fallbackFamily(), 15, QFont::Normal));
    m_button->setMenu(m_menu);
    // aboutToShow fires before the menu appears, so the entries are already current when it is
    // drawn.
    connect(m_menu, &QMenu::aboutToShow, this, &HeaderProductsMenu::rebuildMenu);
    row->addWidget(m_button);
}

// Keeps the catalogue's order and leaves out childless categories: with A holding two
// sub-categories and B none, only A is listed.
QStringList HeaderProductsMenu::firstLevel(const std::vector<CategoryModel> &categories)
{
    QStringList texts;
    for (const CategoryModel &c : categories)
        if (!c.categories.empty())
            texts << c.description;
    return texts;
}

QStringList HeaderProductsMenu::secondLevel(const std::vector<CategoryModel> &categories, const QString &categoryText)
{
    QStringList texts;
    // An unknown text gives an empty list.
    if (const CategoryModel *c = firstWithText(categories, categoryText))
        for (const CategoryModel &sub : c->categories)
            texts << sub.description;
    return texts;
}

std::optional<qint64> HeaderProductsMenu::chosenId(const std::vector<CategoryModel> &categories,
                                                   const QString &categoryText, const QString &subText)
{
    const CategoryModel *c = firstWithText(categories, categoryText);
    if (!c)
        return std::nullopt;
    const CategoryModel *sub = firstWithText(c->categories, subText);
    // A sub-category found with identifier 0 or -1 gives no result, just like a text that matches
    // nothing.
    if (!sub || sub->id <= 0)
        return std::nullopt;
    return sub->id;
}

void HeaderProductsMenu::rebuildMenu()
{
    m_menu->clear();
    const std::vector<CategoryModel> &categories = KvStaticCatalogs::KvCategories;
    if (categories.empty()) {
        m_menu->addAction(loadingText)->setEnabled(false);
        // Reopening the menu during a load must not start a second request, so m_loading lets only
        // one run at a time.
        if (!m_loading)
            kvLaunch(loadCatalogue(), "HeaderProductsMenu::loadCatalogue");
        return;
    }
    for (const QString &text : firstLevel(categories)) {
        QMenu *sub = m_menu->addMenu(text);
        sub->setStyleSheet(menuStyle());
        sub->setFont(m_menu->font());
        for (const QString &subText : secondLevel(categories, text)) {
            QAction *action = sub->addAction(subText);
            // The texts are captured by value rather than as pointers to the categories, so an
            // entry stays usable if the catalogue is replaced while the menu is open.
            connect(action, &QAction::triggered, this, [this, text, subText] {
                kvLaunch(onTapSubMenu(text, subText), "HeaderProductsMenu::onTapSubMenu");
            });
        }
    }
}

QCoro::Task<> HeaderProductsMenu::loadCatalogue()
{
    QPointer<HeaderProductsMenu> self(this);
    // Set before the first suspension, so a menu opened meanwhile already sees the load as
    // running.
    m_loading = true;
    QString failure;
    try {
        QCoro::Task<std::vector<CategoryModel>> fetching = MainMenu::fetchTopLevel();
        co_await std::move(fetching);
    } catch (...) {
        failure = kvCurrentErrorText();
    }
    // m_loading and m_menu belong to the widget, so nothing below may run once it is gone.
    if (!self)
        co_return;
    // Cleared on failure too, so the next opening can try again.
    m_loading = false;
    if (!failure.isEmpty()) {
        m_menu->close();
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore"), failure);
        co_return;
    }
    // Filled even if the menu closed meanwhile (a click elsewhere, a window
    // taking the focus): the next opening then shows the catalogue at once.
    rebuildMenu();
}

// The texts are taken by value because the coroutine frame must own them while it is suspended.
QCoro::Task<> HeaderProductsMenu::onTapSubMenu(QString categoryText, QString subText)
{
    const std::optional<qint64> id = chosenId(KvStaticCatalogs::KvCategories, categoryText, subText);
    if (!id)
        co_return;
    QPointer<HeaderProductsMenu> self(this);
    m_menu->close();
    ProductsScreenArgs args;
    QString failure;
    bool failed = false;
    try {
        args.categories = co_await EndpointCall::doGetCategoryList(*id);
        // Products are requested only for a category without further sub-categories, so at most
        // one of the two lists is filled. An error in either request ends in the same handler.
        if (args.categories.empty())
            args.products = co_await EndpointCall::doGetProductList(*id);
    } catch (...) {
        // A flag separate from the text, so an error with an empty message still counts as a
        // failure.
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    if (failed) {
        // Said to the customer rather than lost: the menu otherwise looks as
        // if it ignored the choice.
        StaticClass::kvMessageDialog(self, QStringLiteral("Prodotto non configurato"),
                                     QStringLiteral("Al momento non è possibile ordinare questo prodotto.\r\n\r\n")
                                         + StaticClass::kvFailureText(failure));
        co_return;
    }
    args.title = subText.isEmpty() ? QStringLiteral("Foto") : subText;
    KvOpen::productsScreen(self, args);
}
