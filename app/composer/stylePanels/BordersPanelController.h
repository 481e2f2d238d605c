#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvEffectProperties.h"
#include "composer/models/KvElementComposer.h"
#include "composer/stylePanels/ColorComposerPiker.h"

#include <QString>

#include <functional>

// The values of the borders panel and the border last applied, which the
// next element to get a border takes. Writes photos and texts in place and
// reports update kind 1.
class BordersPanelController {
public:
    using UpdateFn = std::function<void(const KvElementComposerPtr &element, ElementUpdate update)>;

    explicit BordersPanelController(UpdateFn onUpdate);

    // A record with width 3, opacity 1 and the colour given as eight ARGB
    // hexadecimal digits.
    static KvEffectProperties applyBorder(const QString &argbHex);

    KvEffectProperties defaultEffects;
    KvElementComposerPtr element;
    double thickness = 1.0;
    double opacityPercent = 100;
    QString thicknessText;
    QString opacityText;
    UpdateFn onUpdate;
    ColorComposerPikerController palette;

    void OnSelected(const KvElementComposerPtr &selected);
    void OnUnSelected();
    void updateController();
    void clearController();
    void updateBorderElement();
    void updateBorderElementInner();

    // The panel's handlers.
    void setThicknessFromSlider(double value);
    void typedThickness(const QString &text);
    void colourChosen() { updateBorderElementInner(); }
};
