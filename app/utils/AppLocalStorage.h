#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

// The key-value stores and the working folders; never instantiated.
class AppLocalStorage {
public:
    AppLocalStorage() = delete;

    // --- working folders, clean-up and backup -----------------------------
    // Root "KelvoraSoftwareStorage/" in the documents folder, with "TEMP/";
    // the empty text on failure (logged).
    static QCoro::Task<QString> createFolderRoot();
    // A new project folder under the root, named from the local time; a name
    // already taken gets a suffix ("_1", "_2" ...). The empty text on failure.
    static QCoro::Task<QString> createFolderProject();
    // Last non-empty segment of a path split at "/".
    static QString getFolderProjectName(const QString &path);
    // Path of a new temporary file name in "TEMP/" (the file is not created);
    // never the name of a file already there.
    static QCoro::Task<QString> getFullPathTemp(bool addRandom = false, bool isPNG = false);
    // Path of a page ("pag_") or text ("text_") rendering in the project's
    // "preview/" folder; the empty text while the root is unset. Throws when
    // the project folder name is not a plain name or the folder is missing.
    static QCoro::Task<QString> getFullPathPreview(qint64 pageNumber, QString folderProject,
                                                   std::optional<QString> textId = std::nullopt);
    // Deletes the root with all it holds.
    static QCoro::Task<> DeleteDirectory();
    // Copies the project list store file to its "_BKP" file.
    static QCoro::Task<> backupAllProject(qint64 savedProjects);
    // Report on the root; deletes the whole root when both counts are 0.
    static QCoro::Task<QString> InfoFolderKelvoraSoftwareStorage(qint64 cartLines, qint64 savedProjects);

    // Folder name made of year, month, day, hour, minute, second without
    // leading zeros (different times may give the same name).
    static QString folderNameFor(const QDateTime &localTime);
    // --- end of working folders, clean-up and backup ----------------------
};
