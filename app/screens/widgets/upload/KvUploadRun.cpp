/*
 * Sends the photos of a cart to the backend one after another and then turns the cart into an
 * order at the web shop. play() starts sendPhoto(), which checks the archives, takes the lines
 * through runLine() and runPhoto(), and goes on to createCart() only if the run is still live at
 * the end. Results are written into the shared line objects, and store() passes on to the stored
 * cart just the marks that KvUploadMarks finds changed. m_running, m_active and m_generation
 * decide whether a coroutine may continue after a suspension, and failures reach the user through
 * signals.
 */
#include "screens/widgets/upload/KvUploadRun.h"

#include "composer/KvLineCopies.h"
#include "composer/StaticFunctionComposer.h"
#include "composer/models/KvPhotoComposer.h"
#include "composer/models/KvTextComposer.h"
#include "config/ConstantsKv.h"
#include "platform/KvPlatform.h"
#include "screens/widgets/preorder/KvCartRules.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "services/EndpointCall.h"
#include "services/models/KvBackendCodes.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAddress.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"
#include "utils/KvFilter.h"
#include "utils/KvJson.h"
#include "utils/StaticClass.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

const QString KvUploadRun::missingFileTitle = QStringLiteral("Errore invio foto");
const QString KvUploadRun::loginText = QStringLiteral("Devi effettuare il Login per poter proseguire.");
const QString KvUploadRun::conversionTitle = QStringLiteral("errore invio foto");
const QString KvUploadRun::conversionText = QStringLiteral(
    "Siamo spiacenti, si è verificato un errore durante invio foto.\r\n\r\nRiprovare tra qualche minuto. Grazie.");
const QString KvUploadRun::errorTitle = QStringLiteral("Errore invio foto");
// The general text shown for an upload failure; the technical error goes to the log instead.
// Functions with a parameter of the same name, such as fail() and lastErrorFor(), hide this
// member, while errorSendPhoto() names its parameter differently and so reads this one.
const QString KvUploadRun::errorText = QStringLiteral("Si è verificato un errore durante l'invio della foto.");
const QString KvUploadRun::cartErrorTitle = QStringLiteral("errore creazione carrello");
const QString KvUploadRun::cartErrorText = QStringLiteral(
    "Siamo spiacenti, si è verificato un errore durante la creazione del carrello.\r\n\r\nRiprovare tra qualche "
    "minuto. Grazie.");
// Chosen by createCart() when the reply did carry a link but the link was not accepted. A reply
// without a link gets cartErrorText instead.
const QString KvUploadRun::cartLinkRefusedText = QStringLiteral(
    "Siamo spiacenti, il carrello WEB non può essere aperto: il collegamento ricevuto dal server non è valido.\r\n\r\n"
    "Il tuo carrello resta salvato: contatta l'assistenza. Grazie.");
const QString KvUploadRun::cartReadyText = QStringLiteral("Carrello pronto. Apertura browser in corso....");
const QString KvUploadRun::cartDoneText = QStringLiteral(
    "I prodotti e le foto sono stati inviati al carrello WEB.\r\n\r\nPuoi proseguire con l'acquisto utilizzando il "
    "tuo browser.");

namespace {

const QString kKvUploadRunSource = QStringLiteral("SendPhotosScreen");

// The match ignores case and looks anywhere in the path, not only at its end. The result decides
// two things: an archive gets two upload attempts instead of three, and a missing one keeps its
// place in the line.
bool isArchive(const QString &path)
{
    return path.toLower().contains(QLatin1String(".xps"));
}

bool hasFilter(const KvPhoto &photo)
{
    return photo.filterModel.has_value();
}

// A print's file or a photo's prepared copy that the run made for itself.
bool isTemporary(const QString &path)
{
    // Both sides are cleaned so that differences in separators or dots do not matter. The file's
    // direct parent folder must be the temporary folder, so a file in a subfolder of it does not
    // count.
    const QString temp = QDir::cleanPath(KvFilter::temporaryFolder());
    return !path.isEmpty() && QDir::cleanPath(QFileInfo(path).absolutePath()) == temp;
}

// An archive cannot be picked again by the user, so its text sends them to the composer and names
// the product. For a photo the text names the file, which the user can select again.
QString missingFileText(const KvPhoto &photo, const QString &description)
{
    if (QFileInfo(photo.FullPath_ORIG).suffix().toUpper() == QLatin1String("XPS"))
        return QStringLiteral("Si è verificato un problema durante la raccolta dati:\r\n") + description
            + QStringLiteral("\r\nVai al carrello, clicca su modifica e fai un controllo nel composer.\r\nGrazie.");
    return QStringLiteral("Questo software non riesce ad inviare la foto:\r\n")
        + QFileInfo(photo.FullPath_ORIG).fileName()
        + QStringLiteral("\r\nprobabilmente è stata rimossa dal sistema.\r\n\r\nProva a modificare il prodotto\r\n")
        + description + QStringLiteral("\r\n e selezionare nuovamente la foto mancante.\r\n\r\nGrazie.");
}

QString archiveRefusedText(const QString &description)
{
    return QStringLiteral("Non è possibile inviare l'ordine: il file con le pagine del prodotto\r\n") + description
        + QStringLiteral("\r\nmanca o non è più valido.\r\n\r\nVai al carrello, clicca su modifica e nel composer "
                         "premi \"Aggiungi al carrello\" per prepararlo di nuovo.\r\nGrazie.");
}

KvCartService::UploadMark markOf(const KvPhoto &photo)
{
    return {photo.photo_id, photo.in_Error, photo.info_LastError};
}

// Compares the same three fields that markOf() records. A field added to one must be added to the
// other, or a change in it would never reach the stored cart.
bool uploadMarkIsStill(const KvCartService::UploadMark &mark, const KvPhoto &photo)
{
    return mark.photoId == photo.photo_id && mark.inError == photo.in_Error && mark.lastError == photo.info_LastError;
}

// The photo at `index` of one place of a line: its mark goes to `out` when
// it is not the one last seen there. The photo's own pointer is taken only
// then, so an unchanged photo costs two comparisons.
template <class SeenList, class Pointer>
void noteUploadMark(SeenList &seen, size_t index, const KvPhoto &photo, const Pointer &pointer,
                    QHash<QString, KvCartService::UploadMark> *out)
{
    // Pointer and mark must both agree. The seen entry owns its photo, so the address cannot be
    // reused by a new photo while the entry exists. After a removal the later photos move up one
    // place and no longer match: with A, B, C stored and A gone, B and C are both reported again,
    // which only repeats marks they already have.
    if (index < seen.size() && seen[index].photo.get() == &photo && uploadMarkIsStill(seen[index].mark, photo))
        return;
    const KvCartService::UploadMark mark = markOf(photo);
    // Without an output the call only records the state, which is how remember() uses it. Entries
    // are keyed by uploadKey(), so of two changed photos with the same key the later one stays.
    if (out)
        out->insert(KvCartService::uploadKey(photo), mark);
    typename SeenList::value_type now{pointer(), mark};
    // The index grows by one per non-null photo, so it is at most equal to the size and
    // push_back() lands on exactly this position.
    if (index < seen.size())
        seen[index] = std::move(now);
    else
        seen.push_back(std::move(now));
}

} // namespace

