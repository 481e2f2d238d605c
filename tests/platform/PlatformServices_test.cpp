/*
 * Runs the desktop implementations of the platform services against the real resolver, credential
 * store, file dialogs, media player and link launcher. Asynchronous calls go through runTask,
 * which hands back the result of the finished task. A dialog test must therefore schedule its
 * answer before it opens the dialog, since nothing after runTask executes until the dialog has
 * closed. The dialog tests also reset the shared platform registry first, so that they do not
 * depend on what an earlier test installed.
 */
#include "platform/DesktopUrlLauncher.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/KvPlatform.h"
#include "platform/KvPlatformFakes.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtReachability.h"
#include "platform/QtVideoPlayer.h"
#include "platform/QtWindowManager.h"
#include "support/KvTestUtil.h"

#include <QApplication>
#include <QAudioOutput>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMediaPlayer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

TEST(QtReachability, ResolvesOnlyWhatTheLocalResolverKnows)
{
    QtReachability reachability;
    EXPECT_FALSE(runTask(reachability.resolves(QString())));
    EXPECT_FALSE(runTask(reachability.resolves(QStringLiteral("   "))));
    // Loopback names resolve without a network, so the test also holds on an offline machine.
    EXPECT_TRUE(runTask(reachability.resolves(QStringLiteral("127.0.0.1"))));
    EXPECT_TRUE(runTask(reachability.resolves(QStringLiteral("localhost"))));
    EXPECT_FALSE(reachability.activeInterfaces().isEmpty());
}

TEST(KeychainCredentialStore, SecretsOfTheRunAreReadBackAndNeverWrittenInClear)
{
    // A service name of its own, so a real keyring on a developer machine is
    // left as it was.
    KeychainCredentialStore store(QStringLiteral("KelvoraStudioTest-")
                                  + QUuid::createUuid().toString(QUuid::WithoutBraces));
    store.jobTimeoutMs = 3000;
    // Random for each run, so a match in the settings file below can only come from this run.
    const QString secret = QStringLiteral("tok-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    runTask(store.write(QStringLiteral("accessToken"), secret));
    EXPECT_EQ(runTask(store.read(QStringLiteral("accessToken"))), std::optional<QString>(secret));

    EXPECT_TRUE(runTask(store.remove(QStringLiteral("accessToken"))));
    // A removed entry reads as no value, which is distinct from an empty string.
    EXPECT_EQ(runTask(store.read(QStringLiteral("accessToken"))), std::nullopt);

    // The plain-text fallback of the keychain library would have used the
    // application's settings file.
    QSettings settings;
    // Flushes pending settings first, so that the file read next is up to date. If there is no
    // file to open, nothing was stored there.
    settings.sync();
    QFile file(settings.fileName());
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8()));
    }
}

namespace {

// Waits for the file dialog to be open, then lets `act` answer it.
void answerDialog(std::function<void(QFileDialog *)> act)
{
    // The dialog does not exist yet when this is called, so a timer looks for it every 10 ms. The
    // timer has no parent and disposes of itself; deleteLater keeps it, and the lambda it runs,
    // alive until the answer has been given.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (dialog && dialog->isVisible()) {
                // Stopped before answering, so that events processed during the answer cannot
                // trigger a second one.
                timer->stop();
                timer->deleteLater();
                act(dialog);
                // The answer may delete widgets, which leaves stale pointers in this list, so the
                // loop must not go on.
                return;
            }
        }
    });
    timer->start(10);
}

} // namespace

TEST(QtFileDialogs, OpenAndSaveAreAwaitedWithoutANestedLoop)
{
    KvPlatform::resetForTests();
    QTemporaryDir dir;
    const QString archive = dir.filePath("progetto.kvs");
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;

    answerDialog([&](QFileDialog *d) {
        // Fails only for an application-modal dialog; modality limited to the parent window is
        // accepted.
        EXPECT_FALSE(d->isModal() && d->windowModality() == Qt::ApplicationModal);
        EXPECT_TRUE(d->nameFilters().join(' ').contains("*.kvs"));
        d->selectFile(archive);
        // QFileDialog makes accept() protected, so the call goes through the base class; being
        // virtual, it still runs the file dialog's own version.
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_EQ(runTask(dialogs.openFile("Importa progetto", {"kvs"}, dir.path())), std::optional<QString>(archive));

    answerDialog([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(runTask(dialogs.openFile("Importa progetto", {"kvs"}, dir.path())), std::nullopt);

    answerDialog([&](QFileDialog *d) {
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        static_cast<QDialog *>(d)->accept();
    });
    const auto saved = runTask(dialogs.saveFile("Esporta progetto", "viaggio", {"kvs"}, dir.path()));
    // The suggested name has no suffix, and the result must carry the one from the filter:
    // "viaggio" becomes "viaggio.kvs".
    EXPECT_EQ(saved, std::optional<QString>(dir.filePath("viaggio.kvs")));
}

TEST(QtFileDialogs, ADialogThatGoesAwayWithItsWindowCountsAsCancelled)
{
    KvPlatform::resetForTests();
    auto *window = new QMainWindow;
    KvPlatform::install(std::make_unique<QtWindowManager>(window));
    QtFileDialogs dialogs;

    // Deleting the window destroys the dialog as its child, without an accept or a reject. The
    // awaiting task must still finish, with no file chosen.
    answerDialog([window](QFileDialog *d) {
        EXPECT_EQ(d->parentWidget(), window);
        delete window;
    });
    EXPECT_EQ(runTask(dialogs.openFile("Importa progetto", {"kvs"}, QString())), std::nullopt);
    KvPlatform::resetForTests();
}

TEST(QtVideoPlayer, PlaysLoopingAndMuted)
{
    QWidget parent;
    QtVideoPlayer video;
    // Only the player's configuration is checked, so the video never has to load.
    QWidget *view = video.createPlayer(QUrl("http://127.0.0.1:9/intro.mp4"), &parent);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &parent);
    auto *player = view->findChild<QMediaPlayer *>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->loops(), QMediaPlayer::Infinite);
    ASSERT_NE(player->audioOutput(), nullptr);
    EXPECT_TRUE(player->audioOutput()->isMuted());
    EXPECT_EQ(player->source(), QUrl("http://127.0.0.1:9/intro.mp4"));
}

TEST(DesktopUrlLauncher, RefusesEverythingButWebLinks)
{
    DesktopUrlLauncher launcher;
    // Plain http is refused as well, and so is an https link without a host.
    for (const char *link : {"file:///etc/passwd", "javascript:alert(1)", "http://lab.example/cart",
                             "ftp://lab.example/x", "https://", "smb://share/x"})
        EXPECT_FALSE(launcher.open(QUrl(QString::fromLatin1(link)))) << link;
}
