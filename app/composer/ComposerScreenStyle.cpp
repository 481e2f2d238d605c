// The editor's styling side: the text, borders, shadow and properties panels
// with their controllers, the filters dialog and the header bars.

#include "composer/ComposerScreen.h"

#include "composer/CallBackComposer.h"
#include "composer/DragDropComposer.h"
#include "composer/stylePanels/BordersPanelController.h"
#include "composer/stylePanels/EditorHeaders.h"
#include "composer/stylePanels/EffectPanels.h"
#include "composer/stylePanels/FiltersDialog.h"
#include "composer/stylePanels/KvElementPropertiesController.h"
#include "composer/stylePanels/KvElementPropertiesPanel.h"
#include "composer/stylePanels/ShadowPanelController.h"
#include "composer/stylePanels/TextPanel.h"
#include "composer/stylePanels/TextPanelController.h"
#include "composer/widgets/KvCropInPage.h"
#include "utils/KvAsync.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroSignal>
#include <QStackedWidget>

namespace {

const QString kRefusalTitle = QStringLiteral("Azione non possibile");

} // namespace

void ComposerScreen::initStyle()
{
    const QPointer<ComposerScreen> self(this);
    auto update = [self](const KvElementComposerPtr &element, int kind) {
        if (self)
            self->callBackUpdateElementInPage(element, kind);
    };
    auto remove = [self] {
        if (self)
            CallBackComposer(self).callBackDeleteElementInPage();
    };
    m_textPanelController = std::make_shared<TextPanelController>(remove, update);
    m_bordersPanelController = std::make_shared<BordersPanelController>(update);
    m_shadowPanelController = std::make_shared<ShadowPanelController>(update);
    m_elementPropertiesController = std::make_shared<KvElementPropertiesController>(update);
    DragDropComposer::elementPropertiesController = m_elementPropertiesController;
}

void ComposerScreen::syncStyleSelection()
{
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    if (selected == m_styleSelection || !m_textPanelController)
        return;
    m_styleSelection = selected;
    m_textPanelController->OnUnSelected();
    m_shadowPanelController->OnUnSelected();
    m_bordersPanelController->OnUnSelected();
    m_elementPropertiesController->OnUnSelected();
    if (!selected)
        return;
    m_textPanelController->OnSelected(selected);
    m_shadowPanelController->OnSelected(selected);
    m_bordersPanelController->OnSelected(selected);
    m_elementPropertiesController->OnSelected(selected);
}

bool ComposerScreen::styleBeforePanel(qint64 code, const KvPhotoComposerPtr &kvTapPanelPhotoComposer)
{
    syncStyleSelection();
    switch (code) {
    case 10:
        if (!m_filtersOpen)
            launch(openFiltersDialog(), "ComposerScreen::openFiltersDialog");
        return false;
    case 11:
        m_shadowPanelController->updateShadowElement();
        break;
    case 12:
        m_bordersPanelController->updateBorderElement();
        break;
    case 15:
        m_elementPropertiesController->updateController(kvTapPanelPhotoComposer);
        break;
    default:
        break;
    }
    return true;
}

QWidget *ComposerScreen::stylePanel() const
{
    return m_styleHost && m_styleHost->isVisible() ? m_styleHost->currentWidget() : nullptr;
}

QCoro::Task<> ComposerScreen::openFiltersDialog()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - openFiltersDialog()"));
    QPointer<ComposerScreen> self(this);
    const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(DragDropComposer::selectedElementComposer);
    const QString thumbnail = photo ? photo->kvPhoto.FullPath_TMB : QString();
    m_filtersOpen = true;
    auto *dialog = new FiltersDialog(thumbnail, this);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const std::optional<FilterModel> result = dialog->result();
    delete dialog;
    if (!self)
        co_return;
    m_filtersOpen = false;
    if (photo && FiltersDialog::applyResult(*photo, result))
        KvChanges::markDirty(KvChanges::Document);
    saveProjectUndoRedo();
    onTapInPage();
}

