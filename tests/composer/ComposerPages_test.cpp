/*
 * Checks the rules for moving about in a composed product and for reordering its pages. The first
 * tests cover navigation, labels, page counts and the cycle of layouts, using small page lists
 * built by the helpers below. The later ones move a page: movePageContent shifts layouts and
 * placed elements between fixed page records, and movePreviewFiles has to shift the preview images
 * on disk in the same way. The file tests work in temporary folders and recognise an image by its
 * content, because a move changes the names.
 */
#include "composer/ComposerPages.h"

#include "support/KvTestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace composerpages;

namespace {

// Builds one page for each flag, the flag being hidden_in_preview and the position the index. Page
// 0 gets type 0 only when a cover is wanted. The layout's md5_guid keeps the starting position, so
// after a move a test can tell where a layout came from.
ComposerPageList pages(std::initializer_list<qint64> hidden, bool cover = true)
{
    ComposerPageList out;
    qint64 i = 0;
    for (qint64 h : hidden) {
        auto p = std::make_shared<ComposerPageModel>();
        p->index = i;
        p->page_type = (i == 0 && cover) ? 0 : 1;
        p->hidden_in_preview = h;
        p->elements = std::make_shared<LayoutOfPage>();
        p->elements->md5_guid = QStringLiteral("layout-%1").arg(i);
        out.push_back(p);
        ++i;
    }
    return out;
}

ListlayoutOfPage group(qint64 boxes, QStringList guids)
{
    ListlayoutOfPage g;
    g.box_photos = boxes;
    for (const QString &guid : guids) {
        auto l = std::make_shared<LayoutOfPage>();
        l->md5_guid = guid;
        g.layouts_pages.push_back(l);
    }
    return g;
}

// Only the page, the identifier and the background flag are set, since the cycle count and the
// page moves are checked through these.
KvPhotoComposerPtr photoOn(qint64 page, const QString &guid, qint64 background = 0)
{
    auto e = std::make_shared<KvPhotoComposer>();
    e->indexPageContained = page;
    e->GuIdInComposer = guid;
    e->isBackground = background;
    return e;
}

} // namespace

TEST(ComposerPagesTest, HiddenPagesAreSteppedOverTowardsAVisiblePageInRange)
{
    struct Case {
        const char *what;
        ComposerPageList list;
        qint64 current;
        qint64 target;
        qint64 expected;
    };
    // The search runs on in the direction of travel and turns round when it meets the end. From 1
    // to hidden page 2 it lands on 3; from 1 to hidden last page 3 nothing lies beyond, so it
    // returns to 2. A target equal to the current page counts as going back.
    const Case cases[] = {
        {"visible target", pages({0, 0, 0, 0}), 0, 2, 2},
        {"forward over one", pages({0, 0, 1, 0}), 1, 2, 3},
        {"backward over one", pages({0, 0, 1, 0}), 3, 2, 1},
        {"target at the current page goes back", pages({0, 1, 0}), 1, 1, 0},
        {"two hidden in a row", pages({0, 0, 1, 1, 0}), 1, 2, 4},
        {"hidden last page", pages({0, 0, 0, 1}), 1, 3, 2},
        {"hidden first page", pages({1, 0, 0}), 2, 0, 1},
        {"out of range is clamped", pages({0, 0}), 0, 9, 1},
        {"nothing visible keeps the target", pages({1, 1}), 0, 1, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(landingPage(c.list, c.current, c.target), c.expected) << c.what;
    // With no pages the result is 0, which is not a valid position, so callers have to check for
    // an empty list before using it.
    EXPECT_EQ(landingPage({}, 3, 5), 0);
}

TEST(ComposerPagesTest, DropListLabelsAndMarkers)
{
    ComposerPageList list = pages({0, 0, 1, 0});
    list[0]->page_info_desc = QString();
    list[3]->page_info_desc = QStringLiteral("Retro");
    const std::vector<PagingDesc> entries = dropListPages(list);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].description, QStringLiteral("Copertina"));
    EXPECT_EQ(entries[1].description, QStringLiteral("Pag. 1"));
    // Hidden page 2 is left out, so the third entry stands for page 3. The position in the drop
    // list must not be used as a page index; the entry's own index has to be read.
    EXPECT_EQ(entries[2].index, 3);
    EXPECT_EQ(entries[2].description, QStringLiteral("Retro"));

    EXPECT_EQ(pageLabel(list, 0), QStringLiteral("Copertina"));
    // Page 1 has no text of its own and gets an empty label here, where the drop list makes up
    // "Pag. 1". An index out of range is also answered with an empty string.
    EXPECT_EQ(pageLabel(list, 1), QString());
    EXPECT_EQ(pageLabel(list, 9), QString());

    // cover label without a cover type 1: none; position 2: even left; 1: even right.
    EXPECT_EQ(pageMarker(QStringLiteral("Copertina"), 0, 2, 0), PageMarker::None);
    EXPECT_EQ(pageMarker(QStringLiteral("Copertina"), 1, 2, 0), PageMarker::Left);
    EXPECT_EQ(pageMarker(QStringLiteral("Pag. 3"), 0, 2, 3), PageMarker::Right);
    EXPECT_EQ(pageMarker(QStringLiteral("Pag. 3"), 0, 1, 3), PageMarker::Left);
    EXPECT_EQ(pageMarker(QStringLiteral("Pag. 4"), 0, 1, 4), PageMarker::Right);
    // Position 3 gives no marker, whether the page is odd or even is not asked.
    EXPECT_EQ(pageMarker(QStringLiteral("Pag. 4"), 0, 3, 4), PageMarker::None);

    // The arguments are the current page and the page count, so the last target is 6 - 1 = 5. At
    // either end the previous or next target stays on the current page.
    const PagingTargets middle = pagingTargets(3, 6);
    EXPECT_EQ(middle.first, 0);
    EXPECT_EQ(middle.previous, 2);
    EXPECT_EQ(middle.next, 4);
    EXPECT_EQ(middle.last, 5);
    EXPECT_EQ(pagingTargets(0, 6).previous, 0);
    EXPECT_EQ(pagingTargets(5, 6).next, 5);

    // A count equal to the limit already refuses another page.
    EXPECT_FALSE(canOfferAddPage(12, 12));
    EXPECT_TRUE(canOfferAddPage(12, 40));
    // In these cases the third number has to exceed the sum of the first two: 13 is not above 12 +
    // 1, but 14 is.
    EXPECT_FALSE(canOfferDeletePage(12, 1, 13));
    EXPECT_TRUE(canOfferDeletePage(12, 1, 14));
}

