#pragma once

#include "utils/KvJson.h"

#include <QObject>
#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;
class QLabel;
class QStackedWidget;

// Moves a carousel: previous, next, or straight to a page. The carousel does
// not wrap and does not advance by itself.
class KvCarouselController : public QObject {
    Q_OBJECT
public:
    explicit KvCarouselController(QObject *parent = nullptr);

    int page() const { return m_page; }
    int count() const { return m_count; }
    void setCount(int count);
    void previousPage();
    void nextPage();
    void jumpToPage(int page);

Q_SIGNALS:
    void pageChanged(int page);

private:
    int m_page = 0;
    int m_count = 0;
};

// The controls laid over a carousel: a back and a forward arrow, or one dot
// per page (the current one filled).
class AppSliderIndicators : public QWidget {
    Q_OBJECT
public:
    AppSliderIndicators(KvCarouselController *controller, bool arrows, double height, QWidget *parent = nullptr);

    bool hasArrows() const { return m_arrows; }
    double heightHint() const { return m_height; }
    QAbstractButton *backArrow() const { return m_back; }
    QAbstractButton *forwardArrow() const { return m_forward; }
    QList<QAbstractButton *> dots() const { return m_dots; }
    // Distance of the row from the carousel's bottom edge.
    double bottomOffset() const { return m_height > 0 ? m_height / 2.5 : 0; }

    void refresh();

private:
    KvCarouselController *m_controller = nullptr;
    bool m_arrows = false;
    double m_height = 0;
    QAbstractButton *m_back = nullptr;
    QAbstractButton *m_forward = nullptr;
    QList<QAbstractButton *> m_dots;
};

// Pages through views, one whole view at a time, with the controls over it.
class KvCarousel : public QWidget {
    Q_OBJECT
public:
    // `height`: that of the carousel, which places the arrows (0 for dots).
    KvCarousel(const QList<QWidget *> &pages, bool arrows, double height, QWidget *parent = nullptr);

    KvCarouselController *controller() const { return m_controller; }
    AppSliderIndicators *indicators() const { return m_indicators; }
    QStackedWidget *stack() const { return m_stack; }
    int currentPage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIndicators();

    KvCarouselController *m_controller = nullptr;
    QStackedWidget *m_stack = nullptr;
    AppSliderIndicators *m_indicators = nullptr;
};

// The product sheet's pictures: 40 % of the window high, with arrows.
class ProductImagesCarousel : public KvCarousel {
    Q_OBJECT
public:
    explicit ProductImagesCarousel(const QList<QWidget *> &pictures, QWidget *parent = nullptr);
    // 40 % of the window's height.
    static double carouselHeight(const QWidget *context);
};

// The customer reviews: a box half the window wide and 110 high, with dots.
class ProductReviewCarousel : public KvCarousel {
    Q_OBJECT
public:
    explicit ProductReviewCarousel(const QList<QWidget *> &reviews, QWidget *parent = nullptr);
};

// One review: five stars for its rating, its text and its signature.
class AppProductReviewContainer : public QWidget {
    Q_OBJECT
public:
    enum class Star { Empty, Half, Full };

    explicit AppProductReviewContainer(const Json &review, QWidget *parent = nullptr);

    // The rating as a number ("rating" may be a number or numeric text);
    // none when it is missing or not a number.
    static std::optional<double> ratingOf(const Json &review);
    // Star i is empty up to i, half up to i + 0.5, full above. Without a
    // rating every star is empty.
    static std::array<Star, 5> stars(std::optional<double> rating);
    // "da <name> il <data>", an absent value as the empty text.
    static QString signature(const Json &review);

    std::array<Star, 5> shownStars() const { return m_stars; }
    QLabel *reviewText() const { return m_text; }
    QLabel *signatureText() const { return m_signature; }

private:
    std::array<Star, 5> m_stars{};
    QLabel *m_text = nullptr;
    QLabel *m_signature = nullptr;
};
