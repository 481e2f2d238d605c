/*
 * Runs the crop of a placed photo in three steps: work out the proportions and preview size, show
 * the dialog and wait, then store the result. The dialog step passes on the last area reported,
 * and storing it cuts a new thumbnail and moves it into the project folder. The element is held by
 * shared pointer throughout, because the page may change during the waits.
 */
#include "composer/widgets/KvCropInPage.h"

#include "composer/DragDropComposer.h"
#include "composer/models/LayoutOfPage.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/crop_fill/KvCropFill.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/StaticClass.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QDialog>

namespace {

constexpr double kPreviewLongSide = 250;

// The project folder of the open editor, ending in "/"; empty when the
// stored name is not a plain folder name under the documents root.
QString projectFolder()
{
    const QString name = DragDropComposer::currentFolderProject.value_or(QString());
    QString root = ConstantsKv::PathDocumentsStorage;
    if (root.isEmpty() || !KvFiles::isPlainName(name))
        return {};
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root + name + QLatin1Char('/');
}

} // namespace

std::optional<KvCropInPage::Shape> KvCropInPage::shapeFor(const QString &elementId, double w, double h)
{
    Shape shape;
    double boxWidth = 0;
    double boxHeight = 0;
    if (!elementId.isEmpty()) {
        // Any non-empty identifier starts out as free, and finding its box in the page's layout
        // takes that back.
        shape.freeRatio = true;
        const ComposerPagePtr page = DragDropComposer::currentPage();
        const ElmentDimensionListPtr boxes = page && page->elements ? page->elements->photos : nullptr;
        if (boxes && !boxes->empty()) {
            for (const ElmentDimensionPtr &box : *boxes) {
                if (box && box->GuIdInComposer == elementId) {
                    shape.freeRatio = false;
                    // A box without a width or height counts as 0, which makes the ratio below
                    // fall back to the thumbnail's own.
                    boxWidth = double(box->width.value_or(0));
                    boxHeight = double(box->height.value_or(0));
                    break;
                }
            }
        }
    }
    // Written as a negation so that NaN is rejected along with zero and negative sizes; the
    // divisions below need both sides positive.
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    // The longer side becomes 250 and the other follows: 3000 by 2000 gives 250 by about 166.7,
    // and 2000 by 3000 the reverse.
    if (w < h) {
        shape.previewHeight = kPreviewLongSide;
        shape.previewWidth = kPreviewLongSide / (h / w);
    } else {
        shape.previewWidth = kPreviewLongSide;
        shape.previewHeight = kPreviewLongSide / (w / h);
    }
    double aspect = w / h;
    if (boxWidth > 0 && boxHeight > 0)
        aspect = boxWidth / boxHeight;
    // A ratio of 0 accompanies the free choice, so the two fields must change together.
    shape.ratio = shape.freeRatio ? 0 : aspect;
    return shape;
}

QCoro::Task<> KvCropInPage::openCropFillDialog(KvPhotoComposerPtr element, QPointer<QWidget> context, Callback callback)
{
    if (!element || !context)
        co_return;
    const std::optional<Shape> shape = shapeFor(element->GuIdInComposer, double(element->kvPhoto.WidthPhoto_TMB),
                                                double(element->kvPhoto.HeightPhoto_TMB));
    if (!shape)
        co_return;
    KvCropFill::Args args;
    args.bandsForcedOff = true;
    args.presetsAllowed = shape->freeRatio;
    args.imagePath = element->kvPhoto.FullPath_TMB;
    args.ratio = shape->ratio;
    args.displayWidth = shape->previewWidth;
    args.displayHeight = shape->previewHeight;

    // The crop view also reports while the user tries its presets; only the
    // answer that closes the dialog (accepted) counts, the last one it gave.
    auto area = std::make_shared<std::optional<QRectF>>();
    QPointer<QDialog> dialog = KvCropFill::open(context, args, [area](std::optional<QRectF> a) { *area = a; });
    int result = QDialog::Rejected;
    // Waiting on a dialog that is not showing could last forever, since its finished signal might
    // never come. The result then stays Rejected.
    if (dialog && dialog->isVisible())
        result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been destroyed during the wait, hence the guarded pointer. Deletion is
    // deferred because this code can be running inside the dialog's own signal.
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    const std::optional<QRectF> chosen = *area;
    QCoro::Task<bool> apply = applyCrop(element, chosen, callback);
    co_await std::move(apply);
}

QCoro::Task<bool> KvCropInPage::applyCrop(KvPhotoComposerPtr element, std::optional<QRectF> area, Callback callback)
{
    if (!element)
        co_return false;
    KvPhoto &photo = element->kvPhoto;
    if (area) {
        // The corners become top, left, width and height, in that order: left 0.1, top 0.2, right
        // 0.6, bottom 0.9 is stored as 0.2, 0.1, 0.5, 0.7.
        photo.AreaCrop =
            KvAreaCrop(area->top(), area->left(), area->right() - area->left(), area->bottom() - area->top());
        QString moved;
        try {
            // The folder is checked before cutting, so no thumbnail is produced that has nowhere
            // to go.
            const QString folder = projectFolder();
            if (folder.isEmpty())
                throw KvException(QStringLiteral("no project folder"));
            QCoro::Task<std::optional<QString>> cutting =
                StaticClass::KvCropPhoto(photo, true, photo.AreaCrop->width, photo.AreaCrop->height);
            const std::optional<QString> cut = co_await std::move(cutting);
            if (!cut || cut->isEmpty())
                throw KvException(QStringLiteral("no cropped thumbnail"));
            QCoro::Task<QString> moving = StaticClass::kvMoveFile(*cut, folder);
            moved = co_await std::move(moving);
        } catch (...) {
            qWarning().noquote() << "openCropFillDialog:" << kvCurrentErrorText();
            co_return false;
        }
        if (moved.isEmpty())
            co_return false;
        // Both paths are set after the move has succeeded, so a failure leaves the earlier cropped
        // thumbnail in use.
        element->fullPathNoFilter_TMB_CROPPED = moved;
        photo.FullPathCrop_TMB = moved;
    }
    // Reached with or without an area, so declining the crop also resets the identifier.
    photo.photo_id = 0;
    if (callback)
        if (const KvElementComposerPtr selected = DragDropComposer::selectedElementComposer)
            callback(selected);
    co_return true;
}
