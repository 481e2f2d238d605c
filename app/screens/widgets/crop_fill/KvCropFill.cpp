/*
 * Lets the user choose the part of a photo to print, in a dialog made of a picture view and a row
 * of buttons. The view turns mouse positions into image pixels and passes them to the controller,
 * whose `changed` signal repaints the view, so the controller holds the only copy of the crop. The
 * buttons either answer through `result` and then ask to close, or load a preset shape and leave
 * the dialog open. The row is rebuilt after each preset, because the highlighted button and the
 * offer of white bands depend on the current ratio.
 */
#include "screens/widgets/crop_fill/KvCropFill.h"

#include "screens/IntakeHandOver.h"
#include "screens/widgets/common/AppButton.h"
#include "theme/AppColors.h"
#include "theme/KvGlyphs.h"
#include "utils/KvPrintRules.h"
#include "widgets/KvModalDialog.h"
#include "widgets/KvWindowMetrics.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kFreeShape = 999;
constexpr double kHandle = 10;
constexpr QRgb kBlue = AppColors::cropBlue;
constexpr QRgb kKvCropFillGrey = AppColors::border;
constexpr QRgb kLightGrey = AppColors::trackFill;

} // namespace

// --- crop view ---------------------------------------------------------------

KvCropView::KvCropView(const QString &imagePath, KvCropController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("kvCropView"));
    setMouseTracking(true);
    QImageReader reader(imagePath);
    // The orientation stored in the file is not applied, so the crop fractions refer to the pixels
    // as they are stored.
    reader.setAutoTransform(false);
    // The format is taken from the content, so a file with the wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    m_image = reader.read();
    // An unreadable file leaves the controller without an image size; the view then paints nothing
    // and corner drags have no effect.
    if (!m_image.isNull())
        m_controller->setImageSize(m_image.size());
    connect(m_controller, &KvCropController::changed, this, qOverload<>(&QWidget::update));
}

QRectF KvCropView::imageRectOnScreen() const
{
    if (m_image.isNull())
        return QRectF();
    // A 4000 x 3000 image in an 800 x 800 view is fitted to 800 x 600 and starts 100 pixels from
    // the top. Both conversions below build on this rectangle, so they stay right when the view
    // changes size.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QPointF KvCropView::toImage(const QPointF &screen) const
{
    const QRectF r = imageRectOnScreen();
    if (r.isEmpty())
        return {};
    // A pointer outside the picture gives coordinates outside the image; the controller does the
    // clamping.
    return QPointF((screen.x() - r.left()) * m_image.width() / r.width(),
                   (screen.y() - r.top()) * m_image.height() / r.height());
}

QRectF KvCropView::toScreen(const QRectF &image) const
{
    const QRectF r = imageRectOnScreen();
    if (r.isEmpty() || m_image.isNull())
        return {};
    const double sx = r.width() / m_image.width();
    const double sy = r.height() / m_image.height();
    return QRectF(r.left() + image.left() * sx, r.top() + image.top() * sy, image.width() * sx, image.height() * sy);
}

void KvCropView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF imageRect = imageRectOnScreen();
    if (imageRect.isEmpty())
        return;
    p.drawImage(imageRect, m_image);
    const QRectF crop = toScreen(m_controller->cropRect());
    QPainterPath outside;
    outside.addRect(imageRect);
    outside.addRect(crop);
    // With the odd-even rule the area covered by both rectangles counts as outside the path, so
    // only the part around the crop is darkened.
    outside.setFillRule(Qt::OddEvenFill);
    p.fillPath(outside, AppColors::color(AppColors::cropOutside));
    p.setPen(QPen(AppColors::color(AppColors::cropGrid), 1));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(crop.left() + crop.width() * i / 3, crop.top()),
                   QPointF(crop.left() + crop.width() * i / 3, crop.bottom()));
        p.drawLine(QPointF(crop.left(), crop.top() + crop.height() * i / 3),
                   QPointF(crop.right(), crop.top() + crop.height() * i / 3));
    }
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(crop);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const QPointF &c : {crop.topLeft(), crop.topRight(), crop.bottomRight(), crop.bottomLeft()})
        p.drawEllipse(c, kHandle / 2 + 1, kHandle / 2 + 1);
}

void KvCropView::mousePressEvent(QMouseEvent *event)
{
    const QRectF crop = toScreen(m_controller->cropRect());
    const QPointF pos = event->position();
    const QPointF corners[4] = {crop.topLeft(), crop.topRight(), crop.bottomRight(), crop.bottomLeft()};
    m_corner = -1;
    for (int i = 0; i < 4; ++i)
        if (QLineF(corners[i], pos).length() <= kHandle * 1.5)
            m_corner = i;
    // A corner takes precedence over a move, since part of each handle also lies inside the crop.
    m_moving = m_corner < 0 && crop.contains(pos);
    m_last = toImage(pos);
}

