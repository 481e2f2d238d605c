#pragma once

#include "composer/models/ProjectComposerModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AppButton;
class AppLoader;
class Header;
class ItemProjectScreen;
class ProjectCardsModel;
class ProjectNameDialog;
class QLabel;
class QListView;
class QStackedWidget;

// The saved projects ("I miei progetti"): every stored project as a card in
// two columns, newest save first. A card reopens its project in the editor,
// deletes, clones or exports it; the title row imports an archive.
//
// One store operation runs at a time: while a delete, clone, export or
// import is running, the other actions wait their turn (ignored), so two
// rewrites of the project list never race. Whatever happens, the busy state
// ends with the operation.
class ProjectScreen : public QWidget {
    Q_OBJECT
public:
    struct Args { };

    static inline const QString waitingText = QStringLiteral(
        "Questa operazione potrebbe durare alcuni minuti,\r\na seconda della grandezza del progetto.\r\nNon "
        "chiudere il software.\r\nGrazie.");

    explicit ProjectScreen(Args args = {}, QWidget *parent = nullptr);
    ~ProjectScreen() override;

    // Loads the stored list (again).
    QCoro::Task<> getProjectList();
    // The card actions by code (1 edit, 2 delete, 3 clone, 4 export) on a row.
    void onCardAction(int action, int row);

    // The operations behind them; the dialogs' answers lead to the run*
    // steps, which tests may also call directly.
    QCoro::Task<> editProject(QString folderProject);
    void deleteProject(const ProjectComposerModel &project);
    ProjectNameDialog *clonaProject(const ProjectComposerModel &project);
    ProjectNameDialog *exportProject(const ProjectComposerModel &project);
    QCoro::Task<> importProject();
    QCoro::Task<bool> runDelete(ProjectComposerModel project);
    QCoro::Task<bool> runClone(ProjectComposerModel project, QString name);
    QCoro::Task<> runExport(QString fileName, ProjectComposerModel project);

    void refresh();

    bool isLoading() const { return m_state.isLoading; }
    bool isWaitingExport() const { return m_state.isWaitingExport; }
    bool isBusy() const { return m_state.busy; }
    const std::vector<ProjectComposerModel> &projectList() const { return m_state.projectList; }

    Header *header() const { return m_header; }
    ProjectCardsModel *model() const { return m_model; }
    ItemProjectScreen *cardView() const { return m_delegate; }
    QListView *grid() const { return m_grid; }
    AppButton *importButton() const { return m_import; }
    QWidget *emptyView() const { return m_empty; }
    QWidget *waitingView() const { return m_waiting; }
    QWidget *loadingView() const { return m_loader; }
    QStackedWidget *body() const { return m_body; }

Q_SIGNALS:
    // A load of the list ended (with or without success).
    void listLoaded();
    // A delete, clone, export or import ended.
    void operationFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct State {
        std::vector<ProjectComposerModel> projectList;
        bool isLoading = true;
        // The whole projects behind the cards are read.
        bool listReady = false;
        // A card action asked for before they were: action and row.
        std::optional<std::pair<int, int>> pendingAction;
        bool isWaitingExport = false;
        // A store operation is running.
        bool busy = false;
    };
    // Clears the busy state and the waiting panel when the operation ends,
    // however it ends.
    class BusyScope;

    void build();
    void applySizes();
    // One write of the stored list (a delete or a clone); on success the
    // list is read again. A failure, raised or answered false, is shown
    // under `failedTitle` and leaves the list as it was.
    QCoro::Task<bool> runStoreWrite(std::function<QCoro::Task<bool>()> write, QString failedTitle, QString refusedText);
    const ProjectComposerModel *projectAt(int row) const;

    State m_state;
    Header *m_header = nullptr;
    QWidget *m_titleRow = nullptr;
    QWidget *m_leadBlank = nullptr;
    AppButton *m_import = nullptr;
    QWidget *m_importHolder = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loader = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_waitingBox = nullptr;
    QWidget *m_listBox = nullptr;
    QStackedWidget *m_listPages = nullptr;
    QWidget *m_empty = nullptr;
    QListView *m_grid = nullptr;
    ProjectCardsModel *m_model = nullptr;
    ItemProjectScreen *m_delegate = nullptr;
};
