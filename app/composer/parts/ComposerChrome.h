#pragma once

#include "composer/ComposerArgs.h"
#include "composer/ComposerDesign.h"
#include "composer/ComposerGeometry.h"
#include "composer/ComposerPanel.h"
#include "composer/models/KvElementComposer.h"
#include "services/models/OrderQuotationModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointF>

#include <functional>
#include <optional>

class ComposerCanvas;
class ComposerLeftBar;
class ComposerPageDrawing;
class ComposerPagingStrip;
class ComposerPreviewBar;
class ComposerPriceArea;
class ComposerToolbar;
class QMimeData;
class QWidget;
class WaitingPanel;

// The editor's views, laid out once at the first frame from the measured
// areas: the app header with the product caption and the price area, the
// toolbar (the preview bar in its place during a preview run), the waiting
// panel or the work area with the left bar, the left panel, the header bar
// and the page area with the canvas, the bar right of the page and the
// paging strip. Their requests leave as this part's signals, which the
// editor connects to its operations and parts; the editor's refresh shows
// them as its state asks.
class ComposerChrome : public QObject {
    Q_OBJECT
public:
    // The editor's page drawing; its arguments, design, sizes, measures,
    // panel on show and loading state as they stand; what the bars show of
    // the other parts (project name, preview progress, undo and redo, the
    // fixed-layout refusal); and the editor as the screen the views are laid
    // out in.
    struct Deps {
        ComposerPageDrawing &drawing;
        const ComposerArgs &args;
        const ComposerDesign &design;
        const FittedSizes &sizes;
        const ComposerAreas &areas;
        const ComposerPanel &panel;
        const bool &loading;
        std::function<QString()> projectName;
        std::function<QString()> previewProgress;
        std::function<bool()> canUndo;
        std::function<bool()> canRedo;
        // True (after telling the customer) when the current page's layout
        // is fixed.
        std::function<bool()> fixedLayoutRefuses;
        QWidget *screen = nullptr;
    };

    explicit ComposerChrome(Deps deps, QObject *parent = nullptr);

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

Q_SIGNALS:
    // The header, the toolbar and the preview bar.
    void variantsChangeRequested();
    void addToCartRequested();
    void previewStopRequested();
    void clearPageRequested();
    void addPageRequested();
    void deletePageRequested();
    void deleteBackgroundRequested();
    void deleteLayoutRequested();
    void autoComposeRequested();
    void undoRedoRequested(int step);
    void alignRequested(composergeometry::AlignCommand command);
    void changeFormatRequested();
    void overviewRequested();
    void saveRequested();
    // The left bar and the paging strip.
    void panelToolTapped(ComposerPanel panel);
    void pageRequested(qint64 index);
    // The canvas: taps, drags of the panels, secondary clicks.
    void pageTapped();
    void elementTapped(const KvElementComposerPtr &element);
    void textBoxTapped(const KvElementComposerPtr &text);
    void boxDeleteRequested(const QString &kind, int index);
    void payloadMoved(const QMimeData &mime, const QPointF &scenePos);
    void payloadLeft();
    void payloadDropped(const QMimeData &mime, const QPointF &scenePos);
    void contextMenuRequested(const KvElementComposerPtr &element, bool overElement, const QPoint &globalPos,
                              bool commandHeld);

private:
    void buildChrome();
    QWidget *buildProductCaption();
    void connectToolbar();
    void connectPagingStrip();
    void connectCanvasPointer();
    void refreshToolbar();
    void refreshLeftBar();
    void refreshPagingStrip();
    // The toolbar's home button; the way home asks this editor first.
    void leaveForHome();
    bool fixedLayoutRefuses();

    Deps m_deps;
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
