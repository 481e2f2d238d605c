#include "composer/stylePanels/EffectPanels.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/ColorComposerPiker.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/StylePanelsCommon.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace effectbuttons {

namespace {
bool photoOrText(const KvElementComposerPtr &e)
{
    return std::dynamic_pointer_cast<KvPhotoComposer>(e) || std::dynamic_pointer_cast<KvTextComposer>(e);
}
} // namespace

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
        selected->kvEffectProperties->applyBorder = 0;
        selected->kvEffectProperties->borderColor.reset();
        return true;
    }
    if (selected->kvEffectProperties)
        selected->kvEffectProperties->applyBorder = 1;
    return true;
}

bool toggleShadow(const KvElementComposerPtr &selected)
{
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(selected);
    if (!photo)
        return false;
    if (hasShadow(photo)) {
        photo->kvEffectProperties->applyShadow = 0;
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
    o.height = std::min(36, std::max(24, height - 16));
    o.fontSize = 13;
    return new AppButton(std::move(onTap), QString(), o, parent);
}

void setButtonText(AppButton *button, const QString &text)
{
    button->labelView()->label()->setText(text);
}

QWidget *valueRow(const QString &title, QSlider *&slider, double min, double max, QLineEdit *&input, const QString &unit,
                  QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(10, 8, 10, 8);
    col->addWidget(stylepanels::caption(title, 13, 600, w));
    auto *row = new QHBoxLayout();
    slider = stylepanels::continuousSlider(min, max, w);
    row->addWidget(slider, 1);
    input = stylepanels::smallInput(0, w);
    input->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(input);
    row->addWidget(stylepanels::caption(unit, 12, 400, w));
    col->addLayout(row);
    return w;
}

} // namespace

// --- borders ----------------------------------------------------------------------

BordersPanel::BordersPanel(BordersPanelController *controller, int width, int height, int buttonHeight,
                           std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_reselect(std::move(reselect))
{
    setObjectName(QStringLiteral("bordersPanel"));
    setFixedSize(width, height);
    stylepanels::fillBackground(this, QColor(0xF5, 0xF5, 0xF5));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new QWidget(this);
    top->setFixedHeight(buttonHeight);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    m_button = effectButton(int(width * 0.8), buttonHeight, [this] { getDeleteBorder(); }, top);
    m_button->setObjectName(QStringLiteral("borderButton"));
    topRow->addWidget(m_button, 0, Qt::AlignCenter);
    col->addWidget(top);
    col->addWidget(stylepanels::separator(this));
    col->addWidget(valueRow(QStringLiteral("Spessore"), m_slider, 0, 10, m_input, QStringLiteral("mm"), this));
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        m_controller->setThicknessFromSlider(stylepanels::sliderValue(m_slider));
        refresh();
    });
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        m_controller->typedThickness(m_input->text());
        refresh();
    });
    m_card = new ColorComposerPiker(&m_controller->palette, [this] { m_controller->colourChosen(); refresh(); },
                                    QStringLiteral("Colore bordo"), false, this);
    col->addWidget(m_card, 0, Qt::AlignHCenter);
    col->addStretch();
    refresh();
}

QString BordersPanel::buttonText() const
{
    const KvElementComposerPtr s = DragDropComposer::selectedElementComposer;
    const bool eligible = std::dynamic_pointer_cast<KvPhotoComposer>(s) || std::dynamic_pointer_cast<KvTextComposer>(s);
    return eligible && effectbuttons::hasBorder(s) ? QStringLiteral("Elimina bordo") : QStringLiteral("Applica bordo");
}

void BordersPanel::getDeleteBorder()
{
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!effectbuttons::toggleBorder(selected))
        return;
    if (m_reselect)
        m_reselect(selected);
    m_controller->OnUnSelected();
    m_controller->OnSelected(selected);
    refresh();
}

void BordersPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
}

void BordersPanel::refresh()
{
    setButtonText(m_button, buttonText());
    stylepanels::showOnSlider(m_slider, m_controller->thickness);
    stylepanels::setInputText(m_input, m_controller->thicknessText);
    m_card->refresh();
}

// --- shadow -----------------------------------------------------------------------

ShadowPanel::ShadowPanel(ShadowPanelController *controller, int width, int height,
                         std::function<void(const KvElementComposerPtr &)> reselect, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_reselect(std::move(reselect))
{
    setObjectName(QStringLiteral("shadowPanel"));
    setFixedSize(width, height);
    stylepanels::fillBackground(this, QColor(0xF5, 0xF5, 0xF5));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new QWidget(this);
    top->setFixedHeight(50);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    m_button = effectButton(int(width * 0.8), 50, [this] { getDeleteShadow(); }, top);
    m_button->setObjectName(QStringLiteral("shadowButton"));
    topRow->addWidget(m_button, 0, Qt::AlignCenter);
    col->addWidget(top);
    col->addWidget(stylepanels::separator(this));
    col->addWidget(valueRow(QStringLiteral("Opacità"), m_slider, 0, 100, m_input, QStringLiteral("%"), this));
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        m_controller->setOpacityFromSlider(stylepanels::sliderValue(m_slider));
        refresh();
    });
    connect(m_input, &QLineEdit::textEdited, this, [this] {
        m_controller->typedOpacity(m_input->text());
        refresh();
    });
    m_card = new ColorComposerPiker(&m_controller->palette, [this] { m_controller->colourChosen(); refresh(); },
                                    QStringLiteral("Colore ombra"), false, this);
    col->addWidget(m_card, 0, Qt::AlignHCenter);
    col->addStretch();
    refresh();
}

QString ShadowPanel::buttonText() const
{
    return effectbuttons::hasShadow(DragDropComposer::selectedElementComposer) ? QStringLiteral("Elimina ombra")
                                                                               : QStringLiteral("Applica ombra");
}

void ShadowPanel::getDeleteShadow()
{
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (!effectbuttons::toggleShadow(selected))
        return;
    if (m_reselect)
        m_reselect(selected);
    m_controller->OnUnSelected();
    m_controller->OnSelected(selected);
    refresh();
}

void ShadowPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_input->setFocus(Qt::OtherFocusReason);
}

void ShadowPanel::refresh()
{
    setButtonText(m_button, buttonText());
    stylepanels::showOnSlider(m_slider, m_controller->opacityPercent);
    stylepanels::setInputText(m_input, m_controller->opacityText);
    m_card->refresh();
}
