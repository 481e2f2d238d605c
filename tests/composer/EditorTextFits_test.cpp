// No text of the editor is cut in the window customers get on the screens
// they use: the toolbar of every product's editor (and with every group it
// may show), every panel of the left bar, the styling panels and header bars
// of a selected photo and text, and the save dialog.

#include "EditorLabFixture.h"
#include "composer/panels/PanelTile.h"
#include "composer/widgets/ComposerToolbar.h"
#include "services/EndpointCall.h"
#include "support/KvTextFit.h"

#include <QDir>
#include <QLineEdit>

using namespace editortest;

namespace {

class EditorTextFitsTest : public EditorLabTest {
protected:
    QStringList cut;

    // Set KV_FIT_SHOTS to a folder to keep a picture of each view checked.
    void check(QWidget *root, const QString &what, QSize size)
    {
        SCOPED_TRACE(what.toStdString());
        settle();
        inspect(root, what, size);
    }
    void inspect(QWidget *root, const QString &what, QSize size)
    {
        const QString where = QStringLiteral("%1 at %2x%3").arg(what).arg(size.width()).arg(size.height());
        for (const QString &c : kvfit::cutTexts(root))
            cut << where + QStringLiteral(": ") + c;
        if (const QString folder = qEnvironmentVariable("KV_FIT_SHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            root->window()->grab().save(QStringLiteral("%1/editor-%2-%3.png").arg(folder, what).arg(size.width()));
        }
    }

    // The editor of a product of the demo catalogue as its photo intake
    // opens it: the lab's own product and variant, a few photos in the tray.
    ComposerScreen *openProduct(EditorWindow &w, qint64 product, qint64 variant, const char *option = nullptr)
    {
        const ProductDetailsModel details = runTask(EndpointCall::doGetProductDetails(product, QStringLiteral("category")));
        ComposerScreen::Args a = composedArgs(newFolder(), 4, variant);
        a.compositionMode = 0;
        a.product = details;
        for (const ProductVariationsModel &v : details.variations)
            if (v.idProduct == variant)
                a.productVariation = v;
        EXPECT_EQ(a.productVariation.idProduct, variant);
        if (option) {
            a.productOptionsModel.emplace();
            a.productOptionsModel->name = QString::fromUtf8(option);
        }
        ComposerScreen *editor = w.open(std::move(a));
        EXPECT_TRUE(editor);
        EXPECT_TRUE(editor
                    && QTest::qWaitFor([&] { return !editor->isLoading() && editor->isSettled(); }, kvWaitLimitMs))
            << busyEditors() << dialogTexts().toStdString();
        return editor;
    }

    QDialog *saveDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("saveProjectDialog") && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
};

} // namespace

TEST_F(EditorTextFitsTest, NoTextIsCutAtTheThreeWindowSizes)
{
    const kvfit::AppLook look;
    for (const QSize size : kvfit::windowSizes()) {
        DragDropComposer::resetForTests();
        EditorWindow w(size);
        ComposerScreen *editor = openComposed(w, newFolder());
        ASSERT_TRUE(editor);
        runTask(editor->changePage(1));
        check(w.window.get(), QStringLiteral("page"), size);

        // Each content panel of the left bar.
        for (const qint64 code : {1, 2, 3, 4, 5, 7, 8, 9, 13, 14}) {
            editor->tapPanelManagement(ComposerPanel(code));
            check(w.window.get(), QStringLiteral("panel%1").arg(code), size);
        }

        // A catalogue background on the page, as a customer picks it.
        editor->tapPanelManagement(ComposerPanel::CoverBackgrounds);
        PanelTile *tile = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (tile = editor->findChild<PanelTile *>(QStringLiteral("backgroundTile"))) != nullptr; }, kvWaitLimitMs));
        QTest::mouseDClick(tile, Qt::LeftButton);

        // A free photo selected, with its header bar and styling panels.
        auto photo = std::make_shared<KvPhotoComposer>(*DragDropComposer::listKvPhoto->front());
        photo->width = 200;
        photo->height = 120;
        photo->left = 40;
        photo->top = 40;
        editor->selection()->addElementInPage(photo);
        editor->tapPanelManagement(ComposerPanel::Photos);
        editor->selection()->callBackOnTapElementInPage(photo);
        check(w.window.get(), QStringLiteral("photo"), size);
        for (const qint64 code : {6, 11, 12, 15}) {
            editor->tapPanelManagement(ComposerPanel(code), photo);
            check(w.window.get(), QStringLiteral("photo-style%1").arg(code), size);
        }
        // The same photo given a border and a shadow while those panels are
        // hidden: their buttons' texts change before they show.
        editor->tapPanelManagement(ComposerPanel::Photos);
        KvEffectProperties effects;
        effects.applyBorder = 1;
        effects.borderColor = qint64(0xFFFFFFFF);
        effects.borderWidth = 3.0;
        effects.applyShadow = 1;
        effects.boxShadowColor = qint64(0xFF000000);
        effects.boxShadowOpacity = 0.5;
        photo->kvEffectProperties = effects;
        editor->selection()->callBackOnTapElementInPage(photo);
        for (const qint64 code : {11, 12}) {
            editor->tapPanelManagement(ComposerPanel(code), photo);
            check(w.window.get(), QStringLiteral("photo-effects%1").arg(code), size);
        }

        // A text selected.
        editor->tapPanelManagement(ComposerPanel::Photos);
        KvTextComposerPtr text = addText(editor, 1, QStringLiteral("Estate al mare"), 200);
        editor->selection()->callBackOnTapElementInPage(text);
        check(w.window.get(), QStringLiteral("text"), size);
        editor->tapPanelManagement(ComposerPanel::Text);
        check(w.window.get(), QStringLiteral("text-style"), size);

        // The save dialog, before and after the first save; the name is as
        // long as the header shows whole, its words wrapping onto a third line.
        editor->tapPanelManagement(ComposerPanel::Photos);
        editor->findChild<QAbstractButton *>(QStringLiteral("saveButton"))->click();
        QDialog *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = saveDialog()) != nullptr; }, kvWaitLimitMs));
        // The editor waits for the customer's answer, so it is not settled.
        inspect(dialog, QStringLiteral("save-dialog"), size);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("saveProjectName")),
                         QStringLiteral("Fotolibro Matrimonio Giuliana"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("saveProjectSave"))->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return DragDropComposer::isProjectSaved; }, kvWaitLimitMs));
        check(w.window.get(), QStringLiteral("saved"), size);
        closeDialogs();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The toolbar of each kind of editor the demo catalogue opens, as the
