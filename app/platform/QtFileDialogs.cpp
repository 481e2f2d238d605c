#include "platform/QtFileDialogs.h"

#include <QCoro/QCoroFuture>
#include <QFileDialog>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>

namespace {

QWidget *dialogParent()
{
    return KvPlatform::windowManager().window();
}

QString folderOr(const QString &folder, QStandardPaths::StandardLocation fallback)
{
    return folder.isEmpty() ? QStandardPaths::writableLocation(fallback) : folder;
}

} // namespace

QStringList QtFileDialogs::imageExtensions()
{
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("heic"),
            QStringLiteral("heif"), QStringLiteral("bmp"),  QStringLiteral("webp")};
}

QString QtFileDialogs::nameFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions) {
        patterns << QStringLiteral("*.") + ext.toLower();
        if (ext.toUpper() != ext.toLower())
            patterns << QStringLiteral("*.") + ext.toUpper();
    }
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

QCoro::Task<QStringList> QtFileDialogs::run(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    // Finished by the dialog's answer, or as cancelled when the dialog goes
    // away with its parent before anyone answered it.
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    auto finish = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });

    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await promise->future();
    if (!guard)
        co_return QStringList();
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::openFile(QString title, QStringList extensions,
                                                            QString initialFolder)
{
    auto *dialog = new QFileDialog(dialogParent(), title, folderOr(initialFolder, QStandardPaths::DocumentsLocation));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!extensions.isEmpty())
        dialog->setNameFilter(nameFilter(title, extensions));
    const QStringList files = co_await run(dialog);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QString title, QString proposedName, QStringList extensions,
                                                            QString initialFolder)
{
    auto *dialog = new QFileDialog(dialogParent(), title, folderOr(initialFolder, QStandardPaths::DocumentsLocation));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!extensions.isEmpty()) {
        dialog->setNameFilter(nameFilter(title, extensions));
        dialog->setDefaultSuffix(extensions.first());
    }
    if (!proposedName.isEmpty())
        dialog->selectFile(proposedName);
    const QStringList files = co_await run(dialog);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<QStringList> QtFileDialogs::pickImages(QString initialFolder)
{
    auto *dialog = new QFileDialog(dialogParent(), QStringLiteral("Scegli le foto"),
                                   folderOr(initialFolder, QStandardPaths::PicturesLocation));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(nameFilter(QStringLiteral("Immagini"), imageExtensions()));
    co_return co_await run(dialog);
}
