/*
 * Checks the road from a composed book to a line in the cart, in three groups. The cart-line rules
 * and the preview-file functions are called directly, on small hand-built models and temporary
 * folders. The last group drives a real editor window: the run walks the pages, writes a preview
 * per page, packs them into an archive and ends on the pre-order screen, or stops and leaves the
 * editor as it was. Those tests share process-wide state, namely the static lists of
 * DragDropComposer, the cart service instance and the KvDelay scale, so the order of steps
 * matters: what the editor holds is read before the hand-over empties it, and the scale goes back
 * to 0 after a run.
 */
#include "EditorLabFixture.h"
#include "composer/ComposerPreviews.h"
#include "composer/KvLineCopies.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/canvas/ComposerCanvas.h"
#include "composer/canvas/ComposerImageStore.h"
#include "composer/canvas/ElementPainter.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "generik_widget/KvImageCache.h"
#include "screens/PreOrderScreen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/preorder/KvCartQuotation.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "support/KvTestFiles.h"
#include "support/KvTestUtil.h"
#include "support/LabFixture.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvZip.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

using namespace editortest;
using namespace composerpreviews;

namespace {

// Gives the page a layout of its own, so the background check always has an element_background to
// read. Type 0 is the cover and the default 1 an inner page. The label ends up in the text of a
// background fault.
ComposerPagePtr page(qint64 index, qint64 type = 1, QString background = {}, QString label = {})
{
    auto p = std::make_shared<ComposerPageModel>();
    p->index = index;
    p->page_type = type;
    p->page_info_desc = label;
    p->elements = std::make_shared<LayoutOfPage>();
    p->elements->element_background = background;
    return p;
}

// The photo's guid is derived from the thumbnail path, so two elements built from "/p/one.jpg"
// hold the same photo "P-/p/one.jpg" while their element guids differ. That is how the tests place
// one photo twice.
KvPhotoComposerPtr photoElement(QString guid, QString thumb, qint64 isBackground = 0)
{
    auto e = std::make_shared<KvPhotoComposer>();
    e->GuIdInComposer = guid;
    e->kvPhoto.Photo_Guid = QStringLiteral("P-") + thumb;
    e->kvPhoto.FullPath_TMB = thumb;
    e->isBackground = isBackground;
    return e;
}

// Returns nothing because ASSERT_TRUE needs a void function; a failed open ends this helper but
// not the test that called it. The file is flushed and closed when f goes out of scope, so its
// content is on disk on return.
void touch(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Bare names without subfolders, in a fixed order, so that a test can compare the whole list at
// once. Upper case sorts before lower case here. A folder that does not exist also gives an empty
// list, so an empty result does not prove that the folder is there.
QStringList filesIn(const QString &folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files, QDir::Name);
    return out;
}

TEST(CartLineRules, PageCountLeavesOutTheCover)
{
    // The count goes by page type and not by position or size: {1, 0} gives 1 although the cover
    // stands last, and {1, 1, 1} gives 3 because there is no cover to leave out. Simply taking one
    // off the size would give 2 there, and -1 for an empty book.
    const struct {
        std::vector<qint64> types;
        qint64 expected;
    } cases[] = {{{0, 1, 1, 1}, 3}, {{1, 1, 1}, 3}, {{}, 0}, {{1, 0}, 1}};
    for (const auto &c : cases) {
        ComposerPageList pages;
        for (size_t i = 0; i < c.types.size(); ++i)
            pages.push_back(page(qint64(i), c.types[i]));
        EXPECT_EQ(cartPageCount(pages), c.expected);
    }
}

TEST(CartLineRules, EveryPlacedPhotoIsListedWithItsElementThenTheArchive)
{
    auto a = photoElement(QStringLiteral("g1"), QStringLiteral("/p/one.jpg"));
    auto b = photoElement(QStringLiteral("g2"), QStringLiteral("/p/one.jpg")); // the same photo placed twice
    FilterModel sepia;
    sepia.filterTag = QStringLiteral("sepia");
    b->filterModel = sepia;
    // The elements keep their order and the archive comes last. The hand-over tests rely on this
    // when they read the archive's path from the last photo of a line.
    const KvPhotoListPtr list = cartPhotos({a, b}, QStringLiteral("/docs/P/preview/P.xps"));
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(list->at(0)->guidInComposer, QStringLiteral("g1"));
    // The filter belongs to the placement, not to the photo: the second element has one and the
    // first must not pick it up, although both show the same picture.
    EXPECT_FALSE(list->at(0)->filterModel);
    EXPECT_EQ(list->at(1)->guidInComposer, QStringLiteral("g2"));
    ASSERT_TRUE(list->at(1)->filterModel);
    EXPECT_EQ(list->at(1)->filterModel->filterTag, QStringLiteral("sepia"));
    // Two separate objects, since the two placements differ in element guid and filter; one shared
    // object could hold the values of just one of them.
    EXPECT_NE(list->at(0).get(), list->at(1).get());
    // The archive travels in the list as a photo that has nothing but its original path; guid,
    // thumbnail and width stay empty or zero, and the contrast stays at 1.0.
    const KvPhoto &archive = *list->at(2);
    EXPECT_EQ(archive.FullPath_ORIG, QStringLiteral("/docs/P/preview/P.xps"));
    EXPECT_TRUE(archive.Photo_Guid.isEmpty());
    EXPECT_TRUE(archive.FullPath_TMB.isEmpty());
    EXPECT_EQ(archive.WidthPhoto_ORIG, 0);
    EXPECT_EQ(archive.contrast, 1.0);
    EXPECT_EQ(cartPhotos({a}, QString())->size(), 1u) << "no archive, no archive photo";
}

TEST(CartLineRules, BackgroundCheckNamesTheLastFaultyPage)
{
    // A local path passes only if an element flagged as background shows that photo. The second
    // element has the flag at 0, so "/p/loose.jpg" is placed in the book and still does not count
    // as a background.
    const KvPhotoComposerList elements = {photoElement(QStringLiteral("bg"), QStringLiteral("/p/Back.jpg"), 1),
                                          photoElement(QStringLiteral("x"), QStringLiteral("/p/loose.jpg"), 0)};
    // Pages 0 and 5 are faulty: one names a photo that no element has, the other the unflagged
    // one. The pages between them pass, by web address, by the "#no_background" mark, by a match
    // that ignores case, and by having no background at all.
    ComposerPageList pages = {page(0, 0, QStringLiteral("/p/gone.jpg")),
                              page(1, 1, QStringLiteral("https://www.lab.example/bg/1.jpg")),
                              page(2, 1, QStringLiteral("#no_background")),
                              page(3, 1, QStringLiteral("/P/back.jpg")), // case does not matter
                              page(4, 1, QString()),
                              page(5, 1, QStringLiteral("/p/loose.jpg"), QStringLiteral("Pagina dei saluti"))};
    // With faults on pages 0 and 5 the later one is reported, so the check does not stop at the
    // first fault it meets.
    std::optional<BackgroundFault> fault = checkBackgrounds(pages, elements);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->pageIndex, 5);
    EXPECT_EQ(fault->message,
              QStringLiteral("Controllare la foto usata come sfondo che si trova in:\r\nPagina dei saluti\r\n\r\n"
                             "Prova a rimuoverla ed a inserirla nuovamente.\r\nGrazie"));
    // Without page 5 the fault on page 0 comes to light. That page was built without a label, and
    // the message calls it "Copertina" instead.
    pages.pop_back();
    fault = checkBackgrounds(pages, elements);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->pageIndex, 0);
    EXPECT_TRUE(fault->message.contains(QStringLiteral("\r\nCopertina\r\n")));
    // Pages 1 to 4 are left, and an empty result means that there is no fault.
    pages.erase(pages.begin());
    EXPECT_FALSE(checkBackgrounds(pages, elements));
}

