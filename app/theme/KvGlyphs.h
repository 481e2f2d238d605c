#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

class QPainter;
class QRectF;

// The application's line icons, drawn in code on a 24 by 24 grid so that they
// stay sharp at every size and take any colour. One enum names them all, and
// one table in KvGlyphs.cpp gives each its drawing, its style and the name
// the editor's tables know it by. A drawing stands for one meaning (a cart,
// a bin); a style is the look of the screens that use it, with its stroke.
// Where screens keep different pictures of one meaning, the enum has one
// glyph per style, named by the style's prefix: none for the shop and the
// customer's history, "Photo" for the photo screens, "Order" for the cart,
// "Editor", "Panel" and "Style" for the page editor's toolbar, content
// panels and styling panels.
namespace KvGlyphs {

enum class Style {
    Shop, // the shop and the header, stroke 2.2; painted through a picture
    History, // the customer's history, stroke 2.2
    Photo, // the photo screens, stroke 2
    Order, // the cart, stroke 2
    Editor, // the editor's toolbar, left bar, menus and pages, stroke 1.8
    Panel, // the editor's content panels, stroke 1.8
    Styling, // the editor's styling panels and header bars, stroke 2
};

enum class Glyph {
    // The shop, the header and the customer's history.
    ChevronDown,
    ChevronRight,
    ChevronLeft,
    ArrowBack,
    ArrowForward,
    Mail,
    AccountCircle,
    CartOutline,
    Exit,
    BrokenImage,
    StarFull,
    StarHalf,
    StarEmpty,
    Pencil,
    Bin,
    Copy,
    Download,
    Upload,
    Home,
    Search,
    // The photo screens.
    PhotoDevice,
    PhotoCrop,
    PhotoRotate,
    PhotoBin,
    PhotoPlus,
    PhotoMinus,
    PhotoCart,
    PhotoWarning,
    PhotoThumbDown,
    PhotoError,
    PhotoSwap,
    PhotoPage,
    PhotoCancel,
    PhotoBack,
    // The cart (with the photo screens' bin and plus).
    OrderPencil,
    OrderEye,
    OrderHouse,
    OrderCart,
    OrderArrowUp,
    OrderArrowDown,
    OrderNoPhoto,
    OrderBrokenImage,
    // The page editor's toolbar, left bar, menus and pages.
    EditorHome,
    EditorUndo,
    EditorRedo,
    EditorAlignLeft,
    EditorAlignHCenter,
    EditorAlignRight,
    EditorAlignTop,
    EditorAlignVCenter,
    EditorAlignBottom,
    EditorSameWidth,
    EditorSameHeight,
    EditorBlocks,
    EditorEye,
    EditorArrowDown,
    EditorPrev,
    EditorNext,
    EditorPhotos,
    EditorBrokenImage,
    EditorLayout,
    EditorBackgrounds,
    EditorText,
    EditorQuote,
    EditorDesign,
    EditorTrash,
    EditorThumbDown,
    EditorWarning,
    EditorCart,
    // The editor's content panels.
    PanelAddPage,
    PanelDelPage,
    PanelClearPage,
    PanelChangeLayout,
    PanelShadow,
    PanelShadowOff,
    PanelBorder,
    PanelBorderOff,
    PanelInfo,
    PanelArrowUp,
    // The editor's styling panels and header bars.
    StylePlus,
    StyleMinus,
    StylePencil,
    StyleHeart,
    StyleFrame,
    StyleFilter,
    StyleShadow,
    StyleBorder,
    StyleInfo,
    StyleOpacity,
    StyleBrightness,
    StyleContrast,
    StyleBackground,
    StyleNoBackground,
    // Later glyphs: a new one goes here, with its row in KvGlyphs.cpp's table.
    EditorNoLayout,
    Count // not a glyph: the number of glyphs
};

// The glyph's style, as its table row says.
Style styleOf(Glyph glyph);

// Draws the glyph into `box`, centred at the box's smaller side.
void paint(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color);
// The glyph `size` logical pixels wide, for a screen of the given density.
QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio = 2.0);

// Icons. At `size`, for ordinary and double-density screens:
QIcon icon(Glyph glyph, int size, const QColor &color);
// one double-density picture at `size`:
QIcon sharpIcon(Glyph glyph, int size, const QColor &color);
// one ordinary-density picture at each of `sizes`, the view picking its own:
QIcon sizedIcon(Glyph glyph, const QColor &color, std::initializer_list<int> sizes);
// the photo screens' buttons, which tint the icon like their text:
QIcon photoIcon(Glyph glyph, const QColor &color = Qt::black);

// The editor's tables name their icons by text. An unknown name gives a
// blank icon of the same sizes.
// The toolbar, left bar, menus and pages: "home", "undo", "redo",
// "align-left", "align-hcenter", "align-right", "align-top",
// "align-vcenter", "align-bottom", "same-width", "same-height", "blocks",
// "eye", "arrow-down", "prev", "next", "photos", "broken-image", "layout",
// "backgrounds", "text", "quote", "design", "trash", "thumb-down", "warning",
// "cart", "no-layout".
std::optional<Glyph> editorGlyph(QStringView name);
QIcon editorIcon(const QString &name, const QColor &color = QColor(0x44, 0x44, 0x44));
// Any glyph at the toolbar's sizes, for a menu that mixes the sets.
QIcon editorIcon(Glyph glyph, const QColor &color = QColor(0x44, 0x44, 0x44));
QPixmap editorPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// The content panels: "add-page", "del-page", "clear-page", "change-layout",
// "shadow", "shadow-off", "border", "border-off", "info", "arrow-up", and
// the toolbar's "bin", "back", "arrow-down", "arrow-right".
QIcon panelIcon(const QString &name, const QColor &color = QColor(0x3D, 0x3D, 0x3D));
// The styling panels and header bars: "plus", "minus", "pencil", "heart",
// "frame", "filter", "shadow", "border", "info", "opacity", "brightness",
// "contrast", "background", "no-background".
QIcon styleIcon(const QString &name, const QColor &color = QColor(0x44, 0x44, 0x44), int size = 22);

} // namespace KvGlyphs
