/*
 * Turns a glyph, given by enum value or by name, into a cached pixmap, an icon or strokes on a
 * caller's painter. One constant table, indexed by the enum's value, supplies drawing and style,
 * and the name lookups walk the same table. The pixmap and icon functions end in render(), which
 * scales a painter to the 24 grid, runs the drawing and keeps the result in QPixmapCache; paint()
 * goes that way for shop glyphs and draws the others directly. A name that is not found travels on
 * as an empty optional and comes out as a blank picture.
 */
#include "theme/KvGlyphs.h"

#include "theme/KvGlyphsShapes.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmapCache>

#include <iterator>

namespace KvGlyphs {

namespace {

// Which of the editor's name tables finds a glyph by its name: the toolbar's
// (editorIcon), the content panels' (panelIcon) or the styling panels'
// (styleIcon). The other screens name glyphs by the enum only.
enum class Names { Unnamed, Editor, Panel, Styling };

// The name is null exactly in the rows marked Unnamed. Several rows may share one drawing, which
// then picks its variant by the row's style: Bin, PhotoBin and EditorTrash all use shapes::bin.
// The drawing need not match the name either: PanelInfo, found as "info", draws shapes::search.
struct Row {
    Glyph glyph;
    shapes::Drawing drawing;
    Style style;
    Names names;
    const char16_t *name;
};

// Every glyph's row, in the enum's order.
constexpr Row kRows[] = {
    {Glyph::ChevronDown, shapes::chevronDown, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::ChevronRight, shapes::chevronRight, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::ChevronLeft, shapes::chevronLeft, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::ArrowBack, shapes::arrowBack, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::ArrowForward, shapes::arrowForward, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::Mail, shapes::mail, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::AccountCircle, shapes::accountCircle, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::CartOutline, shapes::cart, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::Exit, shapes::exitDoor, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::BrokenImage, shapes::brokenImage, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::StarFull, shapes::starFull, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::StarHalf, shapes::starHalf, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::StarEmpty, shapes::starEmpty, Style::Shop, Names::Unnamed, nullptr},
    {Glyph::Pencil, shapes::pencil, Style::History, Names::Unnamed, nullptr},
    {Glyph::Bin, shapes::bin, Style::History, Names::Unnamed, nullptr},
    {Glyph::Copy, shapes::copy, Style::History, Names::Unnamed, nullptr},
    {Glyph::Download, shapes::download, Style::History, Names::Unnamed, nullptr},
    {Glyph::Upload, shapes::upload, Style::History, Names::Unnamed, nullptr},
    {Glyph::Home, shapes::home, Style::History, Names::Unnamed, nullptr},
    {Glyph::Search, shapes::search, Style::History, Names::Unnamed, nullptr},
    {Glyph::PhotoDevice, shapes::device, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoCrop, shapes::crop, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoRotate, shapes::rotate, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoBin, shapes::bin, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoPlus, shapes::plus, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoMinus, shapes::minus, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoCart, shapes::cart, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoWarning, shapes::warning, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoThumbDown, shapes::thumbDown, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoError, shapes::error, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoSwap, shapes::swapVertical, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoPage, shapes::page, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoCancel, shapes::cancel, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::PhotoBack, shapes::arrowBack, Style::Photo, Names::Unnamed, nullptr},
    {Glyph::OrderPencil, shapes::pencil, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderEye, shapes::eye, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderHouse, shapes::home, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderCart, shapes::cart, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderArrowUp, shapes::chevronUp, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderArrowDown, shapes::chevronDown, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderNoPhoto, shapes::noPhoto, Style::Order, Names::Unnamed, nullptr},
    {Glyph::OrderBrokenImage, shapes::brokenImage, Style::Order, Names::Unnamed, nullptr},
    {Glyph::EditorHome, shapes::home, Style::Editor, Names::Editor, u"home"},
    {Glyph::EditorUndo, shapes::undo, Style::Editor, Names::Editor, u"undo"},
    {Glyph::EditorRedo, shapes::redo, Style::Editor, Names::Editor, u"redo"},
    {Glyph::EditorAlignLeft, shapes::alignLeft, Style::Editor, Names::Editor, u"align-left"},
    {Glyph::EditorAlignHCenter, shapes::alignHCenter, Style::Editor, Names::Editor, u"align-hcenter"},
    {Glyph::EditorAlignRight, shapes::alignRight, Style::Editor, Names::Editor, u"align-right"},
    {Glyph::EditorAlignTop, shapes::alignTop, Style::Editor, Names::Editor, u"align-top"},
    {Glyph::EditorAlignVCenter, shapes::alignVCenter, Style::Editor, Names::Editor, u"align-vcenter"},
    {Glyph::EditorAlignBottom, shapes::alignBottom, Style::Editor, Names::Editor, u"align-bottom"},
    {Glyph::EditorSameWidth, shapes::sameWidth, Style::Editor, Names::Editor, u"same-width"},
    {Glyph::EditorSameHeight, shapes::sameHeight, Style::Editor, Names::Editor, u"same-height"},
    {Glyph::EditorBlocks, shapes::blocks, Style::Editor, Names::Editor, u"blocks"},
    {Glyph::EditorEye, shapes::eye, Style::Editor, Names::Editor, u"eye"},
    {Glyph::EditorArrowDown, shapes::chevronDown, Style::Editor, Names::Editor, u"arrow-down"},
    {Glyph::EditorPrev, shapes::chevronLeft, Style::Editor, Names::Editor, u"prev"},
    {Glyph::EditorNext, shapes::chevronRight, Style::Editor, Names::Editor, u"next"},
    {Glyph::EditorPhotos, shapes::photos, Style::Editor, Names::Editor, u"photos"},
    {Glyph::EditorBrokenImage, shapes::brokenImage, Style::Editor, Names::Editor, u"broken-image"},
    {Glyph::EditorLayout, shapes::layout, Style::Editor, Names::Editor, u"layout"},
    {Glyph::EditorBackgrounds, shapes::backgrounds, Style::Editor, Names::Editor, u"backgrounds"},
    {Glyph::EditorText, shapes::text, Style::Editor, Names::Editor, u"text"},
    {Glyph::EditorQuote, shapes::quote, Style::Editor, Names::Editor, u"quote"},
    {Glyph::EditorDesign, shapes::design, Style::Editor, Names::Editor, u"design"},
    {Glyph::EditorTrash, shapes::bin, Style::Editor, Names::Editor, u"trash"},
    {Glyph::EditorThumbDown, shapes::thumbDown, Style::Editor, Names::Editor, u"thumb-down"},
    {Glyph::EditorWarning, shapes::warning, Style::Editor, Names::Editor, u"warning"},
    {Glyph::EditorCart, shapes::cart, Style::Editor, Names::Editor, u"cart"},
    {Glyph::PanelAddPage, shapes::addPage, Style::Panel, Names::Panel, u"add-page"},
    {Glyph::PanelDelPage, shapes::delPage, Style::Panel, Names::Panel, u"del-page"},
    {Glyph::PanelClearPage, shapes::clearPage, Style::Panel, Names::Panel, u"clear-page"},
    {Glyph::PanelChangeLayout, shapes::changeLayout, Style::Panel, Names::Panel, u"change-layout"},
    {Glyph::PanelShadow, shapes::shadow, Style::Panel, Names::Panel, u"shadow"},
    {Glyph::PanelShadowOff, shapes::shadowOff, Style::Panel, Names::Panel, u"shadow-off"},
    {Glyph::PanelBorder, shapes::border, Style::Panel, Names::Panel, u"border"},
    {Glyph::PanelBorderOff, shapes::borderOff, Style::Panel, Names::Panel, u"border-off"},
    {Glyph::PanelInfo, shapes::search, Style::Panel, Names::Panel, u"info"},
    {Glyph::PanelArrowUp, shapes::chevronUp, Style::Panel, Names::Panel, u"arrow-up"},
    {Glyph::StylePlus, shapes::plus, Style::Styling, Names::Styling, u"plus"},
    {Glyph::StyleMinus, shapes::minus, Style::Styling, Names::Styling, u"minus"},
    {Glyph::StylePencil, shapes::pencil, Style::Styling, Names::Styling, u"pencil"},
    {Glyph::StyleHeart, shapes::heart, Style::Styling, Names::Styling, u"heart"},
    {Glyph::StyleFrame, shapes::frame, Style::Styling, Names::Styling, u"frame"},
    {Glyph::StyleFilter, shapes::filter, Style::Styling, Names::Styling, u"filter"},
    {Glyph::StyleShadow, shapes::shadow, Style::Styling, Names::Styling, u"shadow"},
    {Glyph::StyleBorder, shapes::border, Style::Styling, Names::Styling, u"border"},
    {Glyph::StyleInfo, shapes::info, Style::Styling, Names::Styling, u"info"},
    {Glyph::StyleOpacity, shapes::opacity, Style::Styling, Names::Styling, u"opacity"},
    {Glyph::StyleBrightness, shapes::brightness, Style::Styling, Names::Styling, u"brightness"},
    {Glyph::StyleContrast, shapes::contrast, Style::Styling, Names::Styling, u"contrast"},
    {Glyph::StyleBackground, shapes::background, Style::Styling, Names::Styling, u"background"},
    {Glyph::StyleNoBackground, shapes::noBackground, Style::Styling, Names::Styling, u"no-background"},
    {Glyph::EditorNoLayout, shapes::noLayout, Style::Editor, Names::Editor, u"no-layout"},
};

// Catches a glyph added without a row, or a row too many. It can't tell whether the rows are in
// the right places, which the order check below does.
static_assert(std::size(kRows) == std::size_t(Glyph::Count), "every glyph has its row");

// Runs at compile time only, to protect the indexing in rowOf(): two swapped rows would keep the
// count right and yet give both glyphs the other's picture.
constexpr bool inEnumOrder()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].glyph != Glyph(i))
            return false;
    return true;
}
static_assert(inEnumOrder(), "the rows follow the enum");

