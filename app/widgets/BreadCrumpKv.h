#pragma once

#include "composer/models/KvPhoto.h"
#include "services/models/CategoryModel.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"
#include "services/models/PromotionModel.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

// One crumb of the trail: the text shown and the named route it opens.
struct StaticRouteBreadCrump {
    QString name;
    QString route;
    bool operator==(const StaticRouteBreadCrump &) const = default;
};

// The breadcrumb trail and the last arguments of the screens that can be
// opened by name. Process-wide, never instantiated; the trail never holds two
// crumbs with the same name.
class StaticBreadCrumpManager {
public:
    StaticBreadCrumpManager() = delete;

    static inline QList<StaticRouteBreadCrump> listRoute;
    // The product sheet's last product and where it came from ("category" or
    // "promotion").
    static inline std::optional<qint64> lastProductId;
    static inline std::optional<QString> lastSource;
    // The lists the product list screen was last opened with, and the last
    // product list it reached, for "/products-screen" and "/products-screend".
    static inline std::vector<CategoryModel> catalogList;
    static inline std::vector<CategoryModel> productsList;
    static inline std::vector<CategoryModel> subCatalogList;
    // The heading it was last opened with: a list opened again by name
    // shows as it was.
    static inline QString productsTitle;
    // The last arguments of the professional products screen (and of the
    // prints screen): the photo list is shared, not copied.
    static inline KvPhotoListPtr kvPhotoList = std::make_shared<KvPhotoList>();
    static inline ProductDetailsModel product;
    static inline ProductVariationsModel productVariation;
    static inline CategoryModel categoryModel;
    // The list the promotions screen was last opened with.
    static inline std::vector<PromotionModel> promotionList;

    // Appends the crumb unless one with the same name is already there.
    static void AddRoute(const StaticRouteBreadCrump &crumb);
    // Cuts the trail from the first crumb with the crumb's name to the end.
    static void RemoveRoute(const StaticRouteBreadCrump &crumb);
    static void SetInizialRoute();
    // Finds the first "/products-screen" crumb; changes nothing.
    static void SetLastRoute();

    static void resetForTests();
};

class QToolButton;
class QPushButton;

// The breadcrumb row: a back arrow and the trail, every crumb but the last
// one opening its route by name. Building it registers its own crumb.
class BreadCrumpKv : public QWidget {
    Q_OBJECT
public:
    explicit BreadCrumpKv(const StaticRouteBreadCrump &crumb, QWidget *parent = nullptr);

    QToolButton *backArrow() const { return m_back; }
    // The crumb items in trail order (the last one cannot be chosen).
    QList<QPushButton *> items() const { return m_items; }

    // What the back arrow and a chosen crumb do: the trail is cut once the
    // way there is free, never while a screen that would close still asks.
    void goBack();
    void choose(int index);

private:
    QWidget *context() const;
    // Opens `route` by name, cutting the trail from `cutFrom` on the way.
    void goTo(const QString &route, const StaticRouteBreadCrump &cutFrom);

    QList<StaticRouteBreadCrump> m_trail;
    QToolButton *m_back = nullptr;
    QList<QPushButton *> m_items;
};
