/*
 * Builds and drives the side panels that edit the border or the shadow of the composer's selected
 * element. The shared base lays the widgets out from a Setup; slider, input and colour card pass
 * each change to the Setup's callback, which calls the panel's controller, and then call
 * refresh(), which copies the controller's values back into the widgets. The button takes another
 * path: a toggle function writes the flag on the element itself, then the element is selected
 * again in the editor and in the controller. The selection is read afresh from DragDropComposer
 * each time, so the panels hold no element of their own.
 */
#include "composer/stylePanels/EffectPanels.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "theme/AppColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace effectbuttons {

namespace {
// A null element answers false, since casting an empty shared pointer gives an empty one.
bool photoOrText(const KvElementComposerPtr &e)
{
    return std::dynamic_pointer_cast<KvPhotoComposer>(e) || std::dynamic_pointer_cast<KvTextComposer>(e);
}
} // namespace

// A missing element, missing effect properties and an unset flag all count as no border; a flag
// with any value other than 0 counts as one.
bool hasBorder(const KvElementComposerPtr &element)
{
    return element && element->kvEffectProperties && element->kvEffectProperties->applyBorder.value_or(0) != 0;
}

bool hasShadow(const KvElementComposerPtr &element)
{
    return element && element->kvEffectProperties && element->kvEffectProperties->applyShadow.value_or(0) != 0;
}

bool toggleBorder(const KvElementComposerPtr &selected)
{
    if (!photoOrText(selected))
        return false;
    if (hasBorder(selected)) {
        // hasBorder() was true, so kvEffectProperties exists here. The colour is dropped together
        // with the flag, while the other effect properties stay as they were.
        selected->kvEffectProperties->applyBorder = 0;
        selected->kvEffectProperties->borderColor.reset();
        return true;
    }
    if (selected->kvEffectProperties)
        selected->kvEffectProperties->applyBorder = 1;
    return true;
}

// Only a photo can be toggled: for a text, another element or null the cast is empty and the
// answer is false, which makes the panel's button do nothing.
bool toggleShadow(const KvElementComposerPtr &selected)
{
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected);
    if (!photo)
        return false;
    if (hasShadow(photo)) {
        photo->kvEffectProperties->applyShadow = 0;
        // Removal spreads to the multi-selected photos of the current page. The toggled photo is
        // left out by its GuIdInComposer because its flag is already cleared above. The list
        // pointer is dereferenced without a test, so it has to be set before a shadow is removed.
        for (const KvPhotoComposerPtr &other : *DragDropComposer::listPhotoComposerInPage)
            if (other && other->indexPageContained == DragDropComposer::indexCurrentPage && other->isMultiSelected == 1
                && other->GuIdInComposer != photo->GuIdInComposer && other->kvEffectProperties)
                other->kvEffectProperties->applyShadow = 0;
        return true;
    }
    if (photo->kvEffectProperties)
        photo->kvEffectProperties->applyShadow = 1;
    return true;
}

} // namespace effectbuttons

namespace {

AppButton *effectButton(int width, int height, std::function<void()> onTap, QWidget *parent)
{
    AppButtonOptions o;
    o.width = width;
    // Leaves 16 pixels around the button but keeps it between 24 and 36 high: a row of 50 gives
    // 34, one of 60 gives 36 and one of 30 gives 24.
    o.height = std::min(36, std::max(24, height - 16));
    o.fontSize = 13;
    // The button starts without text; the first refresh() writes it through showValues().
    return new AppButton(std::move(onTap), QString(), o, parent);
}

void setButtonText(AppButton *button, const QString &text)
{
    QLabel *label = button->labelView()->label();
    // refresh() comes here at every slider step and keystroke, so an unchanged text returns before
    // it costs a new layout.
    if (label->text() == text)
        return;
    label->setText(text);
    // A label changed while its panel is hidden asks nobody for room (Qt
    // posts the request only to a visible parent): the button kept the
    // width of the old text, and "Elimina bordo", wider than "Applica
    // bordo", showed wrapped into two lines cut at the top and the bottom.
    button->labelView()->updateGeometry();
}

} // namespace

// --- shared ------------------------------------------------------------------------