// Walks the three places where a line holds photos: its own list, the project's tray and the
// elements on the pages. It brings the seen state up to date while it reports the differences, so
// a second scan without changes in between reports nothing.
void KvUploadMarks::scan(const ModelItemPreOrder &line, LineSeen &seen, KvCartService::UploadState *out)
{
    size_t count = 0;
    std::shared_ptr<const KvPhoto> converted;
    if (line.kv_photos) {
        for (const KvPhotoPtr &photo : *line.kv_photos) {
            if (!photo)
                continue;
            // The run never moves a photo to another file: one seen here
            // before is no converted project.
            const bool seenBefore = count < seen.photos.size() && seen.photos[count].photo == photo;
            // A converted project is kept apart and takes no position, so its coming or going does
            // not shift the photos after it. If there were several, the last one would be used.
            if (!seenBefore && KvCartService::isConvertedPhoto(*photo)) {
                converted = photo;
                continue;
            }
            noteUploadMark(
                seen.photos, count++, *photo, [&photo] { return std::shared_ptr<const KvPhoto>(photo); },
                out ? &out->photos : nullptr);
        }
    }
    // Entries beyond the current count belong to photos that have left the list; dropping them
    // also releases the objects they kept alive.
    seen.photos.resize(count);
    // Pointers are compared, not contents: runLine() builds a new object for each conversion, so a
    // repeated conversion is reported even if the path is the same. A converted photo that has
    // vanished updates the seen state but reports nothing.
    if (converted != seen.converted) {
        if (out && converted)
            out->converted = *converted;
        seen.converted = converted;
    }
    count = 0;
    const auto &project = line.project_composer_model;
    if (project && project->kvPhotoList)
        for (const KvPhotoPtr &photo : *project->kvPhotoList)
            if (photo)
                noteUploadMark(
                    seen.tray, count++, *photo, [&photo] { return std::shared_ptr<const KvPhoto>(photo); },
                    out ? &out->tray : nullptr);
    seen.tray.resize(count);
    count = 0;
    if (project && project->listPhotoComposerInPage)
        for (const KvPhotoComposerPtr &element : *project->listPhotoComposerInPage)
            if (element)
                noteUploadMark(
                    seen.elements, count++, element->kvPhoto,
                    [&element] { return std::shared_ptr<const KvPhoto>(element, &element->kvPhoto); },
                    out ? &out->elements : nullptr);
    seen.elements.resize(count);
}

void KvUploadMarks::remember(const ModelItemPreOrder &line)
{
    // Lines are told apart by address, so a line object must outlive its entry here. The run holds
    // its lines by shared pointer, and store() keeps one of its own while it waits.
    LineSeen &seen = m_lines[&line];
    seen = LineSeen{};
    scan(line, seen, nullptr);
}

KvCartService::UploadState KvUploadMarks::changes(const ModelItemPreOrder &line)
{
    // A line with no entry gets an empty one from operator[], so all its photos count as changed.
    // forget() depends on this to have everything handed over again. The seen state moves on
    // before the cart has accepted the result, which is why a failed store must call forget().
    KvCartService::UploadState state;
    scan(line, m_lines[&line], &state);
    return state;
}

void KvUploadMarks::forget(const ModelItemPreOrder &line)
{
    m_lines.remove(&line);
}

KvUploadRun::KvUploadRun(Lines flatLines, QObject *parent)
    : QObject(parent), m_lines(std::move(flatLines)), m_cartMessage(cartReadyText)
{
    // The lines are the cart's as stored: only what the run changes goes back.
    for (const auto &line : m_lines)
        if (line)
            m_marks.remember(*line);
}

KvUploadRun::~KvUploadRun()
{
    removeTemporaries();
}

// Counts list entries, including null ones and converted projects, before anything is sent. Lines
// without a photo list add nothing.
void KvUploadRun::initProgressBar()
{
    m_total = 0;
    for (const auto &line : m_lines)
        if (line && line->kv_photos)
            m_total += qint64(line->kv_photos->size());
    m_handled = 0;
    Q_EMIT changed();
}

void KvUploadRun::callBack_Progress(qint64 sent, qint64 total)
{
    // A total of zero or less, as for an unknown size, gives 0 instead of a division by zero. For
    // example 512 of 2048 bytes gives 0.25, and a sent count above the total stays at 1.
    m_fileProgress = total > 0 ? std::clamp(double(sent) / double(total), 0.0, 1.0) : 0.0;
    Q_EMIT progressChanged(m_fileProgress);
}

// Only sets flags; a coroutine waiting on the network carries on until its next live() check.
// m_active therefore stays set, and a play() soon afterwards takes the path of the pending
// restart.
void KvUploadRun::stop()
{
    m_running = false;
    m_cartPhase = false;
    m_skipPauseMs = 0;
    Q_EMIT changed();
}

