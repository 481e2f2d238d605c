/*
 * Checks what happens when the product of an open editor is changed to another format or option. A
 * successful format change puts a new editor on top of the navigator, with the pages, photos and
 * cart line carried over. A refused or failed one must leave the same editor, the same shared
 * lists and the same photo geometry. The tests run against the lab server and read the project
 * from the static members of DragDropComposer, which old and new editor share.
 */
#include "EditorLabFixture.h"
#include "composer/optionScreens/OptionsProductScreen.h"
#include "services/EndpointCall.h"

using namespace editortest;

namespace {

class EditorFormatChangeTest : public EditorLabTest {
protected:
    // A request with just the two identifiers the change is tried with; either may be missing.
    static CompatibleProductsModel format(std::optional<qint64> id, std::optional<qint64> parent)
    {
        CompatibleProductsModel m;
        m.idProduct = id;
        m.idParent = parent;
        return m;
    }
    // The editor that takes `editor`'s place in another format. The closed
    // editor is held by QPointer: its address can be the next one's.
    static ComposerScreen *changeFormat(EditorWindow &w, ComposerScreen *editor, const CompatibleProductsModel &to)
    {
        const QPointer<ComposerScreen> from = editor;
        runTask(editor->callBackChangeProduct(to));
        ComposerScreen *next = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The cast gives null while some other screen is on top, so the wait goes on until
                // an editor other than the old one is there.
                next = qobject_cast<ComposerScreen *>(w.navigator->top());
                return next && next != from.data();
            }, kvWaitLimitMs));
        return next;
    }
    // Compared exactly, without a tolerance: after a refused change the numbers must be the
    // untouched ones, not recomputed ones that come close.
    struct Geometry {
        QString guid;
        double left, top, width, height;
        bool operator==(const Geometry &) const = default;
    };
    // Copies the values in list order, so a later change to the elements does not reach the copy,
    // and a changed order counts as a difference too.
    static std::vector<Geometry> photoGeometry()
    {
        std::vector<Geometry> out;
        for (const KvPhotoComposerPtr &e : *DragDropComposer::listPhotoComposerInPage)
            out.push_back({e->GuIdInComposer, e->left, e->top, e->width, e->height});
        return out;
    }
};

TEST_F(EditorFormatChangeTest, AnotherFormatReopensTheEditorWithThePagesCarriedOver)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // Moves away from the cover first, otherwise the check for page 0 after the change would prove
    // nothing.
    runTask(editor->changePage(3));
    const qint64 pages = qint64(DragDropComposer::listPagesComposer->size());
    // Taken as plain values, since the shared lists may be changed or replaced when the new editor
    // takes over.
    const QString layout = DragDropComposer::listPagesComposer->at(2)->elements->md5_guid.value_or(QString());
    const size_t photos = DragDropComposer::listPhotoComposerInPage->size();

    ComposerScreen *next = changeFormat(w, editor, format(1012, 101));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->args().productVariation.idProduct, 1012);
    EXPECT_EQ(next->args().compositionMode, 0);
    EXPECT_EQ(next->args().folderProject, folder);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 0) << "the new editor shows the cover";
    EXPECT_EQ(qint64(DragDropComposer::listPagesComposer->size()), pages);
    EXPECT_EQ(DragDropComposer::listPagesComposer->at(2)->elements->md5_guid.value_or(QString()), layout);
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), photos);
    EXPECT_FALSE(next->args().guidInPreOrder) << "an editor opened from no cart line names none";
    // The photos are counted again once loading is over, because a composition started during
    // loading would only show by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next->isLoading() && next->isSettled(); }, kvWaitLimitMs));
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage->size(), photos) << "no automatic composition";
}

// A cart line's editor in another format is still that line's editor: its
// "Aggiungi al carrello" replaces the line rather than adding one.
TEST_F(EditorFormatChangeTest, ACartLinesEditorKeepsItsLineInAnotherFormat)
{
    EditorWindow w;
    ComposerScreen::Args args = composedArgs(newFolder());
    args.guidInPreOrder = QStringLiteral("a-cart-line");
    ComposerScreen *editor = w.open(args);
    // The dialog may not be there yet, so the press is repeated until it succeeds. It has to be
    // answered before the wait for the editor to settle.
    ASSERT_TRUE(QTest::qWaitFor([] { return pressDialogButton(QStringLiteral("SI")); }, kvWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs));

    ComposerScreen *next = changeFormat(w, editor, format(1012, 101));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->args().productVariation.idProduct, 1012);
    EXPECT_EQ(next->args().guidInPreOrder, QStringLiteral("a-cart-line"));
}

