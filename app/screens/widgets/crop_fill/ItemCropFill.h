#pragma once

#include "composer/models/KvPhoto.h"
#include "services/models/ProductVariationsModel.h"

#include <QCoro/QCoroTask>
#include <QPixmap>
#include <QRectF>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

// The print sheet of a tile: a white rectangle of the print's shape with the
// photo (or its cropped part) fitted inside, so that the uncovered parts are
// the white bands of the print.
class CropFillSheet : public QWidget {
    Q_OBJECT
public:
    explicit CropFillSheet(QWidget *parent = nullptr);
    void show(const QSizeF &sheet, const QPixmap &photo, bool busy);

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QSizeF m_sheet;
    QPixmap m_photo;
    bool m_busy = false;
};

// One photo of the prints screen: its print sheet, the badges for a photo
// out of ratio, of low quality or that failed to upload, and its controls
// (crop, rotate, copies, delete). The photo is the screen's own record and
// is changed in place. The tile belongs to its grid position: the screen
// hands it the photo of that position on every refresh.
class ItemCropFill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTileWidth = 236;
    static constexpr int kTileHeight = 250;

    struct Args {
        int position = 0;
        KvPhotoPtr photo;
        ProductVariationsModel variant;
        int tileWidth = kTileWidth;
        bool hideInRatio = false;
    };

    explicit ItemCropFill(Args args, QWidget *parent = nullptr);

    void setArgs(Args args);
    const Args &args() const { return m_args; }
    void refresh();

    bool getNotRatio() const;
    bool isBusy() const { return m_busy; }
    QSizeF sheetSize() const { return m_sheet; }
    QSizeF displaySize() const { return m_display; }

    QToolButton *ratioBadge() const { return m_ratioBadge; }
    QToolButton *qualityBadge() const { return m_qualityBadge; }
    QToolButton *errorBadge() const { return m_errorBadge; }
    QWidget *veil() const { return m_veil; }
    QLineEdit *copiesField() const { return m_copies; }
    QToolButton *cropButton() const { return m_crop; }
    QToolButton *rotateButton() const { return m_rotate; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }
    QToolButton *deleteButton() const { return m_delete; }

    void openCropFillDialog();
    void setImageCropped(const std::optional<QRectF> &area);
    QCoro::Task<> rotate();
    void copiesMinus();
    void copiesPlus();
    void copiesTyped(const QString &text);
    void copiesLeft();

Q_SIGNALS:
    // The screen's delete confirmation for this position.
    void deleteRequested(int position);
    // After every change of copies or crop.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QPixmap photoImage();
    void openQualityDialog();
    void openErrorDialog();

    Args m_args;
    bool m_busy = false;
    QSizeF m_sheet;
    QSizeF m_display;
    QString m_previewKey;
    QPixmap m_preview;

    CropFillSheet *m_sheetView = nullptr;
    QToolButton *m_crop = nullptr;
    QToolButton *m_rotate = nullptr;
    QToolButton *m_minus = nullptr;
    QLineEdit *m_copies = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_ratioBadge = nullptr;
    QToolButton *m_qualityBadge = nullptr;
    QToolButton *m_errorBadge = nullptr;
    QWidget *m_veil = nullptr;
};
