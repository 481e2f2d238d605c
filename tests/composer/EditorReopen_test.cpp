// A project built in the editor, saved and opened again (the same window,
// windows of other sizes, a clone, an export brought back by import) draws
// its pages as they were when saved, on the first paint, without a click.

#include "EditorLabFixture.h"
#include "composer/ComposerMime.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/panels/ElementsPanelController.h"
#include "composer/stylePanels/TextPanel.h"
#include "platform/KvPlatformFakes.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "support/KvOpenStoredProject.h"

#include <QMimeData>
#include <QPixmapCache>
#include <QPlainTextEdit>

#include <iostream>
#include <random>

using namespace editortest;

namespace {

// The share of pixels that differ, by more than `tolerance` in a channel,
// once both pictures are scaled to one width (pages drawn in windows of
// other sizes differ by their scale only).
double differingShare(const QImage &a, const QImage &b, int tolerance = 60, int width = 480)
{
    if (a.isNull() || b.isNull())
        return 1.0;
    const QSize common(width, int(std::lround(double(width) * a.height() / a.width())));
    const QImage x = a.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < common.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < common.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col]))});
            if (d > tolerance)
                ++differing;
        }
    }
    return double(differing) / double(common.width() * common.height());
}

// A border in `colour`, `width` on-screen pixels wide (none when 0), and a
// dark shadow when asked.
KvEffectProperties photoEffects(qint64 colour, double width, bool shadow)
{
    KvEffectProperties e;
    e.applyBorder = width > 0 ? 1 : 0;
    if (width > 0) {
        e.borderColor = colour;
        e.borderWidth = width;
        e.borderColorOpacity = 1;
    }
    if (shadow) {
        e.applyShadow = 1;
        e.boxShadowColor = qint64(0xFF000000);
        e.boxShadowOpacity = 0.8;
        e.boxShadowBlur = 3.0;
    }
    return e;
}

// Where an element lies as shares of its page's side.
QRectF onPage(const KvElementComposer &e, const PageFit &fit)
{
    return QRectF(e.left / fit.wPage, e.top / fit.hPage, e.width / fit.wPage, e.height / fit.hPage);
}

double farthest(const QRectF &a, const QRectF &b)
{
    return std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()), std::abs(a.width() - b.width()),
                     std::abs(a.height() - b.height())});
}

class EditorReopenTest : public EditorLabTest {
protected:
    FakeFileDialogs *dialogs = nullptr;
    QTemporaryDir outside;
    QString folder;
    // What the customer saw when saving, page by page.
    QImage savedCover;
    QImage savedPage;
    QRectF savedFreePhoto;
    QRectF savedFreeText;
    QString freePhotoId;
    QString freeTextId;

    void SetUp() override
    {
        EditorLabTest::SetUp();
        KvSettings s = KvSettings::current();
        s.archiveKey = QStringLiteral("0123456789abcdef0123456789ABCDEF"); // tests' own key
        KvSettings::setCurrent(s);
        auto fake = std::make_unique<FakeFileDialogs>();
        dialogs = fake.get();
        KvPlatform::install(std::move(fake));
    }

    static QImage shown(ComposerScreen *editor)
    {
        // A first rendering asks for the pictures; the second shows what came.
        editor->canvas()->renderPage(1.0);
        settle();
        return editor->canvas()->renderPage(1.0);
    }

    static QImage shownPage(ComposerScreen *editor, qint64 index)
    {
        runTask(editor->changePage(index));
        settle();
        return shown(editor);
    }

