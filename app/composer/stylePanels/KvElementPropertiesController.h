#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhotoComposer.h"

#include <QString>

#include <functional>

// The values the element properties panel edits: position and size in
// millimetres of the printed page, rotation, opacity and, for photos,
// brightness and contrast. It holds the element the editor's lists own and
// writes into it in place, then reports update kind 3.
class KvElementPropertiesController {
public:
    using UpdateFn = std::function<void(const KvElementComposerPtr &element, ElementUpdate update)>;

    // Element geometry is in on-screen pixels: page units × page scale × this.
    static constexpr double kDrawFactor = 0.95;
    static constexpr double kMinSideMm = 40;

    explicit KvElementPropertiesController(UpdateFn onUpdate);

    KvElementComposerPtr element;
    bool backgroundPhotoMode = false;
    qint64 inLayout = 1;
    double angleDegrees = 0;
    double opacityPercent = 0;
    double brightness = 0;
    double contrast = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double aspectRatio = 1.0;
    QString rotationText, xText, yText, lText, aText, brightnessText, contrastText, opacityText;
    UpdateFn onUpdate;
    // Set by the panel while it is shown: whether one of its inputs has the
    // keyboard focus, and how to take it away from them.
    std::function<bool()> inputHasFocus;
    std::function<void()> releaseFocus;

    void updateController(const KvPhotoComposerPtr &kvTapPanelPhotoComposer = {});
    void OnSelected(const KvElementComposerPtr &selected);
    void OnUnSelected();
    void clearController();
    bool IsFocused() const { return inputHasFocus && inputHasFocus(); }
    void updatePropertiesElement();

    // Millimetres of the printed page for on-screen pixels of the current
    // page, and back (its dpi, 300 without one; the page scale). 0 when the
    // page has no usable scale yet.
    static int ConvertToMM(double px);
    static double ConvertToPX(double mm);

    // Which rows the panel shows.
    bool showsGeometry() const { return inLayout == 0 && !backgroundPhotoMode; }
    bool showsPhotoLook() const { return !backgroundPhotoMode; }

    // --- the panel's handlers: each changes the values, writes the element
    // and rewrites the text of its input.
    enum class Axis { X, Y };
    enum class Side { L, A };
    void stepPosition(Axis axis, int direction);
    void commitPosition(Axis axis, const QString &text);
    void stepSize(Side side, int direction);
    void commitSize(Side side, const QString &text);
    void setRotation(double degrees);
    void commitRotation(const QString &text);
    void setOpacity(double percent);
    void typedOpacity(const QString &text);
    void setBrightness(double value);
    void typedBrightness(const QString &text);
    void setContrast(double value);
    void typedContrast(const QString &text);

private:
    void rewriteSizeTexts();
    static QString rotationTextFor(double degrees);
};