// The enum's value is the index and nothing checks the range, so the caller must pass a real
// glyph. Glyph::Count is one past the last row.
const Row &rowOf(Glyph glyph)
{
    return kRows[std::size_t(glyph)];
}

// The table name has to match as well as the text, since the sets reuse words: "shadow" gives
// PanelShadow for the panels and StyleShadow for the styling panels. The comparison is exact, case
// included, and the first matching row wins.
std::optional<Glyph> named(Names names, QStringView name)
{
    for (const Row &row : kRows)
        if (row.names == names && name == QStringView(row.name))
            return row.glyph;
    return std::nullopt;
}

// The panels borrow these from the editor's toolbar.
const std::pair<const char16_t *, Glyph> kPanelFromEditor[] = {
    {u"bin", Glyph::EditorTrash},
    {u"arrow-down", Glyph::EditorArrowDown},
    {u"arrow-right", Glyph::EditorNext},
    {u"back", Glyph::EditorPrev},
};

void draw(QPainter &p, Glyph glyph, const QColor &color)
{
    // The style goes along twice over: shapes::draw() takes the stroke width from it, and the
    // drawing may choose its variant by it.
    const Row &row = rowOf(glyph);
    shapes::draw(p, row.drawing, row.style, color);
}

// No glyph gives a blank picture of the same size, for a name a table does
// not know. Each picture is drawn once: bars that are made again whenever
// what they offer changes ask for the same few small pictures every time.
QPixmap render(std::optional<Glyph> glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    // The key holds all that the picture depends on, for example "kvglyph/0/24/ff444444/2" for
    // ChevronDown at size 24 in opaque 0x444444 at density 2. Blank pictures use -1, which no
    // glyph has. Anything new that changes the look must join the key, or an older picture would
    // be handed out in its place.
    const QString key = QStringLiteral("kvglyph/") + QString::number(glyph ? int(*glyph) : -1) + QLatin1Char('/')
        + QString::number(size) + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/')
        + QString::number(devicePixelRatio);
    QPixmap drawn;
    if (QPixmapCache::find(key, &drawn))
        return drawn;
    // Size in real pixels, rounded: 18 at density 1.25 is 22.5 and becomes 23. The lower limit of
    // 1 keeps the pixmap from being null when the size is 0, as a painter can't draw on a null
    // pixmap.
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pm(side, side);
    // A new pixmap's content is undefined, so this is needed for the blank picture as much as for
    // the space around a glyph.
    pm.fill(Qt::transparent);
    if (glyph) {
        // The inner scope ends the painter before the pixmap is copied into the cache and
        // returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // One grid unit becomes side / 24 pixels, strokes included: with a side of 48, a stroke of
        // 2 is 4 pixels wide.
        p.scale(side / 24.0, side / 24.0);
        draw(p, *glyph, color);
    }
    // Set only after drawing. A painter opened on a pixmap that already has a density of 2 would
    // scale by 2 itself, on top of the scale above.
    pm.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pm);
    return pm;
}

