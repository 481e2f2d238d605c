/*
 * Runs the page and element operations of StaticFunctionComposer on the static lists of
 * DragDropComposer: adding and deleting pages, copying and pasting, selection marks and the
 * completeness alert. A test fills the lists, calls an operation and then looks at the lists, at
 * its callback and at the message dialog. A refused operation leaves a dialog open and its
 * callback uncalled, so the fixture can find, read and close dialogs. Because the lists are
 * static, a test that runs several setups resets them in between.
 */
#include "ComposerTestUtil.h"
#include "utils/KvChanges.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace {

class PagesCopyPasteTest : public ComposerFixture {
protected:
    int doneCalls = 0;
    // Handed to the page operations, which call it after a change but not after a refusal, so
    // doneCalls counts the changes made.
    std::function<void()> done = [this] { ++doneCalls; };

    void TearDown() override
    {
        // Dialogs go first, so that one left open here is not found by dialogs() in a later test.
        closeDialogs();
        ComposerFixture::TearDown();
    }
    // Finds the dialogs by object name among the application's top-level windows, since the tests
    // get no pointer to them. Hidden ones are left out, so a dialog already answered does not
    // count as open.
    static QList<QDialog *> dialogs()
    {
        QList<QDialog *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == "kvMessageDialog" && d->isVisible())
                out << d;
        return out;
    }
    // The texts of the open message dialog, or empty when none is open.
    static QString dialogText()
    {
        QString out;
        for (QDialog *d : dialogs())
            for (QLabel *l : d->findChildren<QLabel *>())
                out += l->text() + "|";
        return out;
    }
    static void closeDialogs()
    {
        for (QDialog *d : dialogs()) {
            // Ends the dialog as rejected before deleting it, so that code listening for its
            // result gets one. The loop walks a list made beforehand, which deleting does not
            // alter.
            d->done(QDialog::Rejected);
            delete d;
        }
    }
    // Appends pages to the full list and copies of the first inUse of them to the list in use.
    // From position inUse - 1 onwards pages take lastOptional, and earlier ones are not optional:
    // pages(10, 12) makes 9, 10 and 11 optional. Call it on empty lists, since it adds to what is
    // there.
    void pages(int inUse, int full, int lastOptional = 1)
    {
        for (int i = 0; i < full; ++i) {
            auto p = page(i, i == 0 ? 0 : 1, QString("L%1").arg(i));
            p->description = QString("D%1").arg(i);
            p->optional = i >= inUse - 1 ? lastOptional : 0;
            DragDropComposer::listFullPagesComposer->push_back(p);
            if (i < inUse)
                DragDropComposer::listPagesComposer->push_back(std::make_shared<ComposerPageModel>(p->clone()));
        }
    }
};

TEST_F(PagesCopyPasteTest, AddPageUntilTheFullList)
{
    // Ten of twelve pages are in use, so two additions succeed and the third is refused.
    pages(10, 12);
    DragDropComposer::indexCurrentPage = 3;
    StaticFunctionComposer::AddPage(nullptr, done);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 4);
    StaticFunctionComposer::AddPage(nullptr, done);
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 12u);
    EXPECT_EQ(DragDropComposer::listPagesComposer->at(11)->index, 11);
    EXPECT_NE(DragDropComposer::listPagesComposer->at(11), DragDropComposer::listFullPagesComposer->at(11)) << "a copy";
    EXPECT_EQ(doneCalls, 2);
    StaticFunctionComposer::AddPage(nullptr, done);
    EXPECT_EQ(doneCalls, 2);
    EXPECT_TRUE(dialogText().contains("Hai raggiunto il numero massimo di pagine per il fotolibro."));
}

TEST_F(PagesCopyPasteTest, DeletePageMovesElementsAndLabels)
{
    // The last page is optional here, which leaves room for a deletion; DeletePageRefusals shows
    // the refusal when it is not.
    pages(5, 5);
    // One element of each kind per page, so each list must lose exactly one.
    for (qint64 i = 0; i < 5; ++i) {
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(i, QString("p%1").arg(i)));
        auto t = std::make_shared<KvTextComposer>(QString("t"));
        t->indexPageContained = i;
        DragDropComposer::listTextComposerInPage->push_back(t);
        auto d = std::make_shared<KvClipartComposer>();
        d->indexPageContained = i;
        DragDropComposer::listKvClipartComposerInPage->push_back(d);
    }
    // Kept to show that the page object itself moves down a place and is not rebuilt.
    const auto oldPage3 = DragDropComposer::listPagesComposer->at(3);
    DragDropComposer::indexCurrentPage = 2;
    StaticFunctionComposer::DeletePage(nullptr, done);
    ASSERT_EQ(doneCalls, 1);
    const auto &list = *DragDropComposer::listPagesComposer;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2], oldPage3);
    // Labels belong to positions, not to pages: the page that was L3 becomes L2 when it moves from
    // 3 to 2.
    EXPECT_EQ(list[2]->page_info_desc, "L2");
    EXPECT_EQ(list[2]->index, 2);
    EXPECT_EQ(list[3]->page_info_desc, "L3");
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 1);
    QStringList ids;
    for (const auto &e : *DragDropComposer::listPhotoComposerInPage)
        ids << QString("%1@%2").arg(e->GuIdInComposer).arg(e->indexPageContained);
    // The photo of deleted page 2 is gone, and those behind it follow their pages: p3 from 3 to 2,
    // p4 from 4 to 3.
    EXPECT_EQ(ids, (QStringList{"p0@0", "p1@1", "p3@2", "p4@3"}));
    EXPECT_EQ(DragDropComposer::listTextComposerInPage->size(), 4u);
    EXPECT_EQ(DragDropComposer::listKvClipartComposerInPage->at(3)->indexPageContained, 3);
}

