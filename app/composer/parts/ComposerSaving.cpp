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

ComposerSaving::ComposerSaving(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{ }

void ComposerSaving::restore(const std::optional<ProjectComposerModel> &project)
{
    m_projectName = project ? project->projectName : QString();
    m_autoSave = project ? project->autoSave.value_or(false) : false;
}

QCoro::Task<bool> ComposerSaving::saveProject(bool undo)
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
    args.variant = editorArgs.productVariation;
    args.product = editorArgs.product;
    args.wCopComposer = sizes.wCop;
    args.hCopComposer = sizes.hCop;
    args.wPageComposer = sizes.wPage;
    args.hPageComposer = sizes.hPage;
    args.options = editorArgs.productOptionsModel;
    args.selectedTheme = editorArgs.selectedTheme;
    args.selectedSubThemes = editorArgs.selectedSubThemes;
    args.selectedFashionOption = editorArgs.selectedFashionOption;
    args.autoSave = m_autoSave;
    const bool ok = co_await StaticFunctionComposer::SaveProject(std::move(args));
    co_return ok;
}

void ComposerSaving::saveProjectUndoRedo()
{
    m_deps.tasks.launch(
        [](QPointer<ComposerSaving> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await self->saveProject(true);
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
    dialog->open();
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
    // The save copies the document as it is now; an edit made while it is
    // written keeps the project unsaved.
    const quint64 edits = DragDropComposer::documentEdits;
    try {
        ok = co_await saveProject(false);
    } catch (const StaticFunctionComposer::SaveRefused &e) {
        refused = e.message();
    } catch (const std::exception &e) {
        // The list could not be read: nothing was written, and the project
        // stays unsaved.
        qWarning().noquote() << "onTapSaveProject:" << e.what();
    }
    if (!self)
        co_return;
    m_saving = false;
    if (!refused.isEmpty()) {
        // The stored project is left as it was, and the customer is told why.
        StaticClass::kvMessageDialog(m_deps.dialogParent, QStringLiteral("Salvataggio progetto"), refused);
        co_return;
    }
    if (ok) {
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
    // Taken as the save copies the document: an edit made while the save
    // runs, or in the second after it, is not in the store.
    const quint64 edits = DragDropComposer::documentEdits;
    try {
        ok = co_await saveProject(false);
    } catch (const std::exception &e) {
        qWarning().noquote() << "autoSave:" << e.what();
    }
    co_await KvDelay::wait(1000);
    if (!self || !ok || edits != DragDropComposer::documentEdits)
        co_return;
    DragDropComposer::isProjectSaved = true;
    const KvChanges::NotAnEdit saved;
    KvChanges::markDirty(KvChanges::Document);
}
