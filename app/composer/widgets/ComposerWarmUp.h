#pragma once

class QWidget;

// What the first editor of a run would otherwise make while the customer
// waits for its first page: the glyph pictures and font engines of the
// editor's bars, its photos panel, the bar over the page and the styling
// panels, and the first page view; the photos' decoder on the threads that
// read them ahead; a caption's font; and the memory the first page's
// pictures take. They outlive the widgets that made them (the pixmap cache,
// the font database, the heap), so the bars and panels are made once off
// screen, drawn into an image and thrown away while the application waits
// for the customer after its start, in steps of a few milliseconds each (a
// widget's making and its drawing are steps of their own), one per turn of
// the event loop; what takes longer runs on a worker. An editor opened
// meanwhile simply makes what is still missing itself.
namespace composerwarmup {

// Starts the preparation for editors in `window` (their sizes follow it);
// the first step comes `afterMs` later, each next one a little after the
// one before. Once per run; later calls do nothing.
void start(QWidget *window, int afterMs = 500);
// Every step has been taken, and the workers' parts are done.
bool isDone();

} // namespace composerwarmup
