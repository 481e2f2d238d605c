/*
 * Asks Qt on each call and keeps no copy.
 */
#include "platform/QtDeviceInfo.h"

#include <QLocale>
#include <QSysInfo>

QString QtDeviceInfo::hostName()
{
    return QSysInfo::machineHostName();
}

QString QtDeviceInfo::localeName()
{
    return QLocale::system().name();
}
