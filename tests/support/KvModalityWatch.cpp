#include "support/KvModalityWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace kvmodality {

namespace {

QStringList g_seen;

QString describe(const QObject *object)
{
    if (!object)
        return QStringLiteral("(none)");
    QString out = QString::fromLatin1(object->metaObject()->className());
    if (!object->objectName().isEmpty())
        out += QStringLiteral(" \"%1\"").arg(object->objectName());
    QString title;
    if (object->isWidgetType())
        title = static_cast<const QWidget *>(object)->windowTitle();
    else if (object->isWindowType())
        title = static_cast<const QWindow *>(object)->title();
    if (!title.isEmpty())
        out += QStringLiteral(" titled \"%1\"").arg(title);
    return out;
}

// An application filter installed before any other: filters run newest
// first, so this one sees a window once every hold has had its say (a hold
// takes away the modality open() gave its dialog as the dialog shows).
class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            shown(static_cast<QWidget *>(watched));
        else if (event->type() == QEvent::WindowBlocked && watched->isWindowType())
            g_seen << QStringLiteral("%1 was blocked by the modal window %2")
                          .arg(describe(watched), describe(QGuiApplication::modalWindow()));
        return false;
    }

private:
    static void shown(QWidget *widget)
    {
        if (!widget->isWindow())
            return;
        if (widget->windowModality() != Qt::NonModal)
            g_seen << QStringLiteral("%1 was shown modal to Qt").arg(describe(widget));
        else if (QWidget *modal = QApplication::activeModalWidget())
            g_seen << QStringLiteral("%1 was shown over the modal window %2").arg(describe(widget), describe(modal));
    }
};

// Fails the test during which the watch saw something. End events reach
// the listeners newest first, so the failure is in before the result is
// printed.
class FailTheTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override { failIfSeen(); }
};

} // namespace

void failIfSeen()
{
    if (g_seen.isEmpty())
        return;
    const QString lines = g_seen.join(QStringLiteral("\n  "));
    g_seen.clear();
    ADD_FAILURE() << "A window was modal to Qt, which drops the main window's close box; hold the window "
                     "beneath with kvHoldWindowWhileShown instead:\n  "
                  << lines.toStdString();
}

void install(testing::TestEventListeners &listeners)
{
    // Owned by the application, so it goes with it.
    qApp->installEventFilter(new Watch(qApp));
    listeners.Append(new FailTheTest);
}

QStringList seen()
{
    return g_seen;
}

void clear()
{
    g_seen.clear();
}

} // namespace kvmodality