    // A cover as the customer makes it: a theme background dragged from
    // "Sfondi", a photo dragged from the tray onto the page with a border and
    // a shadow, a text and a design; an inner page with a free photo too.
    ComposerScreen *build(EditorWindow &w)
    {
        folder = newFolder();
        ComposerScreen *editor = openComposed(w, folder);
        runTask(editor->changePage(0));
        settle();
        const PageFit fit = editor->pageFit();
        const ComposerPagePtr cover = DragDropComposer::currentPage();
        EXPECT_FALSE(editor->design().coverBackgrounds.empty());
        const std::unique_ptr<QMimeData> background(composermime::encode(editor->design().coverBackgrounds.front()));
        editor->drops()->onPayloadDropped(*background, QPointF(fit.wPage / 2, fit.hPage / 2));
        settle();
        EXPECT_TRUE(cover->elements && !cover->elements->element_background.value_or(QString()).isEmpty());

        const KvPhotoComposerPtr photo = dropFreePhoto(editor, QRectF(0.55, 0.45, 0.3, 0.2));
        KvEffectProperties effects = photoEffects(0xFFFF3300, 6, true);
        effects.boxShadowSize = 8;
        photo->kvEffectProperties = effects;
        editor->selection()->callBackUpdateElementInPage(photo, ElementUpdate::Border);
        editor->selection()->callBackUpdateElementInPage(photo, ElementUpdate::Shadow);
        settle();
        freePhotoId = photo->GuIdInComposer;
        EXPECT_FALSE(freePhotoId.isEmpty());

        const KvTextComposerPtr text = addText(editor, 0, QStringLiteral("Estate 2026"), fit.hPage * 0.1);
        text->left = fit.wPage * 0.1;
        text->width = fit.wPage * 0.35;
        text->height = fit.hPage * 0.08;
        freeTextId = text->GuIdInComposer;
        EXPECT_FALSE(editor->design().designs.empty());
        if (!editor->design().designs.empty() && !editor->design().designs.front().items.empty()) {
            std::mt19937 random(7);
            editor->selection()->addElementInPage(
                ElementsPanelController::designElement(editor->design().designs.front().items.front(), random));
            settle();
        }
        editor->selection()->onTapInPage(true, false);
        settle();
        savedCover = shown(editor);
        savedFreePhoto = onPage(*photo, editor->pageFit());
        savedFreeText = onPage(*text, editor->pageFit());

        runTask(editor->changePage(2));
        settle();
        dropFreePhoto(editor, QRectF(0.1, 0.6, 0.25, 0.25));
        editor->selection()->onTapInPage(true, false);
        settle();
        savedPage = shown(editor);
        runTask(editor->changePage(0));
        settle();

        runTask(editor->saving()->onTapSaveProject());
        EXPECT_TRUE(DragDropComposer::isProjectSaved);
        return editor;
    }

    // A tray photo put on the page as a free photo, then given its place
    // through the properties panel's road.
    static KvPhotoComposerPtr dropFreePhoto(ComposerScreen *editor, const QRectF &share)
    {
        const PageFit fit = editor->pageFit();
        auto photo = std::make_shared<KvPhotoComposer>(*editor->args().photoList->at(1));
        editor->selection()->addElementInPage(photo);
        settle();
        EXPECT_EQ(photo->inLayout, 0);
        photo->left = share.left() * fit.wPage;
        photo->top = share.top() * fit.hPage;
        photo->width = share.width() * fit.wPage;
        photo->height = share.height() * fit.hPage;
        editor->selection()->callBackUpdateElementInPage(photo, ElementUpdate::InPlace);
        settle();
        return photo;
    }

    // The editor gone and the application started again: pictures held in
    // memory are gone, the disk cache keeps what it fetched.
    static void restart(std::unique_ptr<EditorWindow> &w)
    {
        w.reset();
        DragDropComposer::clearForTests();
        QPixmapCache::clear();
        ComposerImageStore::instance().resetForTests();
    }

    // Opened from "I miei progetti".
    static ComposerScreen *reopen(EditorWindow &w, const QString &project)
    {
        EXPECT_TRUE(runTask(kvOpenStoredProject(w.navigator->top(), project)));
        auto *editor = qobject_cast<ComposerScreen *>(w.navigator->top());
        EXPECT_TRUE(editor);
        if (editor)
            settle();
        return editor;
    }

