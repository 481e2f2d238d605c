/*
 * Answers the asynchronous service calls from plain fields and notes what was asked. No body here
 * awaits anything, and a QCoro task starts running when it is called, so the work is done and can
 * be checked as soon as the call returns. The window manager's commands land in one list of
 * strings, which keeps their order across methods.
 */
#include "platform/KvPlatformFakes.h"

#include <QFile>
#include <QWidget>

QCoro::Task<std::optional<QString>> FakeCredentialStore::read(QString key)
{
    // A missing key gives none, while a stored empty string comes back as a value; value() alone
    // could not tell the two apart.
    if (!secrets.contains(key))
        co_return std::nullopt;
    co_return secrets.value(key);
}

QCoro::Task<bool> FakeCredentialStore::write(QString key, QString value)
{
    // Refused before the insert, so an earlier secret under the key stays.
    if (failWrites)
        co_return false;
    secrets.insert(key, value);
    co_return true;
}

QCoro::Task<bool> FakeCredentialStore::remove(QString key)
{
    secrets.remove(key);
    // True also when the key was not there.
    co_return true;
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::openFile(QString, QStringList, QString)
{
    if (openAnswers.isEmpty())
        co_return std::nullopt;
    co_return openAnswers.takeFirst();
}

QCoro::Task<std::optional<QString>> FakeFileDialogs::saveFile(QString, QString proposedName, QStringList, QString)
{
    // Noted before the answer is looked up, so a cancelled dialog leaves its proposed name too.
    proposedNames << proposedName;
    if (saveAnswers.isEmpty())
        co_return std::nullopt;
    co_return saveAnswers.takeFirst();
}

QCoro::Task<QStringList> FakeFileDialogs::pickImages(QString)
{
    co_return pickedImages;
}

QCoro::Task<bool> FakeReachability::resolves(QString)
{
    co_return hostResolves;
}

QCoro::Task<std::optional<QString>> FakeHeicConverter::toJpeg(QString source, QString target, int)
{
    converted << source;
    // Stand-in behaviour: a copy, so callers find a file where they expect it.
    QFile::remove(target);
    // QFile::copy() does not overwrite an existing file, hence the removal above; source and
    // target must be different paths, since the target goes first.
    if (!QFile::copy(source, target))
        co_return std::nullopt;
    co_return target;
}

QCoro::Task<> FakeAnalytics::logEvent(QString name, QMap<QString, QVariant> parameters)
{
    events.append({name, parameters});
    co_return;
}

QWidget *FakeVideoPlayer::createPlayer(const QUrl &url, QWidget *parent)
{
    played << url;
    return new QWidget(parent);
}

QCoro::Task<> FakeWindowManager::ensureInitialized()
{
    calls << QStringLiteral("ensureInitialized");
    co_return;
}
QCoro::Task<> FakeWindowManager::waitUntilReadyToShow(QSizeF size, bool center)
{
    windowSize = size;
    // The bool is written as a number: a centred window ends the entry with 1, any other with 0.
    calls << QStringLiteral("waitUntilReadyToShow %1x%2 %3").arg(size.width()).arg(size.height()).arg(center);
    co_return;
}
QCoro::Task<> FakeWindowManager::show()
{
    calls << QStringLiteral("show");
    co_return;
}
QCoro::Task<> FakeWindowManager::focus()
{
    calls << QStringLiteral("focus");
    co_return;
}
QCoro::Task<> FakeWindowManager::setTitle(QString title)
{
    calls << QStringLiteral("setTitle ") + title;
    co_return;
}
QCoro::Task<> FakeWindowManager::setMinimumSize(QSizeF size)
{
    calls << QStringLiteral("setMinimumSize %1x%2").arg(size.width()).arg(size.height());
    co_return;
}
QCoro::Task<> FakeWindowManager::setResizable(bool on)
{
    calls << QStringLiteral("setResizable %1").arg(on);
    co_return;
}
QCoro::Task<> FakeWindowManager::setMinimizable(bool on)
{
    calls << QStringLiteral("setMinimizable %1").arg(on);
    co_return;
}
QCoro::Task<> FakeWindowManager::setMaximizable(bool on)
{
    calls << QStringLiteral("setMaximizable %1").arg(on);
    co_return;
}
QCoro::Task<> FakeWindowManager::maximize()
{
    calls << QStringLiteral("maximize");
    co_return;
}
QCoro::Task<> FakeWindowManager::setFullScreen(bool on)
{
    calls << QStringLiteral("setFullScreen %1").arg(on);
    co_return;
}
QCoro::Task<QSizeF> FakeWindowManager::size()
{
    // Not recorded in calls; gives the size last passed to waitUntilReadyToShow(), or the one a
    // test set.
    co_return windowSize;
}