void KvCropView::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves also arrive with no button held.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF now = toImage(event->position());
    if (m_corner >= 0)
        m_controller->dragCorner(m_corner, now);
    else if (m_moving)
        m_controller->moveBy(now - m_last);
    // Updated on each drag step because `moveBy` takes the distance since the previous event, not
    // since the press. It is kept in image pixels, so the crop follows the pointer at any display
    // scale.
    m_last = now;
}

void KvCropView::mouseReleaseEvent(QMouseEvent *)
{
    m_corner = -1;
    m_moving = false;
}

// --- dialog body ------------------------------------------------------------

std::optional<double> KvCropFill::controllerRatio(double ratio)
{
    if (ratio == 0 || ratio == kFreeShape)
        return std::nullopt;
    // Written with three decimals and read back, as the crop view takes it.
    return QString::number(ratio, 'f', 3).toDouble();
}

bool KvCropFill::showsWhiteBands(double displayWidth, double displayHeight, double ratio, bool bandsForcedOff)
{
    // The height is tested before it is used as a divisor. A photo shown at 300 x 200 has the
    // shape 1.5, so against a ratio of 1.333 the bands are offered.
    if (bandsForcedOff || displayHeight == 0)
        return false;
    return KvPrintRules::ratiosDiffer(displayWidth / displayHeight, ratio);
}

const QList<KvCropFill::Preset> &KvCropFill::presets()
{
    // The ratios are later compared exactly with the current one to find the active button, so the
    // value given to `_updateCropRect` must be the one in this list, not a rounded copy.
    static const QList<Preset> list = {{QStringLiteral(" 3:2 "), 1.5},
                                       {QStringLiteral(" 4:3 "), 1.3333333333333333},
                                       {QStringLiteral(" 16:9 "), 1.7777777777777777},
                                       {QStringLiteral(" Quadrato "), 1},
                                       {QStringLiteral(" Libero "), kFreeShape}};
    return list;
}

QRectF KvCropFill::presetRect(double x, std::optional<QSize> imageSize)
{
    const double W = imageSize ? imageSize->width() : 10;
    const double H = imageSize ? imageSize->height() : 10;
    const double w0 = 0.8 * W;
    const double h0 = 0.8 * H;
    double width = 0;
    double height = 0;
    double left = 0;
    double top = 0;
    // The free shape has no ratio to follow, so its size comes from the shorter side of the 80%
    // box: for a 4000 x 3000 image that is 2400, giving a crop of 2160 x 1680.
    if (x == kFreeShape) {
        if (w0 >= h0) {
            width = 0.9 * h0;
            height = 0.7 * h0;
        } else {
            width = 0.7 * w0;
            height = 0.9 * w0;
        }
        left = top = 20;
    } else {
        // The largest rectangle of the shape within the 80% box. For 4000 x 3000 the box is 3200 x
        // 2400, of shape 1.333; a ratio of 1.5 is wider, so the full width is used and the height
        // is 2133.3. The crop is centred in that box, which itself begins 10 pixels from the
        // image's top left, so here it starts at (10, 143.3).
        if (x < w0 / h0) {
            height = h0;
            width = h0 * x;
        } else {
            width = w0;
            height = w0 / x;
        }
        left = (w0 - width) / 2 + 10;
        top = (h0 - height) / 2 + 10;
    }
    return QRectF(QPointF(left, top), QPointF(left + width, top + height));
}

// `m_ratio` can read `m_args` because `m_args` is declared before it and is therefore initialised
// first. `build` must run before `refresh`, which fills the row that `build` creates.
KvCropFill::KvCropFill(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args)), m_ratio(m_args.ratio)
{
    setObjectName(QStringLiteral("kvCropFill"));
    m_controller = new KvCropController(controllerRatio(m_args.ratio), this);
    build();
    refresh();
}

void KvCropFill::build()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    // The selector names this widget alone, so the frame is not repeated on the children.
    setStyleSheet(QStringLiteral("#kvCropFill { background: white; border: 1px solid %1; }")
                      .arg(AppColors::css(AppColors::cropBlue)));
    // A subclass of QWidget needs this attribute for its style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(qRound(window.width() / 1.3), qRound(window.height() / 1.3));

    m_view = new KvCropView(m_args.imagePath, m_controller, this);
    // 1.69 is 1.3 squared, so the view takes the same share of the body as the body takes of the
    // window: for a width of 1300, the body is 1000 and the view 769.
    m_view->setFixedSize(qRound(window.width() / 1.69), qRound(window.height() / 1.69));
    layout->addWidget(m_view, 1, Qt::AlignHCenter);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(2);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::cropBlue)));
    layout->addWidget(divider);

    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    layout->addLayout(m_row);
}

