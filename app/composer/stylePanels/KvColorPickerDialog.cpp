/*
 * Lets the user pick a colour from a grid of primaries with their shades, or from a hue and
 * saturation wheel with a brightness slider. All picks meet in pick(), which makes the colour
 * opaque, stores it, brings wheel and slider into line when the colour did not come from them,
 * refreshes the marks and signals a change. m_primary is kept apart from the colour: it decides
 * which shades are on show. The wheel holds its own hue, saturation and value, so it can remember
 * what the RGB colour no longer tells. The card is placed by hand, and an animation moves it and
 * fades it in when the dialog is first shown.
 */
#include "composer/stylePanels/KvColorPickerDialog.h"

#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

const QColor kEdge = AppColors::color(AppColors::edge);
const QColor kColorPickerOrange = AppColors::color(AppColors::accent);
const QColor kText = AppColors::color(AppColors::textStrong);

// One colour to pick: a rounded box with an orange ring while it is the
// dialog's colour.
class PickerSwatch : public QAbstractButton {
public:
    PickerSwatch(QSize size, QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }

    void setColor(QRgb color)
    {
        m_color = color;
        update();
    }
    QRgb color() const { return m_color; }
    void setCurrent(bool current)
    {
        // The dialog's refresh() sets this on each swatch after each pick, so only those that
        // change are repainted.
        if (m_current == current)
            return;
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the ring: its 2 pixel line covers the outermost 2 pixels, and
        // the box's own 1 pixel line, centred at 2.5, starts right inside it.
        const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        p.setPen(QPen(kEdge, 1));
        p.setBrush(QColor::fromRgba(m_color));
        p.drawRoundedRect(box, 4, 4);
        if (m_current || underMouse()) {
            p.setPen(QPen(m_current ? kColorPickerOrange : kEdge, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }
    // The hover ring depends on underMouse(), so entering and leaving each need a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    QRgb m_color = AppColors::white;
    bool m_current = false;
};

// Forces the alpha byte to 255 and keeps the rest: 0x00FFFFFF becomes 0xFFFFFFFF, and the all-zero
// transparent colour becomes black.
QRgb opaque(const QColor &color)
{
    return color.rgba() | 0xFF000000u;
}

// Only a fully opaque colour can match, so a transparent one marks no swatch even where its red,
// green and blue agree.
bool sameColour(const QColor &a, QRgb b)
{
    return a.alpha() == 255 && a.rgba() == b;
}

} // namespace

// --- wheel ------------------------------------------------------------------

KvColorWheel::KvColorWheel(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    setMinimumSize(120, 120);
}

QPointF KvColorWheel::centre() const
{
    return QRectF(rect()).center();
}

double KvColorWheel::radius() const
{
    // Leaves 4 pixels around the circle: a wheel of 200 by 200 has a radius of 96. Painting,
    // picking and the cached image all measure from this value, so they change together.
    return std::min(width(), height()) / 2.0 - 4;
}

// Moves the marker without a signal; only pickAt() emits colorPicked. The dialog relies on this to
// set the wheel from pick() without being called back.
void KvColorWheel::setColor(const QColor &color)
{
    const QColor hsv = color.toHsv();
    // A grey has no hue of its own: keep the one shown.
    if (hsv.hsvHueF() >= 0)
        m_hue = hsv.hsvHueF();
    m_saturation = hsv.hsvSaturationF();
    m_value = hsv.valueF();
    update();
}

void KvColorWheel::setValue(double value)
{
    // Hue and saturation are left alone, so a colour darkened to black comes back when the
    // brightness is raised again.
    m_value = std::clamp(value, 0.0, 1.0);
    update();
}

// The angle gives the hue and the distance from the centre the saturation, at the wheel's present
// brightness. On a wheel of 200 by 200, the point (100, 52) lies 48 above the centre: hue 0.25 and
// saturation 48 / 96 = 0.5. Outside the circle there is no colour.
std::optional<QColor> KvColorWheel::colorAt(const QPointF &point) const
{
    const QPointF d = point - centre();
    const double r = radius();
    const double distance = std::hypot(d.x(), d.y());
    if (r <= 0 || distance > r)
        return std::nullopt;
    // Hue 0 (red) at the right, growing counter-clockwise as on paper.
    double angle = std::atan2(-d.y(), d.x()) / (2 * std::numbers::pi);
    // atan2 answers from minus half a turn to half a turn; the negative half is moved up by one. A
    // point straight below the centre gives -0.25 and so hue 0.75.
    if (angle < 0)
        angle += 1;
    return QColor::fromHsvF(float(std::min(angle, 1.0)), float(distance / r), float(m_value));
}

// Draws the wheel into an image once per size and at full brightness. paintEvent() adds the
// brightness on top, so moving the slider does not compute the pixels again.
void KvColorWheel::resizeEvent(QResizeEvent *)
{
    const double r = radius();
    const int side = int(std::ceil(2 * r));
    m_wheel = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_wheel.fill(Qt::transparent);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(m_wheel.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Measures from the middle of the pixel, with the centre at r, r as in the painted
            // circle. This must use the same hue and distance rule as colorAt(), or the user would
            // pick another colour than the one seen.
            const double dx = x + 0.5 - r;
            const double dy = y + 0.5 - r;
            const double distance = std::hypot(dx, dy);
            if (distance > r)
                continue;
            double angle = std::atan2(-dy, dx) / (2 * std::numbers::pi);
            if (angle < 0)
                angle += 1;
            line[x] = QColor::fromHsvF(float(std::min(angle, 1.0)), float(distance / r), 1.0f).rgba();
        }
    }
}

void KvColorWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = radius();
    const QRectF circle(centre().x() - r, centre().y() - r, 2 * r, 2 * r);
    p.drawImage(circle.topLeft(), m_wheel);
    // Brightness darkens the whole wheel.
    p.setPen(Qt::NoPen);
    // Black laid over with an alpha of 1 - value scales red, green and blue alike, as a lower HSV
    // value does. At value 1 the alpha is 0 and the wheel shows pure; at 0.5 it is 128.
    p.setBrush(QColor(0, 0, 0, int(std::lround((1 - m_value) * 255))));
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kEdge, 1));
    p.drawEllipse(circle);
    // Where the colour shown lies.
    const double angle = m_hue * 2 * std::numbers::pi;
    // The reverse of colorAt(), with y negated because it grows downwards on screen: hue 0.25 and
    // saturation 0.5 at a radius of 96 put the marker 48 pixels above the centre.
    const QPointF at = centre() + QPointF(std::cos(angle), -std::sin(angle)) * (m_saturation * r);
    // A white ring inside a black one keeps the marker visible on light and dark colours.
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(at, 6, 6);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(at, 7.5, 7.5);
}