// The lab's backgrounds come from its image host, wherever that is; any
// other address is a photo the customer must place again.
TEST(CartLineRules, BackgroundsOnTheImageHostPassTheCheck)
{
    // The settings are shared by the whole process, so a copy is kept and put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so a wrong result does not
    // skip the restore.
    KvSettings s = KvSettings::current();
    const KvSettings saved = s;
    s.imageHost = QStringLiteral("http://127.0.0.1:8123");
    KvSettings::setCurrent(s);
    struct Case {
        const char *background;
        bool accepted;
    };
    for (const Case &c : {Case{"http://127.0.0.1:8123/image/editor/cover.png", true},
                          Case{"HTTP://127.0.0.1:8123/image/bg/2.jpg", true},
                          Case{"http://127.0.0.1:8124/image/editor/cover.png", false},
                          Case{"http://127.0.0.2:8123/image/editor/cover.png", false},
                          Case{"https://127.0.0.1:8123/image/editor/cover.png", false},
                          Case{"https://img.other.example/bg/1.jpg", false},
                          Case{"/docs/P/127.0.0.1:8123.jpg", false}}) {
        const ComposerPageList pages = {page(1, 1, QString::fromLatin1(c.background))};
        EXPECT_EQ(!checkBackgrounds(pages, {}).has_value(), c.accepted) << c.background;
    }
    s.imageHost = QStringLiteral("https://img.lab.example");
    KvSettings::setCurrent(s);
    EXPECT_FALSE(checkBackgrounds({page(1, 1, QStringLiteral("https://img.lab.example/bg/1.jpg"))}, {}));
    // 443 is the default port of https, so writing it out names the same host as leaving it away.
    EXPECT_FALSE(checkBackgrounds({page(1, 1, QStringLiteral("https://img.lab.example:443/bg/1.jpg"))}, {}));
    // This host begins with the configured one but goes on after it. Comparing the start of the
    // address as text would accept it; the host has to match as a whole.
    EXPECT_TRUE(checkBackgrounds({page(1, 1, QStringLiteral("https://img.lab.example.evil/bg/1.jpg"))}, {}));
    KvSettings::setCurrent(saved);
}

TEST(CartLineRules, TextCheckSkipsPlaceholdersAndFindsTheFirstMissingRendering)
{
    QTemporaryDir dir;
    const QString rendered = dir.filePath(QStringLiteral("text_0001_a.png"));
    touch(rendered);
    auto text = [](QString content, std::optional<QString> png) {
        auto t = std::make_shared<KvTextComposer>(content);
        t->fullPathPng = png;
        return t;
    };
    // The first two texts have no rendering and are still no fault: an empty text and the
    // untouched placeholder are passed over. The third has a rendering that exists on disk.
    KvTextComposerList texts = {text(QString(), std::nullopt), text(KvTextComposer::placeholder, std::nullopt),
                                text(QStringLiteral("ok"), rendered)};
    EXPECT_FALSE(firstTextWithoutRendering(texts));
    // Two ways of missing a rendering: "gone" has a path with no file behind it, "never" has no
    // path at all. The first one in list order is returned, so a recorded path is not enough and
    // the file itself is looked for.
    texts.push_back(text(QStringLiteral("gone"), dir.filePath(QStringLiteral("text_0002_b.png"))));
    texts.push_back(text(QStringLiteral("never"), std::nullopt));
    const KvTextComposerPtr found = firstTextWithoutRendering(texts);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, QStringLiteral("gone"));
}

