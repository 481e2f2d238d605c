/*
 * Builds a rounded button from its options as a centred row of an optional icon and a text label,
 * and paints the background and ring itself. The constructor lays out the row, fixes the size and
 * then lets fitMargins() shrink the inner margins to what the content leaves free. An event filter
 * repeats that fit on later layout requests. A button without a width of its own takes the
 * window's, on construction and again when shown.
 */
#include "screens/widgets/common/AppButton.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/KvAssets.h"
#include "widgets/KvWindowMetrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The row's usual inner margins are 16 across and 8 down; a small fixed box
// gives them up before it cuts its label.
void fitMargins(AppButton &button)
{
    const AppButtonOptions &o = button.options();
    const QSize label = button.labelView()->sizeHint();
    const int leading = button.leadingView() ? button.leadingView()->sizeHint().width() + button.gap() : 0;
    int across = 16;
    int down = 8;
    // With a width of 100, a label of 80 and no icon, across becomes (100 - 80) / 2 = 10 instead
    // of 16. Content wider than the box gives a negative value, which is held at 0.
    if (o.width > 0)
        across = qBound(0, (qRound(o.width) - label.width() - leading) / 2, across);
    if (o.height > 0)
        down = qBound(0, (qRound(o.height) - label.height()) / 2, down);
    button.layout()->setContentsMargins(across, down, across, down);
}

// A label changed after the button was made ("Salva" becoming "Salvato")
// asks for a new layout: the margins are measured again for it first.
class MarginFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            if (auto *button = qobject_cast<AppButton *>(watched))
                fitMargins(*button);
        // False lets the event go on to the button.
        return false;
    }
};

} // namespace

AppButton::AppButton(std::function<void()> onPressed, const QString &label, AppButtonOptions options, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed)), m_options(std::move(options))
{
    // The base class keeps this text but paintEvent() does not draw it: what shows is m_label,
    // which a later setText() leaves unchanged.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(0);
    row->addStretch(1);

    const int iconSize = qMax(1, qRound(m_options.iconSize));
    // Icon data wins over an asset when both are given, and takes the text colour unless it has
    // its own.
    if (!m_options.iconData.isNull()) {
        m_leading = new QLabel(this);
        m_leading->setPixmap(
            KvAssets::tinted(m_options.iconData, iconSize, m_options.iconColor.value_or(m_options.textColor)));
    } else if (!m_options.asset.isEmpty()) {
        m_leading = new QLabel(this);
        const QPixmap pm = KvAssets::pixmap(m_options.asset);
        if (!pm.isNull())
            m_leading->setPixmap(pm.scaledToWidth(iconSize, Qt::SmoothTransformation));
    }
    if (m_leading) {
        // The icon and the label let the mouse through, so that a press on them reaches the
        // button.
        m_leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_leading, 0, Qt::AlignVCenter);
        // Must equal the 3 that gap() returns, which fitMargins() subtracts.
        row->addSpacing(3);
    }

    AppTypographyOptions text;
    text.fontSize = m_options.fontSize;
    text.weight = m_options.fontWeight;
    text.color = m_options.textColor;
    text.textAlign = Qt::AlignCenter;
    m_label = new AppTypographyWidget(label, text, this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);

    if (m_options.height > 0)
        setFixedHeight(qRound(m_options.height));
    applyWidth();
    fitMargins(*this);
    installEventFilter(new MarginFit(this));

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed)
            m_onPressed();
    });
}

int AppButton::gap() const
{
    return m_leading ? 3 : 0;
}

QSize AppButton::sizeHint() const
{
    QSize s = layout()->sizeHint();
    if (m_options.height > 0)
        s.setHeight(qRound(m_options.height));
    if (m_options.width > 0)
        s.setWidth(qRound(m_options.width));
    return s;
}

void AppButton::applyWidth()
{
    setFixedWidth(m_options.width > 0 ? qRound(m_options.width) : KvWindowMetrics::windowSize(this).width());
}

void AppButton::showEvent(QShowEvent *event)
{
    // A full-width button measures the window it finally landed in.
    if (m_options.width <= 0)
        applyWidth();
    QAbstractButton::showEvent(event);
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double bw = m_options.borderWidth;
    // The pen is centred on the path, so the path moves in by half the border to keep the ring
    // inside the widget. A box of 100 by 40 with a border of 2 leaves 98 by 38, and a radius of 50
    // is cut to 19, a full pill end.
    const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const double radius = qMin(m_options.borderRadius, qMin(r.width(), r.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    const bool highlighted = isDown() || underMouse() || hasFocus();
    p.fillPath(path, highlighted ? m_options.overlayColor.value_or(m_options.bgColor) : m_options.bgColor);
    if (bw > 0) {
        p.setPen(QPen(m_options.borderColor, bw));
        p.drawPath(path);
    }
}
