/*
 * Draws a card of colour swatches with a plus button for other colours, and keeps the choice in a
 * ColorComposerPikerController passed in by the owner. The controller holds the current colour and
 * the swatch states, which the buttons read while painting, so a change shows once refresh has
 * asked for a repaint. A tapped swatch goes through applyColor and the dialog through
 * finishPicker; both write the controller before calling m_onChanged. The controller is not owned
 * here and has to outlive the card, whose swatches point into its state array.
 */
#include "composer/stylePanels/ColorComposerPiker.h"

#include "composer/stylePanels/KvColorPickerDialog.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "theme/AppColors.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr QRgb kEdgeGrey = AppColors::edge;

class PlusButton : public QAbstractButton {
public:
    PlusButton(ColorComposerPikerController *controller, QWidget *parent)
        : QAbstractButton(parent), m_controller(controller)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Altri colori"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // On the 30 pixel button the box runs from 1.5 to 28.5, which keeps the pen inside the
        // widget, and the plus runs from 8 to 22 around the centre at 15.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const std::optional<QColor> c = m_controller->color;
        p.setPen(QPen(QColor::fromRgba(kEdgeGrey), 1));
        p.setBrush(c ? *c : QColor(Qt::transparent));
        p.drawRoundedRect(box, 4, 4);
        // The plus is black when there is no colour, a transparent one or a light one such as
        // white (luminance 1), and white on darker fills such as black (luminance 0).
        const bool dark = !c || c->alpha() == 0 || stylepanels::relativeLuminance(*c) > 0.5;
        p.setPen(QPen(dark ? Qt::black : Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        const QPointF m = box.center();
        p.drawLine(QPointF(m.x() - 7, m.y()), QPointF(m.x() + 7, m.y()));
        p.drawLine(QPointF(m.x(), m.y() - 7), QPointF(m.x(), m.y() + 7));
    }

private:
    ColorComposerPikerController *m_controller;
};

} // namespace

// --- controller ------------------------------------------------------------------

void ColorComposerPikerController::SelectFromColor(const QColor &wanted)
{
    UnSelect();
    for (StateController &s : swatchStates) {
        // Only the first exact match, alpha included, is marked, and a colour outside the swatches
        // leaves none marked. A state whose swatch is not on the card stays white, but the white
        // swatch has index 0 and is met first.
        if (s.color.rgba() == wanted.rgba()) {
            s.Selected();
            return;
        }
    }
}

void ColorComposerPikerController::UnSelect()
{
    for (StateController &s : swatchStates)
        s.isSelected = false;
}

int ColorComposerPikerController::selectedIndex() const
{
    // The result is a state index, not a place in the grid: the transparent swatch stands first on
    // its card but has state 11.
    for (int i = 0; i < kStates; ++i)
        if (swatchStates[size_t(i)].isSelected)
            return i;
    return -1;
}

// --- swatch ----------------------------------------------------------------------

ButtonColorComposer::ButtonColorComposer(StateController *state, QColor color, QColor edgeColor,
                                         std::function<void(QColor)> onTap, QWidget *parent)
    : QAbstractButton(parent), m_state(state), m_color(color), m_edgeColor(edgeColor), m_onTap(std::move(onTap))
{
    // The state learns its colour when its swatch is first made; until then
    // every state of a card is white.
    m_state->color = m_color;
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_color.alpha() == 0 ? QStringLiteral("Trasparente") : stylepanels::argbHex(m_color));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap(m_color);
    });
}

bool ButtonColorComposer::showsCheckMark() const
{
    // The edge test keeps the mark off the transparent swatch, the one layout entry whose edge has
    // alpha 0.
    return m_state->isSelected && m_edgeColor.alpha() != 0;
}

QColor ButtonColorComposer::checkMarkColor() const
{
    if (m_color.alpha() == 0 || stylepanels::relativeLuminance(m_color) > 0.5)
        return Qt::black;
    return Qt::white;
}