TEST(PreviewFiles, CleaningAndPackingTouchOnlyPagePreviews)
{
    QTemporaryDir docs;
    // A project folder whose name holds "pag_" must not make its text
    // renderings look like page previews.
    const QString folder = previewFolder(docs.path(), QStringLiteral("pag_project"));
    // Making the line's subfolder makes the preview folder above it too. The folder's path ends in
    // a slash, which is why file names can be appended to it directly.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("cart_A")));
    // Written out of order, and one name in upper case, so that the checks below depend on the
    // sorting and on a match that ignores case.
    touch(folder + QStringLiteral("pag_0002_b.png"), "two");
    touch(folder + QStringLiteral("PAG_0000_a.PNG"), "zero");
    touch(folder + QStringLiteral("pag_0001_c.png"), "one");
    touch(folder + QStringLiteral("text_0001_t.png"), "text");
    touch(folder + QStringLiteral("notes.txt"), "keep");
    touch(folder + QStringLiteral("cart_A/pag_0000_a.png"), "a line's");

    const QString archive = archivePath(docs.path(), QStringLiteral("pag_project"));
    // The result is the archive's path when packing worked and an empty string when it could not,
    // as the last check of this test shows.
    EXPECT_EQ(packArchive(folder, archive), archive);
    QTemporaryDir out;
    KvZip::extractSafely(archive, out.filePath(QStringLiteral("x")));
    EXPECT_EQ(filesIn(out.filePath(QStringLiteral("x"))),
              QStringList({"PAG_0000_a.PNG", "pag_0001_c.png", "pag_0002_b.png"}));
    // Three, not four: the text rendering and the notes are left out, and the search does not go
    // down into cart_A, where another page preview lies.
    EXPECT_EQ(pagePreviews(folder).size(), 3);
    EXPECT_TRUE(pagePreviews(folder).first().endsWith(QStringLiteral("PAG_0000_a.PNG")))
        << "sorted by lower-cased path";

    // The returned list holds the errors, so empty means that the removal went through.
    EXPECT_TRUE(cleanPreviewFolder(docs.path(), QStringLiteral("pag_project")).isEmpty());
    // The archive's name starts with "pag_" as well, because of the project's name, yet it stays:
    // the extension counts too.
    EXPECT_EQ(filesIn(folder), QStringList({"notes.txt", "pag_project.xps", "text_0001_t.png"}));
    EXPECT_EQ(filesIn(folder + QStringLiteral("cart_A")), QStringList({"pag_0000_a.png"})) << "the line's own";
    // Nothing to pack: the old archive gives way to an empty one.
    touch(archive, "old");
    EXPECT_EQ(packArchive(folder, archive), archive);
    const QString emptyOut = out.filePath(QStringLiteral("empty"));
    KvZip::extractSafely(archive, emptyOut);
    // Checked before the listing, because filesIn gives an empty list for a missing folder as
    // well. Together they show that the archive could be opened and held nothing.
    EXPECT_TRUE(QFileInfo(emptyOut).isDir());
    EXPECT_TRUE(filesIn(emptyOut).isEmpty());
    // Without a preview folder there is nothing to pack into.
    EXPECT_TRUE(packArchive(docs.filePath(QStringLiteral("missing")), archive).isEmpty());
}

// A preview folder that is a link, or a preview that is one, is no file of
// the project's to delete: what they point at stays.
TEST(PreviewFiles, CleaningFollowsNoLink)
{
    QTemporaryDir docs;
    QTemporaryDir elsewhere;
    touch(elsewhere.filePath(QStringLiteral("pag_0000_a.png")), "not ours");
    ASSERT_TRUE(QDir().mkpath(docs.filePath(QStringLiteral("L"))));
    // Here the preview folder itself is the link. Deleting by file name inside it would reach the
    // picture in the other folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), docs.filePath(QStringLiteral("L/preview"))));
    cleanPreviewFolder(docs.path(), QStringLiteral("L"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("pag_0000_a.png"))));

    const QString folder = previewFolder(docs.path(), QStringLiteral("P"));
    ASSERT_TRUE(QDir().mkpath(folder));
    touch(folder + QStringLiteral("pag_0000_a.png"), "ours");
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("pag_0000_a.png")), folder + QStringLiteral("pag_0001_b.png")));
    // One error, for the link; the ordinary preview beside it is removed without one. A link among
    // the previews is therefore reported and does not keep the project's own files from being
    // deleted.
    const QStringList errors = cleanPreviewFolder(docs.path(), QStringLiteral("P"));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("pag_0000_a.png")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("pag_0000_a.png"))));
}