TEST_F(PagesCopyPasteTest, DeletePageRefusals)
{
    struct Case {
        const char *what;
        int lastOptional;
        qint64 current;
        const char *text;
    };
    const Case cases[] = {
        {"the cover", 1, 0, "Non puoi eliminare la copertina"},
        {"not enough pages", 0, 2,
         "Non puoi eliminare questa pagina perchè non avresti un numero sufficiente di pagine per il fotolibro."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, pages() would add to the previous case's lists and the second case
        // would start with eight pages.
        DragDropComposer::resetForTests();
        pages(4, 4, c.lastOptional);
        DragDropComposer::indexCurrentPage = c.current;
        StaticFunctionComposer::DeletePage(nullptr, done);
        EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 4u);
        EXPECT_TRUE(dialogText().contains(c.text)) << dialogText().toStdString();
        // Closed within the loop, so that the next case reads only its own dialog.
        closeDialogs();
    }
    EXPECT_EQ(doneCalls, 0);

    // Position 0 of a product without a cover stays current.
    DragDropComposer::resetForTests();
    pages(3, 3);
    // Being the cover depends on the page type, not on position 0, so with type 1 the first page
    // can be deleted.
    DragDropComposer::listPagesComposer->at(0)->page_type = 1;
    StaticFunctionComposer::DeletePage(nullptr, done);
    EXPECT_EQ(DragDropComposer::listPagesComposer->size(), 2u);
    EXPECT_EQ(DragDropComposer::indexCurrentPage, 0);
}

TEST_F(PagesCopyPasteTest, CopyAndPaste)
{
    pages(2, 2);
    DragDropComposer::indexCurrentPage = 1;
    // One photo is selected and the other multi-selected, and copying has to take both.
    auto photo = photoElement(1, "a");
    photo->top = 10;
    photo->left = 20;
    photo->width = 200;
    photo->height = 100;
    photo->isSelected = 1;
    auto other = photoElement(1, "b");
    other->isMultiSelected = 1;
    DragDropComposer::listPhotoComposerInPage->push_back(photo);
    DragDropComposer::listPhotoComposerInPage->push_back(other);
    auto text = std::make_shared<KvTextComposer>(QString("ciao"));
    text->width = 40;
    text->height = 8;

    // A design is refused with a message, and nothing reaches the copy list.
    DragDropComposer::selectedElementComposer = std::make_shared<KvClipartComposer>();
    StaticFunctionComposer::copyElementsSelected(nullptr);
    EXPECT_TRUE(dialogText().contains("Il copia incolla è abilitato solo per Foto e testi"));
    EXPECT_TRUE(DragDropComposer::listKvPhotoComposerForCopy.empty());
    closeDialogs();

    DragDropComposer::selectedElementComposer = photo;
    StaticFunctionComposer::copyElementsSelected(nullptr);
    // Copying the text adds to the earlier copy: the two photos stay listed, and the paste below
    // brings all three.
    DragDropComposer::selectedElementComposer = text;
    StaticFunctionComposer::copyElementsSelected(nullptr);
    EXPECT_EQ(DragDropComposer::listKvPhotoComposerForCopy.size(), 2u);

    photo->top = 10; // moved after copying: pasted from where it is now
    std::vector<std::pair<KvElementComposerPtr, bool>> added;
    runTask(StaticFunctionComposer::pasteElementsSelected(
        [&](const KvElementComposerPtr &e, bool repaint) { added.emplace_back(e, repaint); }));
    ASSERT_EQ(added.size(), 3u);
    const auto pasted = std::dynamic_pointer_cast<KvPhotoComposer>(added[0].first);
    ASSERT_TRUE(pasted);
    EXPECT_FALSE(added[0].second);
    // The expected shifts fit a quarter of the width added to top and a quarter of the height
    // added to left: 10 + 200 / 4 = 60 and 20 + 100 / 4 = 45. For the text, whose position is not
    // set here, they give 40 / 4 = 10 and 8 / 4 = 2.
    EXPECT_EQ(pasted->top, 60.0);
    EXPECT_EQ(pasted->left, 45.0);
    EXPECT_EQ(pasted->width, 200.0);
    EXPECT_EQ(pasted->isMultiSelected, 1);
    EXPECT_EQ(pasted->isSelected, 0);
    // The pasted photo must not carry the identifier of its source, or two elements would share
    // one.
    EXPECT_TRUE(pasted->GuIdInComposer.isEmpty());
    EXPECT_NE(pasted, photo);
    EXPECT_EQ(photo->isSelected, 0) << "the selection was cleared";
    const auto pastedText = std::dynamic_pointer_cast<KvTextComposer>(added[2].first);
    ASSERT_TRUE(pastedText);
    EXPECT_EQ(pastedText->top, 10.0);
    EXPECT_EQ(pastedText->left, 2.0);
    EXPECT_EQ(pastedText->isMultiSelected, 0);

    added.clear();
    runTask(StaticFunctionComposer::pasteElementsSelected(
        [&](const KvElementComposerPtr &e, bool repaint) { added.emplace_back(e, repaint); }));
    EXPECT_TRUE(added.empty()) << "each copy pastes once";
}

