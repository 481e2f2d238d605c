/*
 * Holds what the shadow panel shows and writes it into the selected photo. Selecting an element
 * loads the photo's own shadow, or the remembered one when its effects carry no shadow colour. The
 * handlers change opacity or colour first and then go through updateShadowElement(), which copies
 * the values into the photo, remembers them in defaultEffects and calls onUpdate.
 */
#include "composer/stylePanels/ShadowPanelController.h"

#include "composer/models/KvPhotoComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"

#include <algorithm>

ShadowPanelController::ShadowPanelController(UpdateFn update) : onUpdate(std::move(update))
{
    defaultEffects.boxShadowColor = 0;
    defaultEffects.boxShadowOpacity = 1.0;
    defaultEffects.boxShadowBlur = kBlur;
}

void ShadowPanelController::OnSelected(const KvElementComposerPtr &selected)
{
    element = selected;
    updateController();
}

void ShadowPanelController::OnUnSelected()
{
    element.reset();
    clearController();
}

void ShadowPanelController::updateController()
{
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element);
    if (!photo || !photo->kvEffectProperties)
        return;
    const KvEffectProperties &fx = *photo->kvEffectProperties;
    if (!fx.boxShadowColor) {
        clearController();
        return;
    }
    opacityPercent = fx.boxShadowOpacity.value_or(1.0) * 100;
    // The stored colour may carry any alpha, while the panel keeps opacity as a separate
    // percentage, so alpha is forced to 255. The initial default 0, transparent black, thus shows
    // as opaque black.
    QColor c = QColor::fromRgba(QRgb(quint32(*fx.boxShadowColor)));
    c.setAlpha(255);
    palette.color = c;
    opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
    palette.SelectFromColor(c);
}

void ShadowPanelController::clearController()
{
    opacityPercent = defaultEffects.boxShadowOpacity.value_or(1.0) * 100;
    QColor c = QColor::fromRgba(QRgb(quint32(defaultEffects.boxShadowColor.value_or(0))));
    c.setAlpha(255);
    palette.color = c;
    palette.SelectFromColor(c);
    opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
}

void ShadowPanelController::updateShadowElement()
{
    if (!element)
        return;
    if (const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        if (!photo->kvEffectProperties)
            photo->kvEffectProperties = KvEffectProperties{};
        KvEffectProperties &fx = *photo->kvEffectProperties;
        // An unset flag is switched on by the first edit. Any set value other than 1 leaves both
        // the photo and the defaults unchanged, though onUpdate below is still called.
        if (!fx.applyShadow)
            fx.applyShadow = 1;
        if (fx.applyShadow == 1) {
            const qint64 colour = qint64(palette.color.value_or(QColor(Qt::black)).rgba());
            fx.boxShadowBlur = kBlur;
            fx.boxShadowOpacity = opacityPercent / 100;
            fx.boxShadowColor = colour;
            defaultEffects.boxShadowBlur = kBlur;
            defaultEffects.boxShadowOpacity = opacityPercent / 100;
            defaultEffects.boxShadowColor = colour;
        }
    }
    if (onUpdate)
        onUpdate(element, ElementUpdate::Shadow);
}

void ShadowPanelController::setOpacityFromSlider(double value)
{
    opacityPercent = std::clamp(value, 0.0, 100.0);
    updateShadowElement();
    opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
}

void ShadowPanelController::typedOpacity(const QString &text)
{
    // Text that is not a number falls back to 3 percent, while numbers are clamped: "150" gives
    // 100, "-5" gives 0 and "abc" gives 3.
    const std::optional<double> n = stylepanels::readNumber(text);
    opacityPercent = n ? std::clamp(*n, 0.0, 100.0) : 3.0;
    updateShadowElement();
    opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
}