TEST(PreviewFiles, NamesThatLeaveTheRootAreRefused)
{
    // ".." climbs out of the root, "a/b" names a folder deeper down, and an empty name or "."
    // stands for the root itself. None of them is a project folder directly under the root, and
    // the refusal is an empty path.
    for (const char *name : {"..", "a/b", "", "."})
        EXPECT_TRUE(previewFolder(QStringLiteral("/docs/root/"), QString::fromUtf8(name)).isEmpty()) << name;
    EXPECT_TRUE(previewFolder(QString(), QStringLiteral("P")).isEmpty());
    // The root is given without a closing slash and the result still has one in each place,
    // including the end, where callers append file names.
    EXPECT_EQ(previewFolder(QStringLiteral("/docs/root"), QStringLiteral("P")),
              QStringLiteral("/docs/root/P/preview/"));
}

TEST(PreviewFiles, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // The parent folder "none" does not exist, and writing does not create it: the call returns
    // false.
    const QString missingFolder = dir.filePath(QStringLiteral("none/pag_0001_x.png"));
    EXPECT_FALSE(writePng(missingFolder, image));
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    const QString empty = dir.filePath(QStringLiteral("pag_0002_x.png"));
    // A null image has nothing to encode. The folder is there this time, so the check that follows
    // shows that no empty file is left at the name.
    EXPECT_FALSE(writePng(empty, QImage()));
    EXPECT_FALSE(QFileInfo::exists(empty));
    const QString good = dir.filePath(QStringLiteral("pag_0003_x.png"));
    ASSERT_TRUE(writePng(good, image));
    EXPECT_EQ(QImage(good).pixelColor(1, 1), QColor(Qt::red));
}

