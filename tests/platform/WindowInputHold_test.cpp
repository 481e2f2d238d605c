// A dialog that is a window of its own holds the input of the window beneath
// it without being modal to Qt, under which Qt would drop that window's close
// box: the held window takes no click or key, the dialog takes the keyboard
// as it shows and keeps all of its own input, its child windows included.

#include "platform/KvPlatform.h"
#include "platform/KvWindowInputHold.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtWindowManager.h"
#include "support/KvScreenTestUtil.h"
#include "support/KvTestUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A window with a button and a field, and a dialog drawn inside it.
struct HeldWindow {
    QMainWindow window;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    QPushButton *inWindowButton = nullptr;

    HeldWindow()
    {
        window.resize(900, 600);
        auto *central = new QWidget;
        auto *col = new QVBoxLayout(central);
        button = new QPushButton(QStringLiteral("sotto"));
        field = new QLineEdit;
        col->addWidget(button);
        col->addWidget(field);
        window.setCentralWidget(central);
        auto *inWindow = new QDialog(central);
        inWindow->setWindowFlags(Qt::Widget);
        inWindowButton = new QPushButton(QStringLiteral("nella finestra"), inWindow);
        inWindow->show();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // What got through to the window's own controls.
    bool takesInput()
    {
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        field->clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("x"));
        return !clicked.isEmpty() || !field->text().isEmpty();
    }
};

bool clickTakes(QAbstractButton *b)
{
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::mouseClick(b, Qt::LeftButton);
    return !clicked.isEmpty();
}

} // namespace

// A dialog over its parent's window, and one without a parent standing over
// every window, each opened with open() as the application's dialogs are.
TEST(WindowInputHold, HoldsTheWindowBeneathWithoutBeingModalToQt)
{
    for (const bool parented : {true, false}) {
        SCOPED_TRACE(parented ? "with a parent" : "without a parent");
        HeldWindow below;
        auto *dialog = new QDialog(parented ? &below.window : nullptr);
        auto *name = new QLineEdit(dialog);
        name->setFocus();
        kvHoldWindowWhileShown(dialog);
        dialog->open();

        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
            << "it takes the keyboard as it shows";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Estate"));
        EXPECT_EQ(name->text(), QStringLiteral("Estate"));

        below.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &below.window; }));
        EXPECT_FALSE(below.takesInput());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
            << "a press on the held window brings the dialog back";
        EXPECT_TRUE(clickTakes(below.inWindowButton)) << "a dialog drawn inside the held window stays usable";

        auto *child = new QDialog(dialog);
        auto *childButton = new QPushButton(QStringLiteral("figlio"), child);
        child->show();
        EXPECT_TRUE(clickTakes(childButton)) << "the dialog's own windows take their input";
        child->hide();

        dialog->reject();
        EXPECT_TRUE(below.takesInput()) << "the window is free once the dialog has closed";
        delete dialog;
    }
}

// The file picker stays above its window and holds it; its own question (a
// file that exists, asked by Qt's dialog itself) still takes the answer.
TEST(WindowInputHold, TheFilePickerHoldsItsWindowAndAnswersItsOwnQuestions)
{
    KvPlatform::resetForTests();
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("viaggio.kvs"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    HeldWindow below;
    KvPlatform::install(std::make_unique<QtWindowManager>(&below.window));
    QtFileDialogs dialogs;
    QCoro::Task<std::optional<QString>> chosen = dialogs.saveFile(
        QStringLiteral("Esporta progetto"), QStringLiteral("nuovo"), {QStringLiteral("kvs")}, dir.path());
    QFileDialog *picker = kvscreen::openFileDialog();
    ASSERT_TRUE(picker);

    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    ASSERT_TRUE(picker->windowHandle());
    EXPECT_EQ(picker->windowHandle()->transientParent(), below.window.windowHandle()) << "kept above its window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == picker; }));
    EXPECT_FALSE(below.takesInput());

    auto *name = picker->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("viaggio"));
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("viaggio"))) << "completed or not, the typing arrived";

    // Qt asks with a dialog of its own, in a loop of its own, before the
    // picker accepts a file that exists. Qt would make it modal: it holds
    // the picker instead, as the picker holds its window.
    bool asked = false;
    QWindow *modal = nullptr;
    bool pickerTyped = true;
    auto *answer = new QTimer(picker);
    QObject::connect(answer, &QTimer::timeout, picker, [&, picker, name] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->parentWidget() == picker) {
                asked = true;
                modal = QGuiApplication::modalWindow();
                const QString typed = name->text();
                QTest::keyClicks(name, QStringLiteral("z"));
                pickerTyped = name->text() != typed;
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            }
    });
    answer->start(20);
    auto *buttons = picker->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.isReady(); }, kvWaitLimitMs));
    EXPECT_TRUE(asked);
    EXPECT_EQ(modal, nullptr) << "the question is not modal to Qt";
    EXPECT_FALSE(pickerTyped) << "the question holds the picker";
    EXPECT_EQ(runTask(std::move(chosen)), std::optional<QString>(existing));
    EXPECT_TRUE(below.takesInput());
    KvPlatform::resetForTests();
}