// Adds one picture per size, each at density 1. An empty glyph still gets its blank pictures, so a
// button with an unknown icon name keeps the room for one.
QIcon sized(std::optional<Glyph> glyph, const QColor &color, std::initializer_list<int> sizes)
{
    QIcon out;
    for (const int size : sizes)
        out.addPixmap(render(glyph, size, color, 1.0));
    return out;
}

// The array behind each of these lists lives as long as the list itself, here the whole program,
// so the copies passed to sized() stay valid.
const std::initializer_list<int> kPhotoSizes = {16, 24, 32, 48, 96};
const std::initializer_list<int> kEditorSizes = {16, 18, 22, 24, 32, 48};
const std::initializer_list<int> kPanelSizes = {24, 48};

} // namespace

Style styleOf(Glyph glyph)
{
    return rowOf(glyph).style;
}

// An empty box draws nothing. A box 40 wide and 24 high gives a side of 24, and the glyph starts 8
// to the right of the box's left edge.
void paint(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color)
{
    const double side = qMin(box.width(), box.height());
    if (side <= 0)
        return;
    // The shop's glyphs are painted through their picture, as everywhere else
    // they show.
    if (styleOf(glyph) == Style::Shop) {
        // The picture is made for the painter's own device, but never below density 1. A side of
        // 20 on a screen of density 1.5 asks for 30 pixels.
        const QPixmap pm = pixmap(glyph, qMax(1, qRound(side)), color, qMax(1.0, p.device()->devicePixelRatioF()));
        // The target keeps the exact side while the picture was made for the rounded one, so a
        // side of 20.4 shows the picture of size 20 slightly stretched.
        QRectF target(0, 0, side, side);
        target.moveCenter(box.center());
        // The source rectangle counts in the pixmap's real pixels, not logical ones, so the whole
        // of pm.rect() is needed to show the full glyph.
        p.drawPixmap(target, pm, QRectF(pm.rect()));
        return;
    }
    // The drawing changes pen, brush and transform and does not put them back, so the caller's
    // painter is saved around it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scale, so it counts in the caller's units and puts the grid's
    // origin at the corner of the centred square.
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
    // Both pictures have the same logical size but differ in pixels: at size 24 they are 24 and 48
    // wide.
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

// Gives an empty optional for an unknown name, so a caller can tell that case apart, which
// editorIcon() and editorPixmap() show only as a blank.
std::optional<Glyph> editorGlyph(QStringView name)
{
    return named(Names::Editor, name);
}

QIcon editorIcon(const QString &name, const QColor &color)
{
    return sized(editorGlyph(name), color, kEditorSizes);
}

QIcon editorIcon(Glyph glyph, const QColor &color)
{
    return sized(glyph, color, kEditorSizes);
}

QPixmap editorPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    return render(editorGlyph(name), size, color, devicePixelRatio);
}

QIcon panelIcon(const QString &name, const QColor &color)
{
    // Borrowed names are tried first, so one of them would hide a panel row of the same name. They
    // come at the toolbar's six sizes, the panels' own glyphs at two.
    for (const auto &[borrowed, glyph] : kPanelFromEditor)
        if (name == QStringView(borrowed))
            return sized(glyph, color, kEditorSizes);
    return sized(named(Names::Panel, name), color, kPanelSizes);
}

QIcon styleIcon(const QString &name, const QColor &color, int size)
{
    // A single picture at double density: the default size of 22 is drawn 44 pixels wide.
    return QIcon(render(named(Names::Styling, name), size, color, 2.0));
}

} // namespace KvGlyphs
