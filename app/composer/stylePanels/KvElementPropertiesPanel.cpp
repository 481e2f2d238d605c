/*
 * Builds the column of titled rows for position, size, rotation, opacity, brightness and contrast,
 * and ties them to the controller. A user's action takes one path: a signal handler calls a
 * controller method, which changes its fields and texts, then refresh() copies them back to the
 * inputs and sliders. Millimetre and rotation inputs apply when editing finishes, while the
 * sliders and the other three inputs apply at every change. Apart from the two focus functions
 * installed in the constructor, the controller knows nothing of the panel, so a change made
 * elsewhere shows only after refresh().
 */
#include "composer/stylePanels/KvElementPropertiesPanel.h"

#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Ctl = KvElementPropertiesController;

QToolButton *getButton(const QString &icon, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(KvGlyphs::styleIcon(icon, AppColors::color(AppColors::iconInk), 16));
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(24, 24);
    b->setToolTip(tip);
    // A click leaves the keyboard focus where it is, so stepping does not end an edit in an input.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; background: white; }"
                                    "QToolButton:hover { border-color: %2; }")
                         .arg(AppColors::css(AppColors::edge), AppColors::css(AppColors::accent)));
    return b;
}

QLabel *iconLabel(const QString &icon, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(KvGlyphs::styleIcon(icon, AppColors::color(AppColors::iconInk), 18).pixmap(18, 18));
    return l;
}

// A titled block with its separator below.
QWidget *block(const QString &title, QLayout *content, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(10, 8, 10, 0);
    col->setSpacing(6);
    col->addWidget(stylepanels::caption(title, 13, 600, w));
    col->addLayout(content);
    col->addSpacing(6);
    col->addWidget(stylepanels::separator(w));
    return w;
}

} // namespace

KvElementPropertiesPanel::KvElementPropertiesPanel(KvElementPropertiesController *controller, int width,
                                                   QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("propertiesPanel"));
    setFixedWidth(width);
    stylepanels::fillBackground(this, AppColors::color(AppColors::sideFill));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *strip = new QWidget(this);
    strip->setFixedHeight(49);
    col->addWidget(strip);
    col->addWidget(stylepanels::separator(this));
    // These calls also set the input and slider pointers that refresh() and inputs() use, so all
    // six must run before either.
    m_rows[Position] = getWidgetPosition();
    m_rows[Size] = getWidgetDimension();
    m_rows[Rotation] = getSliderRotation();
    m_rows[Opacity] = getSliderOpacity();
    m_rows[Brightness] = getSliderBrightness();
    m_rows[Contrast] = getSliderContrast();
    for (QWidget *r : m_rows)
        col->addWidget(r);
    // Keeps the rows at the top when refresh() hides some of them.
    col->addStretch();

    // The controller has one slot for each function, so a panel built later on the same controller
    // replaces these.
    m_controller->inputHasFocus = [self = QPointer<KvElementPropertiesPanel>(this)] {
        if (!self)
            return false;
        for (QLineEdit *e : self->inputs())
            if (e->hasFocus())
                return true;
        return false;
    };
    m_controller->releaseFocus = [self = QPointer<KvElementPropertiesPanel>(this)] {
        if (!self)
            return;
        // Losing the focus can make a QLineEdit emit editingFinished, so the input's handler, with
        // its commit if it has one, may run inside this loop.
        for (QLineEdit *e : self->inputs())
            if (e->hasFocus())
                e->clearFocus();
    };
    refresh();
}

// The probes installed in the controller check a guarded pointer: the
// editor may drop the controller before its child panels.
KvElementPropertiesPanel::~KvElementPropertiesPanel() = default;

QList<QLineEdit *> KvElementPropertiesPanel::inputs() const
{
    // Both focus functions walk this list; an input left out would not count as focused and would
    // not be released.
    return {m_x, m_y, m_l, m_a, m_rotation, m_brightness, m_contrast, m_opacity};
}

