#pragma once

#include "composer/DragDropComposer.h"
#include "composer/models/KvClipartComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPainter>
#include <QSet>
#include <QSizeF>
#include <QTextOption>

// How page elements are drawn: the photo body (crop, filters, shape or
// frame, opacity, multi-selection look, low-quality badge, border, delete
// button), the shadow, texts and designs. Painting reads pictures from the
// image store only; addresses still loading are added to `waits` so the
// caller redraws when they arrive.
namespace ElementPainter {

struct PhotoOptions {
    bool inLayoutBox = false; // drawn by its layout box: no shape mask here
    bool showDelete = false;
    // The photo's thumbnail is decoded no larger than it is drawn (JPEG's
    // own scaled decode, far cheaper than the whole file). Its pixels differ
    // slightly from those of the whole decode scaled down, so what is stored
    // (page previews) keeps the whole decode.
    bool drawnSizeDecode = false;
    // The page's shown size over the shadow's reference page.
    double shadowScale = 1.0;
    // The multi-selection look; a preview of the page shows the photo alone.
    bool editingMarks = true;
};

// The margin a body needs outside its box (its shadow).
QMarginsF outside(const KvElementComposer &geometry, const PhotoOptions &options);

// A byte signature of everything that changes what paintElement draws.
QByteArray signature(const KvElementComposer &element, const KvElementComposer &geometry, const PhotoOptions &options);

// Draws the element's shadow and body in a box of the geometry's size at the
// origin (rotation is the caller's).
void paintElement(QPainter &p, KvElementComposer &element, const KvElementComposer &geometry,
                  const PhotoOptions &options, QSet<QString> &waits);

// The pieces, for the layout boxes that reuse them.
void paintPhotoBody(QPainter &p, KvPhotoComposer &photo, const QSizeF &size, const PhotoOptions &options,
                    QSet<QString> &waits);
void paintText(QPainter &p, KvTextComposer &text, const QSizeF &size);
// The same from a style taken beforehand: touches no model or font lookup,
// so it may run on a worker thread painting a QImage.
void paintText(QPainter &p, const DragDropComposer::TextStyle &style, const QString &text, const QSizeF &size);
// A text in its style inside `box`, at the style's exact (fractional) size.
void drawStyledText(QPainter &p, const DragDropComposer::TextStyle &style, const QString &text, const QRectF &box,
                    const QTextOption &option);
void paintQualityBadge(QPainter &p);
void paintShadow(QPainter &p, const KvElementComposer &geometry, double scale);
void drawCover(QPainter &p, const QImage &image, const QRectF &target);
void drawContain(QPainter &p, const QImage &image, const QRectF &target);

// Where the badge and the delete button lie inside an element's box.
QRectF qualityBadgeRect();
QRectF deleteButtonRect(const QSizeF &size);
// The delete button shows when either side reaches 30 % of the window's.
bool deleteButtonVisible(const KvElementComposer &element, const QSizeF &window);

} // namespace ElementPainter