TEST(ComposerPagesTest, PriceCountsThePagesWithoutTheCover)
{
    // The second argument is taken off the count: 24 - 1 = 23 with a cover, 24 - 0 = 24 without.
    EXPECT_EQ(quotedPageCount(24, 1), 23);
    EXPECT_EQ(quotedPageCount(24, 0), 24);
}

TEST(ComposerPagesTest, LayoutCycleStepsThroughTheGroupOfThePhotoCount)
{
    // Two groups are made for two photos. The cycle uses the first and never reaches Z.
    const std::vector<ListlayoutOfPage> groups = {
        group(1, {QStringLiteral("X")}), group(2, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
        group(2, {QStringLiteral("Z")})};
    QString last;
    QStringList applied;
    for (int i = 0; i < 5; ++i) {
        // Each result is passed back in as the last layout. The null string of the first round
        // matches none and gives A; after C the cycle wraps to A again.
        const LayoutOfPagePtr l = nextCycleLayout(groups, 2, last);
        ASSERT_TRUE(l);
        last = l->md5_guid.value_or(QString());
        applied << last;
    }
    EXPECT_EQ(applied, (QStringList{"A", "B", "C", "A", "B"}));
    // After a layout of another group the cycle starts at the second one.
    EXPECT_EQ(nextCycleLayout(groups, 2, QStringLiteral("X"))->md5_guid, QStringLiteral("B"));
    // No group is made for four photos, so the result is null and must be checked before use.
    EXPECT_FALSE(nextCycleLayout(groups, 4, QString()));

    // Background photos never count; a page without photos counts as one.
    const KvPhotoComposerList photos = {photoOn(1, "a"), photoOn(1, "bg", 1), photoOn(1, "b"), photoOn(2, "c")};
    // Page 1 holds a, b and a background, which makes 2. Page 5 holds nothing, and the page in the
    // last check only a background; both are raised to 1.
    EXPECT_EQ(cyclePhotoCount(photos, 1), 2);
    EXPECT_EQ(cyclePhotoCount(photos, 5), 1);
    EXPECT_EQ(cyclePhotoCount({photoOn(3, "bg", 1)}, 3), 1);
}

TEST(ComposerPagesTest, OnlyPlainIdentifiersNameTextRenderings)
{
    EXPECT_TRUE(isPlainIdentifier(QStringLiteral("6f1c2e80-3a5b-11ef-9c1b-0242ac120002")));
    // Letters, digits and hyphens pass above. The empty string, separators, dots, spaces and the
    // underscore are refused, the last being the character that divides the parts of names such as
    // text_0001_abc.png.
    for (const char *bad : {"", "../../evil", "a/b", "a\\b", "..", "x.png", "with space", "a_b"})
        EXPECT_FALSE(isPlainIdentifier(QString::fromLatin1(bad))) << bad;
}

TEST(ComposerPagesTest, MovingAPageCarriesItsLayoutAndElements)
{
    struct Case {
        qint64 source;
        qint64 target;
        // layout (by its original page) each page 0..5 holds afterwards
        std::vector<int> layouts;
    };
    // The pages between source and target close the gap by one place. Moving 3 to 1 pushes layouts
    // 1 and 2 to pages 2 and 3, and moving 1 to 4 pulls layouts 2 to 4 down to pages 1 to 3. Pages
    // outside that range keep theirs.
    const Case cases[] = {
        {3, 1, {0, 3, 1, 2, 4, 5}},
        {1, 4, {0, 2, 3, 4, 1, 5}},
    };
    for (const Case &c : cases) {
        ComposerPageList list = pages({0, 0, 0, 0, 0, 0});
        KvPhotoComposerList photos;
        for (int i = 0; i < 6; ++i)
            photos.push_back(photoOn(i, QStringLiteral("p%1").arg(i)));
        // The text starts on the moved page, so it has to end on the target.
        KvTextComposerList texts = {std::make_shared<KvTextComposer>(QStringLiteral("t"))};
        texts[0]->indexPageContained = c.source;
        KvClipartComposerList designs;
        ASSERT_TRUE(movePageContent(list, photos, texts, designs, c.source, c.target));
        for (int i = 0; i < 6; ++i) {
            // The page records are not reordered. Only their layouts change places, so index still
            // equals the position in the list.
            EXPECT_EQ(list[size_t(i)]->index, i) << "page records stay";
            EXPECT_EQ(list[size_t(i)]->elements->md5_guid, QStringLiteral("layout-%1").arg(c.layouts[size_t(i)]))
                << c.source << "->" << c.target << " page " << i;
            // The photo that started on page layouts[i] is now on page i.
            const auto it = std::find_if(photos.begin(), photos.end(), [&](const KvPhotoComposerPtr &e) {
                return e->GuIdInComposer == QStringLiteral("p%1").arg(c.layouts[size_t(i)]);
            });
            EXPECT_EQ((*it)->indexPageContained, i);
        }
        EXPECT_EQ(texts[0]->indexPageContained, c.target);
    }
}

TEST(ComposerPagesTest, CoverAndSelfMovesAreRefused)
{
    ComposerPageList withCover = pages({0, 0, 0});
    // Page 0 has type 1 in this list, so it is an ordinary page that may be moved or replaced.
    ComposerPageList noCover = pages({0, 0, 0}, false);
    EXPECT_EQ(moveRefusal(withCover, 2, 0), MoveRefusal::OntoCover);
    EXPECT_EQ(moveRefusal(withCover, 0, 2), MoveRefusal::CoverMoved);
    EXPECT_EQ(moveRefusal(withCover, 1, 1), MoveRefusal::OntoItself);
    EXPECT_EQ(moveRefusal(noCover, 0, 2), MoveRefusal::None);
    KvPhotoComposerList photos = {photoOn(2, "a")};
    KvTextComposerList texts;
    KvClipartComposerList designs;
    // A refused move returns false and leaves both the elements and the layouts as they were, as
    // the next two checks show.
    EXPECT_FALSE(movePageContent(withCover, photos, texts, designs, 2, 0));
    EXPECT_EQ(photos[0]->indexPageContained, 2);
    EXPECT_EQ(withCover[0]->elements->md5_guid, QStringLiteral("layout-0"));
    EXPECT_TRUE(movePageContent(noCover, photos, texts, designs, 0, 2));
    EXPECT_EQ(noCover[2]->elements->md5_guid, QStringLiteral("layout-0"));
}

TEST(ComposerPagesTest, PreviewNamesAndFilesFollowTheirPages)
{
    // The number is read from the file name, not the folder, and the part after it is optional.
    // Leading zeros do not make it octal: 0012 is 12.
    EXPECT_EQ(previewPageIndex(QStringLiteral("/x/pag_0003_6f1c2e80-3a5b.png")), 3);
    EXPECT_EQ(previewPageIndex(QStringLiteral("pag_0012.png")), 12);
    EXPECT_FALSE(previewPageIndex(QStringLiteral("pag.png")));
    EXPECT_FALSE(previewPageIndex(QStringLiteral("pag_abc_x.png")));

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/pag_project/preview/");
    QDir().mkpath(folder);
    // ASSERT_TRUE returns from the function it stands in, which must return void. Here that is
    // only the lambda, so the test itself runs on after a failed write.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    for (int i = 0; i < 5; ++i)
        write(QStringLiteral("pag_%1_u%1.png").arg(i, 4, 10, QLatin1Char('0')),
              QByteArray("image of ") + QByteArray::number(i));
    // Text renderings and the archive are passed over without a report. The third file has the
    // page prefix but no number, so it goes into the unreadable list and not among the five
    // previews.
    write(QStringLiteral("text_0001_abc.png"), "text");
    write(QStringLiteral("pag_project.xps"), "archive");
    write(QStringLiteral("pag_x_y.png"), "unreadable");

    QStringList unreadable;
    std::vector<PreviewFile> before = readPreviews(folder, &unreadable);
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(unreadable.size(), 1);

    // The returned list holds one message for each failure, so empty means success. Moving 1 to 4
    // puts image 1 on page 4 and shifts images 2 to 4 down by one, the same pattern as for the
    // layouts.
    EXPECT_TRUE(movePreviewFiles(folder, 1, 4).isEmpty());
    const std::vector<PreviewFile> after = readPreviews(folder);
    ASSERT_EQ(after.size(), 5u) << "exactly one file per page";
    const QByteArray expected[] = {"image of 0", "image of 2", "image of 3", "image of 4", "image of 1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(after[size_t(i)].pageIndex, i);
        QFile f(after[size_t(i)].path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), expected[i]) << i;
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("text_0001_abc.png")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("pag_project.xps")));
}

