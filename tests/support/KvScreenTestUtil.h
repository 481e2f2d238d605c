#pragma once

// Helpers for tests of screens: the open message dialogs of a window and
// their buttons.

#include "screens/widgets/common/AppButton.h"
#include "support/KvTestUtil.h"
#include "widgets/KvModalDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace kvscreen {

// The message dialogs open over `window` now, oldest first.
inline QList<KvModalDialog *> openDialogs(QWidget *window)
{
    QList<KvModalDialog *> open;
    for (KvModalDialog *d : window->findChildren<KvModalDialog *>())
        if (d->isVisible())
            open << d;
    return open;
}

inline QString titleOf(QDialog *dialog)
{
    if (auto *t = dialog->findChild<QLabel *>(QStringLiteral("kvDialogTitle")))
        return t->text();
    return {};
}

inline QString bodyOf(QDialog *dialog)
{
    if (auto *b = dialog->findChild<QLabel *>(QStringLiteral("kvDialogBody")))
        return b->text();
    return {};
}

// Titles of the open dialogs, oldest first.
inline QStringList dialogTitles(QWidget *window)
{
    QStringList titles;
    for (KvModalDialog *d : openDialogs(window))
        titles << titleOf(d);
    return titles;
}

inline bool waitForDialog(QWidget *window, const QString &title, int ms = kvWaitLimitMs)
{
    return QTest::qWaitFor([&] { return dialogTitles(window).contains(title); }, ms);
}

inline KvModalDialog *dialogTitled(QWidget *window, const QString &title)
{
    for (KvModalDialog *d : openDialogs(window))
        if (titleOf(d) == title)
            return d;
    return nullptr;
}

// Presses the dialog's button with this label ("OK", "NO", "SI").
inline bool press(QDialog *dialog, const QString &label)
{
    if (!dialog)
        return false;
    if (auto *b = dialog->findChild<AppButton *>(QStringLiteral("kvDialogButton_") + label)) {
        b->click();
        return true;
    }
    return false;
}

// Closes every open dialog and lets deferred deletions run.
inline void closeDialogs(QWidget *window)
{
    for (KvModalDialog *d : openDialogs(window))
        d->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The file picker once it shows, or null when none comes.
inline QFileDialog *openFileDialog()
{
    QFileDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        },
        kvWaitLimitMs);
    return found;
}

} // namespace kvscreen