    template<typename List>
    static std::shared_ptr<typename List::value_type::element_type> find(const List &list, const QString &id)
    {
        for (const auto &e : list)
            if (e && e->GuIdInComposer == id)
                return e;
        return {};
    }

    // The cover as shown without a click, the element places, then the
    // inner page after a page change.
    void expectAsSaved(ComposerScreen *editor, const char *what, double pixelShare)
    {
        ASSERT_TRUE(editor);
        ASSERT_EQ(DragDropComposer::indexCurrentPage, 0);
        const QImage cover = shown(editor);
        // KV_EDITOR_SHOTS names a folder for the pictures compared.
        if (const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS"); !dir.isEmpty()) {
            savedCover.save(dir + QStringLiteral("/saved-cover.png"));
            cover.save(dir + QStringLiteral("/reopened-cover-%1.png").arg(QString::fromUtf8(what)));
        }
        EXPECT_LT(differingShare(cover, savedCover), pixelShare) << what;
        const auto photo = find(*DragDropComposer::listPhotoComposerInPage, freePhotoId);
        const auto text = find(*DragDropComposer::listTextComposerInPage, freeTextId);
        ASSERT_TRUE(photo && text) << what;
        EXPECT_LT(farthest(onPage(*photo, editor->pageFit()), savedFreePhoto), 0.003) << what;
        EXPECT_LT(farthest(onPage(*text, editor->pageFit()), savedFreeText), 0.003) << what;
        EXPECT_LT(differingShare(shownPage(editor, 2), savedPage), pixelShare) << what;
    }
};

TEST_F(EditorReopenTest, ReopenedProjectIsDrawnAsSavedAndStaysSoAfterARefusedHandOver)
{
    auto w = std::make_unique<EditorWindow>();
    build(*w);
    restart(w);

    EditorWindow again;
    ComposerScreen *editor = reopen(again, folder);
    EXPECT_TRUE(DragDropComposer::isProjectSaved) << "drawing the project is no change";
    expectAsSaved(editor, "same window", 0.01);

    // Pictures served from elsewhere than the image host are backgrounds the
    // check does not know: with the lab's host moved away, the hand-over
    // stops and shows the page to mend with everything on it.
    KvSettings movedHost = KvSettings::current();
    const KvSettings kept = movedHost;
    movedHost.imageHost = QStringLiteral("https://img.elsewhere.example");
    KvSettings::setCurrent(movedHost);
    const std::optional<composerpreviews::BackgroundFault> fault = composerpreviews::checkBackgrounds(
        *DragDropComposer::listPagesComposer, *DragDropComposer::listPhotoComposerInPage);
    ASSERT_TRUE(fault);
    const QImage faultyPage = shownPage(editor, fault->pageIndex);
    runTask(editor->changePage(1));
    settle();
    runTask(editor->goToMultipleView(true));
    ASSERT_TRUE(dialogTexts().contains(QStringLiteral("Controllare la foto usata come sfondo")))
        << dialogTexts().toStdString();
    closeDialogs();
    EXPECT_EQ(again.navigator->top(), editor);
    ASSERT_EQ(DragDropComposer::indexCurrentPage, fault->pageIndex);
    settle();
    EXPECT_LT(differingShare(shown(editor), faultyPage), 0.01);
    KvSettings::setCurrent(kept);
}

TEST_F(EditorReopenTest, ElementsKeepTheirPlaceOnThePageInWindowsOfOtherSizes)
{
    auto w = std::make_unique<EditorWindow>(QSize(1440, 900));
    build(*w);
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1440, 900)}) {
        restart(w);
        w = std::make_unique<EditorWindow>(size);
        ComposerScreen *editor = reopen(*w, folder);
        const std::string what = QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
        // Texts are drawn at their own point size whatever the page's scale:
        // a small share of glyph pixels differs beside the scaling.
        expectAsSaved(editor, what.c_str(), 0.03);
        // Saved again in this window, then opened in the next one.
        runTask(editor->changePage(0));
        settle();
        runTask(editor->saving()->onTapSaveProject());
    }

    // A window resized while the editor is open leaves the page as it was.
    ComposerScreen *editor = qobject_cast<ComposerScreen *>(w->navigator->top());
    ASSERT_TRUE(editor);
    runTask(editor->changePage(0));
    settle();
    const QImage before = shown(editor);
    w->window->resize(1280, 720);
    settle();
    runTask(editor->changePage(2));
    runTask(editor->changePage(0));
    settle();
    EXPECT_LT(differingShare(shown(editor), before), 0.005);
}

