/*
 * Computes the editor's measurements: the window is divided into fixed bars and a remaining page
 * area, and PageFit::compute scales a page into that area with its margins and spine. Computing
 * does not alter the page; PageFit::applyTo writes the results back as a separate step, so it must
 * follow compute. The remaining functions word the size comparison and the project caption, derive
 * shadow offsets from an element's angle, and align or resize one element against another.
 */
#include "composer/ComposerGeometry.h"
#include "services/models/KvBackendCodes.h"

#include <QLocale>
#include <QPointF>

#include <algorithm>
#include <cmath>

// Bars have constant sizes and the page area gets the rest. A window of 1400 by 900 leaves a work
// height of 860, a central width of 1100 and a page area of 1040 by 760. Nothing is clamped: a
// window narrower than 360 gives a negative page width, which compute turns into a scale of 0.
ComposerAreas ComposerAreas::measure(double windowWidth, double windowHeightBelowHeader)
{
    ComposerAreas a;
    a.screenWidth = windowWidth;
    a.screenHeight = windowHeightBelowHeader;
    a.toolbarHeight = 40;
    a.leftBarWidth = 100;
    a.leftPanelWidth = 200;
    a.headerBarHeight = 50;
    a.footerHeight = 50;
    a.rightBarWidth = 60;
    a.workHeight = windowHeightBelowHeader - a.toolbarHeight;
    a.leftPanelHeight = a.workHeight - a.headerBarHeight - 10;
    a.centralWidth = windowWidth - a.leftBarWidth - a.leftPanelWidth;
    a.pageAreaWidth = a.centralWidth - a.rightBarWidth;
    a.pageAreaHeight = a.workHeight - a.headerBarHeight - a.footerHeight;
    return a;
}

// Builds a new record on each call, so a page that takes it can be edited without changing another
// page's margins.
MarginCutPtr PageFit::defaultMargin()
{
    return std::make_shared<MarginCut>(QStringLiteral("WHITE"), 0, 0, 1, 150);
}

PageFit PageFit::compute(const ComposerPageModel &page, double areaWidth, double areaHeight,
                         const MarginCutPtr &pageStatic, const MarginCutPtr &coverStatic)
{
    PageFit f;
    f.pageOffsetX = 0;
    f.pageOffsetY = 0;
    const double w = double(page.width.value_or(1));
    const double h = double(page.height.value_or(1));
    // The smaller ratio wins, so the whole page fits. A 2000 by 1000 page in an area of 1000 by
    // 800 gets min(0.5, 0.8) = 0.5.
    double scale = (w > 0 && h > 0) ? std::min(areaWidth / w, areaHeight / h) : 0.0;
    if (!std::isfinite(scale) || scale < 0)
        scale = 0;
    // The stored scale leaves out the 0.95 that shrinks the drawn page to keep a rim around it. In
    // the same example the page is drawn 950 by 475, and wRatio is 2000 / 950, about 2.105.
    f.scale = scale;
    f.wPage = w * scale * 0.95;
    f.hPage = h * scale * 0.95;
    f.isCover = page.page_type == KvPageType::Cover;
    f.wRatio = f.wPage > 0 ? w / f.wPage : 1.0;
    f.hRatio = f.hPage > 0 ? h / f.hPage : 1.0;

    MarginCutPtr margin = page.margin_cut;
    if (!margin) {
        f.marginCutWasMissing = true;
        margin = f.isCover ? coverStatic : pageStatic;
    }
    std::optional<qint64> spine = margin ? margin->spine_book : std::nullopt;
    // A cover whose spine is unset or 0 borrows the static cover's, if that is positive. The page
    // is const here, so the value is kept in spineToCopy for applyTo.
    if (f.isCover && margin && spine.value_or(0) == 0 && coverStatic && coverStatic->spine_book.value_or(0) > 0) {
        f.spineToCopy = coverStatic->spine_book;
        spine = coverStatic->spine_book;
    }
    if (!margin)
        margin = defaultMargin();
    f.marginCut = margin;

    // The margin sizes describe the area inside the bands, so each band is half of what is left. A
    // margin_width of 1900 on the 2000-wide page shows as 902.5, giving bands of (950 - 902.5) / 2
    // = 23.75. A size of 0 means no band, not one of half the page.
    const double mw = double(margin->margin_width) * scale * 0.95;
    const double mh = double(margin->margin_height) * scale * 0.95;
    f.marginBandWidth = mw > 0 ? (f.wPage - mw) / 2 : 0;
    f.marginBandHeight = mh > 0 ? (f.hPage - mh) / 2 : 0;
    f.marginBandOpacity = double(margin->margin_alfa) / 255.0;
    f.spineWidth = double(spine.value_or(0)) * scale * 0.95;
    // A margin area larger than the page would give negative bands, which are cut to 0.
    f.marginBandWidth = std::max(0.0, f.marginBandWidth);
    f.marginBandHeight = std::max(0.0, f.marginBandHeight);
    f.spineWidth = std::max(0.0, f.spineWidth);
    f.pageOffsetX = (areaWidth - f.wPage) / 2;
    f.pageOffsetY = (areaHeight - f.hPage) / 2;
    return f;
}

void PageFit::applyTo(ComposerPageModel &page, bool takeMargin) const
{
    page.w_rapp_page_orig_tmb = wRatio;
    page.h_rapp_page_orig_tmb = hRatio;
    if (!takeMargin)
        return;
    // The margin record comes first, since the spine is written into it. The record is shared, not
    // copied, so later edits to it reach its other holders.
    if (!page.margin_cut)
        page.margin_cut = marginCut;
    if (spineToCopy && page.margin_cut)
        page.margin_cut->spine_book = spineToCopy;
}

