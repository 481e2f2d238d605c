#include "composer/panels/PanelImages.h"

#include "config/ConstantsKv.h"
#include "utils/KvAddress.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QUrl>

namespace panelimages {

namespace {

QString localPath(const QString &address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("file"))
        return url.toLocalFile();
    // A bare absolute path that exists is a file of this machine; one that
    // does not is a path on the image host.
    if (url.scheme().isEmpty() && QDir::isAbsolutePath(address) && QFileInfo::exists(address))
        return address;
    return {};
}

} // namespace

bool isLocalFile(const QString &address)
{
    return !localPath(address.trimmed()).isEmpty();
}

QString allowedAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (const QString local = localPath(trimmed); !local.isEmpty()) {
        const QString root = ConstantsKv::PathDocumentsStorage;
        return !root.isEmpty() && KvFiles::isInside(root, local) ? local : QString();
    }
    const QUrl url(trimmed);
    if (!url.isValid())
        return {};
    if (url.scheme().isEmpty())
        return url.host().isEmpty() ? trimmed : QString();
    return KvLinks::isPictureAddress(url) ? trimmed : QString();
}

} // namespace panelimages
