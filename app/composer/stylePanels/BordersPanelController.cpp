/*
 * Holds the values of the borders panel and writes them into the selected element. Selecting loads
 * the element's border, or the default width and colour when it has no border colour. A handler
 * stores its value, switches the border on through updateBorderElementInner and leaves it to
 * updateBorderElement to write the record, renew the defaults and call onUpdate. The defaults
 * therefore follow the last border written.
 */
#include "composer/stylePanels/BordersPanelController.h"

#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"

#include <algorithm>

namespace {

bool bordered(const KvElementComposerPtr &e)
{
    return std::dynamic_pointer_cast<KvPhotoComposer>(e) || std::dynamic_pointer_cast<KvTextComposer>(e);
}

} // namespace

BordersPanelController::BordersPanelController(UpdateFn update)
    : defaultEffects(applyBorder(QStringLiteral("FFFFFFFF"))), onUpdate(std::move(update))
{ }

KvEffectProperties BordersPanelController::applyBorder(const QString &argbHex)
{
    KvEffectProperties e;
    e.applyBorder.reset();
    e.applyShadow.reset();
    e.borderWidth = 3.0;
    // Read as unsigned and then widened, so the top alpha bit does not make the value negative:
    // FFFFFFFF becomes 4294967295. Text that is not hexadecimal gives 0.
    e.borderColor = qint64(argbHex.toUInt(nullptr, 16));
    e.borderColorOpacity = 1.0;
    return e;
}

void BordersPanelController::OnSelected(const KvElementComposerPtr &selected)
{
    element = selected;
    updateController();
}

void BordersPanelController::OnUnSelected()
{
    element.reset();
    clearController();
}

void BordersPanelController::updateController()
{
    if (!element)
        return;
    const std::optional<KvEffectProperties> &fx = element->kvEffectProperties;
    if (fx && fx->borderColor) {
        thickness = fx->borderWidth.value_or(3);
        opacityPercent = fx->borderColorOpacity.value_or(1.0) * 100;
        QColor c = QColor::fromRgba(QRgb(quint32(*fx->borderColor)));
        // The palette compares alpha too, so the colour is made opaque to match its swatch.
        // Opacity is kept apart: a stored 0.5 shows as 50.
        c.setAlpha(255);
        palette.color = c;
        thicknessText = QString::number(stylepanels::roundedInt(thickness));
        opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
        palette.SelectFromColor(c);
        return;
    }
    clearController();
}

void BordersPanelController::clearController()
{
    thickness = defaultEffects.borderWidth.value_or(3);
    const QColor c = QColor::fromRgba(QRgb(quint32(defaultEffects.borderColor.value_or(0))));
    palette.color = c;
    palette.SelectFromColor(c);
    thicknessText = QString::number(stylepanels::roundedInt(thickness));
}

void BordersPanelController::updateBorderElement()
{
    if (!element)
        return;
    if (bordered(element)) {
        if (!element->kvEffectProperties)
            element->kvEffectProperties = KvEffectProperties{};
        KvEffectProperties &fx = *element->kvEffectProperties;
        // An unset applyBorder counts as on. A value other than 1 leaves the element's border as
        // it is and puts the panel back to its defaults.
        if (!fx.applyBorder)
            fx.applyBorder = 1;
        if (fx.applyBorder == 1) {
            if (thickness == 0)
                thickness = 3;
            const qint64 colour = qint64(palette.color.value_or(QColor(Qt::white)).rgba());
            fx.borderWidth = thickness;
            fx.borderColorOpacity = opacityPercent / 100;
            fx.borderColor = colour;
            defaultEffects.borderWidth = thickness;
            defaultEffects.borderColorOpacity = opacityPercent / 100;
            defaultEffects.borderColor = colour;
        } else {
            clearController();
        }
    }
    if (onUpdate)
        onUpdate(element, ElementUpdate::Border);
}

void BordersPanelController::updateBorderElementInner()
{
    if (element) {
        if (!element->kvEffectProperties)
            element->kvEffectProperties = KvEffectProperties{};
        element->kvEffectProperties->applyBorder = 1;
    }
    updateBorderElement();
}

void BordersPanelController::setThicknessFromSlider(double value)
{
    thickness = std::clamp(value, 0.0, 10.0);
    updateBorderElementInner();
    // The text is made after the update because that may change the thickness: a slider at 0 on a
    // photo becomes 3 and has to read 3.
    thicknessText = QString::number(stylepanels::roundedInt(thickness));
}

void BordersPanelController::typedThickness(const QString &text)
{
    const std::optional<double> n = stylepanels::readNumber(text);
    // Unreadable or negative input becomes 3 and anything above 10 stops there, so -2 gives 3 and
    // 25 gives 10.
    double t = n.value_or(3);
    if (t < 0)
        t = 3;
    if (t > 10)
        t = 10;
    thickness = t;
    updateBorderElementInner();
    thicknessText = QString::number(stylepanels::roundedInt(thickness));
}
