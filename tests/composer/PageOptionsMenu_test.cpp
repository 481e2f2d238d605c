// The toolbar's page options menu: left-to-right rows 48 high, each a 24 x 24
// icon, a gap of 5 and the text, although the button it opens from runs
// right to left; its entries and what they ask for stay as they were.

#include "ComposerTestUtil.h"
#include "composer/widgets/ComposerToolbar.h"
#include "composer/widgets/KvMenuRows.h"
#include "theme/KvGlyphs.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

using Command = ComposerToolbar::PageCommand;

// The columns of `rect` in `image` holding a pixel that stands out from `background`.
std::vector<int> inkColumns(const QImage &image, const QRect &rect, QRgb background)
{
    std::vector<int> out;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qGray(p) - qGray(background)) > 40) {
                out.push_back(x);
                break;
            }
        }
    return out;
}

// The columns of an icon's picture that a painter would make stand out on a
// light row, by the same measure as above.
std::vector<int> alphaColumns(const QImage &image)
{
    std::vector<int> out;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 60) {
                out.push_back(x);
                break;
            }
    return out;
}

class PageOptionsMenuTest : public ComposerFixture {
protected:
    std::unique_ptr<ComposerToolbar> toolbar;
    QToolButton *button = nullptr;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        toolbar = std::make_unique<ComposerToolbar>(50, 80.0);
        toolbar->resize(1280, 50);
        toolbar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
        for (QToolButton *b : toolbar->findChildren<QToolButton *>())
            if (b->text() == QLatin1String("Pagine"))
                button = b;
        ASSERT_TRUE(button && button->menu());
    }

    void withOptionalPages(bool optional)
    {
        ComposerPagePtr p = page(0);
        p->optional = optional ? 1 : 0;
        DragDropComposer::listFullPagesComposer = std::make_shared<ComposerPageList>(ComposerPageList{p});
    }

    QMenu *open()
    {
        QMenu *menu = button->menu();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        if (!QTest::qWaitForWindowExposed(menu))
            return nullptr;
        return menu;
    }

    // Set KV_FIT_SHOTS to a folder to keep the picture.
    static QImage grab(QMenu *menu, const QString &name)
    {
        const QImage shot = menu->grab().toImage();
        if (const QString folder = qEnvironmentVariable("KV_FIT_SHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            shot.save(QStringLiteral("%1/%2.png").arg(folder, name));
        }
        return shot;
    }

    // What a row paints: the icon as it looks at 24 x 24, in its box, then
    // nothing for the gap, then the text.
    static void checkPainted(const QImage &shot, const QAction *a, const QRect &row)
    {
        SCOPED_TRACE(a->text().toStdString());
        const kvmenurows::RowParts parts = kvmenurows::partsOf(row);
        const QRgb background = shot.pixel(row.right() - 2, row.center().y());
        const std::vector<int> ink = inkColumns(shot, row, background);
        ASSERT_FALSE(ink.empty());
        const std::vector<int> iconInk = alphaColumns(a->icon().pixmap(kvmenurows::kIconSize).toImage());
        ASSERT_FALSE(iconInk.empty());
        EXPECT_NEAR(ink.front(), parts.icon.left() + iconInk.front(), 1);
        EXPECT_GE(ink.front(), parts.icon.left());
        std::vector<int> textInk;
        for (int x : ink) {
            EXPECT_FALSE(x > parts.icon.right() && x < parts.text.left()) << "ink in the gap at " << x;
            if (x >= parts.text.left())
                textInk.push_back(x);
        }
        ASSERT_FALSE(textInk.empty());
        // A capital's side bearing, no more, before the first stroke.
        EXPECT_LE(textInk.front() - parts.text.left(), 2);
        EXPECT_GT(textInk.back() - textInk.front(), 40);
        EXPECT_LT(textInk.back(), row.right() - kvmenurows::kPadding + 2);
    }

    static QString texts(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *a : menu->actions())
            out << a->text();
        return out.join(QLatin1Char('|'));
    }
};

} // namespace