namespace {

// Reals as the log record has always written them: 700.0, 712.5.
QString real(double v)
{
    // Below 1e15 a whole double converts to qint64 exactly; larger and non-finite values take the
    // general format.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v)) + QStringLiteral(".0");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Cover sizes are compared just where the stored one is above 0, so a project saved without them
// reports no difference there. The comparison is exact, with no tolerance for rounding.
QString composerSizeCheckText(qint64 index, const StoredSizes &s, const ShownSizes &n)
{
    QString text;
    if (index == 0 && s.wCop > 0 && s.wCop != n.wCop)
        text += QStringLiteral(" - wPageComposerSaved: ") + real(s.wPage) + QStringLiteral(" | wPageComposerActual: ")
            + real(n.wPage);
    if (index == 0 && s.hCop > 0 && s.hCop != n.hCop)
        text += QStringLiteral(" - hPageComposerSaved: ") + real(s.hPage) + QStringLiteral(" | hPageComposerActual: ")
            + real(n.hPage);
    if (index > 0 && s.wPage != n.wPage)
        text += QStringLiteral(" - wPageComposerSaved: ") + real(s.wPage) + QStringLiteral(" | wPageComposerActual: ")
            + real(n.wPage);
    if (index > 0 && s.hPage != n.hPage)
        text += QStringLiteral(" - hPageComposerSaved: ") + real(s.hPage) + QStringLiteral(" | hPageComposerActual: ")
            + real(n.hPage);
    if (index > 0 && s.storedPageWidth != n.pageWidth)
        text += QStringLiteral(" - wPageInListSaved: ") + QString::number(s.storedPageWidth)
            + QStringLiteral(" | wPageInListActual: ") + QString::number(n.pageWidth);
    if (s.storedPageHeight != n.pageHeight)
        text += QStringLiteral(" - hPageInListSaved: ") + QString::number(s.storedPageHeight)
            + QStringLiteral(" | hPageInListActual: ") + QString::number(n.pageHeight);
    return text;
}

namespace composergeometry {

QString projectNameCaption(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("nessun nome");
    // The caption is longest at 32 characters: 28 kept plus the four of the suffix.
    if (name.size() > 30)
        return name.left(28) + QStringLiteral(" ...");
    return name;
}

// Gives a whole number from 0 to 359. Minus a quarter turn rounds to -90 and becomes 270, while
// 359.6 degrees rounds to 360 and wraps to 0.
int angleInDegrees(double angle)
{
    const double degrees = angle * 57.29577951308232;
    if (!std::isfinite(degrees))
        return 0;
    long long d = std::llround(degrees) % 360;
    if (d < 0)
        d += 360;
    return int(d);
}

// Uses the geometric mean of the sides: a page shown at 500 by 320 has a mean of 400 and a scale
// of 0.5. A page with no area gives 1.
double shadowScale(const PageFit &fit)
{
    constexpr double kReferenceSide = 800;
    const double side = std::sqrt(fit.wPage * fit.hPage);
    return std::isfinite(side) && side > 0 ? side / kReferenceSide : 1.0;
}

// The angle is rounded to whole degrees before the lookup, and each upper limit belongs to its own
// step: 45 gives (7, 7), 46 gives (7, 0).
QPointF shadowOffset(double angle)
{
    const int d = angleInDegrees(angle);
    if (d <= 45)
        return {7, 7};
    if (d <= 90)
        return {7, 0};
    if (d <= 135)
        return {7, -7};
    if (d <= 180)
        return {-7, -7};
    if (d <= 225)
        return {-7, 0};
    if (d <= 270)
        return {-7, 7};
    if (d <= 315)
        return {0, 7};
    return {7, 7};
}

// Changes p alone, working from unrotated boxes. With s at left 100 and 200 wide, and p 100 wide,
// Centres puts p at 150 and Right at 200, so that both right edges lie at 300.
void applyAlign(AlignCommand command, const KvElementComposer &s, KvElementComposer &p)
{
    switch (command) {
    case AlignCommand::Left:
        p.left = s.left;
        break;
    case AlignCommand::Centres:
        p.left = s.left - (p.width - s.width) / 2;
        break;
    case AlignCommand::Right:
        p.left = s.left - (p.width - s.width);
        break;
    case AlignCommand::Top:
        p.top = s.top;
        break;
    case AlignCommand::Middles:
        p.top = s.top - (p.height - s.height) / 2;
        break;
    case AlignCommand::Bottom:
        p.top = s.top - (p.height - s.height);
        break;
    case AlignCommand::SameWidth: {
        // A photo without a width keeps its height: there is no aspect to keep.
        const double oldW = p.width, oldH = p.height;
        // The old sides are read before this line overwrites the width. A 400 by 300 photo matched
        // to a width of 200 becomes 150 high.
        p.width = s.width;
        if (oldW > 0)
            p.height = s.width * oldH / oldW;
        break;
    }
    // Mirrors SameWidth: the width follows the new height, and stays as it is when the old height
    // was 0.
    case AlignCommand::SameHeight: {
        const double oldW = p.width, oldH = p.height;
        p.height = s.height;
        if (oldH > 0)
            p.width = s.height * oldW / oldH;
        break;
    }
    }
}

} // namespace composergeometry
