// Saving under a name, autosave on page changes, and undo and redo.

#include "composer/parts/ComposerSaving.h"

#include "composer/ComposerScreenWidgets.h"
#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/parts/ComposerEditorPorts.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/KvWritesInFlight.h"
#include "utils/StaticClass.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString unreadableListReason = QStringLiteral("l'elenco dei progetti salvati non si può leggere.");

} // namespace

ComposerSaving::ComposerSaving(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

QString ComposerSaving::saveFailureText(const QString &reason)
{
    return QStringLiteral("Impossibile salvare il progetto: ") + reason;
}

void ComposerSaving::showSaveFailure(const QString &reason)
{
    if (m_saveDialog) {
        if (auto *label = m_saveDialog->findChild<QLabel *>(QStringLiteral("saveProjectError"))) {
            label->setText(saveFailureText(reason));
            label->show();
            return;
        }
    }
    StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Salvataggio progetto"), saveFailureText(reason));
}

void ComposerSaving::restore(const std::optional<ProjectComposerModel> &project)
{
    m_projectName = project ? project->projectName : QString();
    m_autoSave = project ? project->autoSave.value_or(false) : false;
}

QCoro::Task<bool> ComposerSaving::saveProject(bool undo, std::shared_ptr<QString> failureReason)
{
    // Everything is copied before the first suspension: the editor may close
    // while the store is written.
    const ComposerArgs &editorArgs = m_deps.args;
    const FittedSizes &sizes = m_deps.sizes;
    StaticFunctionComposer::SaveProjectArgs args;
    args.undo = undo;
    args.projectName = m_projectName;
    args.folderName = editorArgs.folderProject;
    args.photos = editorArgs.photoList;
    args.choices = editorArgs.choices();
    args.wCopComposer = sizes.wCop;
    args.hCopComposer = sizes.hCop;
    args.wPageComposer = sizes.wPage;
    args.hPageComposer = sizes.hPage;
    args.autoSave = m_autoSave;
    args.failureReason = std::move(failureReason);
    const bool ok = co_await StaticFunctionComposer::SaveProject(std::move(args));
    co_return ok;
}

void ComposerSaving::saveProjectUndoRedo()
{
    m_deps.tasks.launch(
        [](QPointer<ComposerSaving> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            // Named, not a temporary inside co_await (GCC 12).
            QCoro::Task<bool> saving = self->saveProject(true);
            co_await std::move(saving);
            if (self)
                KvChanges::markDirty(KvChanges::Undo);
        }(QPointer<ComposerSaving>(this)),
        "ComposerSaving::saveProjectUndoRedo");
}

bool ComposerSaving::canUndo()
{
    return !DragDropComposer::listUndoRedo.empty() && DragDropComposer::indexUndoRedo >= 1;
}

bool ComposerSaving::canRedo()
{
    return DragDropComposer::indexUndoRedo < qint64(DragDropComposer::listUndoRedo.size()) - 1;
}

void ComposerSaving::undoRedo(qint64 step)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - getButtonUndoredo()"));
    if ((step < 0 && !canUndo()) || (step > 0 && !canRedo()))
        return;
    if (!StaticFunctionComposer::moveUndoRedo(step))
        return;
    Q_EMIT documentRestored();
    KvChanges::markDirty(KvChanges::Undo | KvChanges::Document);
}

void ComposerSaving::openSaveDialog()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - openSaveDialog()"));
    if (m_saveDialog) {
        m_saveDialog->raise();
        return;
    }
    QDialog *dialog = composerstyle::whiteDialog(m_deps.dialogParent ? m_deps.dialogParent->window() : nullptr,
                                                 QStringLiteral("saveProjectDialog"));
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(30, 24, 30, 24);
    col->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Salvataggio progetto"), dialog);
    QFont tf = title->font();
    tf.setPixelSize(24);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::color(AppColors::accent))));
    col->addWidget(title);
    auto *caption = new QLabel(QStringLiteral("Scrivi il nome del progetto"), dialog);
    col->addWidget(caption);
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("saveProjectName"));
    name->setFixedWidth(300);
    name->setMaxLength(50);
    name->setPlaceholderText(m_projectName);
    col->addWidget(name);
    auto *autoSave = new QCheckBox(dialog);
    autoSave->setObjectName(QStringLiteral("saveProjectAutoSave"));
    auto showAutoSave = [autoSave](bool on) {
        autoSave->setText(on ? QStringLiteral("Autosalvataggio progetto, attivo")
                             : QStringLiteral("Attiva Autosalvataggio progetto"));
        autoSave->setStyleSheet(on ? QStringLiteral("color: %1;").arg(AppColors::css(AppColors::okGreen))
                                   : QStringLiteral("color: black;"));
    };
    autoSave->setChecked(m_autoSave);
    showAutoSave(m_autoSave);
    col->addWidget(autoSave);
    // Why the last "Salva" did not save; hidden until one fails.
    auto *failure = new QLabel(dialog);
    failure->setObjectName(QStringLiteral("saveProjectError"));
    failure->setWordWrap(true);
    failure->setMaximumWidth(420);
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::errorRed)));
    failure->hide();
    col->addWidget(failure);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    AppButtonOptions bo;
    bo.width = 100;
    bo.height = 34;
    bo.fontSize = 14;
    bo.bgColor = AppColors::color(AppColors::greyButton);
    bo.textColor = Qt::white;
    auto *cancel = new AppButton([dialog] { dialog->reject(); }, QStringLiteral("Annulla"), bo, dialog);
    cancel->setObjectName(QStringLiteral("saveProjectCancel"));
    auto *save = new AppButton([this] { m_deps.tasks.launch(onTapSaveProject(), "ComposerSaving::onTapSaveProject"); },
                               QStringLiteral("Salva"), bo, dialog);
    save->setObjectName(QStringLiteral("saveProjectSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    col->addLayout(buttons);

    // The name and the switch take effect at once, also when the dialog is
    // then cancelled.
    // Both are stored with the project: a save already running does not hold
    // them.
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_projectName = text;
        KvChanges::markDirty(KvChanges::Document);
    });
    connect(name, &QLineEdit::returnPressed, this,
            [this] { m_deps.tasks.launch(onTapSaveProject(), "ComposerSaving::onTapSaveProject"); });
    connect(autoSave, &QCheckBox::toggled, this, [this, showAutoSave, name](bool on) {
        m_autoSave = on;
        ++DragDropComposer::documentEdits;
        showAutoSave(on);
        name->setFocus();
    });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_saveDialog = dialog;
    dialog->show();
    name->setFocus();
}

