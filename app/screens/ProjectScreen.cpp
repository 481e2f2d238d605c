/*
 * Shows the stored projects as cards and runs the work behind the card buttons. getProjectList
 * fills the view in two steps: cards from summaries first, then the whole projects, which the
 * actions need; a click in between is parked in m_state.pendingAction. onCardAction sends a click
 * to its method, and delete, clone and export go through a dialog to a run* coroutine. Those
 * coroutines and importProject work under a BusyScope, whose flags refresh() turns into what is
 * visible and clickable. The screen may close during a wait, so the coroutines hold a QPointer to
 * it.
 */
#include "screens/ProjectScreen.h"

#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "screens/KvOpen.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppLoader.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/common/KvHistoryGrid.h"
#include "screens/widgets/project/ItemProjectScreen.h"
#include "screens/widgets/project/ProjectNameDialog.h"
#include "theme/AppColors.h"
#include "theme/KvFonts.h"
#include "theme/KvGlyphs.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/Header/Header.h"
#include "widgets/KvWindowMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kProjectScreenSource = QStringLiteral("ProjectScreen");
const QString deleteFailedTitle = QStringLiteral("Errore eliminazione progetto");
const QString cloneFailedTitle = QStringLiteral("Errore Clona Progetto");
} // namespace

// Held as a local of the coroutine doing the work, so a return or an exception ends the busy state
// through the destructor. The waiting flag decides whether the waiting panel covers the list: true
// for export and import, false for delete and clone.
class ProjectScreen::BusyScope {
public:
    BusyScope(ProjectScreen *screen, bool waiting) : m_screen(screen)
    {
        screen->m_state.busy = true;
        screen->m_state.isWaitingExport = waiting;
        screen->refresh();
    }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

    void end()
    {
        if (ProjectScreen *s = m_screen) {
            // Cleared before anything else, so end() takes effect once: a coroutine can call it
            // early, ahead of a dialog, and the destructor then finds nothing to do. It also keeps
            // a slot on operationFinished from running it again.
            m_screen = nullptr;
            s->m_state.busy = false;
            s->m_state.isWaitingExport = false;
            s->refresh();
            Q_EMIT s->operationFinished();
        }
    }

private:
    // Becomes null when the screen is destroyed, which turns end() into a no-op for an operation
    // that outlives it.
    QPointer<ProjectScreen> m_screen;
};

ProjectScreen::ProjectScreen(Args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectScreen"));
    // The highlight of an imported project lasts while this screen is open.
    DragDropComposer::importedFolderProject.clear();
    // build() has to come first, because refresh() uses the widgets and the model it creates.
    // isLoading starts as true, so this first refresh() shows the loader.
    build();
    refresh();
    // On the next turn: the screen shows its spinner first, whatever the
    // size of the list.
    kvLaunchNextTurn(
        this, [this] { return getProjectList(); }, "ProjectScreen::getProjectList");
    KvDataLog::SendCrashlyticsLog(kProjectScreenSource, QStringLiteral("initState()"), QStringLiteral("initState"));
}

ProjectScreen::~ProjectScreen() = default;