// Where the pixels that `ink` accepts lie inside `within` (shares of the
// page), as shares of the page: the glyphs of a text drawn in that colour.
template<typename Ink>
QRectF inkOnPage(const QImage &page, const QRectF &within, Ink ink)
{
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    const int x0 = std::max(0, int(within.left() * image.width()));
    const int x1 = std::min(image.width(), int(std::ceil(within.right() * image.width())));
    const int y0 = std::max(0, int(within.top() * image.height()));
    const int y1 = std::min(image.height(), int(std::ceil(within.bottom() * image.height())));
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x)
            if (ink(row[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < left)
        return {};
    return QRectF(double(left) / image.width(), double(top) / image.height(), double(right + 1 - left) / image.width(),
                  double(bottom + 1 - top) / image.height());
}

// A page with a free text, a text in a layout box, a photo with a border and
// one with a shadow, saved in each window size and opened in each: every
// element keeps its share of the page, a text its glyphs' size, and the
// page's picture differs from the saved one by no more than resampling it.
class WindowSizesTest : public EditorReopenTest {
protected:
    struct Look {
        QImage picture;
        QRectF freeGlyphs, boxGlyphs, border, shadow;
        QRectF shadowed; // the photo and its shadow, on the page's pixels
        QImage fine;
        double borderShare = 0; // border width over the page's width
        PageFit fit;
    };
    QString borderId, shadowId, boxTextId;

    static bool magenta(QRgb c) { return qRed(c) > 150 && qBlue(c) > 150 && qGreen(c) < 90; }
    static bool green(QRgb c) { return qGreen(c) > 110 && qRed(c) < 70 && qBlue(c) < 70; }

    Look look(ComposerScreen *editor)
    {
        Look l;
        // The page as the cart's preview draws it: without the margins and
        // the spine of the editor's view.
        // A first rendering asks for the pictures; the second shows what
        // came (the editor may have drawn its own view meanwhile).
        settle();
        ComposerCanvas *canvas = editor->canvas();
        const ComposerCanvas::Context editing = canvas->context();
        ComposerCanvas::Context preview = editing;
        preview.previewMode = PreviewRun::Cart;
        canvas->setContext(preview);
        canvas->renderPage(1.0);
        settle();
        canvas->setContext(preview);
        l.picture = canvas->renderPage(1.0);
        // Glyphs are measured on a picture four times finer: a pixel of
        // the page is too coarse a rule for a text's height.
        l.fine = canvas->renderPage(4.0);
        canvas->setContext(editing);
        l.fit = editor->pageFit();
        const auto text = find(*DragDropComposer::listTextComposerInPage, freeTextId);
        const auto box = find(*DragDropComposer::listTextComposerInPage, boxTextId);
        const auto bordered = find(*DragDropComposer::listPhotoComposerInPage, borderId);
        const auto shadowed = find(*DragDropComposer::listPhotoComposerInPage, shadowId);
        EXPECT_TRUE(text && box && bordered && shadowed);
        if (!text || !box || !bordered || !shadowed)
            return l;
        l.freeGlyphs = inkOnPage(l.fine, onPage(*text, l.fit), magenta);
        // A box text holds its box in page units.
        const QRectF boxShare(box->left / l.fit.wRatio / l.fit.wPage, box->top / l.fit.hRatio / l.fit.hPage,
                              box->width / l.fit.wRatio / l.fit.wPage, box->height / l.fit.hRatio / l.fit.hPage);
        l.boxGlyphs = inkOnPage(l.fine, boxShare, green);
        l.border = onPage(*bordered, l.fit);
        l.shadow = onPage(*shadowed, l.fit);
        // The shadow's offset and blur follow the page as shown.
        l.shadowed = inkOnPage(l.picture, l.shadow.adjusted(-0.04, -0.04, 0.04, 0.04),
                               [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) < 235; });
        l.borderShare = bordered->kvEffectProperties->borderWidth.value_or(0) / l.fit.wPage;
        return l;
    }

    ComposerScreen *buildPage(EditorWindow &w)
    {
        folder = newFolder();
        ComposerScreen *editor = openComposed(w, folder);
        runTask(editor->changePage(0));
        settle();
        const PageFit fit = editor->pageFit();
        // A cover layout with a text box, dragged from the layouts panel.
        for (const LayoutOfPage &layout : editor->design().coverLayouts)
            if (layout.texts && !layout.texts->empty()) {
                const std::unique_ptr<QMimeData> dragged(composermime::encode(layout));
                editor->drops()->onPayloadDropped(*dragged, QPointF(fit.wPage / 2, fit.hPage / 2));
                settle();
                // Its photo box filled from the tray.
                for (const ElmentDimensionPtr &b : *layout.photos) {
                    const QPointF centre((b->left.value_or(0) + b->width.value_or(0) / 2.0) / fit.wRatio,
                                         (b->top.value_or(0) + b->height.value_or(0) / 2.0) / fit.hRatio);
                    const std::unique_ptr<QMimeData> photo(composermime::encode(editor->args().photoList->at(2)->clone()));
                    editor->drops()->onPayloadDropped(*photo, centre);
                    settle();
                }
                break;
            }
        KvTextComposerPtr box;
        for (const KvTextComposerPtr &t : *DragDropComposer::listTextComposerInPage)
            if (t->inLayout == 1 && t->indexPageContained == 0)
                box = t;
        EXPECT_TRUE(box) << "the cover's layout has a text box";
        if (!box)
            return editor;
        box->text = QStringLiteral("Mare 2026");
        box->textProperties->font_color = QStringLiteral("FF00A000");
        box->textProperties->font_size = QStringLiteral("40");
        boxTextId = box->GuIdInComposer;
        editor->selection()->callBackUpdateElementInPage(box, ElementUpdate::InPlace);

        const KvPhotoComposerPtr bordered = dropFreePhoto(editor, QRectF(0.55, 0.5, 0.3, 0.2));
        bordered->kvEffectProperties = photoEffects(0xFF0000FF, 3.0, false); // the border panel's width
        editor->selection()->callBackUpdateElementInPage(bordered, ElementUpdate::Border);
        borderId = bordered->GuIdInComposer;

        const KvPhotoComposerPtr shadowed = dropFreePhoto(editor, QRectF(0.1, 0.55, 0.3, 0.25));
        shadowed->kvEffectProperties = photoEffects(0, 0, true);
        editor->selection()->callBackUpdateElementInPage(shadowed, ElementUpdate::Shadow);
        shadowId = shadowed->GuIdInComposer;

        const KvTextComposerPtr text = addText(editor, 0, QStringLiteral("Estate 2026"), fit.hPage * 0.05);
        text->left = fit.wPage * 0.05;
        text->width = fit.wPage * 0.45;
        text->height = fit.hPage * 0.15;
        text->textProperties->font_color = QStringLiteral("FFFF00FF");
        text->textProperties->font_size = QStringLiteral("40");
        editor->selection()->callBackUpdateElementInPage(text, ElementUpdate::InPlace);
        freeTextId = text->GuIdInComposer;
        editor->selection()->onTapInPage(true, false);
        settle();
        runTask(editor->saving()->onTapSaveProject());
        EXPECT_TRUE(DragDropComposer::isProjectSaved);
        return editor;
    }
};

