// Qt's own widgets that the application opens must speak Italian like the
// rest of it: every text they show is looked at for English words.

#include "composer/stylePanels/ColorComposerPiker.h"
#include "platform/KvPlatform.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtTranslations.h"
#include "platform/QtWindowManager.h"
#include "support/KvScreenTestUtil.h"
#include "support/KvTestUtil.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Words of Qt's English texts in the widgets below that no Italian text
// uses ("file", "in", "no", "sat" and "val" are Italian too).
const QSet<QString> &englishWords()
{
    // Built on the first call and shared by later ones. Entries must be in lower case, because
    // englishIn lowers a word before it looks it up: an entry such as "Open" could not match.
    static const QSet<QString> words = {
        "look",   "name",    "type",   "files",  "open",      "save",   "cancel", "size",  "date",
        "modified", "back",  "forward", "parent", "directory", "create", "new",   "folder", "list",
        "view",   "detail",  "basic",  "colors", "color",     "custom", "add",    "pick",  "screen",
        "hue",    "red",     "green",  "blue",   "alpha",     "channel", "undo",  "redo",  "cut",
        "copy",   "paste",   "delete", "select", "all",       "choose", "recent", "kind",  "yes",
        "close",  "apply",   "show",   "hidden", "rename",    "of",     "the",    "to"};
    return words;
}

// Gives the English words in the order they stand in the text, spelled as shown there and repeated
// when the text repeats them. "&Open file..." becomes "Open file...", splits into "Open" and
// "file", and returns only "Open".
QStringList englishIn(const QString &text)
{
    QStringList found;
    QString plain = text;
    // The ampersand marks a shortcut letter and may stand inside a word, so it goes before the
    // split: "Cu&t" would otherwise fall apart into "Cu" and "t" and the English "cut" would be
    // missed.
    plain.remove(QLatin1Char('&'));
    for (const QString &word : plain.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
        if (englishWords().contains(word.toLower()))
            found << word;
    return found;
}

// Every text the widget and its children show or announce.
QStringList textsOf(QWidget *root)
{
    QStringList texts{root->windowTitle()};
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren returns descendants only. The root is added so that its own tooltip and kind
    // are looked at too: a QMenu passed as the root has its entries read this way.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        texts << w->toolTip();
        if (auto *l = qobject_cast<QLabel *>(w))
            texts << l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            texts << b->text();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            texts << e->placeholderText();
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        // Column titles belong to the model and not to child widgets. A header without a model is
        // passed over, since there is nothing to ask for its titles.
        if (auto *h = qobject_cast<QHeaderView *>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                texts << h->model()->headerData(i, h->orientation()).toString();
        if (auto *m = qobject_cast<QMenu *>(w))
            for (QAction *a : m->actions())
                texts << a->text();
    }
    return texts;
}

// "widget text: english words" for every text with English in it.
QStringList englishTexts(QWidget *root)
{
    QStringList out;
    // Both values go into one arg call, so a "%2" inside a widget's text stays as it is instead of
    // being filled with the words.
    for (const QString &text : textsOf(root))
        if (const QStringList words = englishIn(text); !words.isEmpty())
            out << QStringLiteral("\"%1\" (%2)").arg(text, words.join(QStringLiteral(", ")));
    return out;
}

class StockWidgetsItalian : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlatform::resetForTests();
        // A missing catalogue fails the test without ending it, so the body still runs and lists
        // the texts that stayed English.
        EXPECT_TRUE(QtTranslations::installItalian()) << "Qt's Italian catalogue is not installed";
    }
};

} // namespace

// The photo picker and the export and import dialogs, in their detail view
// (the one with column headers).
TEST_F(StockWidgetsItalian, FileDialogsSpeakItalian)
{
    QTemporaryDir dir;
    QtFileDialogs dialogs;
    struct Opened {
        const char *which;
        std::function<QCoro::Task<>()> open;
    };
    // Each task is made in its own statement and then awaited.
    const std::vector<Opened> cases = {
        {"photo picker",
         [&]() -> QCoro::Task<> {
             QCoro::Task<QStringList> picked = dialogs.pickImages(dir.path());
             co_await picked;
         }},
        {"import",
         [&]() -> QCoro::Task<> {
             QCoro::Task<std::optional<QString>> chosen =
                 dialogs.openFile(QStringLiteral("Importa progetto"), {QStringLiteral("kvs")}, dir.path());
             co_await chosen;
         }},
        {"export",
         [&]() -> QCoro::Task<> {
             QCoro::Task<std::optional<QString>> chosen = dialogs.saveFile(
                 QStringLiteral("Esporta progetto"), QStringLiteral("viaggio"), {QStringLiteral("kvs")}, dir.path());
             co_await chosen;
         }},
    };
    for (const Opened &c : cases) {
        SCOPED_TRACE(c.which);
        // The lambdas are coroutines, and a coroutine reads its captures from the closure rather
        // than from its own frame. The closures live in cases, which outlasts the task made here;
        // a temporary closure would be gone when the coroutine resumes.
        QCoro::Task<> task = c.open();
        QFileDialog *dialog = kvscreen::openFileDialog();
        ASSERT_TRUE(dialog);
        dialog->setViewMode(QFileDialog::Detail);
        QCoreApplication::processEvents();
        EXPECT_TRUE(englishTexts(dialog).isEmpty()) << englishTexts(dialog).join(QStringLiteral("\n")).toStdString();
        dialog->reject();
        // Closing the dialog lets the coroutine resume, which may need the event loop, so the test
        // waits here before the next round opens another dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, kvWaitLimitMs));
    }
}

