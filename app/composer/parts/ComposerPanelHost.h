#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/modelsDesign/ItemsDetailDesign.h"

#include <QObject>

class ComposerContentPanels;
class ComposerPageDrawing;
class RightCommandPanel;
class QWidget;

// The editor's content panels over the left panel and the command bar right
// of the page: made at the first refresh once the editor has measured its
// areas, shown for the `ComposerPanel` on show, and their taps and commands
// carried out on the working document or asked of the other parts.
class ComposerPanelHost : public QObject {
    Q_OBJECT
public:
    // The page drawing, the editor's arguments, design, measures and panel
    // on show as they stand, and the editor as a screen (the photo intake
    // opens over it).
    struct Deps {
        ComposerPageDrawing &drawing;
        const ComposerArgs &args;
        const ComposerDesign &design;
        const ComposerAreas &areas;
        const ComposerPanel &panel;
        QWidget *screen = nullptr;
    };

    explicit ComposerPanelHost(Deps deps, QObject *parent = nullptr);

    void refreshPanels(QWidget *leftPanel, QWidget *rightBar);
    // The content panel on show (null while the styling side or nothing
    // shows), the content panels, and the bar right of the page.
    QWidget *contentPanel() const;
    ComposerContentPanels *contentPanels() const { return m_contentPanels; }
    RightCommandPanel *rightCommandPanel() const { return m_rightCommandPanel; }

Q_SIGNALS:
    // A tray photo placed on the page with a double click.
    void addElementRequested(const KvElementComposerPtr &element);
    // A new background: the texts are rendered, the selection cleared.
    void selectionClearRequested();
    // The panels' and the command bar's page commands.
    void deletePhotoRequested(const KvPhoto &photo);
    void photoInfoRequested(const KvPhoto &photo);
    void changeLayoutRequested();
    void shadowAllRequested();
    void borderAllRequested();

private:
    void buildPanels(QWidget *leftPanel, QWidget *rightBar);
    void openPhotoSource();
    void placeCatalogueItem(const ItemsDetailDesign &item);
    void removeShapeOrFrame(ComposerPanel panel, const KvElementComposerPtr &photo);

    Deps m_deps;
    ComposerContentPanels *m_contentPanels = nullptr;
    RightCommandPanel *m_rightCommandPanel = nullptr;
};