QCoro::Task<> ComposerSaving::onTapSaveProject()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - onTapSaveProject()"));
    QPointer<ComposerSaving> self(this);
    if (m_saving)
        co_return;
    m_saving = true;
    // From the press on: closing the window now waits for this save.
    const KvWritesInFlight::Hold inFlight;
    co_await m_deps.tasks.renderText();
    if (!self)
        co_return;
    bool ok = false;
    QString refused;
    auto failure = std::make_shared<QString>();
    // The save copies the document as it is now; an edit made while it is
    // written keeps the project unsaved.
    const quint64 edits = DragDropComposer::documentEdits;
    try {
        // Named, not a temporary inside co_await (GCC 12).
        QCoro::Task<bool> saving = saveProject(false, failure);
        ok = co_await std::move(saving);
    } catch (const StaticFunctionComposer::SaveRefused &e) {
        refused = e.message();
    } catch (const std::exception &e) {
        // The list could not be read: nothing was written, and the project
        // stays unsaved.
        qWarning().noquote() << "onTapSaveProject:" << e.what();
        *failure = unreadableListReason;
    }
    if (!self)
        co_return;
    m_saving = false;
    if (!refused.isEmpty()) {
        // The stored project is left as it was, and the customer is told why.
        StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Salvataggio progetto"), refused);
        co_return;
    }
    if (!ok && !failure->isEmpty())
        showSaveFailure(*failure);
    if (ok) {
        m_autoSaveFailureTold = false;
        if (edits == DragDropComposer::documentEdits) {
            DragDropComposer::isProjectSaved = true;
            const KvChanges::NotAnEdit saved;
            KvChanges::markDirty(KvChanges::Document);
        }
        if (m_saveDialog)
            m_saveDialog->accept();
    }
    co_await KvDelay::wait(0);
    if (!self)
        co_return;
    Q_EMIT saveEnded();
}

QCoro::Task<> ComposerSaving::autoSaveProject()
{
    QPointer<ComposerSaving> self(this);
    // Held until the project is marked saved: a close meanwhile waits, and
    // then has nothing to ask about.
    const KvWritesInFlight::Hold inFlight;
    bool ok = false;
    auto failure = std::make_shared<QString>();
    // Taken as the save copies the document: an edit made while the save
    // runs, or in the second after it, is not in the store.
    const quint64 edits = DragDropComposer::documentEdits;
    try {
        QCoro::Task<bool> saving = saveProject(false, failure);
        ok = co_await std::move(saving);
    } catch (const StaticFunctionComposer::SaveRefused &e) {
        // The stored project is kept on purpose: nothing failed.
        qWarning().noquote() << "autoSave:" << e.message();
    } catch (const std::exception &e) {
        qWarning().noquote() << "autoSave:" << e.what();
        *failure = unreadableListReason;
    }
    if (self && !failure->isEmpty() && !m_autoSaveFailureTold) {
        // Every page change saves again: the customer hears of it once,
        // not at every page.
        m_autoSaveFailureTold = true;
        StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Salvataggio progetto"),
                                     saveFailureText(*failure));
    } else if (self && ok) {
        m_autoSaveFailureTold = false;
    }
    co_await KvDelay::wait(1000);
    if (!self || !ok || edits != DragDropComposer::documentEdits)
        co_return;
    DragDropComposer::isProjectSaved = true;
    const KvChanges::NotAnEdit saved;
    KvChanges::markDirty(KvChanges::Document);
}
