#include "theme/KvGlyphs.h"

#include "theme/KvGlyphsShapes.h"

#include <QPaintDevice>
#include <QPainter>

namespace KvGlyphs {

namespace {

// The sets, in the enum's order: each starts at its first glyph.
enum class Set { Shop, History, Photo, Order, Editor, Panel, Style };

Set setOf(Glyph glyph)
{
    if (glyph >= Glyph::StylePlus)
        return Set::Style;
    if (glyph >= Glyph::PanelAddPage)
        return Set::Panel;
    if (glyph >= Glyph::EditorHome)
        return Set::Editor;
    if (glyph >= Glyph::OrderPencil)
        return Set::Order;
    if (glyph >= Glyph::PhotoDevice)
        return Set::Photo;
    if (glyph >= Glyph::Pencil)
        return Set::History;
    return Set::Shop;
}

struct Named {
    Glyph glyph;
    const char16_t *name;
};

// The names of the editor's sets, as their tables use them.
const Named kNames[] = {
    {Glyph::EditorHome, u"home"},
    {Glyph::EditorUndo, u"undo"},
    {Glyph::EditorRedo, u"redo"},
    {Glyph::EditorAlignLeft, u"align-left"},
    {Glyph::EditorAlignHCenter, u"align-hcenter"},
    {Glyph::EditorAlignRight, u"align-right"},
    {Glyph::EditorAlignTop, u"align-top"},
    {Glyph::EditorAlignVCenter, u"align-vcenter"},
    {Glyph::EditorAlignBottom, u"align-bottom"},
    {Glyph::EditorSameWidth, u"same-width"},
    {Glyph::EditorSameHeight, u"same-height"},
    {Glyph::EditorBlocks, u"blocks"},
    {Glyph::EditorEye, u"eye"},
    {Glyph::EditorArrowDown, u"arrow-down"},
    {Glyph::EditorPrev, u"prev"},
    {Glyph::EditorNext, u"next"},
    {Glyph::EditorPhotos, u"photos"},
    {Glyph::EditorBrokenImage, u"broken-image"},
    {Glyph::EditorLayout, u"layout"},
    {Glyph::EditorBackgrounds, u"backgrounds"},
    {Glyph::EditorText, u"text"},
    {Glyph::EditorQuote, u"quote"},
    {Glyph::EditorDesign, u"design"},
    {Glyph::EditorTrash, u"trash"},
    {Glyph::EditorThumbDown, u"thumb-down"},
    {Glyph::EditorWarning, u"warning"},
    {Glyph::EditorCart, u"cart"},
    {Glyph::PanelAddPage, u"add-page"},
    {Glyph::PanelDelPage, u"del-page"},
    {Glyph::PanelClearPage, u"clear-page"},
    {Glyph::PanelChangeLayout, u"change-layout"},
    {Glyph::PanelShadow, u"shadow"},
    {Glyph::PanelShadowOff, u"shadow-off"},
    {Glyph::PanelBorder, u"border"},
    {Glyph::PanelBorderOff, u"border-off"},
    {Glyph::PanelInfo, u"info"},
    {Glyph::PanelArrowUp, u"arrow-up"},
    {Glyph::StylePlus, u"plus"},
    {Glyph::StyleMinus, u"minus"},
    {Glyph::StylePencil, u"pencil"},
    {Glyph::StyleHeart, u"heart"},
    {Glyph::StyleFrame, u"frame"},
    {Glyph::StyleFilter, u"filter"},
    {Glyph::StyleShadow, u"shadow"},
    {Glyph::StyleBorder, u"border"},
    {Glyph::StyleInfo, u"info"},
    {Glyph::StyleOpacity, u"opacity"},
    {Glyph::StyleBrightness, u"brightness"},
    {Glyph::StyleContrast, u"contrast"},
    {Glyph::StyleBackground, u"background"},
    {Glyph::StyleNoBackground, u"no-background"},
};

// The panels borrow these from the editor's toolbar.
const std::pair<const char16_t *, Glyph> kPanelFromEditor[] = {
    {u"bin", Glyph::EditorTrash},
    {u"arrow-down", Glyph::EditorArrowDown},
    {u"arrow-right", Glyph::EditorNext},
    {u"back", Glyph::EditorPrev},
};

QStringView nameOf(Glyph glyph)
{
    for (const Named &n : kNames)
        if (n.glyph == glyph)
            return n.name;
    return {};
}

std::optional<Glyph> inSet(Set set, QStringView name)
{
    for (const Named &n : kNames)
        if (setOf(n.glyph) == set && name == QStringView(n.name))
            return n.glyph;
    return std::nullopt;
}

void draw(QPainter &p, Glyph glyph, const QColor &color)
{
    switch (setOf(glyph)) {
    case Set::Shop:
        shapes::drawShop(p, glyph, color);
        return;
    case Set::History:
        shapes::drawHistory(p, glyph, color);
        return;
    case Set::Photo:
        shapes::drawPhoto(p, glyph, color);
        return;
    case Set::Order:
        shapes::drawOrder(p, glyph, color);
        return;
    case Set::Editor:
        shapes::drawEditor(p, nameOf(glyph), color);
        return;
    case Set::Panel:
        shapes::drawPanel(p, nameOf(glyph), color);
        return;
    case Set::Style:
        shapes::drawStyle(p, nameOf(glyph), color);
        return;
    }
}

// No glyph gives a blank picture of the same size, for a name a table does
// not know.
QPixmap render(std::optional<Glyph> glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    if (glyph) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 24.0, side / 24.0);
        draw(p, *glyph, color);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon sized(std::optional<Glyph> glyph, const QColor &color, std::initializer_list<int> sizes)
{
    QIcon out;
    for (const int size : sizes)
        out.addPixmap(render(glyph, size, color, 1.0));
    return out;
}

const std::initializer_list<int> kPhotoSizes = {16, 24, 32, 48, 96};
const std::initializer_list<int> kEditorSizes = {16, 18, 22, 24, 32, 48};
const std::initializer_list<int> kPanelSizes = {24, 48};

} // namespace

void paint(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color)
{
    const double side = qMin(box.width(), box.height());
    if (side <= 0)
        return;
    // The shop's glyphs are painted through their picture, as everywhere else
    // they show.
    if (setOf(glyph) == Set::Shop) {
        const QPixmap pm = pixmap(glyph, qMax(1, qRound(side)), color, qMax(1.0, p.device()->devicePixelRatioF()));
        QRectF target(0, 0, side, side);
        target.moveCenter(box.center());
        p.drawPixmap(target, pm, QRectF(pm.rect()));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
    draw(p, glyph, color);
    p.restore();
}

QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    return render(glyph, size, color, devicePixelRatio);
}

QIcon icon(Glyph glyph, int size, const QColor &color)
{
    // Sharp on both ordinary and high-density screens.
    QIcon i;
    i.addPixmap(pixmap(glyph, size, color, 1.0));
    i.addPixmap(pixmap(glyph, size, color, 2.0));
    return i;
}

QIcon sharpIcon(Glyph glyph, int size, const QColor &color)
{
    return QIcon(pixmap(glyph, size, color, 2.0));
}

QIcon sizedIcon(Glyph glyph, const QColor &color, std::initializer_list<int> sizes)
{
    return sized(glyph, color, sizes);
}

QIcon photoIcon(Glyph glyph, const QColor &color)
{
    return sized(glyph, color, kPhotoSizes);
}

std::optional<Glyph> editorGlyph(QStringView name)
{
    return inSet(Set::Editor, name);
}

QIcon editorIcon(const QString &name, const QColor &color)
{
    return sized(editorGlyph(name), color, kEditorSizes);
}

QPixmap editorPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return render(editorGlyph(name), size, color, devicePixelRatio);
}

QIcon panelIcon(const QString &name, const QColor &color)
{
    for (const auto &[borrowed, glyph] : kPanelFromEditor)
        if (name == QStringView(borrowed))
            return sized(glyph, color, kEditorSizes);
    return sized(inSet(Set::Panel, name), color, kPanelSizes);
}

QIcon styleIcon(const QString &name, const QColor &color, int size)
{
    return QIcon(render(inSet(Set::Style, name), size, color, 2.0));
}

} // namespace KvGlyphs
