#pragma once

#include "platform/KvPlatform.h"

#include <functional>

class QFileDialog;

// Open, save and image-picker dialogs. Each dialog is shown over the window,
// holding its input (kvHoldWindowWhileShown), and awaited; nothing here runs
// a nested event loop.
class QtFileDialogs : public IFileDialogs {
public:
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions, QString initialFolder) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName, QStringList extensions,
                                                 QString initialFolder) override;
    QCoro::Task<QStringList> pickImages(QString initialFolder) override;

    // The file types the image picker offers.
    static QStringList imageExtensions();
    // "Label (*.a *.b)" from extensions without dots.
    static QString nameFilter(const QString &label, const QStringList &extensions);

private:
    // Opens `dialog`, waits for it and returns the chosen files (none when
    // cancelled). The dialog is deleted afterwards.
    static QCoro::Task<QStringList> run(QFileDialog *dialog);
};
