#pragma once

#include "composer/panels/PhotosPanelController.h"

#include "composer/panels/PanelCommon.h"

#include <QWidget>

class AppButton;
class AppInputDropDown;
class PhotoTrayModel;
class PhotoTrayView;
class QLabel;
class QVBoxLayout;

// The editor's photo tray: "Aggiungi foto", the order and filter drop-downs,
// the grid of tiles and the count of photos. It changes nothing itself: the
// editor hears of a double tap, an information or delete tap and the add
// button through the signals.
class PhotosPanel : public QWidget {
    Q_OBJECT
public:
    using Args = PanelArgs;

    explicit PhotosPanel(Args args, QWidget *parent = nullptr);

    // Rebuilds the grid from the tray and the photo elements of every page.
    void refresh(const KvPhotoList &tray, const KvPhotoComposerList &elements);

    const PhotosPanelController &controller() const { return m_controller; }
    PhotoTrayView *grid() const { return m_grid; }
    PhotoTrayModel *model() const { return m_model; }
    AppInputDropDown *orderDropDown() const { return m_order; }
    AppInputDropDown *filterDropDown() const { return m_filter; }
    QLabel *countLabel() const { return m_count; }
    AppButton *addButton() const { return m_add; }

Q_SIGNALS:
    void addPhotosRequested();
    void placeRequested(const KvPhoto &photo);
    void infoRequested(const KvPhoto &photo);
    void deleteRequested(const KvPhoto &photo);
    // A drop-down choice changed: the owner refreshes the panel.
    void choiceChanged();

private:
    void rebuildDropDowns();

    Args m_args;
    PhotosPanelController m_controller;
    AppButton *m_add = nullptr;
    QVBoxLayout *m_choices = nullptr;
    AppInputDropDown *m_order = nullptr;
    AppInputDropDown *m_filter = nullptr;
    qint64 m_shownOrder = -1;
    qint64 m_shownFilter = -1;
    PhotoTrayModel *m_model = nullptr;
    PhotoTrayView *m_grid = nullptr;
    QLabel *m_count = nullptr;
    KvPhotoList m_tray;
    KvPhotoComposerList m_elements;
};
