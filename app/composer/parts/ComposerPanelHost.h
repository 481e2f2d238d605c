#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/modelsDesign/ItemsDetailDesign.h"

#include <QObject>

class ComposerContentPanels;
class ComposerScreen;
class RightCommandPanel;
class QWidget;

// The editor's content panels over the left panel and the command bar right
// of the page: made at the first refresh once the editor has measured its
// areas, shown for the `ComposerPanel` on show, and their taps and commands
// carried out on the working document.
class ComposerPanelHost : public QObject {
    Q_OBJECT
public:
    explicit ComposerPanelHost(ComposerScreen &editor);

    void refreshPanels(QWidget *leftPanel, QWidget *rightBar);
    // The content panel on show (null while the styling side or nothing
    // shows), the content panels, and the bar right of the page.
    QWidget *contentPanel() const;
    ComposerContentPanels *contentPanels() const { return m_contentPanels; }
    RightCommandPanel *rightCommandPanel() const { return m_rightCommandPanel; }

private:
    void buildPanels(QWidget *leftPanel, QWidget *rightBar);
    void openPhotoSource();
    void placeCatalogueItem(const ItemsDetailDesign &item);
    void removeShapeOrFrame(ComposerPanel panel, const KvElementComposerPtr &photo);

    ComposerScreen &m_editor;
    ComposerContentPanels *m_contentPanels = nullptr;
    RightCommandPanel *m_rightCommandPanel = nullptr;
};