// product shows it, and the toolbar with every group it may show (automatic
// composition, the format change of a long book) saved and not saved.
TEST_F(EditorTextFitsTest, EveryProductsToolbarFits)
{
    const kvfit::AppLook look;
    struct Product {
        const char *what;
        qint64 product;
        qint64 variant;
        const char *option; // the header then shows it, with its button
    };
    const Product products[] = {{"photobook", 101, 1011, nullptr},
                                {"calendar", 403, 4031, nullptr},
                                {"mug", 402, 4021, "Interno rosso"},
                                {"garment", 301, 3011, nullptr}};
    for (const QSize size : kvfit::windowSizes()) {
        for (const bool saved : {false, true}) {
            QWidget holder;
            holder.resize(size.width(), 40);
            auto *toolbar = new ComposerToolbar(40, 100, &holder);
            toolbar->setGeometry(0, 0, size.width(), 40);
            toolbar->refresh({.saved = saved, .showAutoCompose = true, .showChangeFormat = true});
            holder.show();
            inspect(&holder, QStringLiteral("toolbar-all-saved%1").arg(saved), size);
        }
        for (const Product &p : products) {
            DragDropComposer::resetForTests();
            EditorWindow w(size);
            ComposerScreen *editor = openProduct(w, p.product, p.variant, p.option);
            ASSERT_TRUE(editor) << p.what;
            check(w.window.get(), QString::fromLatin1(p.what), size);
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}