// The colour picker of the editor's colour cards, and the menu of every text
// field.
TEST_F(StockWidgetsItalian, ColourDialogAndTextMenuSpeakItalian)
{
    ColorComposerPikerController controller;
    ColorComposerPiker card(&controller, [] {}, QStringLiteral("Colore bordo"), false);
    card.show();
    QTest::mouseClick(card.plusButton(), Qt::LeftButton);
    ASSERT_TRUE(card.pickerDialog());
    QCoreApplication::processEvents();
    EXPECT_TRUE(englishTexts(card.pickerDialog()).isEmpty())
        << englishTexts(card.pickerDialog()).join(QStringLiteral("\n")).toStdString();
    card.pickerDialog()->reject();

    QLineEdit field;
    field.setText(QStringLiteral("testo"));
    // Qt hands the menu to the caller to delete. Declared after the field, it is also destroyed
    // before it.
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    EXPECT_TRUE(englishTexts(menu.get()).isEmpty()) << englishTexts(menu.get()).join(QStringLiteral("\n")).toStdString();
}

// The photo picker over windows of three screen sizes: it takes a share of
// the window, and its detail list shows every column whole, the dates in
// Italian.
TEST_F(StockWidgetsItalian, PhotoPickerFitsItsWindowWithWholeColumns)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("vacanza al mare.jpg"));
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(photo, "jpeg"));
        QFile file(photo);
        // The time is set after the image is written, since writing would change it again.
        // ReadWrite opens the file without emptying it, and the enclosing block closes it before a
        // dialog lists the folder.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 15), QTime(20, 22)), QFileDevice::FileModificationTime));
    }
    for (const QSize screen : {QSize(1280, 720), QSize(1440, 900), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        auto *window = new QMainWindow;
        // A 1280x720 screen gives a window of 1190 by 670 pixels, so the checks below want a
        // dialog 595 to 1190 wide and 335 to 670 high.
        window->resize(qRound(screen.width() * 0.93), qRound(screen.height() * 0.93));
        window->show();
        KvPlatform::install(std::make_unique<QtWindowManager>(window));
        QtFileDialogs dialogs;
        QCoro::Task<QStringList> picked = dialogs.pickImages(dir.path());
        QFileDialog *dialog = kvscreen::openFileDialog();
        ASSERT_TRUE(dialog);
        dialog->setViewMode(QFileDialog::Detail);
        EXPECT_GE(dialog->width(), window->width() / 2);
        EXPECT_GE(dialog->height(), window->height() / 2);
        EXPECT_LE(dialog->width(), window->width());
        EXPECT_LE(dialog->height(), window->height());

        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        // Qt's file system model reads folders in a thread of its own, so the list starts empty
        // and the photo's row arrives through the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 1; }, kvWaitLimitMs));
        QCoreApplication::processEvents();
        const QModelIndex row = list->model()->index(0, 0, list->rootIndex());
        // Columns of Qt's file system model are name, size, type and date, counted from 0, so 3 is
        // the modification time set above.
        const QString date = row.siblingAtColumn(3).data().toString();
        EXPECT_EQ(date, QStringLiteral("15 dic 2026 20:22"));
        QHeaderView *header = list->header();
        // Column 0, the name, is left out: it is compared only with the size column after the
        // loop.
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(column);
            const QString text = row.siblingAtColumn(column).data().toString();
            const int needed = list->fontMetrics().horizontalAdvance(text);
            EXPECT_GE(header->sectionSize(column), needed) << text.toStdString();
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        }
        EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the names keep the most room";
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return picked.isReady(); }, kvWaitLimitMs));
        // The window manager was built on this window, so the platform is reset while the window
        // still exists.
        KvPlatform::resetForTests();
        delete window;
    }
}