void ProjectScreen::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header =
        new Header({.logoGoesHome = true, .showProjects = false, .showAccount = true, .mode = HeaderMode::Full}, this);
    column->addWidget(m_header);

    m_titleRow = new QWidget(this);
    auto *titleRow = new QHBoxLayout(m_titleRow);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    m_leadBlank = new QWidget(m_titleRow);
    titleRow->addWidget(m_leadBlank);
    auto *title = new QLabel(QStringLiteral("I miei progetti"), m_titleRow);
    title->setObjectName(QStringLiteral("projectScreenTitle"));
    title->setFont(KvFonts::font(KvFonts::fallbackFamily(), 24, QFont::Bold));
    titleRow->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
    titleRow->addStretch(1);
    m_importHolder = new QWidget(m_titleRow);
    auto *importLine = new QHBoxLayout(m_importHolder);
    importLine->setContentsMargins(0, 10, 0, 0);
    AppButtonOptions importStyle;
    importStyle.width = 300;
    importStyle.fontSize = 20;
    importStyle.iconSize = 20;
    importStyle.iconData = KvGlyphs::icon(KvGlyphs::Glyph::Upload, 20, Qt::white);
    // The button's callback holds a guarded pointer instead of this, so a call after the screen is
    // gone does nothing.
    QPointer<ProjectScreen> self(this);
    m_import = new AppButton(
        [self] {
            if (self)
                kvLaunch(self->importProject(), "ProjectScreen::importProject");
        },
        QStringLiteral("Importa progetto"), importStyle, m_importHolder);
    m_import->setObjectName(QStringLiteral("importProjectButton"));
    importLine->addWidget(m_import, 0, Qt::AlignCenter);
    titleRow->addWidget(m_importHolder);
    titleRow->addStretch(1);
    column->addWidget(m_titleRow);

    m_body = new QStackedWidget(this);
    m_loader = new AppLoader(m_body);
    m_body->addWidget(m_loader);

    m_waiting = new QWidget(m_body);
    auto *waitingCentre = new QVBoxLayout(m_waiting);
    m_waitingBox = new QWidget(m_waiting);
    auto *waitingColumn = new QVBoxLayout(m_waitingBox);
    auto *spinner = new AppLoader(m_waitingBox);
    spinner->setFixedSize(48, 48);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    waitingColumn->addSpacing(20);
    AppTypographyOptions waitText;
    waitText.fontSize = 26;
    waitText.weight = QFont::Normal;
    waitText.selfAlign = Qt::AlignHCenter;
    waitingColumn->addWidget(new AppTypographyWidget(waitingText, waitText, m_waitingBox), 0, Qt::AlignHCenter);
    waitingColumn->addStretch(1);
    waitingCentre->addWidget(m_waitingBox, 0, Qt::AlignCenter);
    m_body->addWidget(m_waiting);

    auto *listPage = new QWidget(m_body);
    auto *listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 10, 0, 0);
    m_listBox = new QWidget(listPage);
    m_listBox->setObjectName(QStringLiteral("projectListBox"));
    m_listBox->setAttribute(Qt::WA_StyledBackground);
    m_listBox->setStyleSheet(QStringLiteral("#projectListBox { background: white; }"));
    auto *boxLayout = new QVBoxLayout(m_listBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_listPages = new QStackedWidget(m_listBox);
    m_empty = new QLabel(QStringLiteral("Nessun progetto presente"), m_listPages);
    m_empty->setObjectName(QStringLiteral("projectListEmpty"));
    static_cast<QLabel *>(m_empty)->setAlignment(Qt::AlignCenter);
    m_empty->setFont(KvFonts::font(KvFonts::fallbackFamily(), 36, QFont::Normal));
    m_listPages->addWidget(m_empty);

    m_model = new ProjectCardsModel(this);
    m_delegate = new ItemProjectScreen(this);
    m_grid = KvHistoryGrid::cardGrid(m_model, m_delegate, QStringLiteral("projectGrid"), m_listPages);
    // A bar that is always there keeps the usable width the same for a short and a long list;
    // applySizes subtracts its width without asking whether it is shown.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->verticalScrollBar()->setSingleStep(20);
    m_listPages->addWidget(m_grid);
    boxLayout->addWidget(m_listPages);
    listColumn->addWidget(m_listBox, 0, Qt::AlignHCenter | Qt::AlignTop);
    listColumn->addStretch(1);
    // This must stay the third page added, after the loader and the waiting panel, because
    // refresh() fetches it as widget(2).
    m_body->addWidget(listPage);
    column->addWidget(m_body, 1);

    connect(m_delegate, &ItemProjectScreen::actionRequested, this, &ProjectScreen::onCardAction);
    // Comes last, since it sizes widgets created throughout this method and reads the scroll bar
    // of the grid.
    applySizes();
}