// The overview shows one preview a page: the latest where an older one was
// left behind, and never a link.
TEST(ComposerPagesTest, TheOverviewTakesTheLatestPreviewOfEachPage)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/preview/");
    QDir().mkpath(folder);
    const auto write = [&](const QString &name, qint64 secondsAgo) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        // Written out first: a write still buffered would stamp the file anew.
        ASSERT_TRUE(f.flush());
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    };
    write(QStringLiteral("pag_0000_a.png"), 10);
    // Page 1 has three files, and the newest is written between the other two, so taking the first
    // or the last one written would give the wrong image.
    write(QStringLiteral("pag_0001_old.png"), 3600);
    write(QStringLiteral("pag_0001_new.png"), 10);
    write(QStringLiteral("pag_0001_older.png"), 7200);
    write(QStringLiteral("pag_0002_b.png"), 10);
    // This folder has to outlive the reading below: the link then points to an existing file, and
    // page 3 is missing from the result because it is a link, not because its target is gone.
    QTemporaryDir outside;
    QFile(outside.filePath(QStringLiteral("x.png"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("x.png")), folder + QStringLiteral("pag_0003_x.png")));

    QStringList shown;
    for (const PreviewFile &file : onePreviewPerPage(readPreviews(folder)))
        shown << QStringLiteral("%1 %2").arg(file.pageIndex).arg(QFileInfo(file.path).fileName());
    EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), "0 pag_0000_a.png,1 pag_0001_new.png,2 pag_0002_b.png");
}