TEST_F(PageOptionsMenuTest, EntriesFollowTheOptionalPages)
{
    withOptionalPages(false);
    QMenu *menu = open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), QStringLiteral("Svuota Pagina|Elimina Sfondo|Elimina Layout"));
    menu->close();

    withOptionalPages(true);
    menu = open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu),
              QStringLiteral("Svuota Pagina|Aggiungi Pagina|Elimina Pagina|Elimina Sfondo|Elimina Layout"));
}

// Each entry says what it does by its own picture: clearing a page is not
// deleting it, and adding a page is not the layout tool.
TEST_F(PageOptionsMenuTest, EveryEntryHasItsOwnIcon)
{
    withOptionalPages(true);
    QMenu *menu = open();
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    const QImage toolbarLayout = KvGlyphs::editorIcon(QStringLiteral("layout")).pixmap(kvmenurows::kIconSize).toImage();
    for (qsizetype a = 0; a < actions.size(); ++a) {
        const QImage mine = actions[a]->icon().pixmap(kvmenurows::kIconSize).toImage();
        EXPECT_FALSE(alphaColumns(mine).empty()) << actions[a]->text().toStdString();
        EXPECT_NE(mine, toolbarLayout) << actions[a]->text().toStdString();
        for (qsizetype b = a + 1; b < actions.size(); ++b)
            EXPECT_NE(mine, actions[b]->icon().pixmap(kvmenurows::kIconSize).toImage())
                << actions[a]->text().toStdString() << " and " << actions[b]->text().toStdString();
    }
}

TEST_F(PageOptionsMenuTest, RowsAre48HighWithTheIconLeftOfTheText)
{
    ASSERT_EQ(button->layoutDirection(), Qt::RightToLeft);
    withOptionalPages(true);
    QMenu *menu = open();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->layoutDirection(), Qt::LeftToRight);

    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    const QImage shot = grab(menu, QStringLiteral("page-options-menu"));
    std::optional<int> previousBottom;
    for (QAction *a : actions) {
        SCOPED_TRACE(a->text().toStdString());
        const QRect row = menu->actionGeometry(a);
        EXPECT_EQ(row.height(), kvmenurows::kRowHeight);
        if (previousBottom) {
            EXPECT_EQ(row.top(), *previousBottom + 1);
        }
        previousBottom = row.bottom();

        const kvmenurows::RowParts parts = kvmenurows::partsOf(row);
        EXPECT_EQ(parts.icon.size(), QSize(kvmenurows::kIconSize, kvmenurows::kIconSize));
        EXPECT_EQ(parts.icon.left(), row.left() + kvmenurows::kPadding);
        EXPECT_EQ(parts.icon.center().y(), row.center().y());
        EXPECT_EQ(parts.text.left() - parts.icon.right() - 1, kvmenurows::kGap);
        checkPainted(shot, a, row);
    }

    // The row under the pointer is laid out alike on its highlight.
    QAction *hovered = actions.at(2);
    menu->setActiveAction(hovered);
    const QImage hoveredShot = grab(menu, QStringLiteral("page-options-menu-hovered"));
    const QRect row = menu->actionGeometry(hovered);
    EXPECT_NE(hoveredShot.pixel(row.right() - 2, row.center().y()), shot.pixel(row.right() - 2, row.center().y()));
    checkPainted(hoveredShot, hovered, row);
}

TEST_F(PageOptionsMenuTest, EachEntryAsksForItsCommand)
{
    withOptionalPages(true);
    QSignalSpy asked(toolbar.get(), &ComposerToolbar::pageCommandRequested);
    const std::vector<std::pair<QString, Command>> cases = {
        {QStringLiteral("Svuota Pagina"), Command::Clear},
        {QStringLiteral("Aggiungi Pagina"), Command::Add},
        {QStringLiteral("Elimina Pagina"), Command::Delete},
        {QStringLiteral("Elimina Sfondo"), Command::DeleteBackground},
        {QStringLiteral("Elimina Layout"), Command::DeleteLayout},
    };
    for (const auto &[text, command] : cases) {
        SCOPED_TRACE(text.toStdString());
        QMenu *menu = open();
        ASSERT_TRUE(menu);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == text)
                entry = a;
        ASSERT_TRUE(entry);
        asked.clear();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).at(0).value<Command>(), command);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, kvWaitLimitMs));
    }
}