void KvColorWheel::pickAt(const QPointF &point)
{
    // A drag that leaves the wheel keeps to its rim.
    QPointF d = point - centre();
    const double distance = std::hypot(d.x(), d.y());
    const double r = radius();
    // Pulled in to slightly less than the radius, because rounding could otherwise leave the point
    // just outside, where colorAt() gives nothing. With a radius of 96, a point 192 away is moved
    // to 95.99.
    if (distance > r && distance > 0)
        d *= (r - 0.01) / distance;
    const std::optional<QColor> picked = colorAt(centre() + d);
    if (!picked)
        return;
    // The picked colour was made in HSV, so setColor() reads its hue and saturation back even at
    // brightness 0, where its RGB is plain black.
    setColor(*picked);
    Q_EMIT colorPicked(color());
}

void KvColorWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void KvColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no button of its own, so the held buttons are tested here, not button() as
    // on a press.
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

// --- dialog -----------------------------------------------------------------

KvColorPickerDialog::KvColorPickerDialog(const QColor &initial, QWidget *context)
    : KvModalDialog(context, 12), m_color(initial)
{
    setWindowTitle(title);
    // Without a parent the dialog is a window of its own and needs at least the card's size plus
    // 24 pixels on each side.
    if (!parentWidget())
        setMinimumSize(cardSize + QSize(48, 48));
    // The card is placed by hand so that it can slide in.
    layout()->removeWidget(card());
    card()->setFixedSize(cardSize);
    cardLayout()->setContentsMargins(16, 16, 16, 16);
    cardLayout()->setSpacing(10);

    auto *heading = new QLabel(title, card());
    QFont font = heading->font();
    font.setPixelSize(18);
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(kText.name()));
    cardLayout()->addWidget(heading);

    auto *tabs = new QHBoxLayout();
    tabs->setSpacing(0);
    auto *group = new QButtonGroup(this);
    const QString tabStyle =
        QStringLiteral("QPushButton { border: none; border-bottom: 2px solid %2; color: %3; font-size: 14px;"
                       " padding: 6px; background: transparent; }"
                       "QPushButton:checked { border-bottom: 3px solid %1; color: %1; font-weight: bold; }")
            .arg(AppColors::css(kColorPickerOrange), AppColors::css(AppColors::lineLight),
                 AppColors::css(AppColors::greyButton));
    for (int i = 0; i < 2; ++i) {
        auto *tab = new QPushButton(i == 0 ? primaryPage : customPage, card());
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setStyleSheet(tabStyle);
        // The button's id is also the page's index in m_pages, since the pages are added in this
        // order; showPage() uses one number for both.
        group->addButton(tab, i);
        tabs->addWidget(tab, 1);
        m_pageButtons[size_t(i)] = tab;
    }
    cardLayout()->addLayout(tabs);

    m_pages = new QStackedWidget(card());
    auto *primary = new QWidget();
    auto *custom = new QWidget();
    // Both pages are built before the first colour is shown, because the code below needs the
    // wheel, the slider and the swatches they create.
    buildPrimaryPage(primary);
    buildCustomPage(custom);
    m_pages->addWidget(primary);
    m_pages->addWidget(custom);
    cardLayout()->addWidget(m_pages, 1);
    connect(group, &QButtonGroup::idClicked, this, [this](int page) { showPage(page); });

    auto *previewRow = new QHBoxLayout();
    m_preview = new QFrame(card());
    m_preview->setFixedSize(48, 28);
    m_hex = new QLabel(card());
    m_hex->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(kText.name()));
    previewRow->addWidget(m_preview);
    previewRow->addWidget(m_hex, 1);
    cardLayout()->addLayout(previewRow);

    auto *buttons = new QHBoxLayout();
    AppButtonOptions cancel = AppButtonOptions::outlined(kText, kEdge);
    cancel.borderRadius = 18;
    cancel.fontSize = 14;
    cancel.height = 36;
    cancel.width = 130;
    AppButtonOptions confirm = cancel;
    confirm.bgColor = kColorPickerOrange;
    confirm.textColor = Qt::white;
    confirm.borderColor = kColorPickerOrange;
    m_cancel = new AppButton([this] { reject(); }, QStringLiteral("Annulla"), cancel, card());
    m_confirm = new AppButton([this] { accept(); }, QStringLiteral("Conferma"), confirm, card());
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    cardLayout()->addLayout(buttons);

    // Open on the page that holds the colour, when one does.
    for (size_t i = 0; i < primaries().size() && m_primary < 0; ++i) {
        const Primary &p = primaries()[i];
        if (sameColour(m_color, p.color)
            || std::any_of(p.shades.begin(), p.shades.end(), [&](QRgb s) { return sameColour(m_color, s); }))
            m_primary = int(i);
    }
    m_wheel->setColor(m_color);
    // The wheel is set first because the slider's position is derived from it. The slider's
    // handler then finds both equal and returns, so pick() does not run here and a transparent
    // initial colour stays transparent until the user picks.
    m_brightness->setValue(int(std::lround(m_wheel->value() * 255)));
    // A transparent colour opens the first page although no primary holds it; other colours
    // without a match open the wheel.
    showPage(m_primary >= 0 || m_color.alpha() == 0 ? 0 : 1);

    m_fade = new QGraphicsOpacityEffect(card());
    m_fade->setOpacity(0);
    card()->setGraphicsEffect(m_fade);
    m_offset = entranceRise;
    m_entrance = new QVariantAnimation(this);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(entranceMs);
    m_entrance->setEasingCurve(QEasingCurve::InOutBack);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // InOutBack runs a little below 0 at the start and above 1 near the end. The offset
        // follows it, so the card swings past its place, while the opacity is clamped to its valid
        // range.
        m_offset = int(std::lround(entranceRise * (1 - t)));
        if (m_fade)
            m_fade->setOpacity(std::clamp(t, 0.0, 1.0));
        placeCard();
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        m_offset = 0;
        // The effect renders the card off-screen; once opaque it is not needed.
        card()->setGraphicsEffect(nullptr);
        // Removing the effect deleted it, so the pointer is cleared as well. From then on
        // cardOpacity() answers 1 and showEvent() does not start the entrance again.
        m_fade = nullptr;
        placeCard();
    });
    refresh();
}

