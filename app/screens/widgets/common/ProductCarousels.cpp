/*
 * Shows pages one at a time, with arrows or dots to move between them, and lays out a product
 * review with its stars. The controller holds the current page: arrows and dots ask it to move,
 * and its pageChanged signal switches the stack and refreshes the dots. KvCarousel joins these
 * parts and places them by hand; the picture and review carousels add their sizes. The review
 * widget stands apart and turns a Json record into stars, text and a signature.
 */
#include "screens/widgets/common/ProductCarousels.h"

#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "widgets/KvWindowMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kReviewText = AppColors::textSoft;
constexpr QRgb kDisabledStar = AppColors::hairline;

// Gives an empty string when the object, the key or a usable type is missing; booleans and null
// count as unusable.
QString textOf(const Json &object, const char *key)
{
    // The key must be known to exist before the const operator[] below reads it.
    if (!object.is_object() || !object.contains(key))
        return {};
    const Json &v = object[key];
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // Integers are tested first because is_number is true for them as well; this way large ones
    // keep all their digits instead of passing through a double.
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number())
        return QString::number(v.get<double>());
    return {};
}

// A dot of the review carousel: an orange ring, filled when current.
class CarouselDot : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return {12 + 8, 12 + 6}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::color(AppColors::accent), 1));
        p.setBrush(isChecked() ? AppColors::color(AppColors::accent) : QColor(Qt::white));
        // Centred in the 20 by 18 button: 4.5 + 11 + 4.5 and 3.5 + 11 + 3.5. With the pen 1 wide,
        // the ring's outer edges fall on whole pixels, 12 apart.
        p.drawEllipse(QRectF(4.5, 3.5, 11, 11));
    }
};

} // namespace

// --- controller ---------------------------------------------------------------

KvCarouselController::KvCarouselController(QObject *parent) : QObject(parent)
{ }

void KvCarouselController::setCount(int count)
{
    // Must be set before the jump, which checks against it. Going from page 4 to a count of 3
    // moves to page 2. With a count of 0 the jump is refused, so the page number stays and no
    // signal goes out.
    m_count = qMax(0, count);
    if (m_page >= m_count)
        jumpToPage(qMax(0, m_count - 1));
}

void KvCarouselController::previousPage()
{
    jumpToPage(m_page - 1);
}

void KvCarouselController::nextPage()
{
    jumpToPage(m_page + 1);
}

void KvCarouselController::jumpToPage(int page)
{
    // No wrapping: past either end the carousel stays where it is.
    if (page < 0 || page >= m_count || page == m_page)
        return;
    // Stored before the signal, because AppSliderIndicators::refresh reads page() while handling
    // it.
    m_page = page;
    Q_EMIT pageChanged(page);
}

// --- indicators ---------------------------------------------------------------

AppSliderIndicators::AppSliderIndicators(KvCarouselController *controller, bool arrows, double height, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_arrows(arrows), m_height(height)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_arrows) {
        auto arrow = [this](KvGlyphs::Glyph glyph, const QString &name) {
            auto *b = new QToolButton(this);
            b->setObjectName(name);
            b->setIcon(KvGlyphs::icon(glyph, 25, AppColors::color(AppColors::text)));
            b->setIconSize(QSize(25, 25));
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(
                QStringLiteral("QToolButton { background: %1; border: none; border-radius: 18px; padding: 6px; }")
                    .arg(AppColors::css(AppColors::glazeStrong)));
            return b;
        };
        m_back = arrow(KvGlyphs::Glyph::ArrowBack, QStringLiteral("carouselBack"));
        m_forward = arrow(KvGlyphs::Glyph::ArrowForward, QStringLiteral("carouselForward"));
        connect(m_back, &QAbstractButton::clicked, m_controller, &KvCarouselController::previousPage);
        connect(m_forward, &QAbstractButton::clicked, m_controller, &KvCarouselController::nextPage);
        row->addWidget(m_back);
        row->addStretch(1);
        row->addWidget(m_forward);
    } else {
        row->addStretch(1);
        // The dots are made once, from the count at this moment, so the controller needs its count
        // before the indicators are built.
        for (int i = 0; i < m_controller->count(); ++i) {
            auto *dot = new CarouselDot(this);
            dot->setCheckable(true);
            dot->setCursor(Qt::PointingHandCursor);
            dot->setFixedSize(dot->sizeHint());
            connect(dot, &QAbstractButton::clicked, this, [this, i] {
                m_controller->jumpToPage(i);
                // A click toggles a checkable button. On the current page's dot that clears it,
                // and jumpToPage sends no signal for the same page, so the dots are set again
                // here.
                refresh();
            });
            m_dots << dot;
            row->addWidget(dot);
        }
        row->addStretch(1);
    }
    connect(m_controller, &KvCarouselController::pageChanged, this, &AppSliderIndicators::refresh);
    refresh();
}

void AppSliderIndicators::refresh()
{
    // With arrows the list is empty and this does nothing.
    for (int i = 0; i < m_dots.size(); ++i)
        m_dots[i]->setChecked(i == m_controller->page());
}

// --- carousel -------------------------------------------------------------------

