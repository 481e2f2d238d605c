#pragma once

#include "composer/models/KvPhoto.h"
#include "screens/widgets/crop_fill/CropFillRules.h"
#include "services/models/ProductDetailsModel.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class AppTypographyWidget;
class ItemCropFill;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// "Modifica le tue foto": the prints of a format, one tile per photo, with
// the counts of photos out of ratio and of low quality, and the actions
// "Ritaglio automatico" / "Applica bande bianche", "Cambia formato",
// "Aggiungi foto" and "PROSEGUI AL CARRELLO". The photo list is the caller's
// own; every change is made on its records.
class CropFillScreen : public QWidget {
    Q_OBJECT
public:
    struct Args {
        KvPhotoListPtr photos;
        ProductVariationsModel variant;
        ProductDetailsModel product;
    };

    explicit CropFillScreen(Args args, QWidget *parent = nullptr);
    // The named route: the photos, variant and product the last prints
    // screen stored.
    static CropFillScreen *fromRoute();

    const Args &args() const { return m_args; }
    const CropFillRules::Counts &counts() const { return m_counts; }
    bool hideInRatio() const { return m_hideInRatio; }
    void setHideInRatio(bool on);

    QList<ItemCropFill *> tiles() const { return m_tiles; }
    // The bulk button ("Ritaglio automatico" or "Applica bande bianche"),
    // null when no photo is out of ratio.
    AppButton *bulkButton() const { return m_bulk; }
    AppButton *cartButton() const { return m_cart; }
    QToolButton *backButton() const { return m_back; }
    QWidget *statusBar() const { return m_status; }
    QString statusText() const;

    void countPhotosNotRatio();
    void refreshStatus();
    void onTapDelete(int index);
    static QCoro::Task<> deletePhotoFromModelItemPreOrder(qint64 variantId, KvPhotoPtr photo);
    void applyCropAllPhotos();
    void removeCropAllPhotos();
    QCoro::Task<> openCompatibleProducts();
    void addPhotos();
    void goToPreOrder();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void refresh();
    void CreateCropFillList();
    void goBack();

    Args m_args;
    CropFillRules::Counts m_counts;
    bool m_hideInRatio = false;
    int m_columns = 0;

    QToolButton *m_back = nullptr;
    AppTypographyWidget *m_quantity = nullptr;
    QHBoxLayout *m_actions = nullptr;
    AppButton *m_bulk = nullptr;
    AppButton *m_cart = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<ItemCropFill *> m_tiles;
    QWidget *m_status = nullptr;
    QWidget *m_ratioPart = nullptr;
    QLabel *m_ratioText = nullptr;
    QCheckBox *m_hideBox = nullptr;
    QWidget *m_qualityPart = nullptr;
    QLabel *m_qualityText = nullptr;
};
