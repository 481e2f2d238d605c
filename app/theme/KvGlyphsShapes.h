#pragma once

#include "theme/KvGlyphs.h"

#include <QStringView>

// The drawings behind KvGlyphs, one function per set of glyphs, each on the
// 24 by 24 grid and with its set's stroke. The editor's sets are drawn by
// the names its tables use.
namespace KvGlyphs::shapes {

void drawShop(QPainter &p, Glyph glyph, const QColor &color);
void drawHistory(QPainter &p, Glyph glyph, const QColor &color);
void drawPhoto(QPainter &p, Glyph glyph, const QColor &color);
void drawOrder(QPainter &p, Glyph glyph, const QColor &color);
void drawEditor(QPainter &p, QStringView n, const QColor &c);
void drawPanel(QPainter &p, QStringView n, const QColor &c);
void drawStyle(QPainter &p, QStringView name, const QColor &color);

} // namespace KvGlyphs::shapes
