#pragma once

// The application's message dialogs that are open right now.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QList>

namespace kvdialogs {

inline QList<QDialog *> open(const QString &objectName = QStringLiteral("kvMessageDialog"))
{
    // A dialog opened over a window lives inside it; one without a window
    // is a window of its own.
    QList<QDialog *> out;
    auto take = [&](QDialog *d) {
        if (d && d->objectName() == objectName && d->isVisible() && !out.contains(d))
            out << d;
    };
    for (QWidget *w : QApplication::topLevelWidgets()) {
        take(qobject_cast<QDialog *>(w));
        for (QDialog *d : w->findChildren<QDialog *>())
            take(d);
    }
    return out;
}

// The texts of the open message dialogs joined by "|", empty when none is open.
inline QString text()
{
    QString out;
    for (QDialog *d : open())
        for (QLabel *l : d->findChildren<QLabel *>())
            out += l->text() + QLatin1Char('|');
    return out;
}

inline void closeAll()
{
    for (QDialog *d : open()) {
        d->done(QDialog::Rejected);
        delete d;
    }
}

} // namespace kvdialogs