// Shares of the page compared: within 1 % of the size, plus the `pixels`
// of the page a picture's edge may fall on either way.
void expectClose(const QRectF &now, const QRectF &saved, const PageFit &fit, const std::string &what,
                 double pixels = 1.5)
{
    const double px = pixels / fit.wPage, py = pixels / fit.hPage;
    EXPECT_FALSE(now.isEmpty()) << what;
    EXPECT_NEAR(now.left(), saved.left(), 0.01 * saved.width() + px) << what;
    EXPECT_NEAR(now.top(), saved.top(), 0.01 * saved.height() + py) << what;
    EXPECT_NEAR(now.width(), saved.width(), 0.01 * saved.width() + px) << what;
    EXPECT_NEAR(now.height(), saved.height(), 0.01 * saved.height() + py) << what;
}

TEST_F(WindowSizesTest, EveryElementKeepsItsShareOfThePageSavedAndOpenedAtEachSize)
{
    const QSize sizes[] = {QSize(1280, 720), QSize(1440, 900), QSize(1920, 1080)};
    for (const QSize saving : sizes) {
        auto w = std::make_unique<EditorWindow>(saving);
        ComposerScreen *built = buildPage(*w);
        ASSERT_FALSE(boxTextId.isEmpty());
        const Look saved = look(built);
        for (const QSize opening : sizes) {
            restart(w);
            w = std::make_unique<EditorWindow>(opening);
            ComposerScreen *editor = reopen(*w, folder);
            ASSERT_TRUE(editor);
            const std::string what = QStringLiteral("saved at %1x%2, opened at %3x%4")
                                         .arg(saving.width())
                                         .arg(saving.height())
                                         .arg(opening.width())
                                         .arg(opening.height())
                                         .toStdString();
            const Look now = look(editor);
            // Glyphs measured on the finer picture: a quarter of a pixel.
            expectClose(now.freeGlyphs, saved.freeGlyphs, now.fit, what + ": free text", 0.25);
            expectClose(now.boxGlyphs, saved.boxGlyphs, now.fit, what + ": box text", 0.25);
            expectClose(now.border, saved.border, now.fit, what + ": bordered photo");
            expectClose(now.shadow, saved.shadow, now.fit, what + ": shadowed photo");
            // Two pixels of the smallest page: a shadow of a fixed number of
            // pixels moves its edge by twice that between the windows.
            const double edge = 0.003;
            EXPECT_NEAR(now.shadowed.left(), saved.shadowed.left(), edge) << what << ": shadow";
            EXPECT_NEAR(now.shadowed.top(), saved.shadowed.top(), edge) << what << ": shadow";
            EXPECT_NEAR(now.shadowed.right(), saved.shadowed.right(), edge) << what << ": shadow";
            EXPECT_NEAR(now.shadowed.bottom(), saved.shadowed.bottom(), edge) << what << ": shadow";
            EXPECT_NEAR(now.borderShare, saved.borderShare, 0.01 * saved.borderShare) << what;
            // The saved picture brought to this size differs from itself by
            // what resampling does. The page drawn here differs by that and
            // a hair: glyph edges fall on other pixels. Compared at a quarter
            // of a page's width, that stays under 0.4 % of the pixels; a
            // shadow of a fixed number of pixels changes up to 0.6 %, texts
            // at their old pixel size 1 to 2.5 %.
            const QImage resampled =
                saved.picture.scaled(now.picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const double resampling = differingShare(resampled, saved.picture, 60, 240);
            EXPECT_LE(differingShare(now.picture, saved.picture, 60, 240), resampling + 0.004) << what;
            if (const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS"); !dir.isEmpty()) {
                saved.picture.save(QStringLiteral("%1/saved-%2.png").arg(dir).arg(saving.width()));
                now.picture.save(QStringLiteral("%1/sizes-%2-%3.png").arg(dir).arg(saving.width()).arg(opening.width()));
                std::cerr << what << ": free " << now.freeGlyphs.width() << "x" << now.freeGlyphs.height() << " box "
                          << now.boxGlyphs.width() << "x" << now.boxGlyphs.height() << " (saved "
                          << saved.freeGlyphs.width() << "x" << saved.freeGlyphs.height() << ", "
                          << saved.boxGlyphs.width() << "x" << saved.boxGlyphs.height() << ") shadowed "
                          << now.shadowed.right() << "," << now.shadowed.bottom() << " (saved "
                          << saved.shadowed.right() << "," << saved.shadowed.bottom() << ") border "
                          << now.borderShare << " (saved " << saved.borderShare << ") pixels "
                          << differingShare(now.picture, saved.picture, 60, 240) << " resampling " << resampling
                          << "\n";
            }
        }
        restart(w);
    }
}

// The travel book's cover title box, whose style is the design's bold brown
// Lora. Deleting the title and typing it again gives the new text the box's
// style: in the editor that placed it, after the project is saved and opened
// in a window of another size, and in the cart's copy opened by "Modifica".
class DesignBoxStyleTest : public EditorReopenTest {
protected:
    struct Typed {
        QString family;
        QString colour;
        qint64 weight = 0;
        double share = 0; // the drawn size over the page's height on screen
    };

    static ElmentDimensionPtr titleBox()
    {
        const ComposerPagePtr cover = DragDropComposer::listPagesComposer->at(0);
        const LayoutOfPagePtr layout = cover->elements;
        return layout && layout->texts && !layout->texts->empty() ? layout->texts->front() : nullptr;
    }

    static bool confirm()
    {
        return QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs);
    }

    // What the customer does: the title selected and deleted, the empty
    // box's new text tapped and the title typed into the text panel.
    static Typed retype(ComposerScreen *editor, const QString &title)
    {
        runTask(editor->changePage(0));
        settle();
        const ElmentDimensionPtr box = titleBox();
        EXPECT_TRUE(box && box->textProperties) << "the cover has a styled title box";
        if (!box)
            return {};
        const KvTextComposerPtr old = DragDropComposer::getKvTextLayout(box->GuIdInComposer);
        EXPECT_TRUE(old);
        if (old) {
            editor->selection()->callBackOnTapElementInPage(old);
            editor->pageCommands()->callBackDeleteElementInPage();
            EXPECT_TRUE(confirm());
            settle();
        }
        const KvTextComposerPtr fresh = DragDropComposer::getKvTextLayout(titleBox()->GuIdInComposer);
        EXPECT_TRUE(fresh && fresh != old) << "the emptied box offers a new text";
        if (!fresh)
            return {};
        editor->selection()->callBackOnTapElementInPage(fresh);
        editor->tapPanelManagement(ComposerPanel::Text);
        settle();
        auto *panel = qobject_cast<TextPanel *>(editor->styling()->stylePanel());
        EXPECT_TRUE(panel);
        if (!panel)
            return {};
        panel->refresh();
        panel->textInput()->setFocus();
        QTest::keyClicks(panel->textInput(), title);
        settle();
        EXPECT_EQ(fresh->text, title);
        const TextProperties &style = *fresh->textProperties;
        return {style.font_family.value_or(QString()), style.font_color.value_or(QString()),
                style.font_weight.value_or(0), DragDropComposer::drawnTextSize(style) / editor->pageFit().hPage};
    }

    static void expectSame(const Typed &now, const Typed &before, const std::string &what)
    {
        EXPECT_EQ(now.family, before.family) << what;
        EXPECT_EQ(now.colour, before.colour) << what;
        EXPECT_EQ(now.weight, before.weight) << what;
        EXPECT_NEAR(now.share, before.share, 0.01 * before.share) << what;
    }
};