void KvUploadRun::play()
{
    m_running = true;
    m_cartPhase = false;
    if (m_active) {
        // The active run must not go on with the flag set again: it is
        // retired here and the new run begins once it has ended.
        ++m_generation;
        m_restartPending = true;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    startRun();
}

void KvUploadRun::ignorePhoto(const KvPhotoPtr &photo)
{
    if (photo)
        photo->photo_id = -1;
    play();
}

void KvUploadRun::startRun()
{
    kvLaunch(sendPhoto(), "SendPhotosScreen::sendPhoto");
}

// Clears the flag at once so that nothing waits for the two tasks, which run independently of each
// other and may end in either order. The second one clears it again after the stored customer data
// is gone.
void KvUploadRun::logOut()
{
    m_running = false;
    ConstantsKv::userIsLogged = false;
    kvLaunch(EndpointCall::doLogout(), "SendPhotosScreen::doLogout");
    kvLaunch(
        []() -> QCoro::Task<> {
            co_await AppLocalStorage::remove(AppLocalStorage::keys.customer);
            co_await AppLocalStorage::remove(AppLocalStorage::keys.userInfo);
            ConstantsKv::userIsLogged = false;
        }(),
        "SendPhotosScreen::logOut");
}

// The first match wins, so the order matters: "connection timeout" gives the timeout text because
// that test comes before the one for connections. The texts thrown in this class are matched too.
// "Errore KvCropPhoto. fullPathCrop=null" contains "path" but not "valido", so it passes that test
// and ends at "crop", while the "cannot open" from prepare() gives the text about another process.
QString KvUploadRun::lastErrorFor(const QString &errorText)
{
    const QString e = errorText.toLower();
    if (e.contains(QLatin1String("timeout")))
        return QStringLiteral("TimeOut - Controlla la tua connessione.");
    if (e.contains(QLatin1String("connessione")) || e.contains(QLatin1String("connection")))
        return QStringLiteral("Controlla la tua connessione.");
    if (e.contains(QLatin1String("path")) && e.contains(QLatin1String("valido")))
        return QStringLiteral("La foto potrebbe essere corrotta.");
    if (e.contains(QLatin1String("crop")))
        return QStringLiteral("Errore durante la preparazione della foto.");
    if (e.contains(QLatin1String("cannot open")))
        return QStringLiteral("La foto potrebbe essere usata da un altro processo.");
    if (e.contains(QLatin1String("file not exists")))
        return QStringLiteral("La foto potrebbe essere stata rimossa dal computer.");
    if (e.contains(QLatin1String("maximum request length")))
        return QStringLiteral("La foto potrebbe essere troppo grande per essere inviata.");
    return QStringLiteral(
        "la foto, per motivi tecnici,  non può essere inviata ti consigliamo di eliminarla e rinviare l'ordine.");
}

// One pass over all lines, restarted from the first line each time. Photos the server already
// holds under the same id are recognised in runPhoto() and not sent again. Just one instance runs
// at a time; a second call leaves a request for a restart and returns.
QCoro::Task<> KvUploadRun::sendPhoto()
{
    if (m_active) {
        m_restartPending = true;
        co_return;
    }
    // The object may be destroyed during any co_await. The QPointer lives in the coroutine frame
    // and turns null then, so it has to be tested after each suspension before a member is
    // touched.
    QPointer<KvUploadRun> self(this);
    m_active = true;
    const quint64 generation = ++m_generation;
    m_handled = 0;
    Q_EMIT changed();
    bool handOver = false;
    try {
        // Nothing leaves while a composed line lacks its own archive.
        if (const std::optional<Failure> refusal = archiveRefusal()) {
            // There is no return here: with m_running cleared the lines are not processed, and the
            // run still reaches the common ending that resets m_active and emits finished().
            m_running = false;
            Q_EMIT changed();
            Q_EMIT failed(*refusal);
        }
        // Iterates over a copy of the list, so the loop does not depend on m_lines staying
        // unchanged while a step is suspended.
        for (const ModelItemPreOrderPtr &line : Lines(m_lines)) {
            if (!line)
                continue;
            QCoro::Task<> step = runLine(line, generation);
            co_await std::move(step);
            if (!self)
                co_return;
        }
        co_await KvDelay::wait(1000);
        if (!self)
            co_return;
        // Evaluated after the pause, so a stop() or play() during that second still prevents the
        // order. A failed photo has cleared m_running by now and prevents it as well.
        handOver = live(generation);
    } catch (...) {
        // Nothing may leave the flag set over a run that has died.
        if (!self)
            co_return;
        qWarning().noquote() << "upload: the run ended:" << kvCurrentErrorText();
        // A run retired by play() must leave m_running alone, because the flag already belongs to
        // the restart that is waiting.
        if (generation == m_generation)
            m_running = false;
    }
    removeTemporaries();
    if (handOver) {
        QCoro::Task<HandOver> cart = createCart();
        co_await std::move(cart);
        if (!self)
            co_return;
    }
    // Stays set through createCart(), so a play() during the hand-over is queued instead of
    // running beside it. It must be cleared before startRun(), or the new sendPhoto() would take
    // itself for a second run and return at once.
    m_active = false;
    m_fileProgress = 0;
    Q_EMIT changed();
    Q_EMIT finished();
    if (m_restartPending) {
        m_restartPending = false;
        // A stop() after the queued play() has cleared m_running, and then the request is dropped
        // without a new run.
        if (m_running)
            startRun();
    }
}

// Takes the line by value so that the coroutine frame owns a share of it across suspensions; the
// project reference used further down points into that line. The order is fixed: texts first, then
// photos, then the conversion of the whole project.
QCoro::Task<> KvUploadRun::runLine(ModelItemPreOrderPtr line, quint64 generation)
{
    if (!live(generation))
        co_return;
    QPointer<KvUploadRun> self(this);
    LineInfo info;
    info.description = line->product.description.value_or(QStringLiteral("foto"));
    info.productId = line->product.id.value_or(0);
    info.photoType = line->product_variation.photoType.value_or(0);
    if (!line->kv_photos)
        line->kv_photos = std::make_shared<KvPhotoList>();
    qint64 inError = 0;
    for (const auto &photo : *line->kv_photos)
        if (photo && photo->in_Error > 0)
            ++inError;
    KvDataLog::start(KvDataLog::CodeLogInfo_SendPhoto,
                     QStringLiteral("sendPhoto() - [") + line->kvFullVersion + QStringLiteral("] - [IDF: ")
                         + QString::number(info.productId) + QStringLiteral("] - ") + info.description
                         + QStringLiteral(" - qtaPhoto: ") + QString::number(line->kv_photos->size())
                         + QStringLiteral(" (inError: ") + QString::number(inError) + QStringLiteral(")"),
                     kKvUploadRunSource, QStringLiteral("SendPhoto"));
    m_gridPhotos = line->kv_photos;
    Q_EMIT changed();

    const auto &project = line->project_composer_model;
    if (project && project->listTextComposerInPage) {
        for (const auto &text : *project->listTextComposerInPage) {
            if (!text || text->fullPathPng.value_or(QString()).isEmpty())
                continue;
            const QString png = *text->fullPathPng;
            // The image data must be in the project before createWXML() gets its copy further
            // down. Texts without a PNG path are skipped.
            const QString base64 = co_await StaticFunctionComposer::convertImagePathToBase64(png);
            if (!self)
                co_return;
            text->base64Png = base64;
        }
    }

    // The list may change under the run (a missing photo leaves it): walk a
    // copy of the pointers.
    const KvPhotoList photos = *line->kv_photos;
    for (const KvPhotoPtr &photo : photos) {
        if (!live(generation))
            break;
        if (!photo)
            continue;
        QCoro::Task<> step = runPhoto(line, info, photo, generation);
        co_await std::move(step);
        if (!self)
            co_return;
    }

    // Converts only when every photo of the line went through with the run still live. Lines
    // without a project and the two photo types named here have nothing to convert.
    if (!live(generation) || !project || info.photoType == KvPhotoType::NoPhotos
        || info.photoType == KvPhotoType::Prints)
        co_return;
    try {
        ProjectComposerModel copy = *project;
        QCoro::Task<KvPhoto> conversion = createWXML(copy);
        const KvPhoto converted = co_await std::move(conversion);
        if (!self)
            co_return;
        auto &list = *line->kv_photos;
        // A later run converts again: the new file takes the old one's place.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const KvPhotoPtr &p) { return p && KvCartService::isConvertedPhoto(*p); }),
                   list.end());
        auto photo = std::make_shared<KvPhoto>(converted);
        photo->isSent = true;
        list.push_back(photo);
        QCoro::Task<> stored = store(line);
        // The fresh object differs from the one last seen, so this call hands the converted photo
        // to the cart. An exception from storing ends in the same handler as a failed conversion.
        co_await std::move(stored);
    } catch (...) {
        if (!self)
            co_return;
        const QString error = kvCurrentErrorText();
        KvDataLog::start(KvDataLog::CodeLogError_SendPhoto,
                         QStringLiteral("Errore createWXML. [") + error + QStringLiteral("] - "), kKvUploadRunSource,
                         QStringLiteral("errorSendPhoto"));
        m_running = false;
        Failure failure;
        failure.kind = Failure::Kind::Conversion;
        failure.text = conversionText;
        failure.photoType = info.photoType;
        Q_EMIT changed();
        Q_EMIT failed(failure);
    }
}