TEST(ComposerPagesTest, AFailedRenameLosesNoFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/preview/");
    QDir().mkpath(folder);
    for (int i = 0; i < 4; ++i) {
        QFile f(folder + QStringLiteral("pag_%1_u.png").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(i));
    }
    // The second rename fails half-way through the move.
    int calls = 0;
    // The rename step is passed in, so the test can make one call fail and leave the others real.
    // A failing step reports through its error pointer and returns false.
    const QStringList errors =
        movePreviewFiles(folder, 3, 1, [&](const QString &from, const QString &to, QString *error) {
            if (++calls == 2) {
                *error = QStringLiteral("disk full");
                return false;
            }
            // QFile::rename returns false when the new name is taken, so it cannot overwrite an
            // image on the way.
            return QFile::rename(from, to);
        });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().endsWith(QStringLiteral("disk full")));
    // Every image is still there, each under a page name.
    const std::vector<PreviewFile> after = readPreviews(folder);
    // readPreviews lists only names with a page number, so a file left under some passing name
    // would be missing from these four.
    ASSERT_EQ(after.size(), 4u);
    QByteArrayList contents;
    for (const PreviewFile &p : after) {
        QFile f(p.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents << f.readAll();
    }
    // The contents are sorted because the test does not fix which page each image ends on after a
    // failure, only that none is lost or doubled.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QByteArrayList{"0", "1", "2", "3"}));
}