TEST_F(PagesCopyPasteTest, SelectionMarks)
{
    pages(2, 2);
    DragDropComposer::indexCurrentPage = 1;
    auto a = photoElement(1, "a");
    a->isSelected = 1;
    auto b = photoElement(1, "b");
    b->isMultiSelected = 1;
    auto c = photoElement(1, "c");
    // Selected on page 0 while page 1 is current, to show that swapping leaves other pages alone.
    // Only deselectAllPhotos() at the end clears it.
    auto elsewhere = photoElement(0, "d");
    elsewhere->isSelected = 1;
    *DragDropComposer::listPhotoComposerInPage = {a, b, c, elsewhere};
    EXPECT_TRUE(StaticFunctionComposer::isMultiSelection());
    // The two photos trade marks: b becomes the selected one and a joins the multi-selection,
    // while the unmarked c stays unmarked.
    StaticFunctionComposer::swapSelectedPhotoAndMultiselected(b);
    EXPECT_EQ(std::make_pair(a->isSelected, a->isMultiSelected), std::make_pair(qint64(0), qint64(1)));
    EXPECT_EQ(std::make_pair(b->isSelected, b->isMultiSelected), std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(std::make_pair(c->isSelected, c->isMultiSelected), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(elsewhere->isSelected, 1);
    // Clears what the swap may have announced, so that the spy counts only the deselection that
    // follows.
    KvChanges::resetForTests();
    QSignalSpy changed(&KvChanges::instance(), &KvChanges::changed);
    StaticFunctionComposer::deselectMultiPhoto();
    EXPECT_FALSE(StaticFunctionComposer::isMultiSelection());
    // The change is announced through the event loop, so the spy is read only after events have
    // run.
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<KvChanges::Areas>(), KvChanges::Areas(KvChanges::Selection));
    StaticFunctionComposer::deselectAllPhotos();
    EXPECT_EQ(elsewhere->isSelected, 0);
}

TEST_F(PagesCopyPasteTest, CompletenessAlert)
{
    pages(4, 4);
    for (qint64 i : {0, 1})
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(i, "x"));
    DragDropComposer::listPagesComposer->at(2)->page_info_desc.clear();
    DragDropComposer::listPagesComposer->at(3)->page_info_desc.clear();
    int wentOn = 0;
    auto goOn = [&](bool flag) -> QCoro::Task<> {
        // Different amounts for the two answers, so that the sum tells them apart: one call with
        // true gives 1, one with false gives 100.
        wentOn += flag ? 1 : 100;
        co_return;
    };
    // Answer "SI" once the dialog is up.
    QTimer::singleShot(0, [] {
        for (QDialog *d : dialogs())
            if (auto *b = d->findChild<QAbstractButton *>("kvDialogButton_SI"))
                b->click();
    });
    runTask(StaticFunctionComposer::checkComposerAlert(nullptr, goOn));
    EXPECT_EQ(wentOn, 1);

    // Now each page has a photo, so the alert is skipped and goOn is called with true at once,
    // although two labels are still empty. No timer is set to answer a dialog this time.
    for (qint64 i : {2, 3})
        DragDropComposer::listPhotoComposerInPage->push_back(photoElement(i, "x"));
    runTask(StaticFunctionComposer::checkComposerAlert(nullptr, goOn));
    EXPECT_EQ(wentOn, 2);
    EXPECT_TRUE(dialogs().isEmpty());
}

} // namespace
