#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvPhotoComposer.h"

#include <QCoro/QCoroTask>
#include <QObject>

class ComposerScreen;
class ComposerStyleHost;
class QWidget;

// The editor's styling side: the styling host (the text, borders, shadow
// and properties panels with their controllers, and the header bars over
// the page) made with the editor, its requests carried out on the editor,
// and the filters dialog for the selected photo.
class ComposerStyling : public QObject {
    Q_OBJECT
public:
    explicit ComposerStyling(ComposerScreen &editor);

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

private:
    ComposerScreen &m_editor;
    ComposerStyleHost *m_styleHost = nullptr;
    bool m_filtersOpen = false;
};