TEST_F(DesignBoxStyleTest, ATitleTypedAgainTakesTheDesignsStyleAfterAReopenAndAfterModifica)
{
    folder = newFolder();
    auto w = std::make_unique<EditorWindow>(QSize(1440, 900));
    ComposerScreen *editor = openComposed(*w, folder, 14, 1031);
    ASSERT_TRUE(editor);
    const Typed designed = retype(editor, QStringLiteral("Islanda"));
    EXPECT_EQ(designed.family, QStringLiteral("Lora"));
    EXPECT_EQ(designed.colour, QStringLiteral("FF3E2723"));
    EXPECT_EQ(designed.weight, 1);
    runTask(editor->saving()->onTapSaveProject());
    ASSERT_TRUE(DragDropComposer::isProjectSaved);

    // The stored boxes keep the keys they always had, the style among them.
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    const Json written = stored->listPagesComposer->at(0)->elements->texts->front()->toJson();
    std::vector<std::string> keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{"top", "left", "width", "height", "id", "scalex", "scaley", "indexPage", "tagclipart",
                                  "to_be_print", "image_url", "GuIdInComposer", "textProperties", "elementType"}));
    EXPECT_EQ(written["textProperties"]["font_family"], "Lora");

    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1440, 900)}) {
        const std::string what = QStringLiteral("reopened at %1x%2").arg(size.width()).arg(size.height()).toStdString();
        restart(w);
        w = std::make_unique<EditorWindow>(size);
        editor = reopen(*w, folder);
        ASSERT_TRUE(editor) << what;
        expectSame(retype(editor, QStringLiteral("Islanda")), designed, what);
        runTask(editor->saving()->onTapSaveProject());
    }

    // Into the cart, then "Modifica": the cart's copy keeps the style too.
    editor->cartHandOver()->callBackAddCart();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pressDialogButton(QStringLiteral("SI"));
            return qobject_cast<PreOrderScreen *>(w->navigator->top()) != nullptr;
        },
        kvWaitLimitMs))
        << dialogTexts().toStdString();
    auto *cart = qobject_cast<PreOrderScreen *>(w->navigator->top());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->isMerged(); }, kvWaitLimitMs));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    cart->editLine(KvCartRules::idOf(*KvCartService::instance().lines().front()));
    ComposerScreen *copy = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            copy = qobject_cast<ComposerScreen *>(w->navigator->top());
            return copy && !copy->isLoading() && copy->isSettled();
        },
        kvWaitLimitMs))
        << dialogTexts().toStdString();
    expectSame(retype(copy, QStringLiteral("Islanda")), designed, "the cart's copy");
}

