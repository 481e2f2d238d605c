// Renders every icon through every entry point and writes the pixels, so the
// old modules and the new one can be compared byte for byte.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>

#ifdef OLD
#include "composer/canvas/ComposerIcons.h"
#include "composer/stylePanels/StyleIcons.h"
#include "screens/widgets/crop_fill/IntakeIcons.h"
#include "screens/widgets/preorder/PreOrderIcons.h"
#include "theme/KvGlyphs.h"
#include "theme/KvHistoryGlyphs.h"
namespace panelimages {
// The default colour of this declaration is the one the "pandef" calls get, as they pass a name
// alone. It equals colors[0].
QIcon icon(const QString &name, const QColor &color = QColor(0x3D, 0x3D, 0x3D));
}
#else
#include "theme/KvGlyphs.h"
using KvGlyphs::Glyph;
#endif

// Set once in main, before the first save.
static QString outDir;
// Numbers the files in call order across all helpers. Both builds must therefore make the same
// saves in the same order, or every later name stops matching.
static int counter = 0;

static void save(const QString &tag, const QImage &img)
{
    // One fixed format of 4 bytes a pixel keeps a mere difference of source format out of the
    // comparison, and leaves no padding at the row ends.
    QImage i = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The number keeps names unique although tags repeat: the first file is 00000_shop.raw.
    QFile f(outDir + QStringLiteral("/%1_%2.raw").arg(counter++, 5, 10, QLatin1Char('0')).arg(tag));
    f.open(QIODevice::WriteOnly);
    // The header puts size and ratio into the comparison too: a 40 x 30 canvas at ratio 2 starts
    // with "80x60@2". A null pixmap leaves just "0x0@1" and no pixels.
    f.write(QByteArray::number(i.width()) + "x" + QByteArray::number(i.height()) + "@"
            + QByteArray::number(i.devicePixelRatio()) + "\n");
    f.write(reinterpret_cast<const char *>(i.constBits()), i.sizeInBytes());
}
static void savePm(const QString &tag, const QPixmap &pm) { save(tag, pm.toImage()); }
// Writes a 1 x 1 red marker, then either 24 renders (12 sizes at 2 ratios) or one blue 2 x 2 image
// for a null icon. That makes 25 files or 2, so an icon that is null in one build only shifts all
// later numbers by 23.
static void saveIcon(const QString &tag, const QIcon &icon)
{
    { QImage m(1, 1, QImage::Format_ARGB32); m.fill(Qt::red); save(tag + QStringLiteral("-marker"), m); }
    if (icon.isNull()) {
        { QImage m(2, 2, QImage::Format_ARGB32); m.fill(Qt::blue); save(tag + QStringLiteral("-isnull"), m); }
        return;
    }
    for (qreal dpr : {1.0, 2.0})
        for (int s : {12, 16, 18, 20, 22, 24, 28, 32, 40, 48, 64, 96})
            savePm(tag + QStringLiteral("-%1-%2").arg(s).arg(dpr), icon.pixmap(QSize(s, s), dpr));
}
// Runs fn on a fresh canvas at each ratio. It has returned by the time paintCase does, so callers
// may capture their loop variables by reference.
static void paintCase(const QString &tag, const std::function<void(QPainter &, const QRectF &)> &fn)
{
    for (qreal dpr : {1.0, 2.0}) {
        QImage img(QSize(40, 30) * dpr, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is made, so that fn draws in logical units at both ratios.
        img.setDevicePixelRatio(dpr);
        // A new QImage has undefined pixels; without the fill two runs could differ where nothing
        // was drawn.
        img.fill(Qt::transparent);
        QPainter p(&img);
        // The rectangle is not square and starts between pixels: x = 3.5 is mid-pixel at ratio 1
        // and device pixel 7 at ratio 2.
        fn(p, QRectF(3.5, 2, 30, 24));
        p.end();
        save(tag + QStringLiteral("-paint%1").arg(dpr), img);
    }
}

// The first argument is the output folder. The builds with and without OLD produce the same file
// names, so each needs a folder of its own.
int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    outDir = QString::fromLocal8Bit(argv[1]);
    // A folder that exists is accepted with its files left in place, so start from an empty one.
    QDir().mkpath(outDir);
    // The third colour has alpha 180, which brings translucent drawing into the comparison.
    const QColor colors[] = {QColor(0x3D, 0x3D, 0x3D), QColor(255, 102, 0), QColor(20, 120, 200, 180)};
    const int sizes[] = {14, 16, 18, 22, 24, 30};
    // Every size is even, so ratio 1.5 still gives whole device sizes: 14 becomes 21 and 30
    // becomes 45.
    const qreal dprs[] = {1.0, 1.5, 2.0};

#ifdef OLD
    // shop
    for (int g = 0; g <= int(KvGlyphs::Glyph::StarEmpty); ++g)
        for (const QColor &c : colors) {
            // 6 sizes at 3 ratios give 18 files, and a non-null icon adds 25: 43 for each glyph
            // and colour.
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("shop"), KvGlyphs::pixmap(KvGlyphs::Glyph(g), s, c, d));
            saveIcon(QStringLiteral("shopicon"), KvGlyphs::icon(KvGlyphs::Glyph(g), 20, c));
        }
    // history (old order: Cart, Pencil, Bin, Copy, Download, Upload, Home, Search, BrokenImage, ArrowBack)
    for (int g = 0; g <= int(KvHistoryGlyphs::Glyph::ArrowBack); ++g)
        for (const QColor &c : colors) {
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("hist"), KvHistoryGlyphs::pixmap(KvHistoryGlyphs::Glyph(g), s, c, d));
            saveIcon(QStringLiteral("histicon"), KvHistoryGlyphs::icon(KvHistoryGlyphs::Glyph(g), 18, c));
            paintCase(QStringLiteral("histpaint"), [&](QPainter &p, const QRectF &r) {
                KvHistoryGlyphs::paint(p, KvHistoryGlyphs::Glyph(g), r, c);
            });
        }
    for (int k = 0; k <= int(IntakeIcons::Kind::Back); ++k)
        for (const QColor &c : colors) {
            // This call takes no ratio, so there is one file per size; the other branch passes 1.0
            // to match.
            for (int s : sizes)
                savePm(QStringLiteral("photo"), IntakeIcons::pixmap(IntakeIcons::Kind(k), s, c));
            saveIcon(QStringLiteral("photoicon"), IntakeIcons::icon(IntakeIcons::Kind(k), c));
        }
    saveIcon(QStringLiteral("photoicondef"), IntakeIcons::icon(IntakeIcons::Kind::Crop));
    for (int k = 0; k <= int(PreOrderIcons::Kind::BrokenImage); ++k)
        for (const QColor &c : colors) {
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("order"), PreOrderIcons::pixmap(PreOrderIcons::Kind(k), s, c, d));
            savePm(QStringLiteral("orderdef"), PreOrderIcons::pixmap(PreOrderIcons::Kind(k), 20, c));
            saveIcon(QStringLiteral("ordericon"), PreOrderIcons::icon(PreOrderIcons::Kind(k), 20, c));
        }
