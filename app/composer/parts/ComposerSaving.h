#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerGeometry.h"
#include "composer/models/ProjectComposerModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ComposerTasks;
class QDialog;
class QWidget;

// Saving the open project: the save dialog (name and autosave switch), the
// save under that name, the autosave of page changes, and the undo
// snapshots many edits push with the steps through them. The editor makes
// it and owns the document it saves; the name and the switch live here.
class ComposerSaving : public QObject {
    Q_OBJECT
public:
    // What a save needs: the editor's running work, its arguments and page
    // sizes as they stand at each save, and the window the dialog opens over.
    struct Deps {
        ComposerTasks &tasks;
        const ComposerArgs &args;
        const FittedSizes &sizes;
        QWidget *dialogParent = nullptr;
    };

    explicit ComposerSaving(Deps deps, QObject *parent = nullptr);

    const QString &projectName() const { return m_projectName; }
    bool autoSave() const { return m_autoSave; }
    // The name and the switch of the project found in the store (none: a
    // new project, unnamed, without autosave).
    void restore(const std::optional<ProjectComposerModel> &project);

    void openSaveDialog();
    // The dialog's "Salva": the texts are rendered, then the project saved;
    // the dialog closes once the save succeeded, and the project is marked
    // saved unless it was changed after the save copied it.
    QCoro::Task<> onTapSaveProject();
    // Writes the project to the store; `undo` writes an undo snapshot. A
    // write that fails leaves its reason in `failureReason` when given.
    QCoro::Task<bool> saveProject(bool undo, std::shared_ptr<QString> failureReason = nullptr);
    // Saves the project; a second after the save it is marked saved, unless
    // it was changed after the save copied it. A failure is told once, not
    // at every page change, until a save succeeds again.
    QCoro::Task<> autoSaveProject();
    // Pushes an undo snapshot of the document as it stands.
    void saveProjectUndoRedo();
    // "Impossibile salvare il progetto: " and the reason.
    static QString saveFailureText(const QString &reason);
    static bool canUndo();
    static bool canRedo();
    void undoRedo(qint64 step);

Q_SIGNALS:
    // An undo or redo step replaced the working document.
    void documentRestored();
    // A save from the dialog ended, saved or not.
    void saveEnded();

private:
    // Shown in the save dialog while it is open, else in a message.
    void showSaveFailure(const QString &reason);

    Deps m_deps;
    QString m_projectName;
    bool m_autoSave = false;
    bool m_saving = false;
    bool m_autoSaveFailureTold = false;
    QPointer<QDialog> m_saveDialog;
};