// Pages are painted on white: their previews need no alpha channel. A text
// rendering is transparent around its letters and keeps it.
TEST(PreviewFiles, OpaqueImagesAreStoredWithoutAlphaTransparentOnesKeepIt)
{
    QTemporaryDir dir;
    // Page and text have the same pixel format, one with an alpha channel, so the format alone
    // cannot tell which of them may lose it.
    QImage page(40, 30, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    // Three different channel values at a place where x and y differ: swapped colours or swapped
    // coordinates would both show up when the file is read back.
    page.setPixelColor(5, 7, QColor(10, 200, 30));
    const QString pagePath = dir.filePath(QStringLiteral("pag_0001_x.png"));
    ASSERT_TRUE(writePng(pagePath, page));
    const QImage pageBack(pagePath);
    EXPECT_FALSE(pageBack.hasAlphaChannel());
    EXPECT_EQ(pageBack.pixelColor(5, 7), QColor(10, 200, 30));
    EXPECT_EQ(pageBack.pixelColor(0, 0), QColor(Qt::white));

    QImage text(40, 30, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    // The only opaque pixel is the last one, at (39, 29) of 40 by 30, with everything before it
    // transparent.
    text.setPixelColor(39, 29, Qt::black);
    const QString textPath = dir.filePath(QStringLiteral("text_0001_x.png"));
    ASSERT_TRUE(writePng(textPath, text));
    const QImage textBack(textPath);
    EXPECT_TRUE(textBack.hasAlphaChannel());
    EXPECT_EQ(textBack.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(textBack.pixelColor(39, 29), QColor(Qt::black));
}

// The fast encoding loses nothing: a painted page (converted in several
// strips, the last one shorter) and an antialiased text on a transparent
// ground come back pixel for pixel.
TEST(PreviewFiles, PreviewsComeBackPixelForPixel)
{
    QTemporaryDir dir;
    QImage page(601, 403, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is used further; a QPainter must be
        // finished with its image before that image is copied or saved.
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient and the smoothed edges spread many colours over the page, so an encoding
        // that reduced or rounded colours would not come back equal.
        QLinearGradient ground(0, 0, 601, 403);
        ground.setColorAt(0, QColor(200, 40, 90));
        ground.setColorAt(1, QColor(20, 160, 230));
        p.setBrush(ground);
        p.drawEllipse(QRectF(10.5, 7.25, 550, 380));
        p.drawText(QRectF(page.rect()), Qt::AlignCenter, QStringLiteral("Didascalia"));
    }
    QImage text(157, 41, QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    {
        QPainter p(&text);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setPen(QColor(30, 60, 200));
        QFont font = p.font();
        font.setPixelSize(28);
        p.setFont(font);
        p.drawText(text.rect(), Qt::AlignCenter, QStringLiteral("Estate al mare"));
    }
    const std::pair<QString, QImage> cases[] = {{QStringLiteral("pag_0001_x.png"), page},
                                                {QStringLiteral("text_0001_x.png"), text}};
    for (const auto &[name, image] : cases) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(writePng(path, image));
        // Both sides are brought to one format first, because the file may load in another format
        // than the one painted, and QImage treats images of different formats as different.
        EXPECT_TRUE(QImage(path).convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32))
            << name.toStdString();
    }
}

// The write on a worker: its result is the error, and a failed write leaves
// nothing behind, as the write on the caller's thread.
TEST(PreviewFiles, AWriteOnAWorkerReportsItsFailure)
{
    QTemporaryDir root;
    const QDir dir(previewFolder(root.path(), QStringLiteral("P")));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const auto red = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    };
    // The drawing function is handed over with the path, so the picture is made as part of the
    // task and not before it. runLater waits for the task and returns its error text, where an
    // empty string means success.
    const auto written = [&](const QString &path, std::function<QImage()> draw) {
        return runLater(writePreviewLater(root.path(), QStringLiteral("P"), path, std::move(draw)));
    };
    const QString good = dir.filePath(QStringLiteral("pag_0001_x.png"));
    EXPECT_EQ(written(good, red), QString());
    EXPECT_EQ(QImage(good).pixelColor(3, 3), QColor(Qt::red));

    const QString missingFolder = dir.filePath(QStringLiteral("none/pag_0002_x.png"));
    EXPECT_FALSE(written(missingFolder, red).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missingFolder));
    // A drawing function that returns a null image counts as a failed write: the error is not
    // empty and no file appears at the name.
    EXPECT_FALSE(written(dir.filePath(QStringLiteral("pag_0003_x.png")), [] { return QImage(); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pag_0003_x.png"))));
}

// A picture of the preview run lands only in the project's own preview
// folder, made sure where the worker writes it, after the name was given:
// a link standing at the picture's name, or in the folder's place, gives way
// and what it points at stays as it was (or is never made); a name outside
// the folder is refused with the error the run logs, and nothing there is
// touched.
TEST(PreviewFiles, APictureLandsInTheProjectsOwnFolder)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString folder = previewFolder(root.path(), QStringLiteral("P"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto red = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    };
    const auto written = [&](const QString &path) {
        return runLater(writePreviewLater(root.path(), QStringLiteral("P"), path, red));
    };
    const QString theirs = elsewhere.filePath(QStringLiteral("theirs.png"));
    touch(theirs, "not ours");
    // This name is never given a file. A link to it dangles, and a write that followed the link
    // would create it, which the next check would notice.
    const QString nothing = elsewhere.filePath(QStringLiteral("nothing.png"));
    // Looks at the other folder as a whole, so a file written there under an unexpected name is
    // found too. QDir::System is needed to have dangling links listed as well.
    const auto untouched = [&] {
        EXPECT_EQ(readFile(theirs), QByteArray("not ours"));
        EXPECT_FALSE(QFileInfo::exists(nothing));
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("theirs.png")});
    };
    // plant prepares the obstacle just before the write; the first case has none and leaves the
    // function empty, which the loop tests before calling. The cases run in this order on the same
    // folder, and the last one takes that folder away and puts a link in its place.
    const struct {
        const char *what;
        QString name;
        std::function<void(const QString &path)> plant;
    } landing[] = {
        {"a new page", QStringLiteral("pag_0001_x.png"), {}},
        {"a link at the text's name", QStringLiteral("text_0001_a.png"),
         [&](const QString &path) { ASSERT_TRUE(QFile::link(theirs, path)); }},
        {"a link to nothing at the text's name", QStringLiteral("text_0001_b.png"),
         [&](const QString &path) { ASSERT_TRUE(QFile::link(nothing, path)); }},
        {"a link in the folder's place", QStringLiteral("pag_0002_x.png"),
         [&](const QString &) {
             // The real folder has to go before a link can take its name. chopped(1) drops the
             // closing slash of the path, so that the link is made at the name "preview" itself.
             ASSERT_TRUE(QDir(folder).removeRecursively());
             ASSERT_TRUE(QFile::link(elsewhere.path(), folder.chopped(1)));
         }},
    };
    for (const auto &c : landing) {
        SCOPED_TRACE(c.what);
        const QString path = folder + c.name;
        if (c.plant)
            c.plant(path);
        EXPECT_EQ(written(path), QString());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        // Asked without the closing slash, so that the question is about the name itself and not
        // about the folder a link would lead to. A real folder must stand there again.
        EXPECT_FALSE(QFileInfo(folder.chopped(1)).isSymLink());
        EXPECT_EQ(QImage(path).pixelColor(3, 3), QColor(Qt::red));
        untouched();
    }

    // This link is added after the first loop on purpose: untouched() expects theirs.png to be
    // alone in that folder and would fail from here on. The second loop therefore checks the files
    // one by one.
    const QString linkOutside = elsewhere.filePath(QStringLiteral("text_0001_c.png"));
    ASSERT_TRUE(QFile::link(theirs, linkOutside));
    // The third path goes up and comes back into the same preview folder, so it would end in the
    // right place. It is refused all the same, with the same error as the two that really lie
    // elsewhere.
    for (const QString &path : {elsewhere.filePath(QStringLiteral("text_0001_d.png")), linkOutside,
                                folder + QStringLiteral("../P/preview/text_0001_e.png")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(written(path), outsideFolderError(path));
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("text_0001_d.png"))));
        EXPECT_TRUE(QFileInfo(linkOutside).isSymLink()) << "a link that is not the project's stays";
        EXPECT_EQ(readFile(theirs), QByteArray("not ours"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("text_0001_e.png")));
}

using CartHandOverTest = EditorLabTest;