AppButton *KvCropFill::getButton(QRgb colour, QRgb textColour, std::optional<KvGlyphs::Glyph> icon,
                                 const std::function<void()> &action, const QString &label, double presetValue)
{
    AppButtonOptions o;
    o.bgColor = QColor::fromRgba(presetValue == m_ratio ? AppColors::accent : colour);
    o.textColor = QColor::fromRgba(textColour);
    o.borderColor = QColor::fromRgba(textColour);
    o.borderWidth = 1;
    o.borderRadius = 20;
    o.fontSize = 13;
    o.height = 40;
    // Presets have a positive value and get the narrow width; the other buttons pass 0 and get the
    // wide one.
    o.width = presetValue > 0 ? 90 : 220;
    if (icon) {
        o.iconData = KvGlyphs::photoIcon(*icon, Qt::black);
        o.iconColor = QColor::fromRgba(textColour);
        o.iconSize = 18;
    }
    auto *button = new AppButton(action, label, o, this);
    button->setObjectName(label.trimmed());
    return button;
}

void KvCropFill::refresh()
{
    m_whiteBands = showsWhiteBands(m_args.displayWidth, m_args.displayHeight, m_ratio, m_args.bandsForcedOff);
    // The buttons are destroyed at once, which also takes them out of the layout; the loop below
    // then removes what is left, such as the stretches. This must not run inside the click of one
    // of these buttons.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;

    auto add = [this](AppButton *b) {
        m_buttons << b;
        m_row->addWidget(b);
    };
    add(getButton(
        kKvCropFillGrey, AppColors::black, KvGlyphs::Glyph::PhotoCancel, [this] { _finishednocrop(); },
        QStringLiteral("ANNULLA   "), 0));
    m_row->addStretch(1);
    // White bands and presets share the middle of the row, and the bands come first: presets
    // appear only when no bands are offered.
    if (m_whiteBands) {
        add(getButton(
            AppColors::white, AppColors::accent, KvGlyphs::Glyph::PhotoPage, [this] { _finishednocrop(); },
            QStringLiteral("Applica bande bianche"), 0));
    } else if (m_args.presetsAllowed) {
        for (const Preset &preset : presets()) {
            const bool free = preset.ratio == kFreeShape;
            const double value = preset.ratio;
            add(getButton(
                free ? kLightGrey : AppColors::white, free ? AppColors::black : AppColors::text, std::nullopt,
                [this, value] { _updateCropRect(value); }, preset.label, value));
        }
    }
    m_row->addStretch(1);
    add(getButton(
        AppColors::accent, AppColors::black, KvGlyphs::Glyph::PhotoCrop, [this] { _finished(); },
        QStringLiteral("Applica taglio   "), 0));
}

AppButton *KvCropFill::button(const QString &label) const
{
    for (AppButton *b : m_buttons)
        if (b->text().trimmed() == label.trimmed())
            return b;
    return nullptr;
}

void KvCropFill::_finished()
{
    // The answer goes out before the request to close, so the caller has it by the time the dialog
    // ends.
    Q_EMIT result(m_controller->crop());
    Q_EMIT closeRequested();
}

void KvCropFill::_finishednocrop()
{
    Q_EMIT result(std::nullopt);
    Q_EMIT closeRequested();
}

void KvCropFill::_updateCropRect(double ratio)
{
    const QRectF rect = presetRect(ratio, m_controller->imageSize());
    m_ratio = ratio;
    // Withdraws any earlier area while the dialog stays open. The caller's callback can therefore
    // run several times for one dialog, and the last call counts.
    Q_EMIT result(std::nullopt);
    // The shape first, so the new rectangle is not squeezed into the old one.
    m_controller->setAspectRatio(ratio == kFreeShape ? std::nullopt : std::optional<double>(ratio));
    m_controller->setCropSize(rect);
    // Rebuilt after the current event: the tapped button is among those
    // replaced.
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

QDialog *KvCropFill::open(QWidget *context, Args args, std::function<void(std::optional<QRectF>)> onResult)
{
    auto *dialog = new KvModalDialog(context, 0);
    dialog->setObjectName(QStringLiteral("kvCropFillDialog"));
    dialog->cardLayout()->addWidget(
        IntakeHandOver::dialogTitle(QStringLiteral("Seleziona l'area da stampare"), 22, dialog->card()));
    auto *body = new KvCropFill(std::move(args), dialog->card());
    dialog->cardLayout()->addWidget(body);
    QPointer<QDialog> guard(dialog);
    // The callback is copied into the connection, because the dialog outlives this call; an empty
    // one is accepted.
    QObject::connect(body, &KvCropFill::result, dialog, [onResult](std::optional<QRectF> area) {
        if (onResult)
            onResult(area);
    });
    QObject::connect(body, &KvCropFill::closeRequested, dialog, [guard] {
        if (guard)
            guard->done(QDialog::Accepted);
    });
    dialog->open();
    return dialog;
}