// Derives the sizes from the window, not from this widget. A 1280 x 800 window gives a 64 wide
// lead blank, a 426 wide import holder, a 1024 x 400 waiting box and a 1152 x 560 list box. At a
// width of 900 the import holder stops at 310, as a third would be only 300, narrower than its
// button.
void ProjectScreen::applySizes()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    const int w = window.width();
    const int h = window.height();
    m_leadBlank->setFixedWidth(qRound(w * 0.05));
    m_importHolder->setFixedWidth(qMax(310, w / 3));
    m_waitingBox->setFixedSize(qRound(w * 0.8), qRound(h * 0.5));
    m_listBox->setFixedSize(qRound(w * 0.9), qRound(h * 0.7));
    // Two columns, 10 apart, each card at most (W - 50) / 2 wide.
    const int usable = m_listBox->width() - m_grid->verticalScrollBar()->sizeHint().width() - 2;
    // With a 1152 wide list box and a scroll bar of 16, usable is 1134 and a column 567; the card
    // gets min(615, 557) = 557, which leaves the gap of 10 inside the cell. The lower bounds of 1
    // keep both widths positive in a tiny window.
    const int column = qMax(1, usable / 2);
    m_delegate->setCardWidth(qMax(1, qMin((w - 50) / 2, column - 10)));
    m_grid->setGridSize(QSize(column, ItemProjectScreen::kCardHeight + 10));
    // The thumbnail side is in device pixels: a ratio of 1.5 asks for one and a half times
    // kPictureSide, and a ratio below 1 counts as 1.
    m_model->setThumbnailSide(qRound(ItemProjectScreen::kPictureSide * qMax(1.0, devicePixelRatioF())));
}

void ProjectScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void ProjectScreen::refresh()
{
    // The import button is hidden only under the waiting panel. During a delete or a clone it
    // stays visible, and importProject itself turns the click away.
    m_importHolder->setVisible(!m_state.isWaitingExport);
    // Loading wins over waiting, and the list page is the fallback when neither flag is set.
    QWidget *page = m_state.isLoading ? static_cast<QWidget *>(m_loader)
        : m_state.isWaitingExport     ? m_waiting
                                      : m_body->widget(2);
    m_body->setCurrentWidget(page);
    // The model decides between the empty text and the grid, not projectList, because cards built
    // from summaries are on screen before the projects are read.
    m_listPages->setCurrentWidget(m_model->rowCount() == 0 ? m_empty : static_cast<QWidget *>(m_grid));
    m_grid->setEnabled(!m_state.busy);
    m_grid->viewport()->update();
}

const ProjectComposerModel *ProjectScreen::projectAt(int row) const
{
    // Null for a row outside the list. The pointer goes into projectList and is good only until
    // the next load replaces that vector, so the dialogs and coroutines below keep copies of the
    // project.
    return row >= 0 && size_t(row) < m_state.projectList.size() ? &m_state.projectList[size_t(row)] : nullptr;
}