// Builds two rows that share step and commit and tell themselves apart by the index, 0 or 1, they
// pass. labels and inputs refer to arrays of the caller that end with its call, so the handlers
// capture the input pointer and copies of the functions, not these arrays.
QWidget *KvElementPropertiesPanel::millimetreRows(const QString &title, const QString (&labels)[2],
                                                  QLineEdit *(&inputs)[2], std::function<void(int, int)> step,
                                                  std::function<void(int, const QString &)> commit)
{
    auto *content = new QVBoxLayout();
    for (int which = 0; which < 2; ++which) {
        auto *row = new QHBoxLayout();
        row->addWidget(stylepanels::caption(labels[which], 13, 400));
        QLineEdit *e = stylepanels::smallInput(4, this);
        inputs[which] = e;
        // Typing changes nothing until the input lets go of the focus.
        connect(e, &QLineEdit::editingFinished, this, [this, e, which, commit] {
            commit(which, e->text());
            // Must come before refresh(), which skips an input that is focused and modified;
            // otherwise the typed text would stay instead of the committed one, such as 40 after
            // typing 10 as a size.
            e->clearFocus();
            refresh();
        });
        row->addWidget(e);
        row->addWidget(stylepanels::caption(QStringLiteral("mm"), 12, 400));
        row->addStretch();
        for (int direction : {-1, 1}) {
            QToolButton *b = getButton(direction < 0 ? QStringLiteral("minus") : QStringLiteral("plus"),
                                       direction < 0 ? QStringLiteral("-1 mm") : QStringLiteral("+1 mm"), this);
            connect(b, &QToolButton::clicked, this, [this, which, direction, step] {
                step(which, direction);
                // Not just this input: a size step also changes the other side.
                refresh();
            });
            row->addWidget(b);
        }
        content->addLayout(row);
    }
    return block(title, content, this);
}

QWidget *KvElementPropertiesPanel::getWidgetPosition()
{
    QLineEdit *inputs[2] = {};
    const QString labels[2] = {QStringLiteral("X: "), QStringLiteral("Y: ")};
    // The mapping has to follow the order of labels, as the index is all that millimetreRows hands
    // over.
    auto axis = [](int which) { return which == 0 ? Ctl::Axis::X : Ctl::Axis::Y; };
    QWidget *w = millimetreRows(
        QStringLiteral("Posizione"), labels, inputs,
        [this, axis](int which, int dir) { m_controller->stepPosition(axis(which), dir); },
        [this, axis](int which, const QString &text) { m_controller->commitPosition(axis(which), text); });
    m_x = inputs[0];
    m_y = inputs[1];
    return w;
}

QWidget *KvElementPropertiesPanel::getWidgetDimension()
{
    QLineEdit *inputs[2] = {};
    const QString labels[2] = {QStringLiteral("L: "), QStringLiteral("A: ")};
    auto side = [](int which) { return which == 0 ? Ctl::Side::L : Ctl::Side::A; };
    QWidget *w = millimetreRows(
        QStringLiteral("Dimensioni"), labels, inputs,
        [this, side](int which, int dir) { m_controller->stepSize(side(which), dir); },
        [this, side](int which, const QString &text) { m_controller->commitSize(side(which), text); });
    // Index 0 was built as L and index 1 as A; refresh() relies on these members.
    m_l = inputs[0];
    m_a = inputs[1];
    return w;
}

QWidget *KvElementPropertiesPanel::getSliderRotation()
{
    auto *row = new QHBoxLayout();
    row->addWidget(stylepanels::caption(QStringLiteral("α:"), 13, 400));
    // The lower end equals the -90 at which commitRotation stops typed text.
    m_rotationSlider = stylepanels::continuousSlider(-90, 360, this);
    connect(m_rotationSlider, &QSlider::valueChanged, this, [this] {
        m_controller->setRotation(stylepanels::sliderValue(m_rotationSlider));
        refresh();
    });
    row->addWidget(m_rotationSlider, 1);
    m_rotation = stylepanels::smallInput(4, this);
    connect(m_rotation, &QLineEdit::editingFinished, this, [this] {
        m_controller->commitRotation(m_rotation->text());
        // Released before refresh() so that the field can show the result: 450 typed becomes 90.
        m_rotation->clearFocus();
        refresh();
    });
    row->addWidget(m_rotation);
    row->addWidget(stylepanels::caption(QStringLiteral("°"), 13, 400));
    return block(QStringLiteral("Rotazione"), row, this);
}

namespace {

// A slider row whose input applies at every change of its text.
template <class SetFn, class TypedFn>
void lookRow(QWidget *owner, QHBoxLayout *row, QSlider *slider, QLineEdit *input, SetFn set, TypedFn typed)
{
    // set and typed are copied into the handlers, which outlive this call; owner as the context
    // ends the connections when it is destroyed.
    QObject::connect(slider, &QSlider::valueChanged, owner, [slider, set] { set(stylepanels::sliderValue(slider)); });
    // textEdited comes from the user's typing and not from setText, so text written back by code
    // does not count as another edit.
    QObject::connect(input, &QLineEdit::textEdited, owner, [input, typed] { typed(input->text()); });
    // Losing the focus only releases it.
    QObject::connect(input, &QLineEdit::editingFinished, owner, [input] { input->clearFocus(); });
    row->addWidget(slider, 1);
    row->addWidget(input);
}

} // namespace