// Handles one photo in four stages: look for the file, prepare it, ask the server whether it knows
// it, and upload if not. Each failure path clears m_running before it emits failed(), so a
// receiver already sees the run as stopped.
QCoro::Task<> KvUploadRun::runPhoto(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo, quint64 generation)
{
    if (!live(generation))
        co_return;
    QPointer<KvUploadRun> self(this);
    m_description = info.description;
    Q_EMIT changed();

    // The server's converted project: its path is the server's, there is no
    // local file to look at; the run converts the project again at the end
    // of the line.
    if (KvCartService::isConvertedPhoto(*photo)) {
        photo->isSent = true;
        Q_EMIT changed();
        co_return;
    }

    if (!QFileInfo::exists(photo->FullPath_ORIG)) {
        photo->info_LastError = QStringLiteral("Foto non trovata nel sistema");
        photo->in_Error += 1;
        // The tray copy gets the error first, then dead references are removed, then the marks are
        // stored. The photo stays usable for the message even after it has left the list, because
        // this coroutine holds its own pointer.
        setPhotoErrorInModel(*line, *photo);
        checkFileExistsInProject(line, *photo);
        m_running = false;
        QCoro::Task<> stored = store(line);
        co_await std::move(stored);
        if (!self)
            co_return;
        Failure failure;
        failure.kind = Failure::Kind::MissingFile;
        failure.text = missingFileText(*photo, info.description);
        failure.photo = photo;
        failure.photoType = info.photoType;
        Q_EMIT changed();
        Q_EMIT failed(failure);
        co_return;
    }

    // Captures the QPointer instead of this, because the transfer may still report progress after
    // the run object is gone.
    NetworkCallUtils::Progress progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->callBack_Progress(sent, total);
    };

    QString prepared;
    QString file;
    std::optional<qint64> known;
    // The preparation and the check by MD5 fail like an upload: the user
    // gets the error's choices and the run does not stay flagged as running.
    bool ready = false;
    QString failure;
    try {
        QCoro::Task<QString> preparing = prepare(*photo);
        prepared = co_await std::move(preparing);
        if (!self)
            co_return;
        // The lab is asked about the very file that would be sent (a print's
        // crop, not the photo it was cut from).
        QCoro::Task<QString> choosing = fileToSend(line, info, photo, prepared);
        file = co_await std::move(choosing);
        if (!self)
            co_return;
        // The false argument makes this the question to the server, not the transfer; the later
        // call with true sends the file.
        QCoro::Task<std::optional<qint64>> check = EndpointCall::doUploadImage(progress, file, false, 0);
        known = co_await std::move(check);
        ready = true;
    } catch (...) {
        failure = kvCurrentErrorText();
    }
    if (!self)
        co_return;
    if (!ready) {
        fail(line, info, photo, failure, QString());
        QCoro::Task<> stored = store(line);
        co_await std::move(stored);
        if (!self)
            co_return;
    } else {
        // Only an answer equal to the photo's own id counts as already uploaded. With a stored id
        // of 812, the answer 812 skips the upload; no answer, 0 or 900 resets the id to 0 and
        // sends the file.
        if (!known || *known == 0 || *known != photo->photo_id)
            photo->photo_id = 0;
        if (photo->photo_id != 0) {
            m_fileProgress = 0;
            Q_EMIT progressChanged(0);
            co_await KvDelay::wait(m_skipPauseMs);
            if (!self)
                co_return;
        } else {
            bool archiveGivenUp = false;
            std::optional<qint64> answer;
            bool sent = false;
            std::optional<QString> uploadError;
            try {
                // Raises the pause for photos that are skipped later in the run; stop() sets it
                // back to 0.
                m_skipPauseMs = 100;
                const qint64 typeSend = photo->AreaCrop ? 41 : 40;
                // Up to three attempts with a second between them. If the third one fails too, the
                // exception leaves the loop and becomes uploadError. The wait stands outside the
                // handler because it cannot be awaited inside.
                for (int attempt = 1;; ++attempt) {
                    try {
                        QCoro::Task<std::optional<qint64>> upload =
                            EndpointCall::doUploadImage(progress, file, true, typeSend);
                        answer = co_await std::move(upload);
                        break;
                    } catch (...) {
                        if (!self)
                            co_return;
                        if (attempt >= 3)
                            throw;
                        // An archive is given up after its second failure instead of getting a
                        // third attempt. Other files fall through to the wait and try once more.
                        if (attempt == 2 && isArchive(file)) {
                            KvDataLog::start(KvDataLog::CodeLogError_SendPhoto,
                                             QStringLiteral("Errore invio XPS. LO SKIPPO - ") + file
                                                 + QStringLiteral(" [")
                                                 + QString::number(double(QFileInfo(file).size()) / 1048576.0, 'f', 3)
                                                 + QStringLiteral(" MB]"),
                                             kKvUploadRunSource, QStringLiteral("errorSendPhoto"));
                            archiveGivenUp = true;
                            break;
                        }
                    }
                    co_await KvDelay::wait(1000);
                    if (!self)
                        co_return;
                }
                sent = true;
            } catch (...) {
                uploadError = kvCurrentErrorText();
            }
            if (!self)
                co_return;
            if (uploadError) {
                fail(line, info, photo, *uploadError, QString());
                QCoro::Task<> stored = store(line);
                co_await std::move(stored);
                if (!self)
                    co_return;
            }
            if (archiveGivenUp) {
                // Left out of the order; the run goes on with the next photo.
                m_fileProgress = 0;
                Q_EMIT progressChanged(0);
                // Returns before the result is examined. The loop was left without an answer,
                // which would otherwise be read as id 0 and reported as an error.
                co_return;
            }
            if (sent) {
                // A positive number is the new photo id and clears earlier errors. -202 is treated
                // as a lost login, which does not count as an error of the photo. Anything else,
                // including a missing answer read as 0, stops the run and stores a text such as
                // "Errore invio foto #0".
                const qint64 id = answer.value_or(0);
                if (id > 0) {
                    photo->info_LastError.clear();
                    photo->in_Error = 0;
                    photo->photo_id = id;
                    setPhotoErrorInModel(*line, *photo);
                    // Gets the prepared path and not the file that was sent: for a print that file
                    // is the crop, which no photo names as its original.
                    copyIdToSamePicture(*line, *photo, prepared);
                } else if (id == -202) {
                    m_running = false;
                    ConstantsKv::userIsLogged = false;
                    Failure f;
                    f.kind = Failure::Kind::LoggedOut;
                    f.text = loginText;
                    f.photo = photo;
                    f.photoType = info.photoType;
                    Q_EMIT changed();
                    Q_EMIT failed(f);
                } else {
                    m_running = false;
                    photo->in_Error += 1;
                    photo->info_LastError = QStringLiteral("Errore invio foto #") + QString::number(id);
                    setPhotoErrorInModel(*line, *photo);
                    errorSendPhoto(info.photoType, photo, QStringLiteral("id_foto=") + QString::number(id));
                }
                QCoro::Task<> stored = store(line);
                co_await std::move(stored);
                if (!self)
                    co_return;
            }
        }
    }
    // Also reached after a failure, so isSent says that the photo was handled, not that the server
    // has it. createCart() goes by a positive photo_id instead.
    photo->isSent = true;
    ++m_handled;
    m_fileProgress = 0;
    Q_EMIT progressChanged(0);
    Q_EMIT changed();
}

