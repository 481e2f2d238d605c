#include "main/KvAppMain.h"

#include "utils/KvDataLog.h"

#include "composer/KvLineCopies.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "main/KvTopLevelView.h"
#include "platform/KvPlatform.h"
#include "platform/KvWorkerThreads.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvError.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QImageReader>
#include <QThreadPool>
#include <QtGlobal>

#include <exception>

namespace {

// When this run began: files our stores left behind before it are stale.
const QDateTime g_runStart = QDateTime::currentDateTime();

// A hand-over killed in an earlier run may have left its archive's
// temporary in a line's copy folder. Those folders lie in every project:
// many folders, perhaps cold on the disk at start, so a thread of its own
// sweeps them as batch work while the start goes on. It touches only what
// is older than this run, so the run's own hand-overs never meet it. The
// pool's end, as the library unloads, waits for a sweep still running.
void sweepLineTemporaries()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    const QString root = AppLocalStorage::rootPathFromSettings();
    pool.start([root] {
        KvWorkerThreads::runAsBatchWork();
        for (const QString &path : KvLineCopies::removeStaleTemporaries(root, g_runStart))
            qInfo().noquote() << "Removed an archive's temporary left by an interrupted hand-over:" << path;
    });
}

QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && ConstantsKv::crashReportingEnabled) {
        const QString where = QStringLiteral("%1:%2 %3")
                                  .arg(QString::fromUtf8(context.file ? context.file : "?"))
                                  .arg(context.line)
                                  .arg(QString::fromUtf8(context.function ? context.function : ""));
        KvPlatform::crashReporter().recordError(message, where, /*fatal=*/true);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

void terminateHandler()
{
    if (ConstantsKv::crashReportingEnabled) {
        QString text = QStringLiteral("terminate called without an active exception");
        if (std::current_exception())
            text = kvCurrentErrorText();
        KvPlatform::crashReporter().recordError(text, QStringLiteral("std::terminate"), /*fatal=*/true);
    }
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

QMap<QString, QString> KvAppMain::serviceOptions(const KvSettings &s)
{
    return {
        {QStringLiteral("apiKey"), s.crashApiKey},
        {QStringLiteral("appId"), s.crashAppId},
        {QStringLiteral("messagingSenderId"), s.crashMessagingSenderId},
        {QStringLiteral("projectId"), s.crashProjectId},
        {QStringLiteral("storageBucket"), s.crashStorageBucket},
        {QStringLiteral("bundleId"), s.crashBundleId},
    };
}

void KvAppMain::installFatalErrorHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(messageHandler);
    g_previousTerminate = std::set_terminate(terminateHandler);
}

QCoro::Task<> KvAppMain::main(KvHostContext context)
{
    // The UI binding: the widget application the host created, and the
    // decoding limit every image reader of the run shares.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw KvException(QStringLiteral("the application has no widget runtime"));
    QImageReader::setAllocationLimit(imageAllocationLimitMb);

    co_await KvPlatform::windowManager().ensureInitialized();

    ConstantsKv::crashReportingEnabled = true;

    const KvSettings &settings = KvSettings::current();
    const QMap<QString, QString> options = serviceOptions(settings);
    KvPlatform::crashReporter().initialize(options);
    KvPlatform::analytics().initialize(options);

    // Framework errors are fatal reports; errors of work started with
    // kvLaunch are recorded there as non-fatal and go no further.
    installFatalErrorHooks();

    // The user's choice in the settings decides whether anything is kept.
    KvPlatform::crashReporter().setCollectionEnabled(settings.crashReportingEnabled);
    KvPlatform::analytics().setCollectionEnabled(settings.crashReportingEnabled);

    // Before any store is opened: a write killed in an earlier run may have
    // left its temporary file beside the store.
    AppLocalStorage::removeStaleStoreTemporaries(g_runStart);
    sweepLineTemporaries();

    co_await kvTagCrashReporterUser();

    KvDataLog::SendCrashlyticsLog(QStringLiteral("main"), QStringLiteral("main()"), QStringLiteral("START"));

    co_await kvShowTopLevelView(context);
}
