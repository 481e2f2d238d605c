/*
 * Shows a progress page, asks for images, brings each one into the project folder and then moves
 * on to the screen that fits the product. The constructor builds the widgets and queues
 * KvImagePicker, a coroutine that shares m_running and the two counters with the button and the
 * progress row. Cancelling only clears m_running, which the loop reads before each file, so a stop
 * takes effect between photos. The screen may be destroyed during a wait, so the coroutine checks
 * a QPointer before touching members and keeps its own hold on the caller's list. Files that fail
 * are gathered and reported in one message at the end.
 */
#include "services/ChoosePhotos.h"

#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "screens/widgets/common/AppButton.h"
#include "screens/widgets/common/AppTypographyWidget.h"
#include "services/KvPhotoImport.h"
#include "services/models/KvBackendCodes.h"
#include "theme/AppColors.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/StaticClass.h"
#include "widgets/KvWindowMetrics.h"
#include "widgets/Navigator.h"

#include <QDebug>
#include <QFileInfo>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kChoosePhotosSource = QStringLiteral("ChoosePhotos");
const QString kOperation = QStringLiteral("KvImagePicker()");
constexpr int kPauseAfterPhoto = 1000;
constexpr int kThumbnailBox = 300;

// Why a picked path led to no file: a name the system's encoding could not
// give (the picker passes it on with replacement characters), a folder or a
// device behind the name, or a file that is really gone.
QString notAFileReason(const QString &pickedPath)
{
    // The order of the tests matters. A name with replacement characters matches nothing on disk
    // and would otherwise be reported as gone, and a folder also exists, so it has to be told
    // apart before the plain existence test.
    const QFileInfo info(pickedPath);
    if (info.fileName().contains(QChar::ReplacementCharacter))
        return QStringLiteral("il nome del file contiene caratteri non validi");
    if (info.isDir())
        return QStringLiteral("è una cartella, non un file");
    if (info.exists())
        return QString::fromUtf8("non è un file di foto");
    return QString::fromUtf8("il file non si trova più");
}

// One line of the closing message: the picked file's name and, in words,
// why it is not in the project (none: the copy failed).
QString leftOutLine(const QString &pickedPath, std::optional<KvPhotoImport::FileResult::Kind> kind)
{
    using Kind = KvPhotoImport::FileResult::Kind;
    QString why;
    // No kind at all (the import threw) is treated as Imported. In this function that value
    // therefore means "no photo although no other reason was given", which also covers a result
    // marked Imported that carries no record.
    switch (kind.value_or(Kind::Imported)) {
    case Kind::Vanished:
        why = notAFileReason(pickedPath);
        break;
    case Kind::NotConverted:
        why = QStringLiteral("il formato non si può convertire");
        break;
    case Kind::Undecodable:
        why = QString::fromUtf8("il file è danneggiato o incompleto");
        break;
    case Kind::TooLarge:
        why = QString::fromUtf8("l'immagine è troppo grande");
        break;
    case Kind::Imported:
        why = QStringLiteral("non è stato possibile copiarla nel progetto");
        break;
    }
    return QStringLiteral("• ") + QFileInfo(pickedPath).fileName() + QStringLiteral(": ") + why;
}

// The text of the one closing message; a long list is cut after a screenful.
QString leftOutText(const QStringList &lines, int picked)
{
    // With 20 files left out of 30 picked, the heading says 20 of 30, the first 15 lines follow
    // and the last line counts the other 5. The singular heading is chosen by the number of files
    // left out, not by the number picked.
    constexpr int kShown = 15;
    QString text = lines.size() == 1
        ? QString::fromUtf8("Una delle %1 foto scelte non è stata caricata:\n\n").arg(picked)
        : QString::fromUtf8("%1 delle %2 foto scelte non sono state caricate:\n\n").arg(lines.size()).arg(picked);
    text += lines.mid(0, kShown).join(QLatin1Char('\n'));
    if (lines.size() > kShown)
        text += QString::fromUtf8("\n… e altre %1").arg(lines.size() - kShown);
    return text;
}

} // namespace

ChoosePhotos::ChoosePhotos(Args args, QWidget *parent) : QWidget(parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("choosePhotos"));
    // The import appends to this list without testing it, so a caller that gave none gets a fresh
    // one here.
    if (!m_args.photos)
        m_args.photos = std::make_shared<KvPhotoList>();
    build();
    refresh();
    // The picker opens once the screen is on its way to the top.
    QPointer<ChoosePhotos> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            kvLaunch(self->KvImagePicker(), "ChoosePhotos::KvImagePicker");
    });
}