void ButtonColorComposer::animateHover(bool hover)
{
    m_isHover = hover;
    // The animation is made on the first hover and reused; as a child of the button it is deleted
    // with it.
    if (!m_hover) {
        m_hover = new QVariantAnimation(this);
        m_hover->setDuration(200);
        m_hover->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_fillOpacity = v.toDouble();
            update();
        });
    }
    m_hover->stop();
    // The run starts from the opacity reached so far, so a reversal halfway does not jump: leaving
    // at 0.85 goes from 0.85 back to 1.0.
    m_hover->setStartValue(m_fillOpacity);
    m_hover->setEndValue(hover ? 0.7 : 1.0);
    m_hover->start();
}

void ButtonColorComposer::enterEvent(QEnterEvent *event)
{
    animateHover(true);
    QAbstractButton::enterEvent(event);
}

void ButtonColorComposer::leaveEvent(QEvent *event)
{
    animateHover(false);
    QAbstractButton::leaveEvent(event);
}

void ButtonColorComposer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill = m_color;
    // The hover factor multiplies the colour's own alpha, so an opaque swatch fades to 0.7 while
    // the transparent one stays at 0.
    fill.setAlphaF(fill.alphaF() * m_fillOpacity);
    p.setPen(m_edgeColor.alpha() == 0 ? QPen(Qt::NoPen) : QPen(m_edgeColor, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 4, 4);
    if (m_color.alpha() == 0) {
        // The transparent swatch: a crossed-out circle, never a check mark.
        QColor ink(0, 0, 0, 51);
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        // On the 26 pixel button the box runs from 1.5 to 24.5, the circle from 5.5 to 20.5 and
        // the stroke from (8, 18) to (18, 8).
        const QRectF c = box.adjusted(4, 4, -4, -4);
        p.drawEllipse(c);
        p.drawLine(QPointF(c.left() + 2.5, c.bottom() - 2.5), QPointF(c.right() - 2.5, c.top() + 2.5));
        return;
    }
    if (showsCheckMark()) {
        // A check mark of size 16 at (6, 6) of the 24 box inside the margin.
        p.setPen(QPen(checkMarkColor(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The origin comes out at (5, 5), so the tick passes through (7, 13.5), (11.5, 18) and
        // (20, 9).
        const QPointF o(1 + 6 - 2, 1 + 6 - 2);
        QPainterPath tick;
        tick.moveTo(o + QPointF(2, 8.5));
        tick.lineTo(o + QPointF(6.5, 13));
        tick.lineTo(o + QPointF(15, 4));
        p.drawPath(tick);
    }
}

// --- card ------------------------------------------------------------------------

std::array<ColorComposerPiker::Swatch, 11> ColorComposerPiker::layoutFor(bool withTransparent)
{
    // The third number is the state index, which stays with the colour wherever it stands: F0EFEF
    // is state 5 in both layouts, sixth here and tenth in the other. State 9 has a swatch only in
    // this layout and state 11 only in the other. White gets a grey edge, as its own colour would
    // vanish on the white card.
    if (!withTransparent)
        return {{{0xFFFFFFFF, kEdgeGrey, 0},
                 {0xFF000000, 0xFF000000, 1},
                 {0xFFFF0000, 0xFFFF0000, 2},
                 {0xFF25D630, 0xFF25D630, 3},
                 {0xFF3A589B, 0xFF3A589B, 4},
                 {0xFFF0EFEF, 0xFFF0EFEF, 5},
                 {0xFFFFFD55, 0xFFFFFD55, 6},
                 {0xFFF08784, 0xFFF08784, 7},
                 {0xFFFF6600, 0xFFFF6600, 8},
                 {0xFF784315, 0xFF784315, 9},
                 {0xFFEA3FF7, 0xFFEA3FF7, 10}}};
    return {{{0x00000000, 0x00000000, 11},
             {0xFFFFFFFF, kEdgeGrey, 0},
             {0xFF000000, 0xFF000000, 1},
             {0xFFFF0000, 0xFFFF0000, 2},
             {0xFF25D630, 0xFF25D630, 3},
             {0xFF3A589B, 0xFF3A589B, 4},
             {0xFFFFFD55, 0xFFFFFD55, 6},
             {0xFFF08784, 0xFFF08784, 7},
             {0xFFFF6600, 0xFFFF6600, 8},
             {0xFFF0EFEF, 0xFFF0EFEF, 5},
             {0xFFEA3FF7, 0xFFEA3FF7, 10}}};
}

ColorComposerPiker::ColorComposerPiker(ColorComposerPikerController *controller, std::function<void()> onChanged,
                                       const QString &title, bool withTransparent, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onChanged(std::move(onChanged)), m_withTransparent(withTransparent)
{
    setObjectName(QStringLiteral("colorCard"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#colorCard { background: white; border-radius: 8px; }"));
    setFixedWidth(190);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(6);
    QLabel *t = stylepanels::caption(title, 12, 400, this);
    col->addWidget(t);
    auto *grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    const auto swatches = layoutFor(withTransparent);
    for (int i = 0; i < int(swatches.size()); ++i) {
        const Swatch &s = swatches[size_t(i)];
        auto *b = new ButtonColorComposer(
            &m_controller->swatchStates[size_t(s.state)], QColor::fromRgba(s.color), QColor::fromRgba(s.edge),
            [this](QColor c) { applyColor(c); }, this);
        // With six columns the last swatch, i = 10, lands in row 1, column 4, which leaves column
        // 5 of that row for the plus button.
        grid->addWidget(b, i / 6, i % 6, Qt::AlignCenter);
        m_swatches << b;
    }
    m_plus = new PlusButton(m_controller, this);
    connect(m_plus, &QAbstractButton::clicked, this, [this] { getButtonColorIcon(); });
    grid->addWidget(m_plus, 1, 5, Qt::AlignCenter);
    col->addLayout(grid);
}

void ColorComposerPiker::applyColor(const QColor &color)
{
    m_controller->UnSelect();
    m_controller->SelectFromColor(color);
    m_pickedColor = color;
    // The colour is stored before refresh and m_onChanged because the plus button and the listener
    // read it from the controller; BordersPanelController, for one, takes palette.color when it
    // updates.
    m_controller->color = color;
    refresh();
    if (m_onChanged)
        m_onChanged();
}

void ColorComposerPiker::getButtonColorIcon()
{
    // Kept so that a cancelled dialog can put it back. Having no colour yet counts as transparent.
    m_previousColor = m_controller->color.value_or(QColor(Qt::transparent));
    m_pickedColor = m_previousColor;
    refresh();
    if (m_dialog)
        return;
    auto *dialog = new KvColorPickerDialog(m_pickedColor, this);
    // Trying colours in the dialog moves only m_pickedColor. The controller keeps its colour until
    // finishPicker, so the listener is not called for each colour tried.
    connect(dialog, &KvColorPickerDialog::currentColorChanged, this, [this](const QColor &c) {
        m_pickedColor = c;
        refresh();
    });
    // The dialog deletes itself once it has finished.
    connect(dialog, &QDialog::finished, this, [this](int result) {
        // Cleared before finishPicker, so the finished dialog no longer blocks a new one while the
        // listener runs.
        m_dialog = nullptr;
        finishPicker(result == QDialog::Accepted);
    });
    m_dialog = dialog;
    // open returns at once; the answer arrives through the finished signal.
    dialog->open();
}

void ColorComposerPiker::finishPicker(bool confirmed)
{
    // A confirmed colour that matches no swatch leaves the card without a check mark and shows
    // only in the plus button. Cancelling leaves the marks alone, since browsing did not touch
    // them. Both outcomes repaint and report.
    if (confirmed) {
        m_controller->UnSelect();
        m_controller->color = m_pickedColor;
        m_controller->SelectFromColor(m_pickedColor);
    } else {
        m_controller->color = m_previousColor;
    }
    refresh();
    if (m_onChanged)
        m_onChanged();
}

void ColorComposerPiker::refresh()
{
    for (ButtonColorComposer *b : std::as_const(m_swatches))
        b->update();
    m_plus->update();
}