TEST_F(EditorReopenTest, CloneAndImportAreDrawnAsSaved)
{
    auto w = std::make_unique<EditorWindow>();
    build(*w);
    restart(w);
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);

    ASSERT_TRUE(runTask(StaticFunctionComposer::CloneProject(*stored, QStringLiteral("Copia"))));
    QString clone;
    for (const ProjectComposerModel &p : runTask(StaticFunctionComposer::LoadAllProject()))
        if (p.kvFolderProject != folder)
            clone = p.kvFolderProject;
    ASSERT_FALSE(clone.isEmpty());
    {
        EditorWindow window;
        expectAsSaved(reopen(window, clone), "clone", 0.01);
    }
    restart(w);

    const QString archive = outside.filePath(QStringLiteral("estate.kvs"));
    dialogs->saveAnswers << archive;
    ASSERT_EQ(runTask(StaticFunctionComposer::ExportProject(QStringLiteral("estate"), *stored)),
              QStringLiteral("#") + outside.path());
    dialogs->openAnswers << archive;
    ASSERT_EQ(runTask(StaticFunctionComposer::ImportProject()), QString());
    const QString imported = DragDropComposer::importedFolderProject;
    ASSERT_FALSE(imported.isEmpty());
    for (const QSize size : {QSize(1440, 900), QSize(1280, 720)}) {
        {
            EditorWindow window(size);
            expectAsSaved(reopen(window, imported), "import", size == QSize(1440, 900) ? 0.01 : 0.03);
        }
        restart(w);
    }
}

} // namespace
