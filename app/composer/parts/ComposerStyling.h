#pragma once

#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerPageDrawing;
class ComposerStyleHost;
class ComposerTasks;
class QWidget;

// The editor's styling side: the styling host (the text, borders, shadow
// and properties panels with their controllers, and the header bars over
// the page) made with the editor, its requests passed on as signals, and
// the filters dialog for the selected photo.
class ComposerStyling : public QObject {
    Q_OBJECT
public:
    // The editor's running work and page drawing, its measures and the panel
    // it shows as they stand, and the widget the host and dialogs belong to.
    struct Deps {
        ComposerTasks &tasks;
        ComposerPageDrawing &drawing;
        const ComposerAreas &areas;
        const ComposerPanel &panel;
        QWidget *host = nullptr;
    };

    explicit ComposerStyling(Deps deps, QObject *parent = nullptr);

    // Makes the host and publishes its properties controller.
    void initStyle();
    // The selection, given afresh to the panel controllers.
    void feedStylePanels();
    // Runs what a styling panel code asks before it shows; false when the
    // request was handled here (the filters dialog).
    bool styleBeforePanel(ComposerPanel panel, const KvPhotoComposerPtr &kvTapPanelPhotoComposer);
    // Places the host over the left panel and the header bar once, then
    // shows what the panel on show asks for.
    void refreshStyle(QWidget *leftPanel, QWidget *headerBar);
    // The styling panel (text, shadow, borders, properties) and the header
    // bar now shown; null while another panel is shown.
    QWidget *stylePanel() const;
    QWidget *headerBarView() const;
    // The filters dialog for the selected photo; its choice goes into the
    // photo, then an undo snapshot is pushed.
    QCoro::Task<> openFiltersDialog();

Q_SIGNALS:
    // What the styling panels ask of the selection and the page commands.
    void elementUpdated(const KvElementComposerPtr &element, ElementUpdate update);
    void selectRequested(const KvElementComposerPtr &element);
    void deleteSelectionRequested();
    void panelRequested(ComposerPanel panel);
    void deleteBackgroundRequested();
    void backgroundRequested(const KvPhoto &photo);
    void photoCropped(const KvElementComposerPtr &element);
    void insertTextRequested(const KvTextComposerPtr &text);
    // The filters dialog closed: a snapshot, then the selection is cleared.
    void undoSnapshotRequested();
    void selectionClearRequested();

private:
    Deps m_deps;
    ComposerStyleHost *m_styleHost = nullptr;
    bool m_filtersOpen = false;
};
