#pragma once

#include "screens/PhotoIntakeArgs.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class AppButton;
class QFrame;
class QLabel;
class QStackedWidget;

// Before the editor opens on a composed product: compose automatically or
// by hand. Says how many photos are not placed yet, refuses automatic
// composition below the variant's minimum of photos, and steps aside when
// every page of the project already has its photos.
class ChooseComposerType : public QWidget {
    Q_OBJECT
public:
    // The photo intake's arguments, handed on to the editor or back to the
    // photo import.
    using Args = PhotoIntakeArgs;

    explicit ChooseComposerType(Args args, QWidget *parent = nullptr);

    // The rules of the screen, on the working document.
    static qint64 pagesNeedingPhotos();
    static qint64 unusedPhotos(const KvPhotoList &photos);
    static QString minimumMessage(qint64 minimum);

    bool isLoading() const { return m_loading; }
    bool autoCompositionAllowed() const { return m_allowed; }
    // Opens the editor with the composition mode (1 automatic, 2 by hand).
    void goToScreen(const QString &folder, qint64 compositionMode);
    void chooseAutomatic();
    void chooseManual();
    // "Aggiungi altre foto": the photo import with the screen's arguments;
    // the photos it brings are counted when this screen shows again.
    void addPhotos();

    AppButton *addPhotosButton() const { return m_addPhotos; }
    QLabel *unusedLabel() const { return m_unused; }
    QFrame *panel() const { return m_panel; }

Q_SIGNALS:
    void editorOpened(qint64 compositionMode);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> checkPageNoPhoto();
    void refresh();
    // The panel and its tiles follow the window's size.
    void fitToWindow();

    Args m_args;
    bool m_loading = true;
    bool m_allowed = false;
    QString m_minimumMessage;
    QFrame *m_panel = nullptr;
    QWidget *m_automatic = nullptr;
    QWidget *m_manual = nullptr;
    AppButton *m_addPhotos = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_unused = nullptr;
    QLabel *m_minimum = nullptr;
};
