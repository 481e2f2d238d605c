/*
 * Keeps one app-wide breadcrumb trail in static state and draws it as a row with a back arrow and
 * clickable names. Building a row first adds its own crumb to the trail and then freezes a copy
 * for display. A click picks a target route and the crumb to cut from, and goTo hands both to
 * KvNavigate, which receives the cut as a call-back. The arrow reads the live trail, while the
 * names use the frozen copy.
 */
#include "widgets/BreadCrumpKv.h"

#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "widgets/KvNavigate.h"
#include "widgets/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

void StaticBreadCrumpManager::AddRoute(const StaticRouteBreadCrump &crumb)
{
    // The name is the key: adding a known one changes nothing, neither its place nor its route, so
    // a screen can be rebuilt without doubling its crumb.
    for (const auto &c : std::as_const(listRoute))
        if (c.name == crumb.name)
            return;
    listRoute.append(crumb);
}

void StaticBreadCrumpManager::RemoveRoute(const StaticRouteBreadCrump &crumb)
{
    for (qsizetype i = 0; i < listRoute.size(); ++i) {
        if (listRoute[i].name == crumb.name) {
            // Removes the match and everything behind it: cutting B from A, B, C leaves A. An
            // unknown name leaves the trail whole.
            listRoute.remove(i, listRoute.size() - i);
            return;
        }
    }
}

void StaticBreadCrumpManager::SetInizialRoute()
{
    listRoute.clear();
}

void StaticBreadCrumpManager::SetLastRoute()
{
    // Looked up and left alone on purpose: callers rely on the trail as the
    // back arrow left it.
    const auto it = std::find_if(listRoute.cbegin(), listRoute.cend(),
                                 [](const StaticRouteBreadCrump &c) { return c.route == KvRoutes::productsScreen; });
    (void)it;
}

void StaticBreadCrumpManager::resetForTests()
{
    listRoute.clear();
    lastProductId.reset();
    lastSource.reset();
    catalogList.clear();
    productsList.clear();
    subCatalogList.clear();
    productsTitle.clear();
    // A fresh list instead of clear(), so anyone still holding the old one keeps its photos and
    // the pointer is never null.
    kvPhotoList = std::make_shared<KvPhotoList>();
    product = ProductDetailsModel();
    productVariation = ProductVariationsModel();
    categoryModel = CategoryModel();
    promotionList.clear();
}

BreadCrumpKv::BreadCrumpKv(const StaticRouteBreadCrump &crumb, QWidget *parent) : QWidget(parent)
{
    // Must come before the copy below, or the row would lack its own screen.
    StaticBreadCrumpManager::AddRoute(crumb);
    // The row shows the trail as it is now; a later change shows when the
    // row is built again.
    m_trail = StaticBreadCrumpManager::listRoute;

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(10);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("breadcrumbBack"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    m_back->setFixedSize(24, 24);
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("#breadcrumbBack { border: 1px solid black; border-radius: 12px; }"));
    connect(m_back, &QToolButton::clicked, this, &BreadCrumpKv::goBack);
    row->addWidget(m_back);
    row->addSpacing(10);

    const QFont normal = KvFonts::font(KvFonts::fallbackFamily(), 12, QFont::Normal);
    QFont last = KvFonts::font(KvFonts::fallbackFamily(), 12, QFont::Bold);
    last.setItalic(true);
    for (int i = 0; i < m_trail.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(QStringLiteral("›"), this);
            chevron->setFont(normal);
            chevron->setContentsMargins(4, 0, 4, 0);
            row->addWidget(chevron);
        }
        const bool isLast = i == m_trail.size() - 1;
        auto *item = new QPushButton(m_trail[i].name, this);
        item->setFlat(true);
        item->setFont(isLast ? last : normal);
        // The last crumb stands for the current screen and cannot be clicked; choose() refuses its
        // index as well.
        item->setEnabled(!isLast);
        item->setCursor(isLast ? Qt::ArrowCursor : Qt::PointingHandCursor);
        item->setStyleSheet(isLast ? QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                         .arg(AppColors::css(AppColors::color(AppColors::text)))
                                   : QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                                         .arg(AppColors::css(AppColors::color(AppColors::crumbLink))));
        // The index stays valid because it points into the row's frozen copy, not into the shared
        // trail, which may shrink.
        connect(item, &QPushButton::clicked, this, [this, i] { choose(i); });
        m_items.append(item);
        row->addWidget(item);
    }
    row->addStretch(1);
}

QWidget *BreadCrumpKv::context() const
{
    return const_cast<BreadCrumpKv *>(this);
}

void BreadCrumpKv::goBack()
{
    const auto &trail = StaticBreadCrumpManager::listRoute;
    if (trail.size() < 2)
        return;
    // Copies, because the trail behind the reference is cut during navigation. With Home, Catalog,
    // Product, the target is Catalog and only Product is cut, so the target's crumb remains.
    const StaticRouteBreadCrump target = trail[trail.size() - 2];
    const StaticRouteBreadCrump last = trail.last();
    Navigator *nav = Navigator::of(context());
    // Checked before anything is cut: without a navigator or a known route, both screen and trail
    // stay as they are.
    if (!nav || !nav->hasRoute(target.route))
        return;
    goTo(target.route, last);
}

void BreadCrumpKv::choose(int index)
{
    if (index < 0 || index >= m_trail.size() - 1)
        return;
    const StaticRouteBreadCrump crumb = m_trail[index];
    Navigator *nav = Navigator::of(context());
    if (!nav || !nav->hasRoute(crumb.route))
        return;
    // Unlike goBack(), this cuts from the chosen crumb itself: picking Catalog in Home, Catalog,
    // Product leaves Home, and the screen then opened puts its own crumb back.
    goTo(crumb.route, crumb);
}

void BreadCrumpKv::goTo(const QString &route, const StaticRouteBreadCrump &cutFrom)
{
    // Cut on the way, not before: the way home first asks the screens it
    // would close, and a customer who stays there keeps the whole trail, so
    // the back arrows of the rows still shown lead somewhere. Still before
    // the new screen is built, since it adds its own crumb as it is set up.
    KvNavigate::pushRoute(context(), route, [cutFrom] { StaticBreadCrumpManager::RemoveRoute(cutFrom); });
}