// The customer's road: a composed book, one text written, the cart button.
TEST_F(CartHandOverTest, ComposedBookGoesToTheCartWithItsPreviewArchive)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const KvTextComposerPtr text = addText(editor, 1, QStringLiteral("Estate al mare"));
    // A catalogue background, served by the lab's image host like the demo's.
    DragDropComposer::listPagesComposer->at(2)->elements->element_background =
        QString::fromStdString(lab->baseUrl()) + QStringLiteral("/image/editor/cover.png");
    // Names and photo count are taken now, because the hand-over empties the editor's lists and
    // there would be nothing left to compare the cart with.
    const QStringList expected = visiblePageNames();
    const size_t photoElements = DragDropComposer::listPhotoComposerInPage->size();
    ASSERT_GT(expected.size(), 2);
    // Drops what the lab has recorded so far, so that the price request looked for at the end
    // belongs to the steps that follow.
    lab->clearRequests();

    // Saved under a name, as the customer does before ordering.
    editor->saving()->openSaveDialog();
    // The save dialog is a window of its own and not a child of the editor, so it is looked up
    // among the top-level widgets by object name.
    QLineEdit *name = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("saveProjectDialog"))
            name = top->findChild<QLineEdit *>(QStringLiteral("saveProjectName"));
    ASSERT_TRUE(name);
    QTest::keyClicks(name, QStringLiteral("Mare 2026"));
    QTest::keyClick(name, Qt::Key_Return);
    // Return only starts the saving. The stored project is read back after the flag is set, from
    // storage and not from the editor's lists.
    ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
    const std::optional<ProjectComposerModel> stored = runTask(StaticFunctionComposer::LoadProject(folder));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->projectName, QStringLiteral("Mare 2026"));
    EXPECT_EQ(stored->listPagesComposer->size(), size_t(expected.size()));
    EXPECT_EQ(runTask(StaticFunctionComposer::LoadAllProject()).size(), 1u);

    editor->cartHandOver()->callBackAddCart();
    // Saved: no reminder; the list of incomplete pages, if any, is accepted.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Pressed anew on each poll, since a question may open at any moment of the run and
            // the run waits for its answer.
            pressDialogButton(QStringLiteral("SI"));
            return qobject_cast<PreOrderScreen *>(w.navigator->top()) != nullptr;
        }, kvWaitLimitMs))
        << dialogTexts().toStdString();
    auto *cart = qobject_cast<PreOrderScreen *>(w.navigator->top());
    ASSERT_TRUE(cart);
    // The screen is on top before its work is done. The line and its price are read after the
    // merge has ended and no quotation is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cart->isMerged() && !cart->quotation()->isQuoting(); }, kvWaitLimitMs));

    // The archive: one preview per visible page, under its own name only,
    // in the line's own folder.
    const QString previews = previewFolder(ConstantsKv::PathDocumentsStorage, folder);
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString lineId = KvCartService::instance().lines().front()->guidInPreOrder.value_or(QString());
    EXPECT_FALSE(lineId.isEmpty());
    // Built step by step: preview folder, then the folder named after the line's id, then the
    // project folder's name with ".xps". The next check but one makes sure that no archive remains
    // at the project's own path.
    const QString archive = previews + KvLineCopies::folderName(lineId) + QLatin1Char('/') + folder + QStringLiteral(".xps");
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(archivePath(ConstantsKv::PathDocumentsStorage, folder)));
    QTemporaryDir out;
    KvZip::extractSafely(archive, out.filePath(QStringLiteral("x")));
    const QStringList entries = filesIn(out.filePath(QStringLiteral("x")));
    EXPECT_EQ(prefixes(entries), expected);
    for (const QString &entry : entries) {
        QImage image(out.filePath(QStringLiteral("x/") + entry));
        EXPECT_FALSE(image.isNull()) << entry.toStdString();
        EXPECT_GT(image.width(), 100);
    }
    // pagePreviews returns full paths, so the folder is cut off first to leave file names, which
    // can then be compared like the archive's entries. The previews are still in the project's
    // folder after packing.
    EXPECT_EQ(prefixes(pagePreviews(previews).replaceInStrings(previews, QString())), expected);
    // The text is held through a shared pointer, so it can still be read after the editor has let
    // go of its list. The run has filled in the path of its rendering.
    ASSERT_TRUE(text->fullPathPng);
    EXPECT_TRUE(QFileInfo(*text->fullPathPng).fileName().startsWith(QStringLiteral("text_0001_")));
    EXPECT_TRUE(QFileInfo::exists(*text->fullPathPng));

    // The line in the stored cart.
    const KvCartService::Lines &lines = KvCartService::instance().lines();
    ASSERT_EQ(lines.size(), 1u);
    const ModelItemPreOrder &line = *lines.front();
    EXPECT_EQ(line.num_pages, qint64(expected.size()) - 1) << "the cover is not counted";
    EXPECT_EQ(line.num_cpy_composer, 1);
    EXPECT_EQ(line.product.id, photoBook().id);
    EXPECT_EQ(line.product_variation.idProduct, photoBookVariant().idProduct);
    // One photo for each element counted before the hand-over, and one more for the archive, which
    // stands last.
    ASSERT_EQ(line.kv_photos->size(), photoElements + 1);
    EXPECT_EQ(line.kv_photos->back()->FullPath_ORIG, archive);
    ASSERT_TRUE(line.project_composer_model);
    const ProjectComposerModel &project = *line.project_composer_model;
    EXPECT_EQ(project.kvFolderProject, folder);
    EXPECT_EQ(project.projectName, QStringLiteral("Mare 2026"));
    EXPECT_GT(project.wPageComposer, 0);
    EXPECT_GT(project.wCopComposer, 0);
    EXPECT_TRUE(std::any_of(project.listTextComposerInPage->begin(), project.listTextComposerInPage->end(),
                            [](const KvTextComposerPtr &t) { return t->text == QStringLiteral("Estate al mare"); }));
    // The editor let go of its lists.
    EXPECT_TRUE(DragDropComposer::listPagesComposer->empty());

    // The cart asked the lab for its price.
    ASSERT_FALSE(lab->requestsTo("get_quote").empty());
    // The latest request counts, in case the price was asked for more than once. It has one entry,
    // matching the single line in the cart.
    const Json details = lab->requestsTo("get_quote").back().json()["quote_details"];
    ASSERT_EQ(details.size(), 1u);
    EXPECT_FALSE(cart->totalLabel()->text().isEmpty());

    // Pictures for looking at are saved only when this variable names a folder; otherwise nothing
    // is written. Entry 1 is the page after the cover, which sorts first as entry 0.
    const QString dir = qEnvironmentVariable("KV_EDITOR_SHOTS");
    if (!dir.isEmpty()) {
        w.window->grab().save(dir + QStringLiteral("/cart-from-editor.png"));
        QFile::copy(out.filePath(QStringLiteral("x/") + entries[1]), dir + QStringLiteral("/page-preview-1.png"));
    }
}