// Each step works on the result of the one before: the filter on the copy, brightness and contrast
// on the filtered file. A photo that needs none of them returns its original path, and no
// temporary file arises. The photo is passed by value, so changes during the suspensions do not
// affect the work.
QCoro::Task<QString> KvUploadRun::prepare(KvPhoto photo)
{
    QPointer<KvUploadRun> self(this);
    QString prepared = photo.FullPath_ORIG;
    if (QFileInfo(prepared).suffix().toLower() == QLatin1String("heic")) {
        // The copy goes into the private temporary folder, never next to the
        // user's photo, where it could overwrite a file of the same name.
        const QString folder = KvFilter::temporaryFolder();
        const QString name =
            KvFiles::uniqueName(folder, QFileInfo(prepared).completeBaseName() + QStringLiteral(".jpg"));
        const QString copy = QDir(folder).filePath(name);
        // QFile::copy() does not overwrite an existing file, hence the unique name. The start of
        // the exception text is one that lastErrorFor() recognises.
        if (!QFile::copy(prepared, copy))
            throw KvException(QStringLiteral("cannot open ") + prepared);
        if (self)
            m_temporaries << copy;
        prepared = copy;
    }
    if (photo.filterModel) {
        const std::optional<QString> filtered = co_await KvFilter::ApplyFilter(prepared, photo.filterModel->filterTag);
        // An empty result is no error: the file from the previous step is kept. A new file is
        // noted only while the run object exists, since the list belongs to it.
        if (filtered && !filtered->isEmpty()) {
            prepared = *filtered;
            if (self)
                m_temporaries << prepared;
        }
    }
    // 0 and 1 are the neutral values; with both unchanged there is nothing to compute.
    if (photo.brightness != 0.0 || photo.contrast != 1.0) {
        const std::optional<QString> adjusted =
            co_await KvFilter::ApplyBrightnessContrast(prepared, photo.brightness, photo.contrast);
        if (adjusted && !adjusted->isEmpty()) {
            prepared = *adjusted;
            if (self)
                m_temporaries << prepared;
        }
    }
    co_return prepared;
}

