/*
 * Builds a QFileDialog for each request and awaits its answer in a coroutine. The three public
 * requests set up their dialog and hand it to run(), which sizes and shows it, turns its end into
 * the result of a promise, and deletes it. An empty list from run() stands for a cancelled dialog;
 * openFile() and saveFile() turn that into nullopt, while pickImages() passes it on as it is.
 */
#include "platform/QtFileDialogs.h"
#include "platform/KvWindowInputHold.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QTreeView>

namespace {

QWidget *dialogParent()
{
    return KvPlatform::windowManager().window();
}

// The file list's dates in Italian (Qt writes them in the system's
// language, which need not be the program's).
class ItalianDatesModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel's columns are name, size, type and date modified, counted from 0.
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                // The index belongs to this proxy; the file model understands only its own, hence
                // the mapping. An invalid date falls through to Qt's own text below.
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid())
                    return QLocale(QLocale::Italian, QLocale::Italy)
                        .toString(modified, QStringLiteral("d MMM yyyy HH:mm"));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// The picker takes a share of the window it opens over, and its detail
// list shows every column whole, the names taking what is left.
void fitPickerToWindow(QFileDialog *dialog)
{
    dialog->setProxyModel(new ItalianDatesModel(dialog));
    if (const QWidget *window = dialogParent()) {
        const QSize area = window->size();
        // The minimum wins over a small window: 1000 x 800 gives 700 x 600, but 800 x 500 would
        // give 560 x 375 and gets 640 x 420.
        dialog->resize(qMax(640, qRound(area.width() * 0.7)), qMax(420, qRound(area.height() * 0.75)));
    }
    // The list is found by the object name Qt gives it; where there is no such child, the columns
    // keep their default widths.
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        // Column 0 is to take the spare width, so the last column must not stretch as well.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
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
        // Each extension is offered in both cases: "jpg" under the label "Immagini" gives
        // "Immagini (*.jpg *.JPG)". One without letters has a single form and is listed once.
        if (ext.toUpper() != ext.toLower())
            patterns << QStringLiteral("*.") + ext.toUpper();
    }
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

QCoro::Task<QStringList> QtFileDialogs::run(QFileDialog *dialog)
{
    // The dialog can be deleted with its parent during the wait, and this pointer then turns null.
    QPointer<QFileDialog> guard(dialog);
    // Finished by the dialog's answer, or as cancelled when the dialog goes
    // away with its parent before anyone answered it.
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    // Can be called twice, since the dialog is also destroyed after a normal answer. The first
    // result stands and later ones are ignored.
    auto finish = [promise](int result) {
        if (promise->future().isFinished())
            return;
        promise->addResult(result);
        promise->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    // The callback holds the promise and does not touch the dialog, whose QFileDialog part is
    // already gone when this signal comes.
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });

    // Over its window and holding that window's input, without being modal
    // to Qt, which would drop the window's close box while it shows.
    kvHoldWindowWhileShown(dialog);
    fitPickerToWindow(dialog);
    dialog->show();
    const int result = co_await promise->future();
    // Past this point `dialog` is used directly, so a deleted one has to end the coroutine here.
    if (!guard)
        co_return QStringList();
    // The selection is read only after acceptance, as a cancelled dialog may still have one.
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
    // The title doubles as the filter's label. Without extensions no filter is set and files of
    // every type are offered.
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
    // Lets the user name a file that does not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!extensions.isEmpty()) {
        dialog->setNameFilter(nameFilter(title, extensions));
        // Added to a name typed without an extension: with {"png", "jpg"}, "foto" becomes
        // "foto.png". The order of the extensions therefore matters.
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
    // The plural mode allows several photos to be chosen at once.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(nameFilter(QStringLiteral("Immagini"), imageExtensions()));
    co_return co_await run(dialog);
}