// The page on screen when "Aggiungi al carrello" is pressed is captured as
// every other page: a large free photo on it keeps no delete button.
TEST_F(CartHandOverTest, ThePageShownWhenTheRunStartsHoldsThePageAlone)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // The run starts from the page it shows first: the cover.
    runTask(editor->changePage(0));
    const qint64 pageIndex = DragDropComposer::indexCurrentPage;
    // One flat colour, so that anything drawn over the photo can be told by the colour of a single
    // pixel.
    QImage green(800, 600, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    const QString path = ConstantsKv::PathDocumentsStorage + folder + QStringLiteral("/green.png");
    ASSERT_TRUE(green.save(path));
    auto photo = std::make_shared<KvPhotoComposer>();
    photo->GuIdInComposer = QStringLiteral("largefree");
    photo->kvPhoto.Photo_Guid = QStringLiteral("green");
    photo->kvPhoto.FullPath_ORIG = photo->kvPhoto.FullPath_TMB = path;
    photo->kvPhoto.WidthPhoto_ORIG = photo->kvPhoto.WidthPhoto_TMB = 800;
    photo->kvPhoto.HeightPhoto_ORIG = photo->kvPhoto.HeightPhoto_TMB = 600;
    photo->indexPageContained = pageIndex;
    photo->left = 10;
    photo->top = 10;
    // Together with the offset of 10 this leaves a margin of about 10 on each side. For a page
    // 500.6 wide the photo is floor(480.6) = 480 wide and reaches from 10 to 490.
    photo->width = std::floor(editor->pageFit().wPage - 20);
    photo->height = std::floor(editor->pageFit().hPage - 20);
    DragDropComposer::listPhotoComposerInPage->push_back(photo);
    editor->redrawPage();
    // The condition that gives the test its meaning: if the photo were too small to show the
    // button, a preview without one would prove nothing.
    ASSERT_TRUE(ElementPainter::deleteButtonVisible(*photo, editor->canvas()->context().window));
    // A point 16 in from the photo's right edge and 16 down from its top. With left 10 and width
    // 480 that is x = 490 - 16 = 474 and y = 26, where the editor draws the button.
    const QPoint bin(int(photo->left + photo->width) - 16, int(photo->top) + 16);
    // Each channel may be off by less than 30, so that scaling and smoothing of the photo do not
    // matter. Green may thus lie between 171 and 229.
    const auto greenAt = [](const QImage &image, QPoint at) {
        const QColor c = image.pixelColor(at);
        return std::abs(c.red()) < 30 && std::abs(c.green() - 200) < 30 && std::abs(c.blue()) < 30;
    };
    // Once its picture is read, the editor draws the photo and its bin.
    QImage onScreen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Painted again on each poll, because the photo's file is read in the background and
            // the first pictures may not hold it yet. The sampled point lies inside the photo,
            // away from the button.
            onScreen = editor->canvas()->renderPage();
            return greenAt(onScreen, QPoint(int(photo->left) + 40, int(photo->top) + 60));
        },
        kvWaitLimitMs));
    ASSERT_FALSE(greenAt(onScreen, bin)) << "the editor draws its bin there";

    // A small delay instead of none for the length of the run: where 0.05 means 40 ms per page,
    // 0.01 means 8 ms.
    KvDelay::setScale(0.01);
    runTask(editor->goToMultipleView(true));
    KvDelay::setScale(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pressDialogButton(QStringLiteral("SI"));
            return qobject_cast<PreOrderScreen *>(w.navigator->top()) != nullptr;
        },
        kvWaitLimitMs));
    ASSERT_EQ(KvCartService::instance().lines().size(), 1u);
    const QString archive = KvCartService::instance().lines().front()->kv_photos->back()->FullPath_ORIG;
    QTemporaryDir out;
    KvZip::extractSafely(archive, out.filePath(QStringLiteral("x")));
    // The page number is padded to four digits, so page 0 gives "pag_0000". The rest of the file
    // name is not known here, hence the search by prefix.
    const QString prefix = QStringLiteral("pag_%1").arg(pageIndex, 4, 10, QLatin1Char('0'));
    QString preview;
    for (const QString &entry : filesIn(out.filePath(QStringLiteral("x"))))
        if (entry.startsWith(prefix))
            preview = out.filePath(QStringLiteral("x/") + entry);
    ASSERT_FALSE(preview.isEmpty());
    const QImage captured(preview);
    // Equal sizes let the points measured on the editor's picture be used on the captured one.
    ASSERT_EQ(captured.size(), onScreen.size());
    EXPECT_TRUE(greenAt(captured, bin)) << "no bin on the page's picture";
    EXPECT_TRUE(greenAt(captured, QPoint(int(photo->left) + 40, int(photo->top) + 60)));
}