// Prints are sent as a crop in the size of the product variation; other types send the prepared
// file as it is.
QCoro::Task<QString> KvUploadRun::fileToSend(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo,
                                             QString prepared)
{
    if (info.photoType != KvPhotoType::Prints)
        co_return prepared;
    QPointer<KvUploadRun> self(this);
    const auto size = StaticClass::KvGetSizePhotoFromMM(line->product_variation);
    const KvPhoto copy = *photo;
    const std::optional<QString> crop = co_await StaticClass::KvCropPhoto(copy, false, size.first, size.second);
    // There is no usable path to return once the run is gone. runPhoto() catches the exception,
    // finds its own pointer null and ends without showing anything.
    if (!self)
        throw KvException(QStringLiteral("upload closed"));
    if (!crop || crop->isEmpty()) {
        m_running = false;
        throw KvException(QStringLiteral("Errore KvCropPhoto. fullPathCrop=null"));
    }
    m_temporaries << *crop;
    co_return *crop;
}

QCoro::Task<KvPhoto> KvUploadRun::createWXML(ProjectComposerModel project)
{
    const std::optional<Json> reply = co_await EndpointCall::doConvertJsonToWxml(std::move(project));
    const Json *code = reply && reply->is_object() && reply->contains("code") ? &(*reply)["code"] : nullptr;
    // Requires an object with the integer code 200. A missing reply, a missing code or a code of
    // another type all throw, and runLine() turns the exception into the conversion failure.
    if (!code || !code->is_number_integer() || code->get<qint64>() != 200)
        throw KvError(QStringLiteral("errore creazione darti per completare ordine"));
    const JsonIn in(*reply);
    const QString path = in.optString("wxml_path").value_or(QString());
    KvPhoto photo(QString(), path, 0, 0, path, 0, 0);
    // A reply without an id gives -1. Like 0, this is not positive, so createCart() would leave
    // the converted project out of the order.
    photo.photo_id = in.optInt("wxml_id_photo").value_or(-1);
    co_return photo;
}

// Records the error in the photo and in its tray copy before it is announced. Storing is left to
// the caller, because this is not a coroutine and cannot wait for the cart.
void KvUploadRun::fail(ModelItemPreOrderPtr line, LineInfo info, KvPhotoPtr photo, QString errorText, QString msg2)
{
    m_description = QStringLiteral("errore ") + info.description;
    photo->info_LastError = lastErrorFor(errorText);
    m_running = false;
    photo->in_Error += 1;
    setPhotoErrorInModel(*line, *photo);
    errorSendPhoto(info.photoType, photo, errorText, msg2);
}

// Callers must have increased in_Error already, since the choices depend on it. The first failure
// gives 1 and still offers a retry; the second gives 2 and does not. Ignoring the photo is offered
// for prints only.
void KvUploadRun::errorSendPhoto(qint64 photoType, const KvPhotoPtr &photo, const QString &text, const QString &msg2)
{
    KvDataLog::start(KvDataLog::CodeLogError_SendPhoto,
                     QStringLiteral("Errore invio foto. ") + QStringLiteral(" - _inError: ")
                         + QString::number(photo->in_Error) + QStringLiteral(" - _info_LastError: ")
                         + photo->info_LastError + QStringLiteral(" - fullPath_ORIG: ") + photo->FullPath_ORIG
                         + QStringLiteral(" - [") + text + QStringLiteral("] - ") + msg2,
                     kKvUploadRunSource, QStringLiteral("errorSendPhoto"));
    Failure failure;
    failure.kind = Failure::Kind::Choices;
    failure.text = errorText;
    failure.photo = photo;
    failure.photoType = photoType;
    failure.canIgnore = photoType == KvPhotoType::Prints;
    failure.canRetry = photo->in_Error < 2;
    Q_EMIT changed();
    Q_EMIT failed(failure);
}

// Checks every composed line before the first upload and reports the first fault found. The
// failure carries no photo, so a receiver must not expect one for this kind.
std::optional<KvUploadRun::Failure> KvUploadRun::archiveRefusal() const
{
    std::vector<QStringList> named;
    for (const ModelItemPreOrderPtr &line : m_lines)
        named.push_back(line ? KvLineCopies::archivesOf(*line) : QStringList());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const ModelItemPreOrderPtr &line = m_lines[i];
        if (!line || !line->project_composer_model)
            continue;
        // The archives of all other lines go into the check, because each line needs an archive of
        // its own.
        QStringList others;
        for (size_t j = 0; j < named.size(); ++j)
            if (j != i)
                others << named[j];
        // A composed line that names no archive is at fault from the start. Otherwise its archives
        // are checked in turn, and the first fault found is kept.
        QString fault = named[i].isEmpty() ? QStringLiteral("no archive") : QString();
        for (const QString &archive : std::as_const(named[i]))
            if (fault.isEmpty())
                fault = KvLineCopies::fault(ConstantsKv::PathDocumentsStorage, archive,
                                            line->project_composer_model->kvFolderProject,
                                                       KvCartRules::idOf(*line), others);
        if (fault.isEmpty())
            continue;
        const QString description = line->product.description.value_or(QStringLiteral("foto"));
        KvDataLog::start(KvDataLog::CodeLogError_SendPhoto,
                         QStringLiteral("Archivio del prodotto non valido, ordine fermato. [") + description
                             + QStringLiteral("] - ") + fault,
                         kKvUploadRunSource, QStringLiteral("sendPhoto"));
        Failure failure;
        failure.kind = Failure::Kind::MissingFile;
        failure.text = archiveRefusedText(description);
        failure.photoType = line->product_variation.photoType.value_or(0);
        return failure;
    }
    return std::nullopt;
}