#else
    // Pairs with the OLD loop by number alone, so the shop glyphs must stay first in the enum, in
    // their former order, up to StarEmpty.
    for (int g = 0; g <= int(Glyph::StarEmpty); ++g)
        for (const QColor &c : colors) {
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("shop"), KvGlyphs::pixmap(Glyph(g), s, c, d));
            saveIcon(QStringLiteral("shopicon"), KvGlyphs::icon(Glyph(g), 20, c));
        }
    // Spells out the former history order, since these glyphs are looked up by name here:
    // CartOutline takes the place of 0 and ArrowBack that of 9. Reordering the list would pair
    // different icons.
    const Glyph hist[] = {Glyph::CartOutline, Glyph::Pencil, Glyph::Bin,    Glyph::Copy,        Glyph::Download,
                          Glyph::Upload,      Glyph::Home,   Glyph::Search, Glyph::BrokenImage, Glyph::ArrowBack};
    for (Glyph g : hist)
        for (const QColor &c : colors) {
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("hist"), KvGlyphs::pixmap(g, s, c, d));
            saveIcon(QStringLiteral("histicon"), KvGlyphs::icon(g, 18, c));
            paintCase(QStringLiteral("histpaint"),
                      [&](QPainter &p, const QRectF &r) { KvGlyphs::paint(p, g, r, c); });
        }
    // Needs the photo glyphs to be consecutive in the enum and in the order of IntakeIcons::Kind.
    for (int k = int(Glyph::PhotoDevice); k <= int(Glyph::PhotoBack); ++k)
        for (const QColor &c : colors) {
            for (int s : sizes)
                savePm(QStringLiteral("photo"), KvGlyphs::pixmap(Glyph(k), s, c, 1.0));
            saveIcon(QStringLiteral("photoicon"), KvGlyphs::photoIcon(Glyph(k), c));
        }
    saveIcon(QStringLiteral("photoicondef"), KvGlyphs::photoIcon(Glyph::PhotoCrop));
    // Follows the order of PreOrderIcons::Kind. PhotoBin and PhotoPlus also belong to the photo
    // range, so they are rendered under both tags.
    const Glyph order[] = {Glyph::PhotoBin,     Glyph::OrderPencil,    Glyph::OrderEye,     Glyph::OrderHouse,
                           Glyph::PhotoPlus,    Glyph::OrderCart,      Glyph::OrderArrowUp, Glyph::OrderArrowDown,
                           Glyph::OrderNoPhoto, Glyph::OrderBrokenImage};
    for (Glyph k : order)
        for (const QColor &c : colors) {
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("order"), KvGlyphs::pixmap(k, s, c, d));
            savePm(QStringLiteral("orderdef"), KvGlyphs::pixmap(k, 20, c));
            // The order icons are compared through sharpIcon, whereas shop and history go through
            // icon.
            saveIcon(QStringLiteral("ordericon"), KvGlyphs::sharpIcon(k, 20, c));
        }
