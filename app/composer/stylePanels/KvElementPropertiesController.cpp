/*
 * Keeps a working copy of the selected element's geometry and look and moves it both ways.
 * updateController loads the element into the fields and texts; a handler then changes a value,
 * updatePropertiesElement writes the whole set back and calls onUpdate, and the handler rewrites
 * its text. Lengths stay in on-screen pixels in the fields and become millimetres only in the
 * texts. Since a write covers more than the changed value, the fields must have been loaded from
 * the element before a handler runs.
 */
#include "composer/stylePanels/KvElementPropertiesController.h"

#include "composer/DragDropComposer.h"
#include "composer/stylePanels/StylePanelsCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The dpi and scale the conversions use, or none when the page gives no
// usable scale (before the first page fit).
struct PageUnits {
    // Stands when there is no current page or its dpi is missing or not positive.
    double dpi = 300;
    double scale = 0;
};

// Read anew at each conversion, so a change of page or scale counts from the next call.
PageUnits pageUnits()
{
    PageUnits u;
    if (const ComposerPagePtr page = DragDropComposer::currentPage())
        if (page->dpi && *page->dpi > 0)
            u.dpi = double(*page->dpi);
    u.scale = DragDropComposer::scalePageComposer;
    return u;
}

bool usable(const PageUnits &u)
{
    return std::isfinite(u.scale) && u.scale > 0;
}

void writeIfFinite(double &into, double value)
{
    // NaN or infinity is dropped and the element keeps its former value.
    if (std::isfinite(value))
        into = value;
}

} // namespace

KvElementPropertiesController::KvElementPropertiesController(UpdateFn update) : onUpdate(std::move(update))
{ }

int KvElementPropertiesController::ConvertToMM(double px)
{
    const PageUnits u = pageUnits();
    if (!usable(u))
        return 0;
    // Undoes ConvertToPX, but ends in an int: at 300 dpi and scale 0.5, 100 pixels are about 17.8
    // mm before rounding.
    return stylepanels::roundedInt(px / u.scale / kDrawFactor / u.dpi * 25.4);
}

double KvElementPropertiesController::ConvertToPX(double mm)
{
    const PageUnits u = pageUnits();
    if (!usable(u) || !std::isfinite(mm))
        return 0;
    // At 300 dpi and scale 0.5, 40 mm give 40 * 300 / 25.4 * 0.5 * 0.95, about 224.4 pixels.
    return mm * u.dpi / 25.4 * u.scale * kDrawFactor;
}

void KvElementPropertiesController::updateController(const KvPhotoComposerPtr &kvTapPanelPhotoComposer)
{
    // A given photo replaces the element and starts background mode; without one the current
    // element is read again and the mode ends.
    if (kvTapPanelPhotoComposer) {
        element = kvTapPanelPhotoComposer;
        backgroundPhotoMode = true;
    } else {
        backgroundPhotoMode = false;
    }
    if (!element)
        return;
    inLayout = element->inLayout;
    double degrees = element->angle / std::numbers::pi * 180.0;
    if (!std::isfinite(degrees))
        degrees = 0;
    // 750 becomes 30 and 720 becomes 360; negative angles pass unchanged.
    if (degrees > 360) {
        // Whole turns off, 360 itself kept, as a loop of subtractions would.
        degrees = std::fmod(degrees, 360.0);
        if (degrees == 0)
            degrees = 360;
    }
    angleDegrees = degrees;
    left = element->left;
    top = element->top;
    width = element->width;
    height = element->height;
    // Taken only on loading, so later size edits work from this same proportion.
    const double ratio = width / height;
    // A box without height (or a broken one) keeps the ratio 1 rather than
    // carrying infinity into every later resize.
    aspectRatio = (std::isfinite(ratio) && ratio > 0) ? ratio : 1.0;
    opacityPercent = element->opacity * 100;
    if (auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        brightness = photo->kvPhoto.brightness * 10;
        // A stored contrast of 1 is shown as 0, 0 as -10 and 2 as 10.
        contrast = photo->kvPhoto.contrast * 10 - 10;
    }
    rotationText = QString::number(stylepanels::truncatedInt(angleDegrees));
    xText = QString::number(ConvertToMM(left));
    yText = QString::number(ConvertToMM(top));
    lText = QString::number(ConvertToMM(width));
    aText = QString::number(ConvertToMM(height));
    brightnessText = QString::number(stylepanels::truncatedInt(brightness));
    contrastText = QString::number(stylepanels::truncatedInt(contrast));
    opacityText = QString::number(stylepanels::truncatedInt(opacityPercent));
}

void KvElementPropertiesController::OnSelected(const KvElementComposerPtr &selected)
{
    element = selected;
    updateController();
}

void KvElementPropertiesController::OnUnSelected()
{
    // Dropped before the focus is released: a QLineEdit losing the focus can emit editingFinished,
    // whose commit then finds no element in updatePropertiesElement and writes nothing.
    element.reset();
    if (releaseFocus)
        releaseFocus();
    // Comes last, to overwrite geometry values such a commit may have left.
    clearController();
}

void KvElementPropertiesController::clearController()
{
    backgroundPhotoMode = false;
    angleDegrees = 0;
    left = 0;
    top = 0;
    width = 100;
    height = 100;
    rotationText = QStringLiteral("0");
    xText = QStringLiteral("0");
    yText = QStringLiteral("0");
    lText = QStringLiteral("100");
    aText = QStringLiteral("100");
}