void KvColorPickerDialog::buildPrimaryPage(QWidget *page)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(10);
    auto *grid = new QGridLayout();
    grid->setSpacing(4);
    constexpr int columns = 7;
    for (size_t i = 0; i < primaries().size(); ++i) {
        auto *swatch = new PickerSwatch(QSize(34, 34), page);
        swatch->setColor(primaries()[i].color);
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { choosePrimary(int(i)); });
        // Fills row by row: index 9 lands in row 1, column 2. The order in m_primaryButtons is
        // that of primaries(), which refresh() relies on to mark the chosen one.
        grid->addWidget(swatch, int(i) / columns, int(i) % columns);
        m_primaryButtons.push_back(swatch);
    }
    col->addLayout(grid);
    m_shadeRow = new QWidget(page);
    auto *row = new QHBoxLayout(m_shadeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The shade boxes are made once and recoloured by refresh() for each primary. So the click
    // reads the box's colour at that moment, not one fixed at construction.
    for (int i = 0; i < 10; ++i) {
        auto *shade = new PickerSwatch(QSize(26, 30), m_shadeRow);
        connect(shade, &QAbstractButton::clicked, this,
                [this, shade] { pick(QColor::fromRgba(static_cast<PickerSwatch *>(shade)->color())); });
        row->addWidget(shade);
        m_shadeButtons.push_back(shade);
    }
    col->addWidget(m_shadeRow, 0, Qt::AlignHCenter);
    col->addStretch();
}