QCoro::Task<> ProjectScreen::getProjectList()
{
    QPointer<ProjectScreen> self(this);
    // From here until the read ends, a card click is parked by onCardAction, or dropped if an
    // operation is running.
    m_state.listReady = false;
    // The cards first, from the summaries the store keeps beside the list;
    // the whole projects, which the card actions work on, follow.
    bool summarised = false;
    std::vector<KvProjectSummaries::Summary> summaries;
    try {
        summaries = co_await KvProjectSummaries::load();
        summarised = true;
    } catch (...) {
        // The whole read below reports it.
    }
    if (!self)
        co_return;
    // An empty but successful summary list counts too: it ends the spinner and shows the empty
    // text. When the summaries fail, the screen stays as it is until the whole read ends.
    if (summarised) {
        std::vector<ProjectCard> cards;
        cards.reserve(summaries.size());
        for (const auto &summary : summaries)
            cards.push_back(ProjectCard::from(summary));
        self->m_state.isLoading = false;
        self->m_model->setCards(std::move(cards));
        self->refresh();
    }
    std::vector<ProjectComposerModel> projects;
    QString failure;
    bool failed = false;
    try {
        projects = co_await StaticFunctionComposer::LoadAllProject(true);
    } catch (const KvError &e) {
        // KvError needs its own handler ahead of the general one, which would otherwise take it
        // and lose the prefix.
        failed = true;
        failure = QStringLiteral("Exception: ") + e.message();
    } catch (...) {
        failed = true;
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    if (failed) {
        // What the screen showed stays; a failed first load keeps the spinner.
        self->m_state.listReady = true;
        // The parked click is forgotten, since the projects it was waiting for were not read.
        self->m_state.pendingAction.reset();
        KvHistoryGrid::reportFailure(self, QStringLiteral("Errore Lista Progetti"), failure, kProjectScreenSource,
                                     QStringLiteral("LoadProjects"));
        Q_EMIT self->listLoaded();
        co_return;
    }
    std::vector<ProjectCard> cards;
    cards.reserve(projects.size());
    for (const ProjectComposerModel &p : projects)
        cards.push_back(ProjectCard::from(p));
    self->m_state.projectList = std::move(projects);
    self->m_state.isLoading = false;
    // Compared before the cards are moved away. When the summaries already gave the same cards,
    // the model is left alone.
    self->m_state.listReady = true;
    // Unless the list changed in between, the cards shown are these.
    const bool sameCards = cards == self->m_model->cards();
    if (!sameCards)
        self->m_model->setCards(std::move(cards));
    self->refresh();
    Q_EMIT self->listLoaded();
    // Clicked while the projects were still being read: the card clicked,
    // unless it moved meanwhile.
    const auto pending = std::exchange(self->m_state.pendingAction, std::nullopt);
    if (self && pending && sameCards)
        self->onCardAction(pending->first, pending->second);
}

void ProjectScreen::onCardAction(int action, int row)
{
    if (!m_state.listReady && !m_state.busy && row >= 0 && row < m_model->rowCount()) {
        // There is one slot, so a second click before the projects are ready replaces the first.
        // The row is checked against the model, because projectList may still be empty at this
        // point.
        m_state.pendingAction = std::make_pair(action, row);
        return;
    }
    // The lookup fails for a row without a project, for example after a failed first load, and the
    // click is then ignored.
    const ProjectComposerModel *project = projectAt(row);
    if (!project || m_state.busy)
        return;
    switch (action) {
    case ItemProjectScreen::Edit:
        // The editor's door asks the editor holding the working document
        // once the project has been read.
        kvLaunch(editProject(project->kvFolderProject), "ProjectScreen::editProject");
        break;
    case ItemProjectScreen::Delete:
        deleteProject(*project);
        break;
    case ItemProjectScreen::Clone:
        clonaProject(*project);
        break;
    case ItemProjectScreen::Export:
        exportProject(*project);
        break;
    default:
        break;
    }
}

QCoro::Task<> ProjectScreen::editProject(QString folderProject)
{
    QPointer<ProjectScreen> self(this);
    std::optional<StaticFunctionComposer::OpenedProject> opened =
        co_await StaticFunctionComposer::OpenProject(folderProject);
    if (!self)
        co_return;
    // An empty result means that no project was found; the user is told and stays on this screen.
    if (!opened) {
        StaticClass::kvMessageDialog(self, QStringLiteral("Operazione non valida"),
                                     QStringLiteral("Siamo spiacenti, non abbiamo trovato il progetto salvato."));
        co_return;
    }
    // The photo list is optional. It has to be read before the next statement moves the project
    // into the editor's arguments.
    if (opened->project.kvPhotoList)
        StaticClass::setTAG_SortOptions(*opened->project.kvPhotoList);
    KvOpen::editor(self, ComposerArgs::fromStoredProject(std::move(opened->project), std::move(opened->asStored)));
}

void ProjectScreen::deleteProject(const ProjectComposerModel &project)
{
    if (m_state.busy)
        return;
    QPointer<ProjectScreen> self(this);
    KvMessageDialogOptions options;
    // The answer may come much later, so the callback owns a copy of the project; the reference
    // passed in points into a list that a reload replaces.
    options.callBack = [self, project] {
        // The coroutine lambda takes its data as parameters, not captures. Parameters are copied
        // into the coroutine's frame, whereas captures would die with the temporary lambda at the
        // end of this expression, while the task may still be suspended.
        kvLaunch(
            [](QPointer<ProjectScreen> self, ProjectComposerModel project) -> QCoro::Task<> {
                if (self)
                    co_await self->runDelete(project);
            }(self, project),
            "ProjectScreen::deleteProject");
    };
    StaticClass::kvMessageDialog(
        this, QStringLiteral("eliminazione progetto"),
        QStringLiteral("Vuoi eliminare il progetto ") + project.projectName + QStringLiteral("?"), options);
}

QCoro::Task<bool> ProjectScreen::runStoreWrite(std::function<QCoro::Task<bool>()> write, QString failedTitle,
                                               QString refusedText)
{
    // Tested again although the dialogs did so before opening, because another operation may have
    // started before the answer. The refusal is silent: false without a message.
    if (m_state.busy)
        co_return false;
    QPointer<ProjectScreen> self(this);
    BusyScope busy(this, false);
    bool written = false;
    QString failure;
    try {
        // write is a parameter of this coroutine and so outlives the task it starts, along with
        // the project copy it captured.
        QCoro::Task<bool> running = write();
        written = co_await std::move(running);
        // A write that answers false shows the caller's refusal text; one that throws shows the
        // text of the exception. Both then take the same failure path.
        if (!written)
            failure = refusedText;
    } catch (...) {
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return false;
    if (!written) {
        // Nothing was written: the list on screen is still the stored one.
        busy.end();
        StaticClass::kvFailureDialog(self, failedTitle, failure);
        co_return false;
    }
    // The busy state lasts through this read and ends when the coroutine returns, so after a
    // successful write listLoaded comes before operationFinished. The result true speaks of the
    // write alone: getProjectList reports a failed read itself.
    co_await self->getProjectList();
    co_return true;
}

QCoro::Task<bool> ProjectScreen::runDelete(ProjectComposerModel project)
{
    const QString refused =
        QStringLiteral("Non è stato possibile eliminare il progetto ") + project.projectName + QStringLiteral(".");
    // Named first: a temporary inside a co_await expression can be destroyed twice.
    std::function<QCoro::Task<bool>()> write = [project] { return StaticFunctionComposer::DeleteProject(project); };
    QCoro::Task<bool> running = runStoreWrite(std::move(write), deleteFailedTitle, refused);
    const bool deleted = co_await std::move(running);
    co_return deleted;
}

ProjectNameDialog *ProjectScreen::clonaProject(const ProjectComposerModel &project)
{
    if (m_state.busy)
        return nullptr;
    auto *dialog = new ProjectNameDialog({.title = QStringLiteral("Clona progetto"),
                                          .label = QStringLiteral("Scrivi il nome del progetto"),
                                          .initialName = project.projectName,
                                          .hint = QString(),
                                          .cancelText = QStringLiteral("annulla"),
                                          .confirmText = QStringLiteral("salva")},
                                         this);
    QPointer<ProjectScreen> self(this);
    QPointer<ProjectNameDialog> guard(dialog);
    // Both objects are guarded because the dialog can go away while the clone runs. As the dialog
    // stays open after a failure, this can run several times, each time with the name then in the
    // field.
    connect(dialog, &ProjectNameDialog::confirmed, this, [self, guard, project] {
        if (!self || !guard)
            return;
        kvLaunch(
            [](QPointer<ProjectScreen> self, QPointer<ProjectNameDialog> guard,
               ProjectComposerModel project) -> QCoro::Task<> {
                // Marks the dialog as working until the clone has ended and the list has been read
                // again.
                guard->setWorking(true);
                const QString name = guard->name();
                const bool cloned = co_await self->runClone(project, name);
                if (!guard)
                    co_return;
                guard->setWorking(false);
                // A clone that failed keeps the dialog open to try again.
                if (cloned)
                    guard->accept();
            }(self, guard, project),
            "ProjectScreen::clonaProject");
    });
    dialog->open();
    return dialog;
}

QCoro::Task<bool> ProjectScreen::runClone(ProjectComposerModel project, QString name)
{
    const QString refused = QStringLiteral("Non è stato possibile salvare il progetto clonato.");
    // Project and name are captured by value, so the write does not depend on the dialog or on the
    // list staying alive.
    std::function<QCoro::Task<bool>()> write = [project, name] {
        return StaticFunctionComposer::CloneProject(project, name);
    };
    QCoro::Task<bool> running = runStoreWrite(std::move(write), cloneFailedTitle, refused);
    const bool cloned = co_await std::move(running);
    co_return cloned;
}

ProjectNameDialog *ProjectScreen::exportProject(const ProjectComposerModel &project)
{
    if (m_state.busy)
        return nullptr;
    auto *dialog = new ProjectNameDialog({.title = QStringLiteral("Esporta progetto"),
                                          .label = QStringLiteral("Scrivi il nome file export"),
                                          .initialName = project.projectName,
                                          .hint = project.projectName,
                                          .cancelText = QStringLiteral("annulla"),
                                          .confirmText = QStringLiteral("procedi")},
                                         this);
    QPointer<ProjectScreen> self(this);
    QPointer<ProjectNameDialog> guard(dialog);
    connect(dialog, &ProjectNameDialog::confirmed, this, [self, guard, project] {
        if (!self || !guard)
            return;
        // Unlike a clone, an export closes its dialog before the work starts. The name is
        // therefore read first, and a failed export has to be started again from the card.
        const QString name = guard->name();
        guard->accept();
        kvLaunch(self->runExport(name, project), "ProjectScreen::exportProject");
    });
    dialog->open();
    return dialog;
}

QCoro::Task<> ProjectScreen::runExport(QString fileName, ProjectComposerModel project)
{
    if (m_state.busy)
        co_return;
    QPointer<ProjectScreen> self(this);
    BusyScope busy(this, true);
    QString result;
    try {
        // The co_await stays inside the try block so that an exception from the task ends up as
        // text in result.
        result = co_await StaticFunctionComposer::ExportProject(fileName, project);
    } catch (...) {
        // The store reports its failures as texts; anything else still ends
        // the wait and is shown.
        result = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    // Ends the wait first, so the waiting panel is gone before the message opens.
    busy.end();
    // A leading # marks success and the rest is the folder: "#Export/Casa" is reported as
    // "Export/Casa". A text without it, an empty one included, goes to the failure dialog.
    if (result.startsWith(QLatin1Char('#')))
        StaticClass::kvMessageDialog(self, QStringLiteral("Export Completato"),
                                     QStringLiteral("Troverai il progetto, nella cartella\r\n") + result.mid(1));
    else
        StaticClass::kvFailureDialog(self, QStringLiteral("Errore Export Progetto"), result);
}

QCoro::Task<> ProjectScreen::importProject()
{
    if (m_state.busy)
        co_return;
    QPointer<ProjectScreen> self(this);
    BusyScope busy(this, true);
    QString result;
    try {
        result = co_await StaticFunctionComposer::ImportProject();
    } catch (...) {
        // The exception is turned into a full failure text here, because the dialog below shows
        // result as it is.
        result = StaticClass::kvFailureText(kvCurrentErrorText());
    }
    if (!self)
        co_return;
    // Ended before the list is read again, unlike after a delete or a clone. The cards are back
    // during that read, and a click on one is parked until the projects are ready.
    busy.end();
    // The convention is the reverse of the export: an empty text means success, and other text is
    // the message to show. In that case the list is not read again.
    if (!result.isEmpty()) {
        StaticClass::kvMessageDialog(self, QStringLiteral("Importazione Progetto"), result);
        co_return;
    }
    co_await self->getProjectList();
    if (!self)
        co_return;
    StaticClass::kvMessageDialog(self, QStringLiteral("Import Completato"),
                                 QStringLiteral("Il progetto è stato importato correttamente."));
}