EffectPanel::EffectPanel(const Setup &setup, int width, int height,
                         std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent)
    : QWidget(parent), m_reselect(std::move(reselect))
{
    // Nothing here may call refresh() or buttonText(): they are pure virtual and the derived part
    // does not exist yet. Each derived constructor calls refresh() itself once its controller is
    // stored.
    setObjectName(setup.objectName);
    setFixedSize(width, height);
    stylepanels::fillBackground(this, AppColors::color(AppColors::sideFill));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new QWidget(this);
    top->setFixedHeight(setup.buttonHeight);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    m_button = effectButton(
        int(width * 0.8), setup.buttonHeight, [this] { onButton(); }, top);
    m_button->setObjectName(setup.objectName + QStringLiteral("Button"));
    topRow->addWidget(m_button, 0, Qt::AlignCenter);
    col->addWidget(top);
    col->addWidget(stylepanels::separator(this));

    auto *values = new QWidget(this);
    auto *valuesCol = new QVBoxLayout(values);
    valuesCol->setContentsMargins(10, 8, 10, 8);
    valuesCol->addWidget(stylepanels::caption(setup.valueTitle, 13, 600, values));
    auto *row = new QHBoxLayout();
    m_slider = stylepanels::continuousSlider(setup.min, setup.max, values);
    row->addWidget(m_slider, 1);
    m_input = stylepanels::smallInput(0, values);
    m_input->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_input);
    row->addWidget(stylepanels::caption(setup.unit, 12, 400, values));
    valuesCol->addLayout(row);
    col->addWidget(values);
    // The callback is copied into the lambda because `setup` refers to a temporary of the derived
    // constructor, which is gone once this constructor has returned.
    connect(m_slider, &QSlider::valueChanged, this, [this, f = setup.onSlider] {
        f(stylepanels::sliderValue(m_slider));
        refresh();
    });
    // textEdited comes from the user's typing and not from setText(), so the text that refresh()
    // writes back does not start another round.
    connect(m_input, &QLineEdit::textEdited, this, [this, f = setup.onTyped] {
        f(m_input->text());
        refresh();
    });
    m_card = new ColorComposerPiker(
        setup.palette,
        [this, f = setup.onColour] {
            f();
            refresh();
        },
        setup.cardTitle, false, this);
    col->addWidget(m_card, 0, Qt::AlignHCenter);
    col->addStretch();
}

void EffectPanel::showEvent(QShowEvent *event)
{
    // Each time the panel is shown the keyboard goes to the value input, so a number can be typed
    // without a click first.
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
}

void EffectPanel::showValues(double value, const QString &text)
{
    // buttonText() is virtual and looks at the current selection, so the caption follows the
    // element's flag at each refresh, not only after a click on the button.
    setButtonText(m_button, buttonText());
    stylepanels::showOnSlider(m_slider, value);
    stylepanels::setInputText(m_input, text);
    m_card->refresh();
}

// --- borders ----------------------------------------------------------------------

BordersPanel::BordersPanel(BordersPanelController *controller, int width, int height, int buttonHeight,
                           std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent)
    : EffectPanel(Setup{QStringLiteral("bordersPanel"), buttonHeight, QStringLiteral("Spessore"), 0, 10,
                        QStringLiteral("mm"), QStringLiteral("Colore bordo"), &controller->palette,
                        [controller](double v) { controller->setThicknessFromSlider(v); },
                        [controller](const QString &t) { controller->typedThickness(t); },
                        [controller] { controller->colourChosen(); }},
                  width, height, std::move(reselect), parent),
      m_controller(controller)
{
    // The base is built before m_controller is set, so the first refresh has to wait until here.
    // For the same reason the Setup's lambdas capture the `controller` parameter and not the
    // member; the controller must outlive the panel.
    refresh();
}

QString BordersPanel::buttonText() const
{
    // The removal text needs both an eligible type and a border. With nothing selected, or with an
    // element that is neither photo nor text, the button reads "Applica bordo".
    const KvElementComposerPtr s = DragDropComposer::selectedElementComposer;
    const bool eligible = std::dynamic_pointer_cast<KvPhotoComposer>(s) || std::dynamic_pointer_cast<KvTextComposer>(s);
    return eligible && effectbuttons::hasBorder(s) ? QStringLiteral("Elimina bordo") : QStringLiteral("Applica bordo");
}

void BordersPanel::onButton()
{
    // This local copy keeps the element alive and the same through all the calls below, even if
    // m_reselect changes the editor's selection on its way.
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!effectbuttons::toggleBorder(selected))
        return;
    if (m_reselect)
        m_reselect(selected);
    // The flag was changed on the element behind the controller's back, so the controller is taken
    // off it and put on it again. refresh() must come last, as it shows what the controller holds
    // after that.
    m_controller->OnUnSelected();
    m_controller->OnSelected(selected);
    refresh();
}

void BordersPanel::refresh()
{
    showValues(m_controller->thickness, m_controller->thicknessText);
}

// --- shadow -----------------------------------------------------------------------

ShadowPanel::ShadowPanel(ShadowPanelController *controller, int width, int height,
                         std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent)
    : EffectPanel(Setup{QStringLiteral("shadowPanel"), 50, QStringLiteral("Opacità"), 0, 100, QStringLiteral("%"),
                        QStringLiteral("Colore ombra"), &controller->palette,
                        [controller](double v) { controller->setOpacityFromSlider(v); },
                        [controller](const QString &t) { controller->typedOpacity(t); },
                        [controller] { controller->colourChosen(); }},
                  width, height, std::move(reselect), parent),
      m_controller(controller)
{
    refresh();
}

QString ShadowPanel::buttonText() const
{
    return effectbuttons::hasShadow(DragDropComposer::selectedElementComposer) ? QStringLiteral("Elimina ombra")
                                                                               : QStringLiteral("Applica ombra");
}

void ShadowPanel::onButton()
{
    // Follows the order of BordersPanel::onButton(): toggle, select again in the editor, select
    // again in the controller, refresh. The other photos whose shadow was removed are not selected
    // again here; only the copied element is passed on.
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!effectbuttons::toggleShadow(selected))
        return;
    if (m_reselect)
        m_reselect(selected);
    m_controller->OnUnSelected();
    m_controller->OnSelected(selected);
    refresh();
}

void ShadowPanel::refresh()
{
    showValues(m_controller->opacityPercent, m_controller->opacityText);
}