void KvColorPickerDialog::buildCustomPage(QWidget *page)
{
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 6, 0, 0);
    col->setSpacing(8);
    m_wheel = new KvColorWheel(page);
    m_wheel->setFixedSize(200, 200);
    col->addWidget(m_wheel, 0, Qt::AlignHCenter);
    auto *label = new QLabel(QStringLiteral("Luminosità"), page);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::css(AppColors::greyButton)));
    col->addWidget(label);
    m_brightness = new QSlider(Qt::Horizontal, page);
    m_brightness->setRange(0, 255);
    col->addWidget(m_brightness);
    col->addStretch();
    connect(m_wheel, &KvColorWheel::colorPicked, this, [this](const QColor &c) { pick(c, true); });
    connect(m_brightness, &QSlider::valueChanged, this, [this](int value) {
        // Returns when the slider only repeats the wheel's brightness in steps of 255. For a real
        // move to 64 the wheel gets 64 / 255, about 0.251, and the new colour goes on to pick().
        if (std::lround(m_wheel->value() * 255) == value)
            return;
        m_wheel->setValue(value / 255.0);
        pick(m_wheel->color(), true);
    });
}

int KvColorPickerDialog::currentPage() const
{
    return m_pages->currentIndex();
}

void KvColorPickerDialog::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Setting the check in code does not emit idClicked, so this does not call back into
    // showPage().
    m_pageButtons[size_t(page)]->setChecked(true);
}

