#pragma once

#include "screens/IntakeHandOver.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class AppButton;
class AppTypographyWidget;
class QLabel;
class QProgressBar;

// "Caricamento foto": asks the system picker for images at once, imports
// each chosen file into the project folder (one after the other, off the UI
// thread), appends one photo record per picture to the caller's list, and
// then opens the screen that follows by the variant's photo type.
class ChoosePhotos : public QWidget {
    Q_OBJECT
public:
    using Args = PhotoIntakeArgs;

    explicit ChoosePhotos(Args args, QWidget *parent = nullptr);

    const Args &args() const { return m_args; }

    // The progress box ("Caricate n di m" and its bar).
    QWidget *getProgressBar() const { return m_progressBox; }
    AppButton *cancelButton() const { return m_cancel; }
    QLabel *thumbnailView() const { return m_thumbnail; }
    int startedCount() const { return m_started; }
    int pickedCount() const { return m_picked; }
    bool isRunning() const { return m_running; }
    // True once the import has run its closing step.
    bool isFinished() const { return m_finished; }
    // The closing message naming the picked files that were left out and
    // why; none when every file came in (or the message was closed).
    QDialog *leftOutNotice() const { return m_leftOutNotice; }

    // The import run; started once, soon after the screen is made.
    QCoro::Task<> KvImagePicker();
    // Opens the screen that follows, given the project folder's name.
    void goToScreen(const QString &folderName);
    // "ANNULLA": the first tap while the import runs stops it after the
    // photo in progress; a tap while it is stopped leaves the screen.
    void cancel();

Q_SIGNALS:
    // A picked file's turn has come (1 for the first).
    void photoStarted(int started);
    void finished();

private:
    void build();
    void refresh();
    void leave();

    Args m_args;
    int m_started = 0;
    int m_picked = 0;
    QString m_lastThumbnail;
    bool m_running = true;
    bool m_finished = false;
    QPointer<QDialog> m_leftOutNotice;

    AppButton *m_cancel = nullptr;
    QLabel *m_thumbnail = nullptr;
    QWidget *m_progressBox = nullptr;
    AppTypographyWidget *m_progressText = nullptr;
    QProgressBar *m_bar = nullptr;
};
