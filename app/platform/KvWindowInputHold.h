#pragma once

class QDialog;

// How a dialog that is a window of its own stands over the window beneath
// it while it shows, instead of Qt's modality: Qt drops the close box of a
// window that a modal window blocks, and the application answers a close
// that comes while a dialog is open once the dialog has closed.
//
// `dialog` takes the keyboard as it shows, and the input meant for the
// window of its parent (for a dialog without a parent: every other window)
// is swallowed while it shows; a press there brings the dialog to the front.
// The dialog's own windows (its child dialogs, its pop-ups) and the dialogs
// drawn inside the held window stay usable. Call it once, before the dialog
// shows; show it with show() or open() (the window modality open() gives is
// taken away before the window shows), never exec().
void kvHoldWindowWhileShown(QDialog *dialog);