void KvColorPickerDialog::choosePrimary(int index)
{
    // Set before pick(), whose refresh() shows the shades and the ring of this primary. Picking a
    // shade or a wheel colour later leaves m_primary as it is.
    m_primary = index;
    pick(QColor::fromRgba(primaries()[size_t(index)].color));
}

void KvColorPickerDialog::pick(const QColor &color, bool fromWheel)
{
    const QColor picked = QColor::fromRgba(opaque(color));
    const bool changed = picked != m_color;
    m_color = picked;
    // A colour from the wheel or slider is not written back to the wheel. At brightness 0 it is
    // black, and setColor() would read saturation 0 from it, so raising the brightness again would
    // give a grey instead of the former colour.
    if (!fromWheel) {
        m_wheel->setColor(m_color);
        // Keeps valueChanged quiet while the slider merely follows the wheel.
        const QSignalBlocker quiet(m_brightness);
        m_brightness->setValue(int(std::lround(m_wheel->value() * 255)));
    }
    // Runs even when the colour is the same, because m_primary may have changed. The signal comes
    // last, so a listener finds the dialog up to date.
    refresh();
    if (changed)
        Q_EMIT currentColorChanged(m_color);
}

void KvColorPickerDialog::setCurrentColor(const QColor &color)
{
    // An invalid colour is ignored. A valid one goes through pick() and so loses its transparency;
    // the chosen primary stays, and with it the row of shades.
    if (!color.isValid())
        return;
    pick(color);
}

void KvColorPickerDialog::refresh()
{
    for (size_t i = 0; i < m_primaryButtons.size(); ++i)
        static_cast<PickerSwatch *>(m_primaryButtons[i])->setCurrent(int(i) == m_primary);
    // An empty list for the case without a primary; it lets `shades` be a reference in both cases,
    // with no copy made.
    const std::vector<QRgb> none;
    const std::vector<QRgb> &shades = m_primary >= 0 ? primaries()[size_t(m_primary)].shades : none;
    m_shadeRow->setVisible(!shades.empty());
    for (size_t i = 0; i < m_shadeButtons.size(); ++i) {
        auto *shade = static_cast<PickerSwatch *>(m_shadeButtons[i]);
        if (i < shades.size())
            shade->setColor(shades[i]);
        shade->setCurrent(i < shades.size() && sameColour(m_color, shades[i]));
    }
    // The name with alpha is used here, so that a transparent colour also looks transparent in the
    // preview.
    m_preview->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px;")
                                 .arg(m_color.name(QColor::HexArgb), AppColors::css(AppColors::edge)));
    m_hex->setText(m_color.alpha() == 0 ? QStringLiteral("Trasparente") : m_color.name().toUpper());
}

double KvColorPickerDialog::cardOpacity() const
{
    return m_fade ? m_fade->opacity() : 1.0;
}

void KvColorPickerDialog::placeCard()
{
    QRect rest(QPoint(0, 0), cardSize);
    rest.moveCenter(rect().center());
    // A positive offset puts the card above its resting place in the centre, and the animation
    // brings it down to 0.
    card()->setGeometry(rest.translated(0, -m_offset));
}

void KvColorPickerDialog::resizeEvent(QResizeEvent *event)
{
    KvModalDialog::resizeEvent(event);
    placeCard();
}

void KvColorPickerDialog::showEvent(QShowEvent *event)
{
    KvModalDialog::showEvent(event);
    placeCard();
    // The entrance plays once. While it runs it is not restarted, and after it has ended m_fade is
    // null, so showing the dialog again places the card at rest.
    if (m_entrance->state() == QAbstractAnimation::Stopped && m_fade)
        m_entrance->start();
}