TEST_F(EditorFormatChangeTest, AFormatThatCannotTakeTheProjectLeavesItAsItWas)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // Holds the list itself, so the comparison below asks for the same object and not merely for
    // equal content.
    const ComposerPageListPtr pages = DragDropComposer::listPagesComposer;
    const std::vector<Geometry> before = photoGeometry();

    // No identifier: nothing at all.
    runTask(editor->callBackChangeProduct(format(std::nullopt, 101)));
    runTask(editor->callBackChangeProduct(std::nullopt));
    EXPECT_TRUE(messageDialogs().isEmpty());

    // A product that has no such variant.
    runTask(editor->callBackChangeProduct(format(1012, 102)));
    EXPECT_TRUE(
        dialogTexts().contains(QStringLiteral("Il prodotto selezionato non è compatibile con questo in lavorazione.")));
    EXPECT_EQ(w.navigator->top(), editor);
    EXPECT_EQ(DragDropComposer::listPagesComposer, pages);
    EXPECT_EQ(photoGeometry(), before);
}

TEST_F(EditorFormatChangeTest, ACarryOverThatFailsLeavesTheProjectAsItWas)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // A design whose extra page has no index: the carry-over fails while it
    // trims the new pages.
    const std::optional<Json> design = runTask(EndpointCall::doGetProductDesign(1012, std::nullopt));
    ASSERT_TRUE(design);
    Json broken = *design;
    // Copied before the loop, while the last page is still an original one.
    Json extra = broken["pages"].back();
    extra.erase("index");
    for (int i = 0; i < 3; ++i) {
        // The last page is by now the one just added, so the index rises each time: after a last
        // index n come n + 1, n + 2 and n + 3. The page without an index follows them.
        Json more = broken["pages"].back();
        more["index"] = more["index"].get<qint64>() + 1;
        broken["pages"].push_back(more);
    }
    broken["pages"].push_back(extra);
    // Set only after the design was fetched above, as that request would have used up the single
    // scripted reply.
    lab->scriptOnce("get_product_design", FakeLab::Script::reply(broken));
    const ComposerPageListPtr pages = DragDropComposer::listPagesComposer;
    const KvPhotoComposerListPtr photos = DragDropComposer::listPhotoComposerInPage;
    const std::vector<Geometry> before = photoGeometry();

    runTask(editor->callBackChangeProduct(format(1012, 101)));
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Prodotto non compatibile")));
    EXPECT_EQ(w.navigator->top(), editor);
    EXPECT_EQ(DragDropComposer::listPagesComposer, pages);
    // The same list object must be back in place; equal copies would not do, since others may hold
    // the original.
    EXPECT_EQ(DragDropComposer::listPhotoComposerInPage, photos)
        << "the working photos are the editor's own, not the copies";
    EXPECT_EQ(photoGeometry(), before);
}

TEST_F(EditorFormatChangeTest, OptionChangesDependOnThePhotoType)
{
    const QString folder = newFolder();
    EditorWindow w;
    ComposerScreen *editor = openComposed(w, folder);
    // With its usual photo type the book has no options to change, so the call ends in a message.
    runTask(editor->callBackChangeVariants());
    EXPECT_TRUE(dialogTexts().contains(QStringLiteral("Non puoi modificare questo prodotto.")));
    closeDialogs();

    // The book as an option product: leaving the option screen without a
    // choice changes nothing.
    ComposerScreen::Args a;
    a.product = photoBook();
    a.productVariation = photoBookVariant();
    // This photo type is what turns the same book into a product with options.
    a.productVariation.photoType = 2;
    a.folderProject = folder;
    ProductOptionsModel option;
    option.name = QStringLiteral("Lucida");
    a.productOptionsModel = option;
    ComposerScreen *optionEditor = openGivingUp(w, std::move(a));
    ASSERT_TRUE(optionEditor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !optionEditor->isLoading() && optionEditor->isSettled(); }, kvWaitLimitMs));
    // Launched rather than run to its end: the call finishes only after the option screen has
    // closed, which the test itself does further down.
    kvLaunch(optionEditor->callBackChangeVariants(), "option change");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<OptionsProductScreen *>(w.navigator->top()); }, kvWaitLimitMs));
    w.navigator->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.navigator->top() == optionEditor; }, kvWaitLimitMs));
    // Gives the launched call time to finish, so that a wrong late change of the option would
    // still be seen.
    settle();
    EXPECT_EQ(optionEditor->args().productOptionsModel->name, QStringLiteral("Lucida"));

    // A choice comes back: it becomes the editor's option and caption.
    kvLaunch(optionEditor->callBackChangeVariants(), "option change");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<OptionsProductScreen *>(w.navigator->top()); }, kvWaitLimitMs));
    ProductOptionsModel other;
    other.name = QStringLiteral("Opaca");
    // The value passed to pop is the screen's result; the pop without one above stood for leaving
    // without a choice.
    w.navigator->pop(QVariant::fromValue(other));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return optionEditor->args().productOptionsModel->name == QStringLiteral("Opaca"); }, kvWaitLimitMs));
    EXPECT_EQ(optionEditor->findChild<QLabel *>(QStringLiteral("productOption"))->text(), QStringLiteral("(Opaca)"));
}

} // namespace