KvCarousel::KvCarousel(const QList<QWidget *> &pages, bool arrows, double height, QWidget *parent) : QWidget(parent)
{
    m_controller = new KvCarouselController(this);
    m_stack = new QStackedWidget(this);
    // The stack becomes the pages' parent and owns them from here on. It shows the first one by
    // itself.
    for (QWidget *page : pages)
        m_stack->addWidget(page);
    // Comes before the indicators, which read the count in their constructor.
    m_controller->setCount(int(pages.size()));
    connect(m_controller, &KvCarouselController::pageChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_indicators = new AppSliderIndicators(m_controller, arrows, height, this);
}

int KvCarousel::currentPage() const
{
    return m_controller->page();
}

void KvCarousel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeIndicators();
}

void KvCarousel::placeIndicators()
{
    // There is no layout, so the stack is resized here to fill the carousel, and the indicators
    // lie over it.
    m_stack->setGeometry(rect());
    const int rowHeight = m_indicators->sizeHint().height();
    if (m_indicators->hasArrows()) {
        // Across the full width, reaching 10 beyond each side.
        const int y = qRound(height() - m_indicators->bottomOffset() - rowHeight);
        // The row moves up from the bottom edge by bottomOffset, but not past the top.
        m_indicators->setGeometry(-10, qMax(0, y), width() + 20, rowHeight);
    } else {
        m_indicators->setGeometry(0, height() - rowHeight, width(), rowHeight);
    }
    // The stack and the indicators are overlapping siblings; raising keeps the buttons visible and
    // clickable above the pages.
    m_indicators->raise();
}

double ProductImagesCarousel::carouselHeight(const QWidget *context)
{
    return KvWindowMetrics::windowSize(context).height() * 0.4;
}

ProductImagesCarousel::ProductImagesCarousel(const QList<QWidget *> &pictures, QWidget *parent)
    : KvCarousel(pictures, true, carouselHeight(parent), parent)
{
    setObjectName(QStringLiteral("productImagesCarousel"));
    // Taken once from the window's size at construction, 0.4 of its height: a window 900 high
    // gives 360.
    setFixedHeight(qRound(carouselHeight(parent)));
}

// The height of 0 doesn't affect where the dots go, as placeIndicators puts them on the bottom
// edge without using bottomOffset.
ProductReviewCarousel::ProductReviewCarousel(const QList<QWidget *> &reviews, QWidget *parent)
    : KvCarousel(reviews, false, 0, parent)
{
    setObjectName(QStringLiteral("productReviewCarousel"));
    const QSize window = KvWindowMetrics::windowSize(parent);
    setFixedSize(qRound(window.width() * 0.5), 110);
}

// --- review ---------------------------------------------------------------------

std::optional<double> AppProductReviewContainer::ratingOf(const Json &review)
{
    if (!review.is_object() || !review.contains("rating"))
        return std::nullopt;
    const Json &r = review["rating"];
    if (r.is_number())
        return r.get<double>();
    if (r.is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(r.get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

std::array<AppProductReviewContainer::Star, 5> AppProductReviewContainer::stars(std::optional<double> rating)
{
    std::array<Star, 5> out{};
    out.fill(Star::Empty);
    if (!rating)
        return out;
    // A rating of 3.5 gives three full stars, a half and an empty one; 3.2 gives the same, while
    // 3.6 fills the fourth. Values outside the range need no clamping: 0 or less leaves the row
    // empty, and more than 4.5 fills it.
    for (int i = 0; i < 5; ++i) {
        if (*rating <= i)
            out[size_t(i)] = Star::Empty;
        else if (*rating <= i + 0.5)
            out[size_t(i)] = Star::Half;
        else
            out[size_t(i)] = Star::Full;
    }
    return out;
}

// A missing name or date leaves a gap; the words around it stay.
QString AppProductReviewContainer::signature(const Json &review)
{
    return QStringLiteral("da ") + textOf(review, "name") + QStringLiteral(" il ") + textOf(review, "data");
}

AppProductReviewContainer::AppProductReviewContainer(const Json &review, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productReview"));
    m_stars = stars(ratingOf(review));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto *starRow = new QHBoxLayout;
    starRow->setSpacing(0);
    starRow->addStretch(1);
    for (Star s : m_stars) {
        auto *star = new QLabel(this);
        const KvGlyphs::Glyph glyph = s == Star::Full ? KvGlyphs::Glyph::StarFull
            : s == Star::Half                         ? KvGlyphs::Glyph::StarHalf
                                                      : KvGlyphs::Glyph::StarEmpty;
        const QColor colour = s == Star::Empty ? AppColors::color(kDisabledStar) : AppColors::color(AppColors::accent);
        star->setPixmap(KvGlyphs::pixmap(glyph, 22, colour));
        star->setContentsMargins(6, 0, 6, 0);
        star->setAttribute(Qt::WA_TransparentForMouseEvents);
        starRow->addWidget(star);
    }
    starRow->addStretch(1);
    column->addLayout(starRow);

    const QFont font = KvFonts::font(KvFonts::fallbackFamily(), 16, QFont::Normal);
    auto styled = [&](const QString &text) {
        auto *label = new QLabel(text, this);
        // The text comes from the review record, so any markup in it is shown as typed rather than
        // rendered.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, AppColors::color(kReviewText));
        label->setPalette(pal);
        return label;
    };
    // The text scrolls inside its strip when it is longer.
    auto *strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    // Gives the label the strip's width, so long text wraps and grows downwards, where it can be
    // scrolled.
    strip->setWidgetResizable(true);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(24);
    m_text = styled(textOf(review, "review"));
    // The strip becomes the label's parent and owner; m_text just points at it.
    strip->setWidget(m_text);
    column->addWidget(strip);
    m_signature = styled(signature(review));
    column->addWidget(m_signature);
}
