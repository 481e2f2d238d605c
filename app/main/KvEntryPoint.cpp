#include "main/KvHostInterface.h"

#include "config/KvSettings.h"
#include "main/KvAppMain.h"
#include "main/KvLibraryPlugins.h"
#include "platform/KvWindowInputHold.h"
#include "platform/KvWorkerThreads.h"
#include "platform/QtTranslations.h"
#include "utils/KvAsync.h"
#include "utils/KvError.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

// Prints one line the first time the window is shown (scripts and tests wait
// for it) and, when KELVORA_QUIT_AFTER_SHOWN_MS is set, closes the window
// that long afterwards, which ends the process as the user closing it would.
class ShownWatcher : public QObject {
public:
    ShownWatcher(QMainWindow *window, int closeAfterMs)
        : QObject(window), m_window(window), m_watched(window), m_closeAfterMs(closeAfterMs)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == m_watched && !m_seen) {
            m_seen = true;
            std::printf("kelvora_studio: window shown\n");
            std::fflush(stdout);
            if (m_closeAfterMs >= 0)
                QTimer::singleShot(m_closeAfterMs, m_window, [w = m_window] { w->close(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow *m_window;
    QObject *m_watched;
    int m_closeAfterMs;
    bool m_seen = false;
};

int closeAfterShownMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KELVORA_QUIT_AFTER_SHOWN_MS", &ok);
    return ok && ms >= 0 ? ms : -1;
}

// A settings file (or variable) the loader refuses ends the start, and the
// customer is told which one, which key and why: in a dialog where there is
// a screen, always on stderr, and the process ends with a code that is not
// 0 rather than staying without a window.
void tellRefusedSettings(const QString &reason)
{
    std::fprintf(stderr, "Kelvora Studio cannot start: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvora Studio"),
                    QStringLiteral("Kelvora Studio non può avviarsi: un'impostazione non è valida."), QMessageBox::Ok);
    box.setInformativeText(reason);
    // Waited for here, as exec() would, but not modal to Qt: no window of
    // the application is ever blocked by Qt, which would drop its close box.
    kvHoldWindowWhileShown(&box);
    QEventLoop answered;
    QObject::connect(&box, &QDialog::finished, &answered, &QEventLoop::quit);
    box.show();
    answered.exec();
}

} // namespace

extern "C" Q_DECL_EXPORT int kv_app_main(KvHostContext *context)
{
    if (!context || !context->window || !context->view || !context->registry) {
        std::fprintf(stderr, "Kelvora Studio cannot start: the host gave no window or plugin registry\n");
        return 1;
    }
    // The screen's steps are short: they are run as soon as they are due,
    // even when the workers or other programs hold the processor.
    KvWorkerThreads::askShortTurnsForUiThread();
    KvWorkerThreads::giveEachThreadItsOwnHeap();
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QCoreApplication::setApplicationName(QStringLiteral("KelvoraStudio"));
    QtTranslations::installItalian();

    try {
        KvSettings::setCurrent(KvSettings::loadDefault());
    } catch (const std::exception &e) {
        tellRefusedSettings(QString::fromUtf8(e.what()));
        return 2;
    }

    KvLibraryPlugins::registerAll(*context);
    KvLibraryPlugins::installNativeServices(*context);

    new ShownWatcher(context->window, closeAfterShownMs());
    kvLaunch(KvAppMain::main(*context), "main");
    return 0;
}
