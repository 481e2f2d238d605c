#pragma once

#include "services/models/OrderQuotationModel.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class ComposerCanvas;
class ComposerLeftBar;
class ComposerPagingStrip;
class ComposerPreviewBar;
class ComposerPriceArea;
class ComposerScreen;
class ComposerToolbar;
class QWidget;
class WaitingPanel;

// The editor's views, laid out once at the first frame from the measured
// areas: the app header with the product caption and the price area, the
// toolbar (the preview bar in its place during a preview run), the waiting
// panel or the work area with the left bar, the left panel, the header bar
// and the page area with the canvas, the bar right of the page and the
// paging strip. Their signals go to the editor's operations and parts; the
// editor's refresh shows them as its state asks.
class ComposerChrome : public QObject {
    Q_OBJECT
public:
    explicit ComposerChrome(ComposerScreen &editor);

    void build();
    bool isBuilt() const { return m_toolbar != nullptr; }
    // What shows (loading, preview run) and the project name caption.
    void refreshShown();
    // The toolbar, the left bar, the paging strip and the price area.
    void refreshBars();

    // The price of the pages in use; an answer to an older request is dropped.
    QCoro::Task<> doGetQuote();
    const std::optional<OrderQuotationModel> &quotation() const;

    ComposerCanvas *canvas() const { return m_canvas; }
    // Where the styling side, the content panels and the right commands go.
    QWidget *leftPanel() const { return m_leftPanel; }
    QWidget *headerBar() const { return m_headerBar; }
    QWidget *rightBar() const { return m_rightBar; }

private:
    void buildChrome();
    QWidget *buildProductCaption();
    void connectToolbar();
    void connectPagingStrip();
    void connectCanvasPointer();
    void refreshToolbar();
    void refreshLeftBar();
    void refreshPagingStrip();
    // The toolbar's home button: asks first when the project is not saved.
    void leaveForHome();
    bool fixedLayoutRefuses();

    ComposerScreen &m_editor;
    QWidget *m_header = nullptr;
    ComposerToolbar *m_toolbar = nullptr;
    ComposerPreviewBar *m_previewBar = nullptr;
    QWidget *m_work = nullptr;
    WaitingPanel *m_waiting = nullptr;
    ComposerLeftBar *m_leftBar = nullptr;
    QWidget *m_leftPanel = nullptr;
    QWidget *m_headerBar = nullptr;
    QWidget *m_pageArea = nullptr;
    ComposerCanvas *m_canvas = nullptr;
    QWidget *m_rightBar = nullptr;
    ComposerPagingStrip *m_pagingStrip = nullptr;
    ComposerPriceArea *m_priceArea = nullptr;
};