#endif
    // The three name lists are shared by both builds, so only the calls differ. "nope" is in each
    // of them, to compare the answer to a name without an icon.
    const QStringList editorNames = {
        "home",         "undo",        "redo",    "align-left",   "align-hcenter", "align-right", "align-top",
        "align-vcenter", "align-bottom", "same-width", "same-height", "blocks", "eye", "arrow-down",
        "prev",         "next",        "photos",  "broken-image", "layout",        "backgrounds", "text",
        "quote",        "design",      "trash",   "thumb-down",   "warning",       "cart",        "nope", ""};
    const QStringList styleNames = {"plus",   "minus",   "pencil",     "heart",      "frame",         "filter",
                                    "shadow", "border",  "info",       "opacity",    "brightness",    "contrast",
                                    "background", "no-background", "nope"};
    // Some names recur from the lists above, such as "shadow" and "arrow-down", but go through
    // another function here.
    const QStringList panelNames = {"add-page",   "del-page", "clear-page", "change-layout", "shadow",
                                    "shadow-off", "border",   "border-off", "info",          "arrow-up",
                                    "bin",        "back",     "arrow-down", "arrow-right",   "nope"};
    for (const QString &n : editorNames)
        for (const QColor &c : colors) {
#ifdef OLD
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("ed"), ComposerIcons::pixmap(n, s, c, d));
            savePm(QStringLiteral("eddef"), ComposerIcons::pixmap(n, 24, c));
            saveIcon(QStringLiteral("edicon"), ComposerIcons::icon(n, c));
            saveIcon(QStringLiteral("edicondef"), ComposerIcons::icon(n));
#else
            for (int s : sizes)
                for (qreal d : dprs)
                    savePm(QStringLiteral("ed"), KvGlyphs::editorPixmap(n, s, c, d));
            savePm(QStringLiteral("eddef"), KvGlyphs::editorPixmap(n, 24, c));
            saveIcon(QStringLiteral("edicon"), KvGlyphs::editorIcon(n, c));
            // Takes no colour, so it repeats the same request for all three colours; both branches
            // must keep the repeat for the numbering to agree.
            saveIcon(QStringLiteral("edicondef"), KvGlyphs::editorIcon(n));
#endif
        }
    for (const QString &n : styleNames)
        for (const QColor &c : colors) {
#ifdef OLD
            for (int s : {16, 18, 22})
                saveIcon(QStringLiteral("st"), StyleIcons::icon(n, c, s));
            saveIcon(QStringLiteral("stdef"), StyleIcons::icon(n));
#else
            // The size goes into making the icon; saveIcon then renders each of the three at its
            // own 12 sizes.
            for (int s : {16, 18, 22})
                saveIcon(QStringLiteral("st"), KvGlyphs::styleIcon(n, c, s));
            saveIcon(QStringLiteral("stdef"), KvGlyphs::styleIcon(n));
#endif
        }
    for (const QString &n : panelNames)
        for (const QColor &c : colors) {
#ifdef OLD
            saveIcon(QStringLiteral("pan"), panelimages::icon(n, c));
            saveIcon(QStringLiteral("pandef"), panelimages::icon(n));
#else
            saveIcon(QStringLiteral("pan"), KvGlyphs::panelIcon(n, c));
            saveIcon(QStringLiteral("pandef"), KvGlyphs::panelIcon(n));
#endif
        }
    // Success only means that the run reached its end: comparing the two folders is a separate
    // step.
    return 0;
}
