#pragma once

#include "screens/IntakeHandOver.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class QAbstractButton;
class QFrame;
class QHBoxLayout;

// "Carica le tue Foto": where the user says where the photos come from. The
// one source is the user's own disk, which opens the photo import with the
// same arguments; some photo types may also go on without photos.
class ChooseSource : public QWidget {
    Q_OBJECT
public:
    using Args = PhotoIntakeArgs;

    explicit ChooseSource(Args args, QWidget *parent = nullptr);

    const Args &args() const { return m_args; }

    // The "Il mio dispositivo" tile, the button row and its buttons (the
    // second one is null for photo types that need photos).
    QAbstractButton *getMyDeviceButton() const { return m_myDevice; }
    QWidget *getButton() const { return m_buttonRow; }
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *withoutPhotosButton() const { return m_withoutPhotos; }

    // "Il mio dispositivo": the photo import on top of this screen.
    void openMyDevice();
    // "CONTINUA SENZA FOTO". A new book gets its own project folder first,
    // as the photo import gives one: its previews, its texts' pictures and
    // its cart line's archive are written there.
    void goToScreen();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refresh();
    qint64 photoType() const;
    QCoro::Task<> openWithoutPhotos(int compositionMode, Args args);

    Args m_args;
    QFrame *m_panel = nullptr;
    QWidget *m_buttonRow = nullptr;
    QAbstractButton *m_myDevice = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_withoutPhotos = nullptr;
    // A folder is being made for the book: a second press waits for it.
    bool m_opening = false;
};
