#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvEffectProperties.h"
#include "composer/models/KvElementComposer.h"
#include "composer/stylePanels/ColorComposerPiker.h"

#include <QString>

#include <functional>

// The values of the shadow panel and the shadow last applied, which the next
// photo to get a shadow takes. Writes photos only, in place, and reports
// update kind 2 for any element.
class ShadowPanelController {
public:
    using UpdateFn = std::function<void(const KvElementComposerPtr &element, ElementUpdate update)>;
    static constexpr double kBlur = 3.0;

    explicit ShadowPanelController(UpdateFn onUpdate);

    KvEffectProperties defaultEffects;
    KvElementComposerPtr element;
    double opacityPercent = 100;
    QString opacityText;
    UpdateFn onUpdate;
    ColorComposerPikerController palette;

    void OnSelected(const KvElementComposerPtr &selected);
    void OnUnSelected();
    void updateController();
    void clearController();
    void updateShadowElement();

    // The panel's handlers.
    void setOpacityFromSlider(double value);
    void typedOpacity(const QString &text);
    void colourChosen() { updateShadowElement(); }
};