void ChoosePhotos::build()
{
    auto *layout = IntakeHandOver::setUpPage(this);
    layout->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(40, 16, 40, 0);
    titleRow->setSpacing(20);
    titleRow->addWidget(IntakeHandOver::title(QStringLiteral("Caricamento foto"), this), 0, Qt::AlignVCenter);
    m_cancel = new AppButton([this] { this->cancel(); }, QStringLiteral("ANNULLA"),
                             IntakeHandOver::pill(AppColors::white, AppColors::text, AppColors::text, 140), this);
    titleRow->addWidget(m_cancel, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    AppTypographyOptions body;
    body.fontSize = 16;
    body.weight = QFont::Normal;
    body.selfAlign = Qt::AlignHCenter;
    // The whole row's width, centred: squeezed to its preferred width the
    // sentence wrapped into a box one line high.
    auto *intro = new AppTypographyWidget(QStringLiteral("Sto importando le foto che hai selezionato."), body, this);
    layout->addWidget(intro);

    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName(QStringLiteral("choosePhotosThumbnail"));
    m_thumbnail->setFixedSize(kThumbnailBox, kThumbnailBox);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_thumbnail, 0, Qt::AlignHCenter);

    m_progressBox = new QWidget(this);
    m_progressBox->setObjectName(QStringLiteral("choosePhotosProgress"));
    auto *progress = new QVBoxLayout(m_progressBox);
    progress->setSpacing(8);
    AppTypographyOptions count;
    count.fontSize = 16;
    count.weight = QFont::DemiBold;
    count.selfAlign = Qt::AlignHCenter;
    m_progressText = new AppTypographyWidget(QString(), count, m_progressBox);
    progress->addWidget(m_progressText, 0, Qt::AlignHCenter);
    m_bar = new QProgressBar(m_progressBox);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 5px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 5px; }")
                             .arg(AppColors::css(AppColors::trackFill), AppColors::css(AppColors::accent)));
    progress->addWidget(m_bar);
    layout->addWidget(m_progressBox, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void ChoosePhotos::refresh()
{
    const QSize window = KvWindowMetrics::windowSize(this);
    // A third of the window, but at least 240: a window 1200 wide gives 400, one 600 wide would
    // give 200 and is raised to 240.
    m_progressBox->setFixedWidth(qMax(240, window.width() / 3));
    m_progressText->label()->setText(QStringLiteral("Caricate %1 di %2").arg(m_started).arg(m_picked));
    // The upper end stays at 1 or more because QProgressBar shows a moving busy bar when both ends
    // are 0, which would happen while the picker is still open.
    m_bar->setRange(0, qMax(1, m_picked));
    m_bar->setValue(m_picked > 0 ? m_started : 0);
    if (m_lastThumbnail.isEmpty()) {
        m_thumbnail->clear();
    } else {
        const QPixmap pm(m_lastThumbnail);
        // The picture is fitted into the box with its proportions kept, so 1200 x 800 becomes 300
        // x 200. A thumbnail that cannot be read leaves the box empty, and scaling is skipped
        // because a null pixmap has nothing to scale.
        m_thumbnail->setPixmap(
            pm.isNull() ? QPixmap()
                        : pm.scaled(kThumbnailBox, kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void ChoosePhotos::leave()
{
    // Popping is allowed only while this screen is the top one; otherwise the call would remove
    // whatever screen lies above it.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void ChoosePhotos::cancel()
{
    // The screen is not left here during an import: KvImagePicker sees the cleared flag at its
    // next turn, runs its closing step and calls leave itself.
    if (m_running) {
        m_running = false;
        return;
    }
    leave();
}

QCoro::Task<> ChoosePhotos::KvImagePicker()
{
    QPointer<ChoosePhotos> self(this);
    const QString start = KvSettings::current().picturesFolder;
    const QStringList picked = co_await KvPlatform::fileDialogs().pickImages(start);
    if (!self)
        co_return;
    // Closing the picker without a choice counts as a finished import: the screen goes away and
    // finished is still emitted for those waiting on it.
    if (picked.isEmpty()) {
        m_finished = true;
        leave();
        Q_EMIT finished();
        co_return;
    }
    m_picked = int(picked.size());
    refresh();

    // Held here so that photos finished after the screen went away still
    // reach the caller's list.
    const KvPhotoListPtr photos = m_args.photos;
    // Copied into the coroutine's own frame, since m_args is gone if the screen is destroyed while
    // the folder is being worked out.
    const QString folderArgument = m_args.folderProject;
    QString folder;
    try {
        folder = co_await KvPhotoImport::projectFolderFor(folderArgument);
    } catch (...) {
        const QString text = kvCurrentErrorText();
        KvDataLog::start(KvDataLog::CodeLogError_ChoosePhotos,
                         QStringLiteral("Eccesione generica - ecc: ") + text + QStringLiteral(" - stk: "),
                         kChoosePhotosSource, kOperation);
        // Without a folder nothing can be imported, so the run ends before the first file.
        // Clearing m_running here makes the next tap on the button leave the screen at once
        // instead of being spent on stopping.
        if (self) {
            m_running = false;
            m_finished = true;
            StaticClass::kvMessageDialog(this, QStringLiteral("Caricamento foto"), text);
            Q_EMIT finished();
        }
        co_return;
    }

    QString failures;
    QStringList leftOut;
    for (const QString &file : picked) {
        // The pointer is tested first because m_running belongs to the screen. Both may have
        // changed during the previous file's waits.
        if (!self || !m_running)
            break;
        // Counted before the import, so the text and bar show the file being worked on, failed
        // ones included: during the second of three files they read 2 of 3.
        ++m_started;
        refresh();
        Q_EMIT photoStarted(m_started);
        KvPhotoImport::FileResult result;
        try {
            result = co_await KvPhotoImport::importFile(file, folder);
        } catch (...) {
            // One bad file never ends the whole import.
            KvDataLog::start(KvDataLog::CodeLogError_ChoosePhotos,
                             QStringLiteral("Eccesione generica - ecc: ") + kvCurrentErrorText()
                                 + QStringLiteral(" - stk: ") + file,
                             kChoosePhotosSource, kOperation);
            leftOut << leftOutLine(file, std::nullopt);
            continue;
        }
        // An undecodable file is recorded twice: its stored name goes into the single log entry
        // written after the loop, and the next test adds its picked name to the customer's
        // message.
        if (result.kind == KvPhotoImport::FileResult::Kind::Undecodable)
            failures += QStringLiteral(" [") + result.storedName + QStringLiteral("] ");
        if (result.kind != KvPhotoImport::FileResult::Kind::Imported || !result.photo) {
            leftOut << leftOutLine(file, result.kind);
            continue;
        }
        auto photo = std::make_shared<KvPhoto>(std::move(*result.photo));
        if (self) {
            m_lastThumbnail = photo->FullPath_TMB;
            refresh();
        }
        // The thumbnail is already on view during this second, but the photo joins the list only
        // afterwards. A stop or a closed screen in the meantime does not lose it, because neither
        // is looked at again before the append.
        co_await KvDelay::wait(kPauseAfterPhoto);
        photos->push_back(photo);
    }

    // Done before the screen is checked, so the caller's list gets its sort tags even when the
    // screen closed halfway or the import was stopped.
    StaticClass::setTAG_SortOptions(*photos);
    if (!failures.isEmpty())
        KvDataLog::start(KvDataLog::CodeLogError_ChoosePhotos, KvPhotoImport::undecodableMessage(failures),
                         kChoosePhotosSource, kOperation);
    if (!self)
        co_return;
    m_finished = true;
    // Drawn over the window, so it stays in view over the next screen.
    QWidget *window = this->window();
    // A flag still set means that nobody stopped the import, and the next screen opens even if
    // some or all files were left out. After a stop the screen closes, and the photos imported so
    // far remain in the caller's list.
    if (m_running)
        goToScreen(AppLocalStorage::getFolderProjectName(folder));
    else
        leave();
    if (!leftOut.isEmpty())
        m_leftOutNotice = StaticClass::kvMessageDialog(window, QStringLiteral("Caricamento foto"),
                                                       leftOutText(leftOut, int(picked.size())));
    Q_EMIT finished();
}

void ChoosePhotos::goToScreen(const QString &folderName)
{
    // The cases are tried from the most specific: a product without photos, then prints, then
    // automatic composition, with the plain composer for whatever is left. A variant without a
    // photo type is compared as 0.
    const qint64 type = m_args.variant.photoType.value_or(0);
    if (type == KvPhotoType::NoPhotos) {
        StaticClass::kvMessageDialog(this, QStringLiteral("Carrello"),
                                     QStringLiteral("Questo prodotto dovrebbe andare direttamente al carrello."));
        // Nothing is opened in this case, so the customer stays on this screen with the message.
        return;
    }
    if (type == KvPhotoType::Prints) {
        IntakeHandOver::openPrints(this, m_args);
        return;
    }
    if (m_args.variant.doShowAutocompose.value_or(0) != 0) {
        // The fashion choice is dropped from a copy, which leaves m_args complete for anyone who
        // reads args() later.
        Args args = m_args;
        args.fashion.reset();
        IntakeHandOver::openComposerType(this, args, folderName);
        return;
    }
    IntakeHandOver::openComposer(this, 0, m_args, folderName);
}