// "Torna al composer" stops before the next page: no archive, no line.
TEST_F(CartHandOverTest, StopInTheMiddleBuildsNoArchive)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    const QString previews = previewFolder(ConstantsKv::PathDocumentsStorage, folder);
    auto *pageLabel = editor->findChild<QLabel *>(QStringLiteral("pageLabel"));
    ASSERT_TRUE(pageLabel);
    const QString labelAtStart = pageLabel->text();
    KvDelay::setScale(0.05); // 40 ms per page
    bool done = false;
    // Started without waiting, so that the test can step in while the run goes on. The coroutine
    // gets its values as parameters, not captures: captures live in the lambda object, which is
    // gone after this statement, while parameters are kept with the coroutine.
    kvLaunch([](ComposerScreen *e, bool &finished) -> QCoro::Task<> {
        co_await e->goToMultipleView(true);
        finished = true;
    }(editor, done));
    // Two previews show that the run has left its first page and is still short of the end, which
    // is the moment to stop it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pagePreviews(previews).size() >= 2; }, kvWaitLimitMs));
    EXPECT_EQ(editor->previewMode(), PreviewRun::Cart);
    auto *stop = editor->findChild<AppButton *>(QStringLiteral("stopPreview"));
    ASSERT_TRUE(stop && stop->isVisible());
    EXPECT_EQ(stop->labelView()->label()->text(), QStringLiteral("Torna al composer"));
    editor->stopPreview();
    // Stopping is a request: the run notices it before the next page and returns by itself, so its
    // end is awaited before anything is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, kvWaitLimitMs));
    KvDelay::setScale(0);
    EXPECT_EQ(editor->previewMode(), PreviewRun::None);
    // Fewer previews than pages show that the run really broke off, and did not finish just before
    // the stop.
    EXPECT_LT(pagePreviews(previews).size(), visiblePageNames().size());
    EXPECT_FALSE(QFileInfo::exists(archivePath(ConstantsKv::PathDocumentsStorage, folder)));
    EXPECT_EQ(w.navigator->top(), editor);
    EXPECT_TRUE(KvCartService::instance().lines().empty());
    EXPECT_FALSE(DragDropComposer::listPagesComposer->empty());
    // The page strip, hidden while the run walked, names the page the
    // editor stayed on.
    EXPECT_TRUE(pageLabel->isVisible());
    const QString labelAtEnd = pageLabel->text();
    EXPECT_NE(labelAtEnd, labelAtStart);
    // Going to the page already shown sets the label afresh. If the text does not change, it was
    // right before, and not left over from another page.
    runTask(editor->changePage(DragDropComposer::indexCurrentPage));
    EXPECT_EQ(pageLabel->text(), labelAtEnd);
}

// A page with many texts takes longer to leave than the fixed wait; its
// preview still shows that page and carries its number.
TEST_F(CartHandOverTest, PageWithManyTextsGetsItsOwnPreview)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // Eight texts on page 2, with last arguments from 20 to 230 in steps of 30. Each has to be
    // rendered when the page is left, which makes leaving it slow.
    for (int i = 0; i < 8; ++i)
        addText(editor, 2, QStringLiteral("riga %1").arg(i), 20 + 30 * i);
    runTask(editor->changePage(0));
    const QStringList expected = visiblePageNames();
    KvDelay::setScale(0.01);
    runTask(editor->goToMultipleView(true) /* ends in the cart */);
    KvDelay::setScale(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<PreOrderScreen *>(w.navigator->top()) != nullptr; }, kvWaitLimitMs));
    const QString previews = previewFolder(ConstantsKv::PathDocumentsStorage, folder);
    const QStringList files = pagePreviews(previews);
    EXPECT_EQ(prefixes(QStringList(files).replaceInStrings(previews, QString())), expected);
    // Page 2's preview differs from page 1's: it shows its own texts.
    ASSERT_GT(files.size(), 2);
    // With one preview per page in sorted order, the index is the page's place in the book. A
    // picture taken before the page had changed would show page 1 twice, under two numbers.
    EXPECT_NE(QImage(files[1]), QImage(files[2]));
    int textFiles = 0;
    // The comparison adds 1 for a match and 0 otherwise. Text renderings carry their page's
    // number, so "text_0002_" picks those of page 2.
    for (const QString &f : filesIn(previews))
        textFiles += f.startsWith(QStringLiteral("text_0002_"));
    EXPECT_EQ(textFiles, 8);
}

// The background check stops the hand-over and shows the faulty page.
TEST_F(CartHandOverTest, MissingBackgroundPhotoKeepsTheEditor)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // A local path that no background element shows, set directly in the model on page 3. The run
    // starts from another page, so ending on 3 means that the check moved the editor there.
    DragDropComposer::listPagesComposer->at(3)->elements->element_background = QStringLiteral("/nowhere/gone.jpg");
    runTask(editor->goToMultipleView(true));
    EXPECT_EQ(w.navigator->top(), editor);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 3);
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Controllare la foto usata come sfondo")));
    // No line was made and the editor keeps its lists, so the customer can put the photo back and
    // try again.
    EXPECT_TRUE(KvCartService::instance().lines().empty());
    EXPECT_FALSE(DragDropComposer::listPagesComposer->empty());
}

} // namespace