// The tray has its own photo objects, matched by Photo_Guid, so the error must be copied over. A
// successful upload calls this as well, with the cleared values, to remove an old error there.
void KvUploadRun::setPhotoErrorInModel(ModelItemPreOrder &line, const KvPhoto &photo)
{
    const auto &project = line.project_composer_model;
    if (!project || !project->kvPhotoList)
        return;
    for (const auto &tray : *project->kvPhotoList) {
        if (tray && tray->Photo_Guid == photo.Photo_Guid) {
            tray->info_LastError = photo.info_LastError;
            tray->in_Error = photo.in_Error;
            break;
        }
    }
}

// Spreads the new id to other uses of the same picture. With a filter the match goes by the
// composer identifier, since the file sent is not the original. Without one, each unfiltered photo
// whose original is the prepared file gets it: after a.jpg is uploaded as 812, its other
// unfiltered placements carry 812 too, and are skipped if the server's check names the same
// number.
void KvUploadRun::copyIdToSamePicture(ModelItemPreOrder &line, const KvPhoto &uploaded, const QString &prepared)
{
    const qint64 id = uploaded.photo_id;
    // A photo without an element identifier matches nothing: a stored photo
    // reads an absent one back as the empty text, and the filtered file's id
    // must not land on some other photo that has none either.
    const QString guid = uploaded.guidInComposer.value_or(QString());
    const auto &project = line.project_composer_model;
    if (hasFilter(uploaded) && !guid.isEmpty()) {
        for (const auto &photo : *line.kv_photos) {
            if (photo && photo->guidInComposer.value_or(QString()) == guid) {
                photo->photo_id = id;
                break;
            }
        }
        if (project && project->listPhotoComposerInPage) {
            for (const auto &element : *project->listPhotoComposerInPage) {
                if (element && element->kvPhoto.guidInComposer.value_or(QString()) == guid) {
                    element->kvPhoto.photo_id = id;
                    break;
                }
            }
        }
    }
    for (const auto &photo : *line.kv_photos)
        if (photo && photo->FullPath_ORIG == prepared && !hasFilter(*photo))
            photo->photo_id = id;
    if (project && project->listPhotoComposerInPage)
        for (const auto &element : *project->listPhotoComposerInPage)
            if (element && element->kvPhoto.FullPath_ORIG == prepared && !hasFilter(element->kvPhoto))
                element->kvPhoto.photo_id = id;
}

// Drops references to a photo whose original and thumbnail are both gone, first in the line in
// memory and then in the stored cart. While the tray still lists the photo, nothing is removed.
void KvUploadRun::checkFileExistsInProject(ModelItemPreOrderPtr line, const KvPhoto &photo)
{
    // A missing archive stays named by its line: the line cannot go to the
    // lab without it, and a later run must find it missing again, not pass
    // the line without it.
    if (QFileInfo::exists(photo.FullPath_ORIG) || QFileInfo::exists(photo.FullPath_TMB)
        || isArchive(photo.FullPath_ORIG))
        return;
    const auto &project = line->project_composer_model;
    if (project && project->kvPhotoList)
        for (const auto &tray : *project->kvPhotoList)
            if (tray && tray->Photo_Guid == photo.Photo_Guid)
                return;
    QString message = QStringLiteral("checkFileExistsInProject: Rimozione riferimanti foto. ");
    bool removeElement = false;
    if (project && project->listPhotoComposerInPage) {
        auto &elements = *project->listPhotoComposerInPage;
        const auto it = std::find_if(elements.begin(), elements.end(), [&](const KvPhotoComposerPtr &e) {
            return e && e->kvPhoto.Photo_Guid == photo.Photo_Guid;
        });
        if (it != elements.end() && !QFileInfo::exists((*it)->kvPhoto.FullPath_TMB)) {
            // The path has to be read before erase(), which invalidates the iterator.
            message += QStringLiteral(" - [Elimino ") + (*it)->kvPhoto.FullPath_TMB
                + QStringLiteral(" da listPhotoComposerInPage]");
            elements.erase(it);
            removeElement = true;
        }
    }
    bool removePhoto = false;
    auto &photos = *line->kv_photos;
    const auto it = std::find_if(photos.begin(), photos.end(),
                                 [&](const KvPhotoPtr &p) { return p && p->Photo_Guid == photo.Photo_Guid; });
    if (it != photos.end()) {
        message +=
            QStringLiteral(" - [Elimino ") + (*it)->FullPath_TMB + QStringLiteral(" da modelPreOrder.kvPhotoList]");
        photos.erase(it);
        removePhoto = true;
    }
    KvDataLog::start(KvDataLog::CodeLogInfo_NoPhotosInUpload, message, kKvUploadRunSource,
                     QStringLiteral("checkFileExistsInProject()"));
    if (!removeElement && !removePhoto)
        return;
    const QString guid = photo.Photo_Guid;
    // The stored line has its own objects, so the photo is searched again by guid. The guid is
    // captured by value because the change runs later, when the photo may be gone. The two flags
    // limit it to the places that were changed in memory, and the null checks allow for a stored
    // line that looks different.
    std::function<void(ModelItemPreOrder &)> change = [guid, removeElement, removePhoto](ModelItemPreOrder &stored) {
        if (removeElement && stored.project_composer_model && stored.project_composer_model->listPhotoComposerInPage) {
            auto &elements = *stored.project_composer_model->listPhotoComposerInPage;
            const auto e = std::find_if(elements.begin(), elements.end(), [&](const KvPhotoComposerPtr &p) {
                return p && p->kvPhoto.Photo_Guid == guid;
            });
            if (e != elements.end())
                elements.erase(e);
        }
        if (removePhoto && stored.kv_photos) {
            auto &list = *stored.kv_photos;
            const auto p =
                std::find_if(list.begin(), list.end(), [&](const KvPhotoPtr &x) { return x && x->Photo_Guid == guid; });
            if (p != list.end())
                list.erase(p);
        }
    };
    kvLaunch(
        [](QString lineId, std::function<void(ModelItemPreOrder &)> change) -> QCoro::Task<> {
            co_await KvCartService::instance().updateLine(lineId, std::move(change));
        }(KvCartRules::idOf(*line), std::move(change)),
        "SendPhotosScreen::checkFileExistsInProject");
}

