#pragma once

#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "composer/models/KvPhoto.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

#include <QSize>
#include <QStackedWidget>

#include <memory>

class BordersPanelController;
class KvElementPropertiesController;
class ShadowPanelController;
class TextPanelController;
namespace editorheaders {
struct Operations;
}

// The editor's styling side: the text, borders, shadow and properties
// controllers (made with the host, before the editor has its views), their
// panels stacked over the left panel and the bar over the page. The bar is
// made once the editor has placed the host, each panel when it is first
// shown. What the controllers, panels and bar ask of the editor goes out as
// signals.
class ComposerStyleHost : public QStackedWidget {
    Q_OBJECT
public:
    explicit ComposerStyleHost(QWidget *parent = nullptr);
    ~ComposerStyleHost() override;

    TextPanelController *textPanelController() const { return m_text.get(); }
    BordersPanelController *bordersPanelController() const { return m_borders.get(); }
    ShadowPanelController *shadowPanelController() const { return m_shadow.get(); }
    const std::shared_ptr<KvElementPropertiesController> &elementPropertiesController() const { return m_properties; }

    // Hands a new selection to the controllers; `afresh` hands the same
    // element again too.
    void syncSelection(const KvElementComposerPtr &selected, bool afresh = false);
    // Readies the controller of a styling panel before the panel shows.
    void prepare(ComposerPanel panel, const KvPhotoComposerPtr &tapped);

    // Moves the host into `leftPanel`, where its panels, sized `width` by
    // `height`, are made when first shown; the bars go into `headerBar`.
    void place(QWidget *leftPanel, QWidget *headerBar, int width, int height);
    bool isPlaced() const { return m_headerBar != nullptr; }
    // The styling panels the host makes.
    static constexpr ComposerPanel kPanels[] = {ComposerPanel::Text, ComposerPanel::Borders, ComposerPanel::Shadow,
                                                ComposerPanel::Properties};
    // The panel of `panel`, made now if it was not yet (the warm-up makes
    // and draws each once, one a turn).
    QWidget *makePanel(ComposerPanel panel) { return madePanel(panel); }

    // Shows the styling panel of `panel` (none while previews are rendered)
    // and makes the bar again when what it shows changed.
    void refresh(ComposerPanel panel, bool preview);

    // The styling panel on show; null while none is.
    QWidget *currentPanel() const;
    QWidget *headerBarView() const { return m_headerBarView; }

Q_SIGNALS:
    void elementUpdated(const KvElementComposerPtr &element, ElementUpdate update);
    void deleteSelectionRequested();
    void reselectRequested(const KvElementComposerPtr &element);
    // A refusal to show under "Azione non possibile".
    void refused(const QString &text);
    void panelRequested(ComposerPanel panel);
    void deleteBackgroundRequested();
    void backgroundRequested(const KvPhoto &photo);
    void editPhotoRequested(const KvPhotoComposerPtr &photo);
    void insertTextRequested(const KvTextComposerPtr &text);

private:
    QWidget *panelFor(ComposerPanel panel);
    // The panel of `panel`, made now if it was not yet.
    QWidget *madePanel(ComposerPanel panel);
    void refreshHeaderBar(ComposerPanel panel);
    editorheaders::Operations operations();

    std::shared_ptr<TextPanelController> m_text;
    std::shared_ptr<BordersPanelController> m_borders;
    std::shared_ptr<ShadowPanelController> m_shadow;
    std::shared_ptr<KvElementPropertiesController> m_properties;
    KvElementComposerPtr m_selection;
    QWidget *m_textPanel = nullptr;
    QWidget *m_bordersPanel = nullptr;
    QWidget *m_shadowPanel = nullptr;
    QWidget *m_propertiesPanel = nullptr;
    QSize m_panelSize;
    QWidget *m_headerBar = nullptr;
    QWidget *m_headerBarView = nullptr;
    QString m_headerBarKey;
};