void ComposerScreen::refreshStyle()
{
    if (!m_leftPanel || !m_headerBar || !m_textPanelController)
        return;
    syncStyleSelection();
    const QPointer<ComposerScreen> self(this);
    auto reselect = [self](const KvElementComposerPtr &element) {
        if (self)
            self->callBackOnTapElementInPage(element, true, true);
    };
    if (!m_styleHost) {
        const int w = int(m_areas.leftPanelWidth);
        const int h = int(m_areas.workHeight);
        m_styleHost = new QStackedWidget(m_leftPanel);
        m_styleHost->setObjectName(QStringLiteral("stylePanels"));
        m_styleHost->setGeometry(0, 0, w, h);
        auto alert = [self](const QString &text) {
            if (self)
                StaticClass::kvMessageDialog(self, kRefusalTitle, text);
        };
        m_textPanel = new TextPanel(m_textPanelController.get(), w, h, 50, alert, m_styleHost);
        m_bordersPanel = new BordersPanel(m_bordersPanelController.get(), w, h, 50, reselect, m_styleHost);
        m_shadowPanel = new ShadowPanel(m_shadowPanelController.get(), w, h, reselect, m_styleHost);
        m_propertiesPanel = new KvElementPropertiesPanel(m_elementPropertiesController.get(), w, m_styleHost);
        for (QWidget *panel : {m_textPanel, m_bordersPanel, m_shadowPanel, m_propertiesPanel})
            m_styleHost->addWidget(panel);
    }
    QWidget *panel = nullptr;
    switch (m_panelCode) {
    case 6:
        panel = m_textPanel;
        static_cast<TextPanel *>(m_textPanel)->refresh();
        break;
    case 11:
        panel = m_shadowPanel;
        static_cast<ShadowPanel *>(m_shadowPanel)->refresh();
        break;
    case 12:
        panel = m_bordersPanel;
        static_cast<BordersPanel *>(m_bordersPanel)->refresh();
        break;
    case 15:
        // Moves and resizes made on the page show in the panel at once; the
        // page background's view stays until the selection changes.
        if (!m_elementPropertiesController->backgroundPhotoMode && !m_elementPropertiesController->IsFocused())
            m_elementPropertiesController->updateController();
        panel = m_propertiesPanel;
        static_cast<KvElementPropertiesPanel *>(m_propertiesPanel)->refresh();
        break;
    default:
        break;
    }
    if (panel) {
        m_styleHost->setCurrentWidget(panel);
        m_styleHost->raise();
    }
    m_styleHost->setVisible(panel != nullptr && m_previewMode == 0);

    // The header bar, made again only when what it shows changes.
    const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer;
    const editorheaders::Bar bar = editorheaders::barFor(m_panelCode, selected);
    const QString key = editorheaders::barName(bar) + QString::number(DragDropComposer::pageHasBackgound())
        + QString::number(bool(selected));
    if (key == m_headerBarKey && m_headerBarView)
        return;
    m_headerBarKey = key;
    delete m_headerBarView;
    editorheaders::Operations ops;
    ops.tapPanel = [self](qint64 code) {
        if (self)
            self->tapPanelManagement(code);
    };
    ops.deleteSelection = [self] {
        if (self)
            CallBackComposer(self).callBackDeleteElementInPage();
    };
    ops.reselect = reselect;
    ops.alert = [self](const QString &text) {
        if (self)
            StaticClass::kvMessageDialog(self, kRefusalTitle, text);
    };
    ops.deleteBackground = [self] {
        if (self)
            CallBackComposer(self).callBackDelBackGround();
    };
    ops.setBackground = [self](const KvPhoto &photo) {
        if (self)
            CallBackComposer(self).callBackSetBackGroundFromKvPhoto(photo);
    };
    ops.editPhoto = [self](const KvElementComposerPtr &element) {
        const auto photo = std::dynamic_pointer_cast<KvPhotoComposer>(element);
        if (!self || !photo)
            return;
        kvLaunch(KvCropInPage::openCropFillDialog(photo, self.data(),
                                                  [self](const KvElementComposerPtr &e) {
                                                      if (self)
                                                          CallBackComposer(self).callBackCropPhotoInPage(e);
                                                  }),
                 "ComposerScreen::editPhoto");
    };
    ops.insertText = [self](const KvTextComposerPtr &text) {
        if (!self)
            return;
        self->addElementInPage(text, false);
        self->callBackOnTapElementInPage(text, true, true);
    };
    const int w = m_headerBar->width();
    const int h = m_headerBar->height();
    switch (bar) {
    case editorheaders::Bar::Photo:
        m_headerBarView = new editorheaders::PhotoHeader(w, h, ops, m_headerBar);
        break;
    case editorheaders::Bar::Text:
        m_headerBarView = new editorheaders::TextHeader(w, h, ops, m_textPanelController.get(), m_headerBar);
        break;
    case editorheaders::Bar::Cliparts:
        m_headerBarView = new editorheaders::ClipartsHeader(w, h, ops, m_headerBar);
        break;
    default:
        m_headerBarView = editorheaders::emptyHeader(bar, w, h, m_headerBar);
        break;
    }
    m_headerBarView->move(0, 0);
    m_headerBarView->show();
}