// Call it after each change of upload marks. If nothing differs from the last hand-over it returns
// without touching the cart.
QCoro::Task<> KvUploadRun::store(ModelItemPreOrderPtr line)
{
    QPointer<KvUploadRun> self(this);
    KvCartService::UploadState state = m_marks.changes(*line);
    if (state.photos.isEmpty() && state.tray.isEmpty() && state.elements.isEmpty() && !state.converted)
        co_return;
    const KvCartService::Outcome outcome =
        co_await KvCartService::instance().setUploadState(KvCartRules::idOf(*line), std::move(state));
    if (outcome.messages.isEmpty())
        co_return;
    qWarning().noquote() << "upload: the cart was not stored:" << outcome.messages.join(QStringLiteral("; "));
    // The next hand-over of the line carries all of its marks again.
    if (self && !outcome.stored)
        m_marks.forget(*line);
}

// Sends the order, opens the shop in the browser and empties the local cart, in that order. Until
// the link has been opened, every failure leaves the cart as it is.
QCoro::Task<KvUploadRun::HandOver> KvUploadRun::createCart()
{
    QPointer<KvUploadRun> self(this);
    m_cartPhase = true;
    m_cartMessage = cartReadyText;
    Q_EMIT changed();
    bool accepted = false;
    bool refusedLink = false;
    try {
        const Lines top = co_await StaticClass::importChildsOfParent(m_lines);
        if (!self)
            co_return HandOver::NotStarted;
        // Only photos the lab holds go into the order; the lines the run
        // works on keep all theirs.
        Lines order;
        for (const auto &line : top) {
            ModelItemPreOrderPtr copy = KvCartRules::copyOf(*line);
            // Puts a new list into the copy instead of erasing from the present one, so a list
            // shared with the original line would stay whole. Of photos with the ids 812, 0 and
            // -1, only 812 remains.
            const auto keepSent = [](ModelItemPreOrder &l) {
                auto kept = std::make_shared<KvPhotoList>();
                for (const auto &photo : *l.kv_photos)
                    if (photo && photo->photo_id > 0)
                        kept->push_back(photo);
                l.kv_photos = kept;
            };
            keepSent(*copy);
            if (copy->items_child_order)
                for (const auto &child : *copy->items_child_order)
                    if (child)
                        keepSent(*child);
            order.push_back(copy);
        }
        const std::optional<Json> reply = co_await EndpointCall::doInsertInToCart(order);
        if (!self)
            co_return HandOver::NotStarted;
        if (reply && !reply->is_object())
            throw KvException(QStringLiteral("risposta non valida"));
        // A missing reply and a reply without a link both give an empty text here. That leads to
        // the general cart error, not to the text about a refused link.
        const QString link = reply ? JsonIn(*reply).optString("browser_link").value_or(QString()) : QString();
        const QUrl url(link);
        // The web shop's address comes from the backend: it opens only on
        // the configured web shop itself. A refused link keeps the cart.
        const bool allowed = !link.isEmpty() && KvLinks::isWebShopLink(url);
        if (allowed) {
            KvPlatform::urlLauncher().open(url);
            // Set only after open() has returned: an exception from it leaves the hand-over failed
            // and the cart untouched.
            accepted = true;
        } else {
            if (!link.isEmpty())
                refusedLink = true;
            qWarning().noquote() << "upload: the web shop's link was refused:"
                                 << (link.isEmpty() ? QStringLiteral("(none)")
                                                    : url.toDisplayString(QUrl::RemoveQuery));
        }
    } catch (...) {
        qWarning().noquote() << "upload: the hand-over failed:" << kvCurrentErrorText();
    }
    if (!self)
        co_return HandOver::NotStarted;
    if (!accepted) {
        m_cartFailureText = refusedLink ? cartLinkRefusedText : cartErrorText;
        // Set again because a stop() during the requests may have cleared it, and the failure
        // belongs to the cart phase.
        m_cartPhase = true;
        Q_EMIT changed();
        Q_EMIT cartFailed();
        co_return HandOver::Failed;
    }
    co_await KvDelay::wait(3000);
    if (!self)
        co_return HandOver::Done;
    // The shop holds the cart now: the local one is emptied, and with it go
    // the ordered lines' own copies of their pages, which no line names any
    // more (the cart removes them once it is stored empty).
    m_lines.clear();
    // Replaced by a new list and not cleared, because the old one is the photo list of the last
    // line shown.
    m_gridPhotos = std::make_shared<KvPhotoList>();
    const KvCartService::Outcome outcome = co_await KvCartService::instance().clear();
    if (!outcome.messages.isEmpty())
        qWarning().noquote() << "upload: the emptied cart was not stored:"
                             << outcome.messages.join(QStringLiteral("; "));
    if (!self)
        co_return HandOver::Done;
    m_cartMessage = cartDoneText;
    // Reached even if the emptied cart could not be stored, since the shop already has the order
    // by then.
    m_cartDone = true;
    Q_EMIT changed();
    co_return HandOver::Done;
}

// Called at the end of a run and by the destructor. The paths come partly from the filter and crop
// functions, so each one is checked before deletion and a file outside the temporary folder is
// left alone. Emptying the list makes a second call do nothing.
void KvUploadRun::removeTemporaries()
{
    for (const QString &path : std::as_const(m_temporaries))
        if (isTemporary(path))
            QFile::remove(path);
    m_temporaries.clear();
}