void KvElementPropertiesController::updatePropertiesElement()
{
    if (!element)
        return;
    writeIfFinite(element->angle, angleDegrees * std::numbers::pi / 180.0);
    writeIfFinite(element->left, left);
    writeIfFinite(element->top, top);
    writeIfFinite(element->width, width);
    writeIfFinite(element->height, height);
    writeIfFinite(element->opacity, opacityPercent / 100.0);
    if (auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element)) {
        writeIfFinite(photo->kvPhoto.brightness, brightness / 10.0);
        writeIfFinite(photo->kvPhoto.contrast, (contrast + 10.0) / 10.0);
    }
    // Called after all the writes, so the receiver sees the finished element.
    if (onUpdate)
        onUpdate(element, ElementUpdate::InPlace);
}

// --- handlers ------------------------------------------------------------------

void KvElementPropertiesController::stepPosition(Axis axis, int direction)
{
    double &value = axis == Axis::X ? left : top;
    // A direction of 0 counts as plus. The step adds to the unrounded value, so 10.4 mm goes to
    // 11.4.
    value += (direction < 0 ? -1 : 1) * ConvertToPX(1);
    updatePropertiesElement();
    (axis == Axis::X ? xText : yText) = QString::number(ConvertToMM(value));
}

void KvElementPropertiesController::commitPosition(Axis axis, const QString &text)
{
    double &value = axis == Axis::X ? left : top;
    value = ConvertToPX(stylepanels::readNumber(text).value_or(0));
    updatePropertiesElement();
    (axis == Axis::X ? xText : yText) = QString::number(ConvertToMM(value));
}

void KvElementPropertiesController::rewriteSizeTexts()
{
    lText = QString::number(ConvertToMM(width));
    aText = QString::number(ConvertToMM(height));
}

void KvElementPropertiesController::stepSize(Side side, int direction)
{
    const double oneMm = ConvertToPX(1);
    if (side == Side::L) {
        double next = width + (direction < 0 ? -oneMm : oneMm);
        // The 40 mm floor holds only on the way down: from 30 mm, plus gives 31 and minus jumps to
        // 40. The other side just follows the ratio and may be shorter.
        if (direction < 0 && ConvertToMM(next) < kMinSideMm)
            next = ConvertToPX(kMinSideMm);
        width = next;
        height = width / aspectRatio;
    } else {
        double next = height + (direction < 0 ? -oneMm : oneMm);
        if (direction < 0 && ConvertToMM(next) < kMinSideMm)
            next = ConvertToPX(kMinSideMm);
        height = next;
        width = height * aspectRatio;
    }
    updatePropertiesElement();
    rewriteSizeTexts();
}

void KvElementPropertiesController::commitSize(Side side, const QString &text)
{
    // The floor holds for the typed side, and unreadable text gives 40. With a ratio of 2, typing
    // 80 for L makes A 40.
    const double n = std::max(kMinSideMm, stylepanels::readNumber(text).value_or(kMinSideMm));
    if (side == Side::L) {
        width = ConvertToPX(n);
        height = ConvertToPX(n / aspectRatio);
    } else {
        height = ConvertToPX(n);
        width = ConvertToPX(n * aspectRatio);
    }
    updatePropertiesElement();
    rewriteSizeTexts();
}

QString KvElementPropertiesController::rotationTextFor(double degrees)
{
    // Only the text wraps: at 360 the field keeps 360 while the text shows 0.
    if (degrees >= 360)
        degrees = std::fmod(degrees, 360.0);
    return QString::number(stylepanels::truncatedInt(degrees));
}

void KvElementPropertiesController::setRotation(double degrees)
{
    angleDegrees = degrees;
    updatePropertiesElement();
    rotationText = rotationTextFor(angleDegrees);
}

void KvElementPropertiesController::commitRotation(const QString &text)
{
    double d = stylepanels::readNumber(text).value_or(0);
    // -120 is held at -90, 360 becomes 0 and 450 becomes 90.
    if (d < -90)
        d = -90;
    if (d == 360)
        d = 0;
    else if (d > 360)
        d -= 360;
    angleDegrees = d;
    updatePropertiesElement();
    rotationText = rotationTextFor(angleDegrees);
}

void KvElementPropertiesController::setOpacity(double percent)
{
    opacityPercent = percent;
    updatePropertiesElement();
    opacityText = QString::number(stylepanels::truncatedInt(opacityPercent));
}

void KvElementPropertiesController::typedOpacity(const QString &text)
{
    // 150 becomes 100, and text without a readable number counts as 1.
    opacityPercent = std::clamp(stylepanels::readNumber(text).value_or(1), 0.0, 100.0);
    updatePropertiesElement();
    opacityText = QString::number(stylepanels::roundedInt(opacityPercent));
}

void KvElementPropertiesController::setBrightness(double value)
{
    // Not clamped here, unlike typed text; the panel's slider sets the range.
    brightness = value;
    updatePropertiesElement();
    brightnessText = QString::number(stylepanels::roundedInt(brightness));
}

void KvElementPropertiesController::typedBrightness(const QString &text)
{
    brightness = std::clamp(stylepanels::readNumber(text).value_or(1), -10.0, 10.0);
    updatePropertiesElement();
    brightnessText = QString::number(stylepanels::roundedInt(brightness));
}

void KvElementPropertiesController::setContrast(double value)
{
    contrast = value;
    updatePropertiesElement();
    contrastText = QString::number(stylepanels::roundedInt(contrast));
}

void KvElementPropertiesController::typedContrast(const QString &text)
{
    // The limits -10 and 10 are stored as contrast 0 and 2.
    contrast = std::clamp(stylepanels::readNumber(text).value_or(1), -10.0, 10.0);
    updatePropertiesElement();
    contrastText = QString::number(stylepanels::roundedInt(contrast));
}
