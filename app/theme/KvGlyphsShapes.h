/*
 * Declares the functions that draw each glyph, and draw(), which runs one of them. They share the
 * signature named Drawing, so a caller can hold one as a plain function pointer and hand it to
 * draw() with a style and a colour. The order matters: draw() puts the stroke on the painter and
 * clears the fill before the drawing runs. No function takes a box or a size, so position and
 * scale have to be on the painter beforehand.
 */
#pragma once

#include "theme/KvGlyphs.h"

// The drawings behind KvGlyphs: one function per meaning, each on the 24 by
// 24 grid. Where screens of different ages keep different pictures of one
// meaning (a cart, a bin, a pencil), the function draws them as its named
// styles; a style also gives the stroke, which draw() sets before calling.
namespace KvGlyphs::shapes {

using Drawing = void (*)(QPainter &p, Style style, const QColor &color);

// Sets the style's stroke and no fill, then draws.
void draw(QPainter &p, Drawing drawing, Style style, const QColor &color);

// The shop, the header and the customer's history.
void chevronDown(QPainter &p, Style style, const QColor &color);
// Calling a drawing directly skips draw(), so its lines take whatever pen and brush the painter
// last had, unless the drawing sets its own.
void chevronUp(QPainter &p, Style style, const QColor &color);
void chevronLeft(QPainter &p, Style style, const QColor &color);
void chevronRight(QPainter &p, Style style, const QColor &color);
void arrowBack(QPainter &p, Style style, const QColor &color);
void arrowForward(QPainter &p, Style style, const QColor &color);
void mail(QPainter &p, Style style, const QColor &color);
void accountCircle(QPainter &p, Style style, const QColor &color);
void cart(QPainter &p, Style style, const QColor &color);
void exitDoor(QPainter &p, Style style, const QColor &color);
void brokenImage(QPainter &p, Style style, const QColor &color);
// The fill level is chosen by function, not by an argument, so a value has to be rounded to halves
// first: 3.5 out of 5 is three full, one half and one empty.
void starFull(QPainter &p, Style style, const QColor &color);
void starHalf(QPainter &p, Style style, const QColor &color);
void starEmpty(QPainter &p, Style style, const QColor &color);
void pencil(QPainter &p, Style style, const QColor &color);
void bin(QPainter &p, Style style, const QColor &color);
// Short words such as copy, search, error and text work as names because the namespace keeps them
// apart; qualify them outside it.
void copy(QPainter &p, Style style, const QColor &color);
void download(QPainter &p, Style style, const QColor &color);
void upload(QPainter &p, Style style, const QColor &color);
void home(QPainter &p, Style style, const QColor &color);
void search(QPainter &p, Style style, const QColor &color);

// Photos.
void device(QPainter &p, Style style, const QColor &color);
// A new drawing must keep exactly these parameters: an extra one, even with a default value, no
// longer converts to the Drawing pointer.
void crop(QPainter &p, Style style, const QColor &color);
void rotate(QPainter &p, Style style, const QColor &color);
void plus(QPainter &p, Style style, const QColor &color);
void minus(QPainter &p, Style style, const QColor &color);
// The colour is passed although the stroke already has one: with no fill set, a drawing that wants
// a solid part must make its own brush from it.
void warning(QPainter &p, Style style, const QColor &color);
void thumbDown(QPainter &p, Style style, const QColor &color);
void error(QPainter &p, Style style, const QColor &color);
void swapVertical(QPainter &p, Style style, const QColor &color);
void page(QPainter &p, Style style, const QColor &color);
void cancel(QPainter &p, Style style, const QColor &color);
void eye(QPainter &p, Style style, const QColor &color);
void noPhoto(QPainter &p, Style style, const QColor &color);

// The page editor.
void undo(QPainter &p, Style style, const QColor &color);
void redo(QPainter &p, Style style, const QColor &color);
void alignLeft(QPainter &p, Style style, const QColor &color);
void alignHCenter(QPainter &p, Style style, const QColor &color);
void alignRight(QPainter &p, Style style, const QColor &color);
void alignTop(QPainter &p, Style style, const QColor &color);
void alignVCenter(QPainter &p, Style style, const QColor &color);
void alignBottom(QPainter &p, Style style, const QColor &color);
void sameWidth(QPainter &p, Style style, const QColor &color);
void sameHeight(QPainter &p, Style style, const QColor &color);
void blocks(QPainter &p, Style style, const QColor &color);
void photos(QPainter &p, Style style, const QColor &color);
void layout(QPainter &p, Style style, const QColor &color);
void noLayout(QPainter &p, Style style, const QColor &color);
void backgrounds(QPainter &p, Style style, const QColor &color);
void text(QPainter &p, Style style, const QColor &color);
void quote(QPainter &p, Style style, const QColor &color);
void design(QPainter &p, Style style, const QColor &color);
void addPage(QPainter &p, Style style, const QColor &color);
void delPage(QPainter &p, Style style, const QColor &color);
void clearPage(QPainter &p, Style style, const QColor &color);
void changeLayout(QPainter &p, Style style, const QColor &color);
void shadow(QPainter &p, Style style, const QColor &color);
void shadowOff(QPainter &p, Style style, const QColor &color);
void border(QPainter &p, Style style, const QColor &color);
void borderOff(QPainter &p, Style style, const QColor &color);
void heart(QPainter &p, Style style, const QColor &color);
void frame(QPainter &p, Style style, const QColor &color);
void filter(QPainter &p, Style style, const QColor &color);
void info(QPainter &p, Style style, const QColor &color);
void opacity(QPainter &p, Style style, const QColor &color);
void brightness(QPainter &p, Style style, const QColor &color);
void contrast(QPainter &p, Style style, const QColor &color);
// One letter away from backgrounds() and with the same signature, so a mix-up compiles and shows
// only on screen.
void background(QPainter &p, Style style, const QColor &color);
void noBackground(QPainter &p, Style style, const QColor &color);

} // namespace KvGlyphs::shapes