QWidget *KvElementPropertiesPanel::getSliderOpacity()
{
    auto *row = new QHBoxLayout();
    row->addWidget(iconLabel(QStringLiteral("opacity"), this));
    // Percent, with the same limits as the clamp in typedOpacity; 35 here is 0.35 in the element.
    m_opacitySlider = stylepanels::continuousSlider(0, 100, this);
    m_opacity = stylepanels::smallInput(4, this);
    lookRow(
        this, row, m_opacitySlider, m_opacity,
        [this](double v) {
            m_controller->setOpacity(v);
            refresh();
        },
        [this](const QString &t) {
            m_controller->typedOpacity(t);
            refresh();
        });
    return block(QStringLiteral("Opacità"), row, this);
}

QWidget *KvElementPropertiesPanel::getSliderBrightness()
{
    auto *row = new QHBoxLayout();
    row->addWidget(iconLabel(QStringLiteral("brightness"), this));
    // Ten times the value in the photo: 5 here is stored as 0.5.
    m_brightnessSlider = stylepanels::continuousSlider(-10, 10, this);
    m_brightness = stylepanels::smallInput(4, this);
    lookRow(
        this, row, m_brightnessSlider, m_brightness,
        [this](double v) {
            m_controller->setBrightness(v);
            refresh();
        },
        [this](const QString &t) {
            m_controller->typedBrightness(t);
            refresh();
        });
    return block(QStringLiteral("Luminosità"), row, this);
}

QWidget *KvElementPropertiesPanel::getSliderContrast()
{
    auto *row = new QHBoxLayout();
    row->addWidget(iconLabel(QStringLiteral("contrast"), this));
    // The middle, 0, is a stored contrast of 1.
    m_contrastSlider = stylepanels::continuousSlider(-10, 10, this);
    m_contrast = stylepanels::smallInput(4, this);
    lookRow(
        this, row, m_contrastSlider, m_contrast,
        [this](double v) {
            m_controller->setContrast(v);
            refresh();
        },
        [this](const QString &t) {
            m_controller->typedContrast(t);
            refresh();
        });
    return block(QStringLiteral("Contrasto"), row, this);
}

// Reads only the controller, not the element, so after a new selection the controller must load
// first.
void KvElementPropertiesPanel::refresh()
{
    const Ctl &c = *m_controller;
    m_rows[Position]->setVisible(c.showsGeometry());
    m_rows[Size]->setVisible(c.showsGeometry());
    m_rows[Rotation]->setVisible(c.showsGeometry());
    // In background photo mode these two go as well as the geometry rows, leaving opacity, whose
    // visibility is not set here.
    m_rows[Brightness]->setVisible(c.showsPhotoLook());
    m_rows[Contrast]->setVisible(c.showsPhotoLook());
    // An input being typed into keeps what the user typed until it lets go.
    auto show = [](QLineEdit *e, const QString &text) {
        // An input with the focus but no typing still follows the controller; typing sets
        // isModified and setText clears it.
        if (!e->hasFocus() || !e->isModified())
            stylepanels::setInputText(e, text);
    };
    show(m_x, c.xText);
    show(m_y, c.yText);
    show(m_l, c.lText);
    show(m_a, c.aText);
    show(m_rotation, c.rotationText);
    // These three skip the check above, because their text applies at each keystroke: typing 150
    // as the opacity shows 100 at once.
    stylepanels::setInputText(m_opacity, c.opacityText);
    stylepanels::setInputText(m_brightness, c.brightnessText);
    stylepanels::setInputText(m_contrast, c.contrastText);
    // Sliders take the number fields, not the texts, so a fraction missing from the text still
    // reaches showOnSlider.
    stylepanels::showOnSlider(m_rotationSlider, c.angleDegrees);
    stylepanels::showOnSlider(m_opacitySlider, c.opacityPercent);
    stylepanels::showOnSlider(m_brightnessSlider, c.brightness);
    stylepanels::showOnSlider(m_contrastSlider, c.contrast);
}
